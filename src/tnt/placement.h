// Placing every node's ontogeny on one common axis of aligned stages from the timing changes of
// the branches, re-binning the specimens on that axis, and the species' mean shape and mean end
// ages on it.
#pragma once

#include "data/configuration.h"
#include "data/dataset.h"
#include "data/tree.h"
#include "results/reconstruction.h"
#include "timing/branch_changes.h"

namespace vorlan {

// Fills every node's onset and offset position and the branch shifts, parents before children:
// the root spans (0, stageCount), a change counts in steps of one stageCount-th of the parent's
// ontogeny. Positions are then rounded and moved so that the smallest onset is 0. Returns the
// axis length (largest offset - smallest onset); K' is its integer part.
double placeOntogenies(const Tree& tree, const BranchChanges& branchChange, int stageCount,
                       AncestralReconstruction& reconstruction);

// Nearest whole number, halves away from zero.
double roundHalfAwayFromZero(double value);
void roundPositions(AncestralReconstruction& reconstruction);

// Every specimen's position on the axis: its species' onset plus its relative age of the span.
void alignSpecimens(Dataset& data, const AncestralReconstruction& reconstruction);

// Aligned stage k holds the positions in (k, k+1]; specimens at their species' very onset join
// the stage that starts there. Specimens outside every stage keep -1.
void assignAlignedStages(Dataset& data, const AncestralReconstruction& reconstruction, int alignedStageCount);

// S x K' configurations, species by species, all zero.
ConfigurationTable buildStageConfigTable(int alignedStageCount, int speciesCount, int landmarkCount);

// The mean shape of species `s` at every aligned stage; missing where no specimen of it fell.
void computeAlignedStageMeans(const Dataset& data, int alignedStageCount, int s,
                              ConfigurationTable& speciesStages);

// Per species, the mean age of the specimens that sit exactly at its onset and at its offset; a
// mean that is not a finite number is a RunError.
void computeEndAges(Dataset& data, const AncestralReconstruction& reconstruction);

} // namespace vorlan
