// The consensus stage export: one species' 8 stage mean shapes as a TPS file, with two
// comma-separated tables that give every stage shape an age and a class, joined by identifier.
#pragma once

#include "data/dataset.h"
#include "stages/stage_model.h"

#include <ostream>

namespace vorlan {

// The species whose stages are exported.
inline constexpr int kConsensusSpecies = 2;

// The middle of the k-th eighth of the species' age range: the age given to its stage k.
double consensusStageAge(const Species& species, int k);

// "cova_cons.out": "<name>_Stg_<k>,<age>" per stage.
void writeConsensusAges(std::ostream& out, const Species& species);
// "class_cons.out": "<name>_Stg_<k>,<name>" per stage.
void writeConsensusClasses(std::ostream& out, const Species& species);
// "consense.tps": one record per stage mean of species `s`, identified "<name>_Stg_<k>".
void writeConsensusShapes(std::ostream& out, const Dataset& data, const StageModel& model, int s);

} // namespace vorlan
