#include "driver/run_refusals.h"

#include "core/errors.h"
#include "core/folder_lock.h"
#include "core/path_names.h"
#include "core/safe_files.h"
#include "core/text_format.h"
#include "driver/run_outputs.h"
#include "stages/gapped_data_sets.h"
#include "stages/ontogeny_preparation.h"
#include "timing/pair_comparison.h"
#include "timing/timing_analysis.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

// The run's own check of a value, as a problem instead of an end.
template <typename Check>
void collectRefusal(std::vector<std::string>& problems, Check&& check) {
    try {
        check();
    } catch (const RunError& error) {
        problems.push_back(error.what());
    }
}

// The run takes the mean age of the specimens at each end of a species' ontogeny: those of relative
// age 0 at the onset and 1 at the offset. Their sums are what can overflow.
void collectEndAgeRefusals(const Dataset& data, std::vector<std::string>& problems) {
    for (const Species& species : data.species) {
        double onsetSum = 0.0;
        double offsetSum = 0.0;
        for (const int i : species.specimenIndex) {
            const Specimen& specimen = data.specimens[at(i)];
            onsetSum += specimen.relativeAge == 0.0 ? specimen.age : 0.0;
            offsetSum += specimen.relativeAge == 1.0 ? specimen.age : 0.0;
        }
        if (!std::isfinite(onsetSum) || !std::isfinite(offsetSum)) {
            problems.push_back(
                formatText("\nError! The mean age of species %s at its onset or offset is not a "
                           "finite number: the ages are too large",
                           species.name.c_str()));
        }
    }
}

// The disparity table needs the reconstruction, but its terms are distances between means of the
// species' configurations, so none is longer than the sum over the landmarks of the diagonal of
// the box that holds every configuration. When the table's sums (S squared distances, or the
// S(S-1)/2 distances of the pairs) of that length would overflow, the table may not be finite.
void collectDisparityRefusal(const Dataset& data, DisparityMode mode, std::vector<std::string>& problems) {
    const int L = data.landmarkCount;
    std::vector<Landmark> low(at(L), Landmark{HUGE_VAL, HUGE_VAL, HUGE_VAL});
    std::vector<Landmark> high(at(L), Landmark{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL});
    double farthest = 0.0;
    for (const Species& species : data.species) {
        for (const int i : species.specimenIndex) {
            const ConstConfiguration shape = data.shapes[i];
            for (int l = 0; l < L; ++l) {
                const Landmark& point = shape[at(l)];
                low[at(l)] = {std::min(low[at(l)].x, point.x), std::min(low[at(l)].y, point.y),
                              std::min(low[at(l)].z, point.z)};
                high[at(l)] = {std::max(high[at(l)].x, point.x), std::max(high[at(l)].y, point.y),
                               std::max(high[at(l)].z, point.z)};
                farthest = std::max({farthest, std::fabs(point.x), std::fabs(point.y), std::fabs(point.z)});
            }
        }
    }
    double longest = 0.0;
    for (int l = 0; l < L && !low.empty(); ++l) {
        const double dx = high[at(l)].x - low[at(l)].x;
        const double dy = high[at(l)].y - low[at(l)].y;
        const double dz = data.dimensionCount == 3 ? high[at(l)].z - low[at(l)].z : 0.0;
        longest += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const double S = data.speciesCount();
    const bool finite = mode == DisparityMode::Variance
                            ? std::isfinite(S * longest * longest) && std::isfinite(S * farthest)
                            : std::isfinite(S * (S - 1.0) / 2.0 * longest);
    if (!finite) {
        problems.push_back(formatText("\nError! The disparity table (-d %s) may not be a finite number: the "
                                      "coordinates are too large for the distances between shapes",
                                      mode == DisparityMode::Variance ? "var" : "pair"));
    }
}

// Why no new file can be made in `folder`, or "" when one can.
std::string folderProblem(const std::string& folder) {
    if (!reachesFolder(folder)) {
        return "its folder \"" + folder + "\" does not exist";
    }
    if (!mayCreateFilesIn(folder)) {
        return "its folder \"" + folder + "\" cannot be written";
    }
    return "";
}

// Why no file can be made at `path` in a folder that takes new files, or "" when one can.
std::string nameProblem(const std::string& path) {
    const long longestName = longestNameIn(folderOf(path));
    if (longestName > 0 && fileNameOf(path).size() > static_cast<std::size_t>(longestName)) {
        return "its name is longer than the file system allows";
    }
    if (reachesFolder(path)) {
        return "a folder has that name";
    }
    return "";
}

} // namespace

std::vector<std::string> analysisRefusals(const Dataset& data, StageModel& stages,
                                          const RunSettings& settings) {
    std::vector<std::string> problems;
    computeAnalysisStageMeans(stages, data);
    collectRefusal(problems, [&] {
        requireFiniteStepPenalty(
            computeStepPenalty(stages, data.dimensionCount, settings.penaltyFactor, settings.endpointsOnly));
    });
    collectRefusal(problems, [&] {
        TimingAnalysis analysis;
        preparePairTable(analysis, stages.speciesCount, stages.stageCount);
        compareAllPairsAsIs(analysis, stages, data.dimensionCount, settings.endpointsOnly);
        requireFiniteComparisons(analysis, data);
    });
    collectEndAgeRefusals(data, problems);
    if (settings.disparityOutput) {
        collectDisparityRefusal(data, settings.disparityMode, problems);
    }
    if (settings.gappedExport) {
        collectRefusal(problems, [&] { requireGapsFit(data, settings.gappingFactor); });
    }
    return problems;
}

std::vector<std::string> outputRefusals(const RunSettings& settings) {
    std::vector<std::string> problems;
    collectRefusal(problems, [&] { refuseInputsAsOutputs(settings); });
    for (const std::string& folder : runFolders(settings)) {
        const std::string lockProblem = lockFileProblem(folder, isRunResultName);
        if (!lockProblem.empty()) {
            problems.push_back(lockProblem);
        }
    }
    std::vector<std::string> foldersSeen;
    for (const std::string& name : plannedRunFiles(settings)) {
        const std::string folder = folderOf(name);
        const bool folderSeen =
            std::find(foldersSeen.begin(), foldersSeen.end(), folder) != foldersSeen.end();
        foldersSeen.push_back(folder);
        std::string why = folderProblem(folder);
        if (why.empty()) {
            why = nameProblem(name);
        } else if (folderSeen) {
            continue; // said once for the folder
        }
        if (!why.empty()) {
            problems.push_back(
                formatText("\nError. File \"%s\" could not be created: %s", name.c_str(), why.c_str()));
        }
    }
    return problems;
}

} // namespace vorlan
