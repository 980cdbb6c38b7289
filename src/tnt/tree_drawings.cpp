#include "tnt/tree_drawings.h"

#include "core/errors.h"
#include "core/output_files.h"
#include "core/path_names.h"
#include "core/text_format.h"
#include "tnt/tnt_checks.h"
#include "tnt/tnt_folder.h"
#include "tnt/tnt_scripts.h"

#include <string>
#include <utility>

namespace vorlan {

namespace {

// The tagged tree file and the drawing script, in TNT's folder, are deleted however the drawing
// ends.
class DrawingFiles {
  public:
    DrawingFiles(TntFolder folder, std::string tagsFile)
        : folder_(std::move(folder)), tagsFile_(std::move(tagsFile)) {}
    ~DrawingFiles() {
        removeWorkFile(folder_.inside(kDrawingScriptFile));
        removeWorkFile(folder_.inside(tagsFile_));
    }
    DrawingFiles(const DrawingFiles&) = delete;
    DrawingFiles& operator=(const DrawingFiles&) = delete;

    const TntFolder& folder() const { return folder_; }
    // The tree file's name in TNT's folder.
    const std::string& tagsFile() const { return tagsFile_; }

  private:
    TntFolder folder_;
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
// fails to write whole ends the run. TNT draws in its folder under the drawing's own file name,
// or, when the script cannot carry that name, under a fresh work name; the drawing is checked and
// then moved into place.
bool drawTreeWithTnt(const DrawingRun& run, const DrawingFiles& files, int side) {
    const TntFolder& folder = files.folder();
    const std::string svgName =
        run.settings.outputPrefix + (side == kOnsetSide ? "_onset_tree.svg" : "_offset_tree.svg");
    const std::string drawnName =
        tntCanCarryName(fileNameOf(svgName))
            ? fileNameOf(svgName)
            : fileNameOf(run.files.takeTemporaryName(folder.inside(kDrawingWorkFile), ".svg"));
    const std::string drawnFile = folder.inside(drawnName);
    run.files.takeWorkName(drawnFile);
    WorkFile script(run.files, folder.inside(kDrawingScriptFile));
    script.stream() << treeDrawingScript(drawnName, side);
    script.close();
    run.console.flush();
    const TntOutcome outcome = runTnt(
        run.tnt,
        {fileNameOf(landmarkDataFileName(run.settings.outputPrefix)), files.tagsFile(), kDrawingScriptFile},
        run.errors, tntWorkIn(run.files, folder));
    if (!outcome.started) {
        return false;
    }
    requireTntSucceeded(outcome, svgName);
    requireCompleteDrawing(drawnFile, svgName);
    run.files.placeResult(drawnFile, svgName);
    return true;
}

bool drawSide(const DrawingRun& run, const std::vector<std::string>& labels, int side) {
    const DrawingFiles files(tntFolderOf(run.files, run.settings.outputPrefix),
                             fileNameOf(run.settings.outputPrefix) +
                                 (side == kOnsetSide ? "_tags_onset.tre" : "_tags_offset.tre"));
    writeTagsFile(run, files.folder().inside(files.tagsFile()), labels, side);
    if (side == kOffsetSide) {
        run.console << '\r' << std::string(34, ' ');
    }
    return drawTreeWithTnt(run, files, side);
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
