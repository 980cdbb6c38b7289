#include "tnt/tree_drawings.h"

#include "core/errors.h"
#include "core/output_files.h"
#include "core/text_format.h"
#include "tnt/tnt_checks.h"
#include "tnt/tnt_scripts.h"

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

// False when TNT cannot be started: the run goes on without this drawing. A drawing that TNT
// fails to write whole ends the run. TNT draws straight under the drawing's own name, once what
// stood there is set aside; a name the script cannot carry is drawn under a fresh temporary name
// first and renamed once it is checked.
bool drawTreeWithTnt(const DrawingRun& run, const std::string& tagsFile, int side) {
    const std::string svgName =
        run.settings.outputPrefix + (side == kOnsetSide ? "_onset_tree.svg" : "_offset_tree.svg");
    const bool drawnInPlace = tntCanCarryName(svgName);
    const std::string drawnFile =
        drawnInPlace ? svgName : run.files.takeTemporaryName(kDrawingWorkFile, ".svg");
    WorkFile script(run.files, kDrawingScriptFile);
    script.stream() << treeDrawingScript(drawnFile, side);
    script.close();
    if (drawnInPlace) {
        run.files.takeResultName(svgName);
    }
    run.console.flush();
    const TntOutcome outcome = runTnt(
        run.tnt, {landmarkDataFileName(run.settings.outputPrefix), tagsFile, kDrawingScriptFile}, run.errors);
    if (!outcome.started) {
        return false;
    }
    requireTntSucceeded(outcome, svgName);
    requireCompleteDrawing(drawnFile, svgName);
    if (!drawnInPlace) {
        run.files.placeResult(drawnFile, svgName);
    }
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
