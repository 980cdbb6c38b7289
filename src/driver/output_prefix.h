// The output prefix of a run: every result file is named by it and a fixed suffix.
#pragma once

#include "data/settings.h"

#include <ostream>
#include <string>

namespace vorlan {

// The data file's path cut before its first "." anywhere in the path, folders included: a data
// file frogs.tps in a folder runs.old gives "runs", a path beginning with ".." gives "".
std::string defaultOutputPrefix(const std::string& inputPath);

// When the prefix taken from the data file's path is empty, a note on `err` says so and
// suggests -u: the result files would then be named by their suffixes alone.
void noteEmptyOutputPrefix(const RunSettings& settings, std::ostream& err);

} // namespace vorlan
