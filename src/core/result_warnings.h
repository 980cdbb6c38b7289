// Warnings that bear on what a run's results mean (data that look unaligned, landmarks that look
// like missing-value codes, species sampled over a narrow span, ...). They are found where the
// data are read or prepared and gathered in one list, which the run gives on standard error,
// `--check` before its last line, and the results page in one box at its top.
#pragma once

#include <string>
#include <vector>

namespace vorlan {

struct ResultWarning {
    std::string text; // one or more sentences, without the leading "Warning: "
};

using ResultWarnings = std::vector<ResultWarning>;

} // namespace vorlan
