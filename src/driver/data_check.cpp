/*
 * Rehearses a run up to its analysis and prints one report on the inputs. Reading the data, the
 * links and the specimen preparation may throw, which ends the check. Tree and stage errors are
 * caught instead and kept as text, so one check can name both beside the later refusals. Notes go
 * to the error stream along the way; the report is printed at the end from the collected warnings
 * and problems, which also decide the exit status.
 */
#include "driver/data_check.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/tps_scale.h"
#include "driver/input_files.h"
#include "driver/output_prefix.h"
#include "driver/run_refusals.h"
#include "driver/run_warnings.h"
#include "driver/specimen_alignment.h"
#include "driver/specimen_preparation.h"
#include "stages/ontogeny_preparation.h"
#include "stages/sampling_summary.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vorlan {

namespace {

// What the check found that would stop a run, in the run's own words.
struct Problems {
    // An empty string means no problem, here and in stages; the exit status rests on that.
    std::string tree;
    std::string stages;
    std::vector<std::string> later; // what the analysis or the writing of its files would refuse
};

// Stages 0 and 3 give "0 3"; an empty list gives "-", so the table column is not left blank.
std::string stageList(const std::vector<int>& stages) {
    std::string list;
    for (const int stage : stages) {
        list += formatText("%s%i", list.empty() ? "" : " ", stage);
    }
    return list.empty() ? "-" : list;
}

void printDataLine(std::ostream& out, const RunSettings& settings, const Dataset& data,
                   const CurveData& curves) {
    printText(out, "\nData %s: %i specimens of %i species, %i landmarks in %iD", settings.inputPath.c_str(),
              data.specimensRead, data.speciesCount(), data.landmarkCount, data.dimensionCount);
    // Fixed landmarks come first, so the rest are semilandmarks: 20 landmarks with 8 fixed leave
    // 12.
    if (curves.hasSemilandmarks()) {
        printText(out, " (%i fixed, then %i semilandmarks resampled along %i curves)",
                  curves.fixedLandmarkCount, data.landmarkCount - curves.fixedLandmarkCount,
                  static_cast<int>(curves.curves.size()));
    }
    printText(out, "\nEvery species' age range is divided into %i stages of equal width, 0 to %i",
              kAnalysisStageCount, kAnalysisStageCount - 1);
}

void printSamplingTable(std::ostream& out, const std::vector<SpeciesSampling>& summary) {
    // The heading "Species" is 7 characters long, so the column is never narrower than it; longer
    // names widen it, measured in bytes.
    int nameWidth = 7;
    for (const SpeciesSampling& species : summary) {
        nameWidth = std::max(nameWidth, static_cast<int>(species.name.size()));
    }
    printText(out, "\n\nReal specimens per stage, and the stages that only interpolation fills:");
    // The heading widths match the row format below: 9 for the specimen count, 10 for each age and
    // 3 per stage. Change both together.
    printText(out, "\n\n%-*s  Specimens    Youngest      Oldest  ", nameWidth, "Species");
    for (int k = 0; k < kAnalysisStageCount; ++k) {
        printText(out, "%3i", k);
    }
    printText(out, "  Interpolated only");
    for (const SpeciesSampling& species : summary) {
        printText(out, "\n%-*s  %9i  %10g  %10g  ", nameWidth, species.name.c_str(), species.specimenCount,
                  species.youngest, species.oldest);
        for (const int count : species.realPerStage) {
            printText(out, "%3i", count);
        }
        printText(out, "  %s", stageList(species.interpolatedOnlyStages()).c_str());
    }
}

void printWarnings(std::ostream& out, const ResultWarnings& warnings) {
    std::string lines;
    for (const ResultWarning& warning : warnings) {
        lines += "\n  " + warning.text;
    }
    printText(out, "\n\nWarnings:%s", lines.empty() ? " none" : lines.c_str());
}

void printTreeMatch(std::ostream& out, const RunSettings& settings, const std::string& problem) {
    if (problem.empty()) {
        printText(out,
                  "\n\nTree %s: every species of the data is a leaf once, and every node has two branches",
                  settings.treePath.c_str());
    } else {
        printText(out, "\n\nTree %s does not fit the data:%s", settings.treePath.c_str(), problem.c_str());
    }
}

} // namespace

int checkInputs(const RunSettings& settings, std::ostream& out, std::ostream& err) {
    ResultWarnings warnings;
    Dataset data = readInputData(settings, err, warnings);
    std::vector<LandmarkLink> links = readInputLinks(settings, data);
    // Taken before the specimen preparation is given the data, and printed later under the data
    // line.
    const std::string scales = describeTpsScales(data);
    addWarnings(warnings, checkSpecimenPreparation(data, links, settings, err));
    Problems problems;
    Tree tree;
    try {
        if (readsTreeSet(settings)) {
            // Reading through the whole set brings out a faulty tree late in the file, not just in
            // the first one.
            readEveryTree(*openInputTreeSet(settings, data), err);
        } else {
            const TreeResolutions resolutions = readInputTree(settings, data, err);
            tree = resolutions.resolution(0);
            if (resolutions.polytomyCount > 0) {
                printText(err,
                          "\nNote: the tree has %i polytomies below its base: a run analyses %zu of its %.0f "
                          "binary "
                          "resolutions",
                          resolutions.polytomyCount, resolutions.count(), resolutions.resolutionCount);
                err.flush();
            }
        }
    } catch (const RunError& error) {
        // Keeping the message lets the stages and the output files still be checked.
        problems.tree = error.what();
    }
    StageModel stages;
    // Interpolation changes data, so the backup is what the data line and the sampling table must
    // use to count real specimens.
    const DataBackup asRead = interpolateDataSet(data, stages, settings);
    try {
        // Fails, for example, when the specimens of a species all share one age.
        divideIntoAnalysisStages(data, stages);
    } catch (const RunError& error) {
        problems.stages = error.what();
    }
    // The settings are const, so the default prefix goes into a copy; the refusals below need the
    // prefix a run would use.
    RunSettings named = settings;
    if (!named.prefixGiven) {
        named.outputPrefix = defaultOutputPrefix(named.inputPath);
        noteEmptyOutputPrefix(named, err);
    }
    if (problems.stages.empty()) {
        // These checks need divided stages. They work on a copy, so the sampling summary below
        // reads the model as the division left it.
        StageModel analysisStages = stages;
        problems.later = analysisRefusals(data, analysisStages, named);
    }
    for (std::string& problem : outputRefusals(named)) {
        problems.later.push_back(std::move(problem));
    }

    // Nothing is written to out before this point, so an error thrown earlier leaves no partial
    // report there.
    printDataLine(out, settings, asRead.data, data.curves);
    out << scales;
    std::vector<SpeciesSampling> summary = summariseSampling(asRead.data, stages);
    // Must come before the warnings are printed and the verdict is made, as both read the full
    // list.
    addWarnings(warnings, samplingResultWarnings(summary, tree));
    printSamplingTable(out, summary);
    printWarnings(out, warnings);
    printTreeMatch(out, settings, problems.tree);
    if (!problems.stages.empty()) {
        out << "\n" << problems.stages;
    }
    for (const std::string& problem : problems.later) {
        out << "\n" << problem;
    }
    // Warnings do not count here: a check with warnings alone returns 0, while a single refusal
    // gives 1.
    const bool runCanGoOn = problems.tree.empty() && problems.stages.empty() && problems.later.empty();
    out << checkVerdict(runCanGoOn, warnings);
    out.flush();
    return runCanGoOn ? 0 : 1;
}

} // namespace vorlan
