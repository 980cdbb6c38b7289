/*
 * Joins lists of result warnings, writes them to a stream and words the closing verdict of a
 * check.
 */
#include "driver/run_warnings.h"

#include <utility>

namespace vorlan {

void addWarnings(ResultWarnings& warnings, ResultWarnings found) {
    for (ResultWarning& warning : found) {
        warnings.push_back(std::move(warning));
    }
}

void printResultWarnings(std::ostream& err, const ResultWarnings& warnings) {
    for (const ResultWarning& warning : warnings) {
        err << "\nWarning: " << warning.text;
    }
    err.flush();
}

// Problems outrank warnings: when the run cannot go on, the list is not looked at, so a check with
// both gets the first verdict.
std::string checkVerdict(bool runCanGoOn, const ResultWarnings& warnings) {
    if (!runCanGoOn) {
        return "\n\nA run would stop: see the problems above.";
    }
    if (!warnings.empty()) {
        return "\n\nA run can go on, but its results need care: see the warnings above.";
    }
    return "\n\nA run can go on with these data and this tree.";
}

} // namespace vorlan
