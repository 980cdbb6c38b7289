// The data matrix that tnt reads with xread: taxon names, landmark characters (one configuration of
// landmarks per taxon, "?" for a landmark without data) and continuous characters.
#pragma once

#include "script_source.h"

#include <string>
#include <vector>

namespace tntlite {

struct LandmarkCharacter {
    int landmarkCount = 0;
    std::vector<double> coordinates; // taxon x landmark x dimension
    std::vector<char> known;         // taxon x landmark
};

struct Matrix {
    std::vector<std::string> taxonNames;
    int dimension = 0; // 2 or 3 with landmark data, 0 without
    std::vector<LandmarkCharacter> landmarkCharacters;
    int continuousCount = 0;
    std::vector<double> continuousValues; // taxon x character
    std::vector<char> continuousKnown;    // taxon x character

    int taxonCount() const { return static_cast<int>(taxonNames.size()); }
};

// Reads from just after the word "xread" up to and including the ";" that ends the matrix. Landmark
// data come in a "&[landmark 2d]" or "&[landmark 3d]" block, one taxon per line ("|" between
// characters); continuous characters when `continuous` is set (after "nstates cont").
Matrix readMatrix(Cursor& cursor, bool continuous);

} // namespace tntlite
