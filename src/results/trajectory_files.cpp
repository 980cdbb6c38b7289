#include "results/trajectory_files.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/tps_writer.h"

#include <cmath>
#include <string>
#include <vector>

namespace vorlan {

namespace {

enum class StageForm { Onset, Plain, Offset };

// Where one covered stage sits within its node's ontogeny.
struct StageRow {
    int stage = 0;
    StageForm form = StageForm::Plain;
    double relativePosition = 0.0;
    double age = 0.0;
};

std::vector<int> coveredStagesOf(const AncestralReconstruction& reconstruction, int node) {
    std::vector<int> stages;
    for (int k = 0; k < reconstruction.alignedStageCount; ++k) {
        if (reconstruction.hasStage(node, k)) {
            stages.push_back(k);
        }
    }
    return stages;
}

// The first covered stage is the onset and the last the offset; evenly spaced positions and
// ages run between them. A node that covers a single stage has no span to divide: that stage
// is its offset, at relative position 1 with the offset age, like every other "_Offset" row.
std::vector<StageRow> stageRowsOf(const AncestralReconstruction& reconstruction, int node) {
    const std::vector<int> stages = coveredStagesOf(reconstruction, node);
    const std::size_t nodeIndex = static_cast<std::size_t>(node);
    const double onsetAge = reconstruction.nodeOnsetAge[nodeIndex];
    const double offsetAge = reconstruction.nodeOffsetAge[nodeIndex];
    std::vector<StageRow> rows;
    if (stages.size() == 1) {
        rows.push_back({stages.front(), StageForm::Offset, 1.0, offsetAge});
        return rows;
    }
    const int n = static_cast<int>(stages.size());
    const double positionStep = 1.0 / (n - 1);
    const double ageStep = (offsetAge - onsetAge) / (n - 1);
    for (int h = 0; h < n; ++h) {
        const int k = stages[static_cast<std::size_t>(h)];
        StageForm form = StageForm::Plain;
        if (k == stages.back()) {
            form = StageForm::Offset;
        } else if (k == stages.front()) {
            form = StageForm::Onset;
        }
        const double age = onsetAge + h * ageStep;
        // Ages near the largest double can step past it between the onset and the offset.
        if (!std::isfinite(age)) {
            throw RunError(formatText("\nError! The age of stage %i of node %i is not a finite number: the "
                                      "ages are too large",
                                      k, node));
        }
        rows.push_back({k, form, h * positionStep, age});
    }
    return rows;
}

const char* formSuffix(StageForm form) {
    switch (form) {
    case StageForm::Onset:
        return "_Onset";
    case StageForm::Offset:
        return "_Offset";
    case StageForm::Plain:
        break;
    }
    return "";
}

// A terminal is written by its species name, an internal node by TNT's number for it, so the
// names match the node numbers of TNT's own output.
std::string nodeName(const AncestralReconstruction& reconstruction, const Dataset& data, const Tree& tree,
                     int node) {
    if (tree.isTerminal(node)) {
        return data.species[static_cast<std::size_t>(node)].name;
    }
    return formatText("IntNod%i", reconstruction.nodeToTnt[static_cast<std::size_t>(node)]);
}

// The info table repeats the node after the configuration's name: its species name, or for an
// internal node TNT's number alone.
std::string nodeColumn(const AncestralReconstruction& reconstruction, const Dataset& data, const Tree& tree,
                       int node) {
    if (tree.isTerminal(node)) {
        return data.species[static_cast<std::size_t>(node)].name;
    }
    return formatText("%i", reconstruction.nodeToTnt[static_cast<std::size_t>(node)]);
}

} // namespace

// A covered stage whose configuration is missing (a terminal none of whose specimens fell in
// that stage) is left out of both files, so they stay line for line aligned and no marker
// coordinates appear; the other rows keep the positions and ages of their own stages.
void writeTrajectoryFiles(std::ostream& tps, std::ostream& info,
                          const AncestralReconstruction& reconstruction, const Dataset& data,
                          const Tree& tree) {
    printText(info, "Configuration,Species/IntNode,Aligned_Stage,Rel_Pos,Age\n");
    for (int node = 0; node < tree.nodeCount; ++node) {
        const std::string name = nodeName(reconstruction, data, tree, node);
        const std::string column = nodeColumn(reconstruction, data, tree, node);
        for (const StageRow& row : stageRowsOf(reconstruction, node)) {
            const ConstConfiguration configuration = reconstruction.nodeStage(node, row.stage);
            if (isMissing(configuration)) {
                continue;
            }
            const char* suffix = formSuffix(row.form);
            writeTpsLandmarks(tps, configuration, data.dimensionCount);
            printText(tps, "ID=%s/Stg_%i%s\n", name.c_str(), row.stage, suffix);
            const std::string configurationName = formatText("%s/Stg_%i%s", name.c_str(), row.stage, suffix);
            printText(info, "%s,%s,%i,%.3f,%.3f\n", csvField(configurationName).c_str(),
                      csvField(column).c_str(), row.stage, row.relativePosition, row.age);
        }
    }
}

} // namespace vorlan
