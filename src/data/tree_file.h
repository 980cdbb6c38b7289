// Which reader reads a tree file: TNT's tread notation, or Newick for a file without a tread line.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"

#include <istream>
#include <ostream>
#include <string>

namespace vorlan {

// A file with a line holding "tread" (letter case ignored), or with no complete Newick tree, is
// read by the tread reader, with everything that reader reports. A file without such a line that
// holds one complete Newick tree is read as Newick. When a file without a tread line begins like
// a Newick tree but is not a complete one, a note on `notes` says what is wrong with it before
// the tread reader reports the file.
Tree readTreeFile(std::istream& in, const std::string& sourceName, const Dataset& data, std::ostream& notes);

} // namespace vorlan
