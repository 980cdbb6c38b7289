// The exports of the prepared data asked for with -g: the gapped data sets and the consensus
// stage export, written in the current folder and recorded in the run's ledger. Neither changes
// the data the run goes on with.
#pragma once

#include "core/output_files.h"
#include "core/random_generator.h"
#include "data/dataset.h"
#include "stages/stage_model.h"

namespace vorlan {

// Seeds the run's generator from the clock and writes the 100 gapped data sets from its draws.
void writeGappedDataSetFiles(const Dataset& data, int gappingFactor, RandomGenerator& random,
                             RunFiles& files);

// "cova_cons.out", "class_cons.out" and "consense.tps" for the third species (data sets hold at
// least four).
void writeConsensusStageFiles(const Dataset& data, const StageModel& model, RunFiles& files);

} // namespace vorlan
