// What the results page reads: the tables of a finished run, the same ones the other result
// files are written from (the disparity, with -d, is the reconstruction's disparity table). The page computes
// nothing of its own but principal components.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"
#include "data/tree.h"
#include "results/reconstruction.h"
#include "results/tree_tags.h"
#include "timing/branch_changes.h"

#include <string>
#include <vector>

namespace vorlan {

struct ReportInput {
    const RunSettings& settings;
    const Dataset& data;
    const Tree& tree;
    const AncestralReconstruction& reconstruction;
    const BranchChanges& branchChange;
    const std::vector<std::string>& nodeLabels; // uncut change labels, "onset%|offset%"
    const BranchSupport& support;
    double stepPenalty = 0.0;
    int stageCount = 0; // K
};

} // namespace vorlan
