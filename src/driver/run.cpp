#include "driver/run.h"

#include "core/console.h"
#include "core/errors.h"
#include "core/folder_lock.h"
#include "core/interruption.h"
#include "core/output_files.h"
#include "core/parallel_tasks.h"
#include "core/safe_files.h"
#include "core/text_format.h"
#include "driver/base_warning.h"
#include "driver/command_line.h"
#include "driver/data_check.h"
#include "driver/input_files.h"
#include "driver/output_prefix.h"
#include "driver/prepared_data_exports.h"
#include "driver/run_outputs.h"
#include "driver/run_report.h"
#include "driver/run_warnings.h"
#include "driver/specimen_alignment.h"
#include "driver/specimen_preparation.h"
#include "report/changes_summary.h"
#include "report/changes_table.h"
#include "report/penalties_table.h"
#include "report/report_page.h"
#include "report/tree_set_table.h"
#include "results/tree_tags.h"
#include "stages/ontogeny_preparation.h"
#include "support/background_resampling.h"
#include "support/decay_analysis.h"
#include "support/penalty_grid.h"
#include "support/progress_line.h"
#include "support/resampling.h"
#include "timing/cost_repair.h"
#include "timing/pair_comparison.h"
#include "timing/timing_run.h"
#include "tnt/tnt_runner.h"
#include "tnt/trajectory_run.h"
#include "tnt/tree_drawings.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>

namespace vorlan {

namespace {

bool inputFileOpens(const std::string& path) {
    const std::ifstream file(streamPath(path), std::ios::binary);
    return file.is_open();
}

void printCommandLineWarnings(const CommandLine& commandLine, std::ostream& err) {
    for (const std::string& warning : commandLine.warnings) {
        err << warning;
    }
    err.flush();
}

void setOutputPrefix(RunSettings& settings, std::ostream& err) {
    if (!settings.prefixGiven) {
        settings.outputPrefix = defaultOutputPrefix(settings.inputPath);
        noteEmptyOutputPrefix(settings, err);
    }
}

// With -r, the replicates start on the run's threads as soon as the data as read are backed up
// and nothing else will draw from the generator: the run takes their result where it reports the
// resampling.
std::unique_ptr<BackgroundResampling> startResampling(Run& run, std::ostream* progress) {
    return std::make_unique<BackgroundResampling>(
        run.backup, run.tree, run.settings, chooseRootSide(run.tree), run.random, run.threadCount, progress);
}

// With several trees the replicates wait for the main tree, which the comparisons choose.
bool mainTreeToChoose(const Run& run) {
    return run.treeChoices.polytomyCount > 0 || run.treeSetReader != nullptr;
}

// A species whose specimens share one age fails the run at its division into stages; the
// replicates are not started on such data before that check.
bool everySpeciesSpansAnAgeRange(const Dataset& data) {
    return std::all_of(data.species.begin(), data.species.end(),
                       [](const Species& species) { return species.minAge < species.maxAge; });
}

// The species and specimen records without their shapes: what the sampling summary reads of the
// data as read, kept through the interpolation at little cost.
Dataset recordsAsRead(const Dataset& data) {
    Dataset records;
    records.specimensRead = data.specimensRead;
    records.configurationCount = data.configurationCount;
    records.specimens = data.specimens;
    records.species = data.species;
    return records;
}

// Interpolation and the 8 analysis stages; with -g the gapped data sets are written from the
// specimens as they stand then. The replicates start on the backup before the interpolation,
// unless the gapped data sets must draw from the generator first.
void prepareStages(Run& run, std::ostream& out, std::ostream& err, std::ostream* progress,
                   std::unique_ptr<BackgroundResampling>& resampling) {
    run.backup = backUpDataSet(run.data, run.settings.resampling);
    const Dataset asRead = recordsAsRead(run.data);
    if (run.settings.resampling && !run.settings.gappedExport && everySpeciesSpansAnAgeRange(run.data) &&
        !mainTreeToChoose(run)) {
        resampling = startResampling(run, progress);
    }
    interpolateRecords(run.data, run.stages, run.settings);
    printText(out, "\nPre-processing...");
    divideIntoAnalysisStages(run.data, run.stages);
    run.sampling = summariseSampling(asRead, run.stages);
    addWarnings(run.warnings, samplingResultWarnings(run.sampling, run.tree));
    out.flush();
    if (run.settings.gappedExport) {
        writeGappedDataSetFiles(run.data, run.settings.gappingFactor, run.random, run.files, err);
    }
    if (run.settings.resampling && resampling == nullptr && !mainTreeToChoose(run)) {
        resampling = startResampling(run, progress);
    }
}

// The stage means; with -g the consensus stage export is written from them.
void computeOntogenies(Run& run) {
    computeAnalysisStageMeans(run.stages, run.data);
    if (run.settings.gappedExport) {
        writeConsensusStageFiles(run.data, run.stages, run.files);
    }
}

// Every pair of species compared as is and under every change in timing, the cheapest change
// chosen per pair and the costs repaired; the penalty line comes before the long searches.
void compareOntogenies(Run& run, std::ostream& out) {
    // Only the decay analysis and the penalty grid price the pairs again.
    run.timing.keepsPairRecords = run.settings.decay || run.settings.penaltyGrid;
    setUpTimingAnalysis(run.timing, run.data, run.stages, run.settings);
    run.timing.threadCount = run.threadCount;
    printStepPenalty(out, run.timing.stepPenalty, run.settings.penaltyFactor);
    out.flush();
    printText(out, "\nRunning the analysis...");
    searchAndChooseChanges(run.timing, run.data, run.stages, run.settings.endpointsOnly);
    if (!run.timing.keepsPairRecords) {
        releasePairRecords(run.timing);
    }
    run.timing.rootSideNode = chooseRootSide(run.tree);
}

// The run's tree: the first tree of a set (--trees), or the tree with every resolution of its
// polytomies.
void readTrees(Run& run, std::ostream& err) {
    if (readsTreeSet(run.settings)) {
        run.treeSetReader = openInputTreeSet(run.settings, run.data);
        run.treeSetReader->next(run.tree, err);
        return;
    }
    run.treeChoices = readInputTree(run.settings, run.data, err);
    run.tree = run.treeChoices.resolution(0);
}

// The trees after the run's own: the resolutions of its polytomies, or the rest of a set.
TreeSequence otherTrees(Run& run, std::ostream& err) {
    if (run.treeSetReader != nullptr) {
        auto first = std::make_shared<bool>(true);
        return [&run, &err, first](Tree& tree) {
            if (*first) {
                *first = false;
                tree = run.tree;
                return true;
            }
            return run.treeSetReader->next(tree, err);
        };
    }
    auto next = std::make_shared<std::size_t>(0);
    return [&run, next](Tree& tree) {
        if (*next == run.treeChoices.count()) {
            return false;
        }
        tree = run.treeChoices.resolution((*next)++);
        return true;
    };
}

// With several trees, the timing changes on every one of them: the main tree (the most parsimonious
// resolution, or the first tree of a set) becomes the run's tree, which the replicates of -r then
// start on.
void chooseMainTree(Run& run, std::ostream& err, std::ostream* progress,
                    std::unique_ptr<BackgroundResampling>& resampling) {
    if (!mainTreeToChoose(run)) {
        return;
    }
    const bool set = run.treeSetReader != nullptr;
    run.treeSet = analyseTreeSet(run.timing, otherTrees(run, err),
                                 set ? MainTreeChoice::First : MainTreeChoice::MostParsimonious,
                                 run.threadCount, run.tree);
    if (set) {
        run.treeSet.kind = TreeSetKind::Trees;
        run.treeSet.burnin = run.treeSetReader->burnin();
        run.treeSetReader.reset();
        noteTreeSet(run.treeSet, err);
    } else {
        run.treeSet.kind = TreeSetKind::Resolutions;
        run.treeSet.polytomyCount = run.treeChoices.polytomyCount;
        run.treeSet.resolutionCount = run.treeChoices.resolutionCount;
        run.treeSet.drawn = run.treeChoices.drawn;
        run.treeChoices = TreeResolutions{};
        noteMainResolution(run.treeSet, err);
        const ResultWarnings ties = treeSetWarnings(run.treeSet);
        printResultWarnings(err, ties);
        addWarnings(run.warnings, ties);
    }
    run.timing.rootSideNode = chooseRootSide(run.tree);
    if (run.settings.resampling) {
        resampling = startResampling(run, progress);
    }
}

// The timing changes on every branch, then the ancestral trajectories through TNT and the
// labels of the changes.
void runAncestralAnalysis(Run& run, const TntLocation& tnt, std::ostream& out, std::ostream& err) {
    reconstructTimingChanges(run.timing, run.tree);
    // Only the decay analysis reads the pair and state tables again: without it, their memory
    // (S x S records) is given back before TNT's shapes are read and the pages written.
    if (!run.settings.decay && !run.settings.penaltyGrid) {
        releasePairAndStateTables(run.timing);
    }
    run.reconstruction = reconstructTrajectories(run.data, run.tree, run.settings, run.timing.branchChange,
                                                 tnt, run.files, out, err);
    run.nodeLabels = writeChangeLabels(run.tree, run.timing.branchChange, run.reconstruction);
    run.savedKindCount = run.timing.kindCount;
    if (!run.reconstruction.trajectoriesWritten || !run.reconstruction.disparityTableWritten) {
        run.stepFailed = true;
    }
}

// --penalties: the changes at every penalty factor, for the page and PREFIX_penalties.csv. It
// prints nothing on the console, whose text stays as a run without it writes.
void testPenaltyFactors(Run& run) {
    if (!run.settings.penaltyGrid) {
        return;
    }
    run.penaltyGrid = runPenaltyGrid(run.timing, run.stages, run.data.dimensionCount, run.tree, run.settings);
    if (!run.settings.decay) {
        releasePairAndStateTables(run.timing);
    }
}

// Decay values, then resampling support, each announced on the console; the tree drawings
// print them.
void runSupportAnalyses(Run& run, BackgroundResampling* resampling, std::ostream& out,
                        std::ostream* progress) {
    run.support.decay = run.settings.decay;
    run.support.resampling = run.settings.resampling;
    if (run.settings.decay) {
        printText(out, "\r%34s\nCalculating decay values...", "");
        out.flush();
        ProgressLine steps(progress, "Calculating decay values... step", kMaxDecaySteps);
        run.support.decayValue = runDecayAnalysis(run.timing, run.stages, run.data.dimensionCount, run.tree,
                                                  run.savedKindCount, run.settings, steps);
        releasePairAndStateTables(run.timing);
    }
    if (resampling != nullptr) {
        printText(out, "\r%34s\nPerforming resampling...", "");
        out.flush();
        run.support.supportPercent = resampling->wait(run.timing.branchChange);
    }
}

void drawTrees(Run& run, const TntLocation& tnt, std::ostream& out, std::ostream& err) {
    if (!writeTreeDrawings(run.tree, run.reconstruction, run.timing.branchChange, run.nodeLabels, run.support,
                           run.settings, tnt, run.files, out, err)) {
        run.stepFailed = true;
    }
}

// A run that went on after a failed step has not produced its results: it ends as a failure,
// in place of the closing line. A complete run commits its files before it says so: from then on
// nothing takes them back.
void endRun(Run& run, std::ostream& out) {
    out.flush();
    if (run.stepFailed) {
        throw RunError(
            formatText("\r%36s\nError. The run did not complete: the files it wrote were removed", ""));
    }
    throwIfInterrupted();
    run.files.commit();
    printText(out, "\r%36s\nDONE!!!", "");
    out.flush();
}

ReportInput reportInputOf(const Run& run) {
    return ReportInput{.settings = run.settings,
                       .data = run.data,
                       .tree = run.tree,
                       .reconstruction = run.reconstruction,
                       .branchChange = run.timing.branchChange,
                       .nodeLabels = run.nodeLabels,
                       .support = run.support,
                       .stepPenalty = run.timing.stepPenalty,
                       .stageCount = run.stages.stageCount,
                       .sampling = run.sampling,
                       .links = run.links,
                       .warnings = run.warnings,
                       .missingLandmarks = run.missingLandmarks,
                       .penaltyGrid = run.penaltyGrid,
                       .treeSet = run.treeSet};
}

std::string resultsPagePath(const Run& run) {
    return run.settings.outputPrefix + "_report.html";
}

std::string changesTablePath(const Run& run) {
    return run.settings.outputPrefix + "_branches.csv";
}

std::string penaltiesTablePath(const Run& run) {
    return run.settings.outputPrefix + "_penalties.csv";
}

// The results page and the table of changes read every table of the run, so they are written
// last. A run that is going to end as a failure, or that has no shapes and ages from TNT, has
// nothing for them to show.
void writeResultsPageAndTable(Run& run) {
    if (run.stepFailed || !run.reconstruction.trajectoriesWritten) {
        return;
    }
    const ReportInput input = reportInputOf(run);
    ResultFile page(run.files, resultsPagePath(run));
    writeReportPage(page.stream(), input);
    ResultFile table(run.files, changesTablePath(run));
    writeChangesTable(table.stream(), input);
    page.commit();
    table.commit();
    if (run.treeSet.kind != TreeSetKind::None) {
        ResultFile treeSet(run.files, run.settings.outputPrefix + "_tree_set.csv");
        writeTreeSetTable(treeSet.stream(), input);
        treeSet.commit();
    }
    if (run.settings.penaltyGrid) {
        ResultFile penalties(run.files, penaltiesTablePath(run));
        writePenaltiesTable(penalties.stream(), input);
        penalties.commit();
    }
}

// On a terminal, a complete run ends with its changes in a few lines and where to read more.
void summariseOnTerminal(const Run& run, std::ostream* terminal) {
    if (terminal != nullptr) {
        writeChangesSummary(*terminal, reportInputOf(run), resultsPagePath(run), changesTablePath(run));
    }
}

// The steps of the analysis, from reading the inputs to the committed results. The run stops
// cleanly between steps when a signal has asked it to end.
void analyse(Run& run, std::ostream& out, std::ostream& err, std::ostream* progress) {
    run.threadCount = threadCountFromEnvironment();
    run.data = readInputData(run.settings, err, run.warnings);
    readTrees(run, err);
    run.links = readInputLinks(run.settings, run.data);
    throwIfInterrupted();
    setOutputPrefix(run.settings, err);
    run.missingLandmarks = prepareSpecimens(run.data, run.links, run.settings, err);
    writePreparedSpecimens(run.data, run.settings, run.files, err);
    addWarnings(run.warnings, alignmentWarnings(run.data, run.settings));
    std::unique_ptr<BackgroundResampling> resampling;
    prepareStages(run, out, err, progress, resampling);
    printResultWarnings(err, run.warnings);
    printRunReport(out, run.settings, run.data, run.stages.stageCount);
    computeOntogenies(run);
    throwIfInterrupted();
    compareOntogenies(run, out);
    chooseMainTree(run, err, progress, resampling);
    throwIfInterrupted();
    const TntLocation tnt = locateTntFromEnvironment();
    runAncestralAnalysis(run, tnt, out, err);
    printBaseOfTreeWarning(out, run.tree, run.timing.rootSideNode, run.savedKindCount);
    printText(out, "\nRunning the analysis...");
    throwIfInterrupted();
    testPenaltyFactors(run);
    runSupportAnalyses(run, resampling.get(), out, progress);
    throwIfInterrupted();
    drawTrees(run, tnt, out, err);
    writeResultsPageAndTable(run);
    endRun(run, out);
    summariseOnTerminal(run, progress);
}

// The locks of the run's folders, taken in their fixed order; the working folder's holds the
// journal. A run killed earlier in either folder is undone once both are held.
struct FolderLocks {
    std::vector<std::unique_ptr<FolderLock>> held;

    FolderLock& workingFolder() {
        return **std::find_if(held.begin(), held.end(), [](const std::unique_ptr<FolderLock>& lock) {
            return lock->path() == kLockFileName;
        });
    }
};

void lockRunFolders(FolderLocks& locks, const RunSettings& settings, std::ostream& err) {
    for (const std::string& folder : runFolders(settings)) {
        locks.held.push_back(std::make_unique<FolderLock>(err, folder));
    }
    for (const std::unique_ptr<FolderLock>& lock : locks.held) {
        lock->recoverKilledRun(err, isRunResultName);
    }
}

// A run holds its folders' locks from before it writes its first file until its files are
// committed or taken back; a run killed earlier in the folders is undone first. However the
// analysis ends short of its commit, the run's files are rolled back before the locks are let go.
void runInFolder(const RunSettings& settings, std::ostream& out, std::ostream& err, std::ostream* progress) {
    refuseInputsAsOutputs(settings);
    FolderLocks locks;
    lockRunFolders(locks, settings, err);
    FolderLock& lock = locks.workingFolder();
    Run run;
    run.settings = settings;
    run.files.protectInputs(runInputFiles(settings));
    run.files.keepJournal(lock.startJournal(), lock.path());
    run.files.recordOutputPrefix(runOutputPrefix(settings));
    try {
        analyse(run, out, err, progress);
    } catch (...) {
        if (!run.files.rollBack()) {
            lock.keepJournal();
        }
        throw;
    }
}

// One line on standard error; the run's files are already taken back.
int reportInterruption(int signal, std::ostream& err) {
    printText(err, "\nError. The run was interrupted by %s: the files it wrote were removed\n",
              signalName(signal).c_str());
    err.flush();
    return interruptedExitStatus(signal);
}

} // namespace

int runVorlan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              std::ostream* progress) {
    try {
        const CommandLine commandLine = parseCommandLine(arguments, inputFileOpens);
        printCommandLineWarnings(commandLine, err);
        if (commandLine.showUsage) {
            printUsage(out);
            out.flush();
            return 0;
        }
        if (commandLine.checkOnly) {
            return checkInputs(commandLine.settings, out, err);
        }
        runInFolder(commandLine.settings, out, err, progress);
        return 0;
    } catch (const RunInterrupted& interruption) {
        return reportInterruption(interruption.signal(), err);
    } catch (const RunError& error) {
        // A step may fail because the signal stopped what it waited for: the signal is what ended
        // the run.
        if (interruptionSignal() != 0) {
            return reportInterruption(interruptionSignal(), err);
        }
        std::ostream& stream = error.stream() == RunError::Stream::Error ? err : out;
        stream << error.what();
        stream.flush();
        return 1;
    } catch (const std::bad_alloc&) {
        // The tables of a run are sized from the data: a data set too large for this machine.
        printText(out, "\nError. No enough RAM memory");
        out.flush();
        return 1;
    }
}

// A standard output closed early (the run piped into `head`) loses the rest of the console text,
// never the run's files: they are completed or rolled back as in any run, and standard error
// says what was lost.
int runFromCommandLine(int argc, char** argv) {
    prepareStandardStreams();
    installInterruptionHandlers();
    const std::vector<std::string> arguments = programArguments(argc, argv);
    std::ostream* progress = standardErrorIsTerminal() ? &std::cerr : nullptr;
    const int status = runVorlan(arguments, std::cout, std::cerr, progress);
    if (!std::cout) {
        std::cerr
            << "\nWarning: standard output was closed before the run ended: part of its console text was "
               "lost\n";
    }
    return status;
}

} // namespace vorlan
