// The changes in developmental timing that the searches try, in the order in which they try
// them: onset or offset moved by k stages, or both ends moved by different amounts.
#pragma once

#include <vector>

namespace vorlan {

struct ChangeLists {
    std::vector<int> offsetChanges; // 4-K .. K-5 without 0
    std::vector<int> onsetChanges;  // the same values
    std::vector<int> doubleOnset;   // a of every (a, b), a and b from 3-K to K-3, a outer
    std::vector<int> doubleOffset;  // b of every (a, b)
};

ChangeLists buildChangeLists(int stageCount);

// Whether moving the onset by a and the offset by b stages leaves a double stretch that can be
// compared: the ends move differently, neither stays, and enough stages remain on both sides.
bool isValidDoubleChange(int onsetChange, int offsetChange, int stageCount);

// For every position of a list, the position of the opposite change, or -1 when the list lacks it.
std::vector<int> mirrorPositions(const std::vector<int>& changes);
std::vector<int> mirrorPositions(const std::vector<int>& onset, const std::vector<int>& offset);

} // namespace vorlan
