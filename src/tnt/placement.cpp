/*
 * Turns the timing changes on a tree's branches into onset and offset positions on one shared
 * axis, then sorts the specimens along that axis and averages them. The order of calls matters:
 * placeOntogenies sets the positions, alignSpecimens puts each specimen between its species' two
 * ends, and assignAlignedStages cuts the axis into stages one unit wide. The stage means read
 * those stages, while the end ages need just the aligned positions. Species s is also node s of
 * the tree, so the same index serves both tables.
 */
#include "tnt/placement.h"

#include "core/errors.h"
#include "core/table_index.h"
#include "core/text_format.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

// A branch's change, converted into axis units of its parent's ontogeny.
void placeChild(int parent, int child, const std::array<int, 2>& change, double step,
                AncestralReconstruction& r) {
    const int onset = change[kOnsetSide];
    const int offset = change[kOffsetSide];
    double childOnset = r.onsetPosition[at(parent)];
    double childOffset = r.offsetPosition[at(parent)];
    // Equal changes at both ends move the whole ontogeny without altering its length, so one shift
    // describes the branch and branchOffsetShift stays 0.
    if (onset != 0 && onset == offset) {
        const double v = onset * step;
        r.branchShift[at(child)] = v;
        childOnset = r.onsetPosition[at(parent)] + v;
        childOffset = r.offsetPosition[at(parent)] + v;
    } else if (onset == 0 && offset != 0) {
        const double v = offset * step;
        r.branchShift[at(child)] = v;
        childOffset = r.offsetPosition[at(parent)] + v;
    } else if (onset != 0 && offset == 0) {
        const double v = onset * step;
        r.branchShift[at(child)] = v;
        childOnset = r.onsetPosition[at(parent)] + v;
    } else if (onset != 0) {
        // Both ends change by different amounts, the one case that needs two shifts: branchShift
        // for the onset, branchOffsetShift for the offset.
        const double t = onset * step;
        const double u = offset * step;
        r.branchShift[at(child)] = t;
        r.branchOffsetShift[at(child)] = u;
        childOnset = r.onsetPosition[at(parent)] + t;
        childOffset = r.offsetPosition[at(parent)] + u;
    }
    r.onsetPosition[at(child)] = childOnset;
    r.offsetPosition[at(child)] = childOffset;
}

} // namespace

double placeOntogenies(const Tree& tree, const BranchChanges& branchChange, int stageCount,
                       AncestralReconstruction& r) {
    const std::size_t nodeCount = at(tree.nodeCount);
    r.onsetPosition.assign(nodeCount, 0.0);
    r.offsetPosition.assign(nodeCount, 0.0);
    r.branchShift.assign(nodeCount, 0.0);
    r.branchOffsetShift.assign(nodeCount, 0.0);

    // The walk runs backwards through nodeOrder because a parent's positions must be final before
    // its step is taken and its children are placed.
    for (auto f = tree.nodeOrder.rbegin(); f != tree.nodeOrder.rend(); ++f) {
        const int parent = *f;
        if (parent == tree.root()) {
            r.onsetPosition[at(parent)] = 0.0;
            r.offsetPosition[at(parent)] = stageCount;
        }
        // One unit of change is a stageCount-th of the parent's own length. With 10 stages the
        // root spans 0 to 10 and its step is 1; a child with onset change 2 and offset change 0
        // spans 2 to 10, so its own children use a step of 0.8.
        const double step = (r.offsetPosition[at(parent)] - r.onsetPosition[at(parent)]) / stageCount;
        for (const int child : tree.children(parent)) {
            placeChild(parent, child, branchChange[at(child)], step, r);
        }
    }

    // Rounding waits until the whole tree is placed; done earlier, the error of a parent would
    // pass into the steps of its descendants. The branch shifts keep their fractions.
    roundPositions(r);

    double smallestOnset = 9000.0;
    double largestOffset = -3000.0;
    for (std::size_t i = 0; i < nodeCount; ++i) {
        if (r.onsetPosition[i] < smallestOnset) {
            smallestOnset = r.onsetPosition[i];
        }
        if (r.offsetPosition[i] > largestOffset) {
            largestOffset = r.offsetPosition[i];
        }
    }
    // Moves the axis so that the earliest onset lies at 0, where the aligned stages begin.
    for (std::size_t i = 0; i < nodeCount; ++i) {
        r.onsetPosition[i] -= smallestOnset;
        r.offsetPosition[i] -= smallestOnset;
    }
    // Both extremes date from before the move, so their difference is the axis length: -2 and 12
    // give 14.
    return largestOffset - smallestOnset;
}

double roundHalfAwayFromZero(double value) {
    return value < 0.0 ? std::trunc(value - 0.5) : std::trunc(value + 0.5);
}

void roundPositions(AncestralReconstruction& r) {
    for (double& onset : r.onsetPosition) {
        onset = roundHalfAwayFromZero(onset);
    }
    for (double& offset : r.offsetPosition) {
        offset = roundHalfAwayFromZero(offset);
    }
}

void alignSpecimens(Dataset& data, const AncestralReconstruction& r) {
    for (int s = 0; s < data.speciesCount(); ++s) {
        const double onset = r.onsetPosition[at(s)];
        const double offset = r.offsetPosition[at(s)];
        for (const int i : data.species[at(s)].specimenIndex) {
            Specimen& specimen = data.specimens[at(i)];
            // Relative age 0 lands on the onset and 1 on the offset; with ends 2 and 10, 0.25
            // lands on 4.
            specimen.alignedPosition = onset + (offset - onset) * specimen.relativeAge;
        }
    }
}

void assignAlignedStages(Dataset& data, const AncestralReconstruction& r, int alignedStageCount) {
    for (Specimen& specimen : data.specimens) {
        // Specimens that no stage takes keep -1, which matches no k in computeAlignedStageMeans.
        specimen.alignedStage = -1;
    }
    for (int s = 0; s < data.speciesCount(); ++s) {
        const double onset = r.onsetPosition[at(s)];
        for (const int i : data.species[at(s)].specimenIndex) {
            Specimen& specimen = data.specimens[at(i)];
            const double x = specimen.alignedPosition;
            for (int k = 0; k < alignedStageCount; ++k) {
                const double edge = k;
                // A stage excludes its lower edge and includes its upper one, except that a
                // specimen at its species' onset goes to the stage starting there. Position 2 is
                // in stage 2 if the onset is 2, but in stage 1 if the onset is 0. This relies on
                // rounded onsets, since x must equal a whole edge.
                const bool inStage = x == onset ? x == edge : edge < x && x <= edge + 1.0;
                if (inStage) {
                    specimen.alignedStage = k;
                    break;
                }
            }
        }
    }
}

ConfigurationTable buildStageConfigTable(int alignedStageCount, int speciesCount, int landmarkCount) {
    // Each species owns a run of alignedStageCount consecutive rows, so stage k of species s is
    // row s * alignedStageCount + k.
    return ConfigurationTable(speciesCount * alignedStageCount, landmarkCount);
}

// Rewrites the rows of species s alone, from the stages that assignAlignedStages has set.
void computeAlignedStageMeans(const Dataset& data, int alignedStageCount, int s,
                              ConfigurationTable& speciesStages) {
    const std::vector<int>& members = data.species[at(s)].specimenIndex;
    for (int k = 0; k < alignedStageCount; ++k) {
        Configuration mean = speciesStages[s * alignedStageCount + k];
        for (Landmark& landmark : mean) {
            landmark = Landmark{};
        }
        int count = 0;
        for (const int i : members) {
            if (data.specimens[at(i)].alignedStage != k) {
                continue;
            }
            addConfiguration(data.shapes[i], mean);
            ++count;
        }
        divideIntoMean(mean, count);
    }
}

void computeEndAges(Dataset& data, const AncestralReconstruction& r) {
    for (int s = 0; s < data.speciesCount(); ++s) {
        Species& species = data.species[at(s)];
        double onsetSum = 0.0;
        double offsetSum = 0.0;
        int onsetCount = 0;
        int offsetCount = 0;
        for (const int i : species.specimenIndex) {
            const Specimen& specimen = data.specimens[at(i)];
            // Exact comparison works because relative age 0 reproduces the onset itself. Specimens
            // sharing an end are averaged, and if both ends coincide a specimen counts towards
            // both.
            if (specimen.alignedPosition == r.onsetPosition[at(s)]) {
                onsetSum += specimen.age;
                ++onsetCount;
            }
            if (specimen.alignedPosition == r.offsetPosition[at(s)]) {
                offsetSum += specimen.age;
                ++offsetCount;
            }
        }
        // The youngest and the oldest specimen always sit at the ends; the guards only keep a
        // species without specimens from dividing by zero.
        species.meanAgeAtOnset = onsetCount > 0 ? onsetSum / onsetCount : 0.0;
        species.meanAgeAtOffset = offsetCount > 0 ? offsetSum / offsetCount : 0.0;
        // Ages near the largest double are read, but their sum overflows.
        if (!std::isfinite(species.meanAgeAtOnset) || !std::isfinite(species.meanAgeAtOffset)) {
            throw RunError(formatText("\nError! The mean age of species %s at its onset or offset is not a "
                                      "finite number: the ages are too large",
                                      species.name.c_str()));
        }
    }
}

} // namespace vorlan
