#include "tnt/tree_drawings.h"

#include "core/errors.h"
#include "core/output_files.h"
#include "core/text_format.h"
#include "tnt/tnt_checks.h"
#include "tnt/tnt_scripts.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vorlan {

namespace {

// The tagged tree file and the drawing script are deleted however the drawing ends.
class DrawingFiles {
  public:
    explicit DrawingFiles(std::string tagsFile) : tagsFile_(std::move(tagsFile)) {}
    ~DrawingFiles() {
        removeWorkFile(kDrawingScriptFile);
        removeWorkFile(tagsFile_);
    }
    DrawingFiles(const DrawingFiles&) = delete;
    DrawingFiles& operator=(const DrawingFiles&) = delete;

    const std::string& tagsFile() const { return tagsFile_; }

  private:
    std::string tagsFile_;
};

struct DrawingRun {
    const Tree& tree;
    const AncestralReconstruction& reconstruction;
    const BranchChanges& branchChange;
    const BranchSupport& support;
    const RunSettings& settings;
    const TntLocation& tnt;
    RunFiles& files;
    std::ostream& console;
    std::ostream& errors;
};

void writeTagsFile(const DrawingRun& run, const std::string& path, const std::vector<std::string>& labels,
                   int side) {
    const std::vector<std::string> colours =
        buildColourCodes(run.reconstruction, side, run.settings.blackIntermediate);
    const std::vector<std::string> cutLabels = cutNodeLabels(labels, side);
    WorkFile tags(run.files, path);
    writeTaggedTree(tags.stream(), run.tree, run.reconstruction, colours, cutLabels, run.branchChange, side,
                    run.support);
    tags.close();
}

void putDrawingInPlace(RunFiles& files, const std::string& drawnFile, const std::string& svgName) {
    if (drawnFile == svgName) {
        return;
    }
    recordRunFile(files, svgName);
    if (std::rename(drawnFile.c_str(), svgName.c_str()) != 0) {
        throw RunError(formatText("\nError. File \"%s\" could not be created", svgName.c_str()));
    }
}

// False when TNT cannot be started: the run goes on without this drawing. A drawing that TNT
// fails to write whole ends the run. A name the script cannot carry is drawn into a work file
// first and renamed once it is checked.
bool drawTreeWithTnt(const DrawingRun& run, const std::string& tagsFile, int side) {
    const std::string svgName =
        run.settings.outputPrefix + (side == kOnsetSide ? "_onset_tree.svg" : "_offset_tree.svg");
    const std::string drawnFile = tntCanCarryName(svgName) ? svgName : kDrawingWorkFile;
    WorkFile script(run.files, kDrawingScriptFile);
    script.stream() << treeDrawingScript(drawnFile, side);
    script.close();
    // A drawing left by an earlier run must not pass for this run's.
    recordRunFile(run.files, drawnFile);
    removeWorkFile(drawnFile);
    run.console.flush();
    const TntOutcome outcome = runTnt(
        run.tnt, {landmarkDataFileName(run.settings.outputPrefix), tagsFile, kDrawingScriptFile}, run.errors);
    if (!outcome.started) {
        return false;
    }
    requireTntSucceeded(outcome, svgName);
    requireCompleteDrawing(drawnFile, svgName);
    putDrawingInPlace(run.files, drawnFile, svgName);
    return true;
}

bool drawSide(const DrawingRun& run, const std::vector<std::string>& labels, int side) {
    const DrawingFiles files(run.settings.outputPrefix +
                             (side == kOnsetSide ? "_tags_onset.tre" : "_tags_offset.tre"));
    writeTagsFile(run, files.tagsFile(), labels, side);
    if (side == kOffsetSide) {
        run.console << '\r' << std::string(34, ' ');
    }
    return drawTreeWithTnt(run, files.tagsFile(), side);
}

} // namespace

bool writeTreeDrawings(const Tree& tree, const AncestralReconstruction& reconstruction,
                       const BranchChanges& branchChange, const std::vector<std::string>& labels,
                       const BranchSupport& support, const RunSettings& settings, const TntLocation& tnt,
                       RunFiles& files, std::ostream& console, std::ostream& errors) {
    const DrawingRun run{tree, reconstruction, branchChange, support, settings, tnt, files, console, errors};
    bool allDrawn = true;
    if (!settings.offsetTreeOnly) {
        allDrawn = drawSide(run, labels, kOnsetSide);
    }
    return drawSide(run, labels, kOffsetSide) && allDrawn;
}

} // namespace vorlan
