// The SVG drawing of every node's ontogeny on the common axis of aligned stages.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "results/reconstruction.h"

#include <ostream>

namespace vorlan {

void writeTrajectoryDrawing(std::ostream& svg, const AncestralReconstruction& reconstruction,
                            const Dataset& data, const Tree& tree);

} // namespace vorlan
