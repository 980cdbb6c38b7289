// What the results page and the table of changes read: the tables of a finished run, the same ones
// the other result files are written from (the disparity, with -d, is the reconstruction's
// disparity table). The page computes nothing of its own but principal components.
#pragma once

#include "core/result_warnings.h"
#include "data/dataset.h"
#include "data/landmark_links.h"
#include "data/settings.h"
#include "data/tree.h"
#include "results/reconstruction.h"
#include "results/tree_tags.h"
#include "shapes/missing_landmarks.h"
#include "stages/sampling_summary.h"
#include "support/penalty_grid.h"
#include "support/tree_set_analysis.h"
#include "timing/branch_changes.h"

#include <string>
#include <vector>

namespace vorlan {

inline const std::vector<SpeciesSampling> kSamplingNotKnown{};
inline const ResultWarnings kNoWarnings{};
inline const MissingLandmarkReport kNoMissingLandmarks{};
inline const PenaltyGrid kNoPenaltyGrid{};
inline const TreeSetSummary kNoTreeSet{};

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
    // Per species, as read: specimens, age range, real specimens per stage, whether resampling
    // ever varies them.
    const std::vector<SpeciesSampling>& sampling = kSamplingNotKnown;
    std::vector<LandmarkLink> links = {}; // the wireframe drawn in every shape panel
    // What the results cannot be trusted for, shown in one box at the top of the page.
    const ResultWarnings& warnings = kNoWarnings;
    // --missing: the landmarks estimated per specimen, or those left out of every specimen.
    const MissingLandmarkReport& missingLandmarks = kNoMissingLandmarks;
    const PenaltyGrid& penaltyGrid = kNoPenaltyGrid; // --penalties: the changes at factors 0 to 5
    // The changes over the resolutions of the tree's polytomies or a set of trees (--trees).
    const TreeSetSummary& treeSet = kNoTreeSet;
};

} // namespace vorlan
