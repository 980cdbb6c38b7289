/*
 * Works out, from the settings alone, which files a run may write, which folders it locks and
 * which files it reads. plannedRunFiles is the one list of outputs: refuseInputsAsOutputs holds it
 * against the inputs, and isRunResultName searches the list made for the widest settings. Both get
 * their prefix through runOutputPrefix. Result names are matched as text, so a path has to be
 * spelled as the list spells it, while folders are compared by device and inode.
 */
#include "driver/run_outputs.h"

#include "core/folder_lock.h"
#include "core/output_files.h"
#include "core/path_names.h"
#include "core/safe_files.h"
#include "driver/output_prefix.h"
#include "driver/specimen_file_input.h"
#include "driver/specimen_preparation.h"
#include "stages/gapped_data_sets.h"
#include "tnt/tnt_scripts.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace vorlan {

namespace {

// "G_K_ONEsps_gapped_frag.tps" for a gapping factor G and a data set K.
bool isGappedDataSetName(const std::string& name) {
    int gappingFactor = 0;
    const auto [end, problem] = std::from_chars(name.data(), name.data() + name.size(), gappingFactor);
    // An empty name, one without a leading number or one too large for an int fails the parse.
    // `end` needs no check, since the loop compares the whole name.
    if (problem != std::errc() || gappingFactor <= 0) {
        return false;
    }
    for (int k = 0; k < kGappedDataSetCount; ++k) {
        if (name == gappedDataSetName(gappingFactor, k)) {
            return true;
        }
    }
    return false;
}

// The settings under which a run with `outputPrefix` writes every result it can: an option that
// adds a result to plannedRunFiles is turned on here too, or recovery would refuse the journal of
// a killed run that wrote it.
RunSettings everyResultUnder(const std::string& outputPrefix) {
    RunSettings settings;
    settings.outputPrefix = outputPrefix;
    // Without this flag runOutputPrefix would ignore the prefix and derive one from the empty
    // input path.
    settings.prefixGiven = true;
    // This option takes a file off the list, so it is the one turned off.
    settings.offsetTreeOnly = false;
    settings.penaltyGrid = true;
    settings.disparityOutput = true;
    settings.alignment = Alignment::Shape;
    settings.gappedExport = true;
    return settings;
}

} // namespace

std::string runOutputPrefix(const RunSettings& settings) {
    return settings.prefixGiven ? settings.outputPrefix : defaultOutputPrefix(settings.inputPath);
}

std::vector<std::string> plannedRunFiles(const RunSettings& settings) {
    const std::string prefix = runOutputPrefix(settings);
    std::vector<std::string> files = {kLockFileName};
    // A tree with polytomies, or --trees, adds the table of the tree set, whatever the options.
    for (const char* suffix : {"_aln.tnt", "_traj.svg", "_trajectories.tps", "_info.txt", "_report.html",
                               "_branches.csv", "_offset_tree.svg", "_tree_set.csv"}) {
        files.push_back(prefix + suffix);
    }
    if (!settings.offsetTreeOnly) {
        files.push_back(prefix + "_onset_tree.svg");
    }
    if (settings.penaltyGrid) {
        files.push_back(prefix + "_penalties.csv");
    }
    if (settings.disparityOutput) {
        files.push_back(prefix + "_disparity.out");
    }
    if (preparesSpecimens(settings)) {
        files.push_back(preparedSpecimensFileName(prefix));
    }
    if (settings.gappedExport) {
        for (int k = 0; k < kGappedDataSetCount; ++k) {
            files.push_back(gappedDataSetName(settings.gappingFactor, k));
        }
        // These names carry no prefix, so they land in the working folder whatever -u says.
        for (const char* name : {"cova_cons.out", "class_cons.out", "consense.tps"}) {
            files.push_back(name);
        }
    }
    return files;
}

bool isRunResultName(const std::string& outputPrefix, const std::string& path) {
    // The lock file is on the planned list too, so it has to be ruled out before the search.
    if (path == kLockFileName) {
        return false;
    }
    const std::vector<std::string> names = plannedRunFiles(everyResultUnder(outputPrefix));
    // The widest settings hold a single gapping factor; the second test accepts the names of every
    // other positive one.
    return std::find(names.begin(), names.end(), path) != names.end() || isGappedDataSetName(path);
}

std::vector<std::string> runFolders(const RunSettings& settings) {
    std::vector<std::string> folders = {"."};
    const std::string results = folderOf(runOutputPrefix(settings));
    FileIdentity here;
    FileIdentity there;
    // A folder that cannot be identified leaves just the working folder, with no error raised
    // here.
    if (!identifyFile(".", here) || !identifyFile(results, there) || here == there) {
        return folders;
    }
    folders.push_back(results);
    // The device decides first, then the inode: with here (5, 90) and there (5, 40) the results
    // folder comes first, with there (6, 40) the order stays.
    if (std::tie(there.device, there.inode) < std::tie(here.device, here.inode)) {
        std::swap(folders[0], folders[1]);
    }
    return folders;
}

std::vector<std::string> runInputFiles(const RunSettings& settings) {
    std::vector<std::string> inputs{settings.inputPath, settings.treePath};
    if (settings.dataFormat == DataFormat::SpecimenTable) {
        for (const std::string& path : specimenFilePaths(settings)) {
            inputs.push_back(path);
        }
    }
    if (!settings.curveTablePath.empty()) {
        inputs.push_back(settings.curveTablePath);
    }
    if (!settings.linksPath.empty()) {
        inputs.push_back(settings.linksPath);
    }
    return inputs;
}

void refuseInputsAsOutputs(const RunSettings& settings) {
    RunFiles files;
    // The inputs must be registered before the loop, which checks each planned name against them.
    files.protectInputs(runInputFiles(settings));
    for (const std::string& path : plannedRunFiles(settings)) {
        files.requireNotInput(path);
    }
}

} // namespace vorlan
