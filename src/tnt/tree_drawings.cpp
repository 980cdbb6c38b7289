#include "tnt/tree_drawings.h"

#include "data/output_files.h"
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

void drawTreeWithTnt(const DrawingRun& run, const std::string& tagsFile, int side) {
    const std::string svgName =
        run.settings.outputPrefix + (side == kOnsetSide ? "_onset_tree.svg" : "_offset_tree.svg");
    WorkFile script(run.files, kDrawingScriptFile);
    script.stream() << treeDrawingScript(svgName, side);
    script.close();
    recordRunFile(run.files, svgName);
    run.console.flush();
    runTnt(run.tnt, {landmarkDataFileName(run.settings.outputPrefix), tagsFile, kDrawingScriptFile},
           run.errors);
}

void drawSide(const DrawingRun& run, const std::vector<std::string>& labels, int side) {
    const DrawingFiles files(run.settings.outputPrefix +
                             (side == kOnsetSide ? "_tags_onset.tre" : "_tags_offset.tre"));
    writeTagsFile(run, files.tagsFile(), labels, side);
    if (side == kOffsetSide) {
        run.console << '\r' << std::string(34, ' ');
    }
    drawTreeWithTnt(run, files.tagsFile(), side);
}

} // namespace

void writeTreeDrawings(const Tree& tree, const AncestralReconstruction& reconstruction,
                       const BranchChanges& branchChange, const std::vector<std::string>& labels,
                       const BranchSupport& support, const RunSettings& settings, const TntLocation& tnt,
                       RunFiles& files, std::ostream& console, std::ostream& errors) {
    const DrawingRun run{tree, reconstruction, branchChange, support, settings, tnt, files, console, errors};
    if (!settings.offsetTreeOnly) {
        drawSide(run, labels, kOnsetSide);
    }
    drawSide(run, labels, kOffsetSide);
}

} // namespace vorlan
