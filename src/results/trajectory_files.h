// The trajectory TPS file and its info table: one configuration per node and covered aligned
// stage, terminals first, written line for line in the same order.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "results/reconstruction.h"

#include <ostream>

namespace vorlan {

void writeTrajectoryFiles(std::ostream& tps, std::ostream& info,
                          const AncestralReconstruction& reconstruction, const Dataset& data,
                          const Tree& tree);

} // namespace vorlan
