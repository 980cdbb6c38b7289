// The tree drawings made by TNT at the end of a run: for each side asked for (onsets with -m,
// then always offsets), a tagged tree file and a one-command script, TNT run on them with the
// landmark data file, and both files deleted again.
#pragma once

#include "core/output_files.h"
#include "data/settings.h"
#include "data/tree.h"
#include "results/reconstruction.h"
#include "results/tree_tags.h"
#include "timing/branch_changes.h"
#include "tnt/tnt_runner.h"

#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// `labels` are the change labels of every node, uncut; each drawing cuts its own copy. A TNT that
// cannot be started costs only that drawing's SVG file, and the result is false; a TNT that fails,
// or leaves a drawing that is missing or not whole, ends the run with a RunError.
bool writeTreeDrawings(const Tree& tree, const AncestralReconstruction& reconstruction,
                       const BranchChanges& branchChange, const std::vector<std::string>& labels,
                       const BranchSupport& support, const RunSettings& settings, const TntLocation& tnt,
                       RunFiles& files, std::ostream& console, std::ostream& errors);

} // namespace vorlan
