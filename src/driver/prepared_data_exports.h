// The exports of the prepared data asked for with -g: the gapped data sets and the consensus
// stage export, written in the current folder and recorded in the run's ledger. Neither changes
// the data the run goes on with.
#pragma once

#include "core/output_files.h"
#include "core/random_generator.h"
#include "data/dataset.h"
#include "stages/stage_model.h"

#include <ostream>

namespace vorlan {

// Seeds the run's generator from the clock and writes the 100 gapped data sets from its draws.
// Data sets abandoned because six gaps did not fit are counted in a warning on `notes`. When no
// data set can be made, or every one was abandoned, a RunError.
void writeGappedDataSetFiles(const Dataset& data, int gappingFactor, RandomGenerator& random, RunFiles& files,
                             std::ostream& notes);

// "cova_cons.out", "class_cons.out" and "consense.tps" for the third species (data sets hold at
// least four).
void writeConsensusStageFiles(const Dataset& data, const StageModel& model, RunFiles& files);

} // namespace vorlan
