// How each species' ontogeny is sampled over the analysis stages: its specimens, its age range
// and the real specimens in every stage, as the data check reports them before a run.
#pragma once

#include "core/result_warnings.h"
#include "data/dataset.h"
#include "data/tree.h"
#include "stages/stage_model.h"

#include <string>
#include <vector>

namespace vorlan {

// Fewer specimens than stages leave at least one stage to the interpolation alone.
inline constexpr int kFewestSoundSpecimens = kAnalysisStageCount;

struct SpeciesSampling {
    std::string name;
    int specimenCount = 0;
    double youngest = 0.0;
    double oldest = 0.0;
    std::vector<int> realPerStage; // real specimens in each analysis stage
    // Every specimen is the youngest or the oldest: resampling, which always keeps those two,
    // never leaves one out.
    bool neverResampled = false;
    // Sampled over a span too narrow, or too late, for its onset and offset to tell development
    // from which ages were collected (markNarrowSampling).
    bool narrowSampling = false;

    bool sharesOneAge() const { return youngest == oldest; }
    // Stages that only interpolated configurations fill.
    std::vector<int> interpolatedOnlyStages() const;
};

// One entry per species, in species order. `asRead` holds the real specimens with their age
// ranges; `model` is divided into the analysis stages. A specimen goes to the stage a run gives
// it: the oldest of its species to the last stage, any other by its age.
std::vector<SpeciesSampling> summariseSampling(const Dataset& asRead, const StageModel& model);

// What a reader should know before trusting a species' ontogeny, one line per finding, each
// beginning with the species' name: all specimens of one age, fewer specimens than stages, stages
// that only interpolation fills.
std::vector<std::string> samplingWarnings(const std::vector<SpeciesSampling>& summary);

// A species' sampled age range is narrow when it covers less than this share of the median range of
// the species.
inline constexpr double kNarrowRangeShare = 0.5;

// Marks the species sampled narrowly: an age range under half the median range of the species, or
// a youngest specimen older than the oldest of another species of its clade (the species below
// its parent), as its sister group's ages show. An empty tree (one that could not be read) leaves
// the second test out. Returns one warning per species marked, naming it and why.
ResultWarnings markNarrowSampling(std::vector<SpeciesSampling>& summary, const Tree& tree);

// The sampling's warnings as the run gathers them: samplingWarnings, then those of
// markNarrowSampling (which it runs on `summary`).
ResultWarnings samplingResultWarnings(std::vector<SpeciesSampling>& summary, const Tree& tree);

} // namespace vorlan
