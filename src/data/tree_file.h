// Which reader reads a tree file: NEXUS for a file with the "#NEXUS" header, TNT's tread notation
// for a file with a tread command, Newick otherwise.
#pragma once

#include "data/dataset.h"
#include "data/polytomy_resolution.h"
#include "data/tree.h"

#include <istream>
#include <ostream>
#include <string>

namespace vorlan {

// The format is decided by the file's structure: the "#NEXUS" header; else a tread command, the
// word "tread" at the start of a line outside comments in square brackets and quoted labels; else
// Newick. A Newick file that holds no complete tree goes to the tread reader, with everything that
// reader reports; when it begins like a Newick tree, a note on `notes` first says what is wrong
// with it. When the tree's names and the data's do not match, notes on `notes` give the closest
// names on the other side.
// How the trees of a tree file are taken (the options of a run).
struct TreeReading {
    bool pruneLeaves = false; // leaves naming no species of the data are dropped, with a note
    int resolutionLimit = 0;  // above 0: polytomies below the base resolved, up to this many ways
};

// The tree of the file as readTreeFile reads it, a tree with polytomies below its base resolved
// (resolvePolytomies) when `reading.resolutionLimit` is above 0, refused otherwise.
TreeResolutions readTreeResolutions(std::istream& in, const std::string& sourceName, const Dataset& data,
                                    std::ostream& notes, const TreeReading& reading);

// With `reading.pruneLeaves`, leaves naming no species are pruned (a note lists them); without
// it, such a leaf ends the reading as before, and a note says how many --prune would drop.
Tree readTreeFile(std::istream& in, const std::string& sourceName, const Dataset& data, std::ostream& notes,
                  const TreeReading& reading = {});

} // namespace vorlan
