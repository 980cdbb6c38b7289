#include "driver/run_outputs.h"

#include "core/folder_lock.h"
#include "core/output_files.h"
#include "driver/output_prefix.h"
#include "driver/specimen_alignment.h"
#include "driver/specimen_file_input.h"
#include "stages/gapped_data_sets.h"
#include "tnt/tnt_scripts.h"

namespace vorlan {

std::vector<std::string> plannedRunFiles(const RunSettings& settings) {
    const std::string prefix =
        settings.prefixGiven ? settings.outputPrefix : defaultOutputPrefix(settings.inputPath);
    std::vector<std::string> files = {kLockFileName,     kLandmarkScriptFile, kNodeNumberLogFile,
                                      kLandmarkLogFile,  kAgesScriptFile,     kAgesLogFile,
                                      kDrawingScriptFile};
    for (const char* suffix : {"_aln.tnt", "_traj.svg", "_trajectories.tps", "_info.txt", "_report.html",
                               "_branches.csv", "_offset_tree.svg", "_tags_offset.tre"}) {
        files.push_back(prefix + suffix);
    }
    if (!settings.offsetTreeOnly) {
        files.push_back(prefix + "_onset_tree.svg");
        files.push_back(prefix + "_tags_onset.tre");
    }
    if (settings.penaltyGrid) {
        files.push_back(prefix + "_penalties.csv");
    }
    if (settings.disparityOutput) {
        files.push_back(prefix + "_disparity.out");
    }
    if (settings.alignment != Alignment::None) {
        files.push_back(alignedDataFileName(prefix));
    }
    if (settings.gappedExport) {
        for (int k = 0; k < kGappedDataSetCount; ++k) {
            files.push_back(gappedDataSetName(settings.gappingFactor, k));
        }
        for (const char* name : {"cova_cons.out", "class_cons.out", "consense.tps"}) {
            files.push_back(name);
        }
    }
    return files;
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
    return inputs;
}

void refuseInputsAsOutputs(const RunSettings& settings) {
    RunFiles files;
    files.protectInputs(runInputFiles(settings));
    for (const std::string& path : plannedRunFiles(settings)) {
        files.requireNotInput(path);
    }
}

} // namespace vorlan
