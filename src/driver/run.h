// The main sequence of a run, from the command line to the last output file.
#pragma once

#include "core/output_files.h"
#include "core/random_generator.h"
#include "core/result_warnings.h"
#include "data/dataset.h"
#include "data/landmark_links.h"
#include "data/polytomy_resolution.h"
#include "data/settings.h"
#include "data/tree.h"
#include "data/tree_set_reader.h"
#include "results/reconstruction.h"
#include "results/tree_tags.h"
#include "shapes/missing_landmarks.h"
#include "stages/data_backup.h"
#include "stages/sampling_summary.h"
#include "stages/stage_model.h"
#include "support/penalty_grid.h"
#include "support/tree_set_analysis.h"
#include "timing/timing_analysis.h"

#include <array>
#include <memory>

#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// The state of one run, filled step by step.
struct Run {
    RunSettings settings;
    Dataset data;
    Tree tree;
    TreeResolutions treeChoices; // with polytomies: its resolutions, until the main one is chosen
    std::shared_ptr<TreeSetReader> treeSetReader; // --trees: the trees after the first, read as analysed
    TreeSetSummary treeSet;                       // the changes over the resolutions or a set of trees
    DataBackup backup;                            // the data as read, before the interpolation
    StageModel stages;
    std::vector<SpeciesSampling> sampling; // each species' specimens as read over the analysis stages
    TimingAnalysis timing;
    std::vector<std::array<int, 6>> savedKindCount; // kindCount of the main analysis
    AncestralReconstruction reconstruction;
    std::vector<std::string> nodeLabels; // every node's change label, uncut
    RandomGenerator random;              // the gapped data sets draw first, then the resampling
    int threadCount = 1;                 // VORLAN_THREADS, else the CPUs this process may use
    RunFiles files;                      // every file this run wrote: taken back when it fails
    BranchSupport support;               // decay values and resampling support, when asked for
    PenaltyGrid penaltyGrid;             // --penalties: the changes at every penalty factor
    std::vector<LandmarkLink> links;     // --links: the wireframe of the page's shapes
    ResultWarnings warnings;             // what bears on the meaning of the results
    bool stepFailed = false;             // a step failed but let the run go on; it ends with exit 1

    // --missing: the landmarks estimated, or those dropped.
    MissingLandmarkReport missingLandmarks;
};

// Runs one analysis on the arguments (without the program name), writing the console output
// to `out` and the wrong-argument message to `err`. Returns the exit status: 0 after a
// complete run or the usage text, 1 after an error that ends the run; such a run leaves none of
// the files it wrote. `progress`, when given, receives the progress lines of the long support
// analyses (a terminal, never a file).
int runVorlan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              std::ostream* progress = nullptr);

// runVorlan on the process arguments, standard output and standard error.
int runFromCommandLine(int argc, char** argv);

} // namespace vorlan
