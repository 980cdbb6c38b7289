#include "tnt/trajectory_run.h"

#include "core/errors.h"
#include "core/output_files.h"
#include "core/path_names.h"
#include "core/text_format.h"
#include "results/change_reports.h"
#include "results/disparity_table.h"
#include "results/trajectory_drawing.h"
#include "results/trajectory_files.h"
#include "stages/stage_model.h"
#include "tnt/placement.h"
#include "tnt/tnt_checks.h"
#include "tnt/tnt_folder.h"
#include "tnt/tnt_logs.h"
#include "tnt/tnt_scripts.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

namespace {

// A log of an earlier TNT run must not pass for this one's: it is removed before TNT starts, so a
// TNT that writes nothing is seen as such. The logs are this run's files from then on.
void removeStaleLogs(RunFiles& files, const TntFolder& folder, const std::vector<std::string>& logs) {
    for (const std::string& log : logs) {
        files.takeWorkName(folder.inside(log));
    }
}

// Whether TNT could be started; a TNT that failed or was killed ends the run, naming the first log
// it was to write. The console is flushed first so that the progress lines appear while it works.
bool runAnalysisTnt(const TntLocation& tnt, RunFiles& files, const TntFolder& folder,
                    const std::vector<std::string>& arguments, const std::string& firstLog,
                    std::ostream& console, std::ostream& errors) {
    console.flush();
    const TntOutcome outcome = runTnt(tnt, arguments, errors, tntWorkIn(files, folder));
    if (outcome.started) {
        requireTntSucceeded(outcome, firstLog);
    }
    return outcome.started;
}

// The analysis cannot go on without TNT: the two texts of the failure are out already, so the
// run ends with nothing more to say.
[[noreturn]] void stopWithoutTnt() {
    throw RunError("");
}

ConfigurationTable speciesStageMeans(const Dataset& data, int alignedStageCount) {
    ConfigurationTable speciesStages =
        buildStageConfigTable(alignedStageCount, data.speciesCount(), data.landmarkCount);
    for (int s = 0; s < data.speciesCount(); ++s) {
        computeAlignedStageMeans(data, alignedStageCount, s, speciesStages);
    }
    return speciesStages;
}

// The data file is a result of the run; TNT reads its copy in its folder, under the file's name.
// Its text is built once for both.
void writeLandmarkFiles(RunFiles& files, const TntFolder& folder, const std::string& dataFile,
                        const Dataset& data, const Tree& tree, const ConfigurationTable& speciesStages,
                        int alignedStageCount) {
    std::ostringstream text;
    writeTntLandmarkData(text, data, speciesStages, alignedStageCount);
    const std::string matrixText = std::move(text).str();
    ResultFile matrix(files, dataFile);
    matrix.stream() << matrixText;
    matrix.commit();
    WorkFile copy(files, folder.inside(fileNameOf(dataFile)));
    copy.stream() << matrixText;
    copy.close();
    WorkFile script(files, folder.inside(kLandmarkScriptFile));
    writeTntLandmarkScript(script.stream(), tree);
    script.close();
}

// False when the landmark log holds a truncated block (already reported on the console).
bool readLandmarkRun(const TntFolder& folder, const Dataset& data, const Tree& tree,
                     const ConfigurationTable& speciesStages, AncestralReconstruction& reconstruction,
                     std::ostream& console) {
    {
        std::ifstream log = openTntLog(folder.inside(kNodeNumberLogFile), kNodeNumberLogFile);
        readTntNodeNumbers(log, kNodeNumberLogFile, tree, reconstruction);
    }
    std::ifstream log = openTntLog(folder.inside(kLandmarkLogFile), kLandmarkLogFile);
    return readTntLandmarkLog(log, kLandmarkLogFile, data, tree, speciesStages,
                              reconstruction.alignedStageCount, reconstruction, console);
}

void reconstructAges(RunFiles& files, const TntFolder& folder, Dataset& data, const Tree& tree,
                     AncestralReconstruction& reconstruction, const TntLocation& tnt, std::ostream& console,
                     std::ostream& errors) {
    computeEndAges(data, reconstruction);
    WorkFile script(files, folder.inside(kAgesScriptFile));
    writeTntAgesScript(script.stream(), data, tree);
    script.close();
    removeStaleLogs(files, folder, {kAgesLogFile});
    const bool started =
        runAnalysisTnt(tnt, files, folder, {kAgesScriptFile, kAgesScriptFile}, kAgesLogFile, console, errors);
    removeWorkFile(folder.inside(kAgesScriptFile));
    if (!started) {
        stopWithoutTnt();
    }
    {
        std::ifstream log = openTntLog(folder.inside(kAgesLogFile), kAgesLogFile);
        readTntAges(log, kAgesLogFile, tree, reconstruction);
    }
    removeWorkFile(folder.inside(kAgesLogFile));
}

void writeTrajectoryDrawingFile(RunFiles& files, const std::string& outputPrefix,
                                const AncestralReconstruction& reconstruction, const Dataset& data,
                                const Tree& tree) {
    ResultFile svg(files, outputPrefix + "_traj.svg");
    writeTrajectoryDrawing(svg.stream(), reconstruction, data, tree);
    svg.commit();
}

void writeTrajectoryResultFiles(RunFiles& files, const std::string& outputPrefix,
                                const AncestralReconstruction& reconstruction, const Dataset& data,
                                const Tree& tree) {
    ResultFile tps(files, outputPrefix + "_trajectories.tps");
    ResultFile info(files, outputPrefix + "_info.txt");
    writeTrajectoryFiles(tps.stream(), info.stream(), reconstruction, data, tree);
    tps.close();
    info.close();
    tps.commit();
    info.commit();
}

// A table that cannot be created (another program may hold the name) is reported on the console
// and the run goes on without it; false then.
bool writeDisparityFile(RunFiles& files, const std::string& outputPrefix,
                        const std::vector<StageDisparity>& stages, std::ostream& console) {
    const std::string path = outputPrefix + "_disparity.out";
    std::optional<ResultFile> table;
    try {
        table.emplace(files, path);
        writeDisparityTable(table->stream(), stages);
        table->close();
        table->commit();
    } catch (const RunError&) {
        printText(console,
                  "\nError while open %s file. Check if a file with the same name is open with another "
                  "software\n",
                  path.c_str());
        return false;
    }
    return true;
}

// The disparity table, kept with the reconstruction for the results page, then the change
// reports at the start and at the end of the ontogenies. False when the table could not be written.
bool reportDisparity(RunFiles& files, const RunSettings& settings, const Dataset& data, const Tree& tree,
                     const ConfigurationTable& speciesStages, AncestralReconstruction& reconstruction,
                     std::ostream& console) {
    reconstruction.stageDisparity =
        measureDisparity(speciesStages, data.speciesCount(), reconstruction.alignedStageCount,
                         data.dimensionCount, settings.disparityMode);
    const bool written =
        writeDisparityFile(files, settings.outputPrefix, reconstruction.stageDisparity, console);
    printOnsetChangeReport(console, reconstruction, tree, data.dimensionCount);
    printOffsetChangeReport(console, reconstruction, tree, data.dimensionCount);
    return written;
}

} // namespace

AncestralReconstruction reconstructTrajectories(Dataset& data, const Tree& tree, const RunSettings& settings,
                                                const BranchChanges& branchChange, const TntLocation& tnt,
                                                RunFiles& files, std::ostream& console,
                                                std::ostream& errors) {
    AncestralReconstruction reconstruction;
    const int alignedStageCount =
        static_cast<int>(placeOntogenies(tree, branchChange, kAnalysisStageCount, reconstruction));
    reconstruction.alignedStageCount = alignedStageCount;
    alignSpecimens(data, reconstruction);
    assignAlignedStages(data, reconstruction, alignedStageCount);
    const ConfigurationTable speciesStages = speciesStageMeans(data, alignedStageCount);

    const std::string dataFile = landmarkDataFileName(settings.outputPrefix);
    const TntFolder folder = tntFolderOf(files, settings.outputPrefix);
    writeLandmarkFiles(files, folder, dataFile, data, tree, speciesStages, alignedStageCount);
    removeStaleLogs(files, folder, {kNodeNumberLogFile, kLandmarkLogFile});
    if (!runAnalysisTnt(tnt, files, folder, {fileNameOf(dataFile), kLandmarkScriptFile}, kNodeNumberLogFile,
                        console, errors)) {
        removeWorkFile(folder.inside(kLandmarkScriptFile));
        stopWithoutTnt();
    }

    if (!readLandmarkRun(folder, data, tree, speciesStages, reconstruction, console)) {
        printText(console, "\nLa cagamos Tordix");
        return reconstruction;
    }
    removeWorkFile(folder.inside(kNodeNumberLogFile));
    removeWorkFile(folder.inside(kLandmarkScriptFile));
    removeWorkFile(folder.inside(kLandmarkLogFile));

    writeTrajectoryDrawingFile(files, settings.outputPrefix, reconstruction, data, tree);
    reconstructAges(files, folder, data, tree, reconstruction, tnt, console, errors);
    writeTrajectoryResultFiles(files, settings.outputPrefix, reconstruction, data, tree);

    if (settings.disparityOutput) {
        reconstruction.disparityTableWritten =
            reportDisparity(files, settings, data, tree, speciesStages, reconstruction, console);
    }

    printText(console, "\n--------------------------------");
    reconstruction.trajectoriesWritten = true;
    return reconstruction;
}

} // namespace vorlan
