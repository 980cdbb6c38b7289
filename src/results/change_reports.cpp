#include "results/change_reports.h"

#include "core/text_format.h"
#include "stages/configuration_distance.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

struct Branch {
    int parent;
    int child;
};

// Internal nodes parents first (the root first), each with its children in order.
std::vector<Branch> branchesParentsFirst(const Tree& tree) {
    std::vector<Branch> branches;
    for (auto a = tree.nodeOrder.rbegin(); a != tree.nodeOrder.rend(); ++a) {
        for (int c = tree.firstChild[static_cast<std::size_t>(*a)]; c != kNoChild;
             c = tree.nextSibling[static_cast<std::size_t>(c)]) {
            branches.push_back({*a, c});
        }
    }
    return branches;
}

// A position cut towards zero to its stage. An ontogeny of length 0 at either end of the axis
// would name a stage outside it; it is held to the nearest stage of the axis.
int stageAt(double position, int alignedStageCount) {
    const int stage = static_cast<int>(std::trunc(position));
    if (stage < 0) {
        return 0;
    }
    return stage < alignedStageCount ? stage : alignedStageCount - 1;
}

int onsetStage(const AncestralReconstruction& reconstruction, int node) {
    return stageAt(reconstruction.onsetPosition[static_cast<std::size_t>(node)],
                   reconstruction.alignedStageCount);
}

int offsetStage(const AncestralReconstruction& reconstruction, int node) {
    return stageAt(reconstruction.offsetPosition[static_cast<std::size_t>(node)] - 1,
                   reconstruction.alignedStageCount);
}

// The distance between node x at stage j and node y at stage k.
double shapeDistance(const AncestralReconstruction& reconstruction, int x, int j, int y, int k,
                     int dimensionCount) {
    return configurationDistance(reconstruction.nodeStage(x, j), reconstruction.nodeStage(y, k),
                                 dimensionCount);
}

// Parent a starts at stage b, child c at stage e. The child's move is measured across the
// trajectories at the later of the two stages and along the trajectory of the node that starts
// earlier.
OnsetChange onsetChangeOnBranch(const AncestralReconstruction& reconstruction, Branch branch,
                                int dimensionCount, std::ostream& console) {
    const int a = branch.parent;
    const int c = branch.child;
    const int b = onsetStage(reconstruction, a);
    const int e = onsetStage(reconstruction, c);
    const double distAsis = shapeDistance(reconstruction, a, b, c, e, dimensionCount);
    if (b == e) {
        return {distAsis, distAsis, 0.0, 0.0, distAsis};
    }
    double horiz = 0.0;
    double vert = 0.0;
    if (e < b) {
        horiz = shapeDistance(reconstruction, a, b, c, b, dimensionCount);
        vert = shapeDistance(reconstruction, c, e, c, b, dimensionCount);
    } else {
        horiz = shapeDistance(reconstruction, a, e, c, e, dimensionCount);
        vert = shapeDistance(reconstruction, a, b, a, e, dimensionCount);
    }
    return splitOnsetChange(horiz, vert, distAsis, console);
}

void printReportHeading(std::ostream& console, const char* heading) {
    printText(console, "%s", heading);
    printText(console, "\nNodoTNT nodo CompH horiz CompV vert DistAsis");
}

int tntNumber(const AncestralReconstruction& reconstruction, int node) {
    return reconstruction.nodeToTnt[static_cast<std::size_t>(node)];
}

} // namespace

// The part along is the projection of distAsis on horiz (law of cosines). When the two lengths
// leave no triangle to project on (horiz or distAsis 0), the whole distance counts across.
OnsetChange splitOnsetChange(double horiz, double vert, double distAsis, std::ostream& console) {
    OnsetChange change{0.0, horiz, 0.0, vert, distAsis};
    if (horiz < 1e-9 && std::fabs(vert - distAsis) < 1e-10) {
        change.compV = vert;
        return change;
    }
    const double denominator = horiz * 2.0 * distAsis;
    if (denominator == 0.0) {
        change.compV = distAsis;
        return change;
    }
    change.compH = ((horiz * horiz + distAsis * distAsis - vert * vert) / denominator) * horiz;
    if (change.compH < 0) {
        printText(console, "\ncomp horiz negativo =%f", change.compH);
        change.compH = distAsis;
        change.compV = 0.0;
    } else {
        change.compV = distAsis - change.compH;
    }
    return change;
}

void printOnsetChangeReport(std::ostream& console, const AncestralReconstruction& reconstruction,
                            const Tree& tree, int dimensionCount) {
    printReportHeading(console, "\n\nCambios en newborns");
    double totalH = 0.0;
    double totalV = 0.0;
    double totalAsis = 0.0;
    for (const Branch branch : branchesParentsFirst(tree)) {
        const OnsetChange change = onsetChangeOnBranch(reconstruction, branch, dimensionCount, console);
        printText(console, "\n%i %i %f %f %f %f %f", tntNumber(reconstruction, branch.child), branch.child,
                  change.compH, change.horiz, change.compV, change.vert, change.distAsis);
        totalH += change.compH;
        totalV += change.compV;
        totalAsis += change.distAsis;
    }
    printText(console, "\nTotal: DistH=%f DistV=%f DistASIS=%f", totalH, totalV, totalAsis);
    console.flush();
}

void printOffsetChangeReport(std::ostream& console, const AncestralReconstruction& reconstruction,
                             const Tree& tree, int dimensionCount) {
    printReportHeading(console, "\n\nCambios en Adultos");
    for (const Branch branch : branchesParentsFirst(tree)) {
        const double distAsis =
            shapeDistance(reconstruction, branch.parent, offsetStage(reconstruction, branch.parent),
                          branch.child, offsetStage(reconstruction, branch.child), dimensionCount);
        printText(console, "\n%i %f", tntNumber(reconstruction, branch.child), distAsis);
    }
    console.flush();
}

} // namespace vorlan
