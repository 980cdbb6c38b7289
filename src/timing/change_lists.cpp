/*
 * Lists the trial changes for K stages, tests which double changes are usable and finds each
 * change's opposite. A change is known by its position, so the parallel onset and offset lists
 * must keep the same order.
 */
#include "timing/change_lists.h"

#include <cstddef>

namespace vorlan {

ChangeLists buildChangeLists(int stageCount) {
    ChangeLists lists;
    // With K = 10 this runs from -6 to 5, so -6 has no opposite in the list and its mirror is -1.
    for (int k = 4 - stageCount; k <= stageCount - 5; ++k) {
        if (k != 0) {
            lists.offsetChanges.push_back(k);
        }
    }
    lists.onsetChanges = lists.offsetChanges;
    for (int a = 3 - stageCount; a <= stageCount - 3; ++a) {
        // Unusable combinations are listed too, 15 x 15 of them for K = 10; isValidDoubleChange is
        // a separate test.
        for (int b = 3 - stageCount; b <= stageCount - 3; ++b) {
            lists.doubleOnset.push_back(a);
            lists.doubleOffset.push_back(b);
        }
    }
    return lists;
}

bool isValidDoubleChange(int onsetChange, int offsetChange, int stageCount) {
    const int a = onsetChange;
    const int b = offsetChange;
    const int K = stageCount;
    const int remaining = K - a + b;
    if (a == b || a == 0 || b == 0 || remaining < 4) {
        return false;
    }
    if (a > 0 && b > 0 && K - a - b < 4) {
        return false;
    }
    if (a < 0 && b < 0 && K + a + b < 4) {
        return false;
    }
    if (a < 0 && b > 0 && K + a - b < 4) {
        return false;
    }
    // Integer division: with 4 remaining, K = 15 gives 3 and passes, K = 16 gives 4 and fails. The
    // first test has already ruled out a zero divisor.
    if (K > remaining && K / remaining >= 4) {
        return false;
    }
    return true;
}

std::vector<int> mirrorPositions(const std::vector<int>& changes) {
    // With every offset 0, the onset alone decides the match.
    return mirrorPositions(changes, std::vector<int>(changes.size(), 0));
}

std::vector<int> mirrorPositions(const std::vector<int>& onset, const std::vector<int>& offset) {
    std::vector<int> mirror(onset.size(), -1);
    for (std::size_t p = 0; p < onset.size(); ++p) {
        for (std::size_t q = 0; q < onset.size(); ++q) {
            if (onset[q] == -onset[p] && offset[q] == -offset[p]) {
                mirror[p] = static_cast<int>(q);
                break;
            }
        }
    }
    return mirror;
}

} // namespace vorlan
