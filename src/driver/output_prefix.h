// The output prefix of a run: every result file is named by it and a fixed suffix.
#pragma once

#include <string>

namespace vorlan {

// The data file's path cut before its first "." anywhere in the path, folders included: a data
// file frogs.tps in a folder runs.old gives "runs", a path beginning with ".." gives "".
std::string defaultOutputPrefix(const std::string& inputPath);

} // namespace vorlan
