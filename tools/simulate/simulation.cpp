/*
 * Turns planted changes into specimens with known timing. plantChanges resolves branch names to
 * nodes, ontogenySpans passes each span from parent to child, and simulateSpecimens samples the
 * ancestral ontogeny within those spans and adds noise. Spans and changes are indexed by node, and
 * a species' position in the design is also its terminal node's number, so design, Dataset and
 * tree must agree in order. tntNodeNumbers stands apart and only supplies numbers for labels.
 */
#include "simulation.h"

#include "core/errors.h"
#include "core/table_index.h"
#include "core/text_format.h"

#include <algorithm>
#include <cstddef>

namespace vorlan::simulate {

namespace {

int speciesNamed(const Dataset& species, const std::string& name, const std::string& branch) {
    for (int s = 0; s < species.speciesCount(); ++s) {
        if (species.species[at(s)].name == name) {
            return s;
        }
    }
    throw RunError(formatText("\nError. The branch \"%s\" names \"%s\", which is not a species of the tree",
                              branch.c_str(), name.c_str()));
}

// The smallest clade holding every one of the nodes: the nodes climb together to their meeting.
int smallestCladeOf(const Tree& tree, std::vector<int> nodes) {
    std::vector<int> depth(at(tree.nodeCount), 0);
    // Reversed, nodeOrder gives parents before children, so a parent's depth is final when its
    // children take theirs.
    for (auto it = tree.nodeOrder.rbegin(); it != tree.nodeOrder.rend(); ++it) {
        for (const int child : tree.children(*it)) {
            depth[at(child)] = depth[at(*it)] + 1;
        }
    }
    int clade = nodes.front();
    for (int node : nodes) {
        while (clade != node) {
            // The deeper of the two climbs, and on a tie `clade` does, so neither passes their
            // common ancestor. With both at depth 2 under a meeting at depth 1, clade steps up
            // first, then node.
            if (depth[at(clade)] >= depth[at(node)]) {
                clade = tree.parent[at(clade)];
            } else {
                node = tree.parent[at(node)];
            }
        }
    }
    return clade;
}

int branchNode(const Tree& tree, const Dataset& species, const std::string& branch) {
    std::vector<int> members;
    std::size_t from = 0;
    while (true) {
        const std::size_t plus = branch.find('+', from);
        // For the last name `plus` is npos, and substr cuts the oversized length to the end of the
        // string.
        members.push_back(speciesNamed(species, branch.substr(from, plus - from), branch));
        if (plus == std::string::npos) {
            break;
        }
        from = plus + 1;
    }
    const int node = smallestCladeOf(tree, members);
    if (node == tree.root()) {
        throw RunError(formatText(
            "\nError. The branch \"%s\" is the whole tree: a change needs a branch above its clade",
            branch.c_str()));
    }
    return node;
}

// The stages of the root's ontogeny: a planted change moves a child's onset or offset by steps of
// its parent's span divided by this.
constexpr int kStagesOfASpan = 8;

} // namespace

std::vector<double> evenAges(int count, double youngest, double oldest) {
    std::vector<double> ages;
    for (int k = 0; k < count; ++k) {
        // A single age would divide by zero, so it is `youngest`. Twelve ages from 1 to 100 lie 9
        // apart: 1, 10, 19 and on to 100.
        ages.push_back(count == 1 ? youngest : youngest + k * (oldest - youngest) / (count - 1));
    }
    return ages;
}

Dataset speciesOnly(const std::vector<SampledSpecies>& design) {
    Dataset data;
    for (std::size_t s = 0; s < design.size(); ++s) {
        Species species;
        species.name = design[s].name;
        species.id = static_cast<int>(s);
        data.species.push_back(species);
    }
    return data;
}

BranchChanges plantChanges(const Tree& tree, const Dataset& species,
                           const std::vector<PlantedChange>& planted) {
    BranchChanges changes(at(tree.nodeCount), {0, 0});
    std::vector<bool> named(at(tree.nodeCount), false);
    for (const PlantedChange& change : planted) {
        const int node = branchNode(tree, species, change.branch);
        // Duplicates are found by node rather than by text: "A+B" and "B+A" name one clade and
        // clash.
        if (named[at(node)]) {
            throw RunError(
                formatText("\nError. The branch \"%s\" is given a change twice", change.branch.c_str()));
        }
        // The child's ontogeny spans its parent's times 1 + (offset - onset) / 8: it must keep a length.
        if (change.onset - change.offset >= kStagesOfASpan) {
            // Onset +5 with offset -3 gives a factor of 1 - 8 / 8 = 0 and is refused; offset -2
            // leaves an eighth of the parent's span.
            throw RunError(
                formatText("\nError. The change planted on the branch \"%s\" (onset %+d, offset %+d) "
                           "would end its ontogeny before it starts: the onset can move at most "
                           "%d stages later than the offset",
                           change.branch.c_str(), change.onset, change.offset, kStagesOfASpan - 1));
        }
        named[at(node)] = true;
        changes[at(node)] = {change.onset, change.offset};
    }
    return changes;
}

OntogenySpans ontogenySpans(const Tree& tree, const BranchChanges& planted) {
    OntogenySpans spans{std::vector<double>(at(tree.nodeCount), 0.0),
                        std::vector<double>(at(tree.nodeCount), double{kStagesOfASpan})};
    for (auto it = tree.nodeOrder.rbegin(); it != tree.nodeOrder.rend(); ++it) {
        const int parent = *it;
        // Parents come first in this loop, so a span is settled before its children read it. With
        // the root at 0 to 8 a step is 1; a child with onset +2 runs from 2 to 8 and its own step
        // is 0.75, so offset -4 on the next branch ends that span at 5.
        const double step = (spans.offset[at(parent)] - spans.onset[at(parent)]) / kStagesOfASpan;
        for (const int child : tree.children(parent)) {
            spans.onset[at(child)] = spans.onset[at(parent)] + planted[at(child)][kOnsetSide] * step;
            spans.offset[at(child)] = spans.offset[at(parent)] + planted[at(child)][kOffsetSide] * step;
        }
    }
    return spans;
}

Dataset simulateSpecimens(const std::vector<SampledSpecies>& design, const OntogenySpans& spans,
                          const AncestralOntogeny& ontogeny, const SimulationSettings& settings,
                          NormalDraws& draws) {
    Dataset data;
    data.landmarkCount = settings.landmarkCount;
    data.dimensionCount = settings.dimensionCount;
    int total = 0;
    for (const SampledSpecies& species : design) {
        total += static_cast<int>(species.ages.size());
    }
    data.shapes.resize(total, settings.landmarkCount);
    int record = 0;
    for (std::size_t s = 0; s < design.size(); ++s) {
        const std::vector<double>& ages = design[s].ages;
        const auto [youngest, oldest] = std::minmax_element(ages.begin(), ages.end());
        const double range = *oldest - *youngest;
        for (std::size_t k = 0; k < ages.size(); ++k) {
            // On a span of 2 to 8, age 50.5 out of 1 to 100 has share 0.5 and t = 5. A species
            // whose ages are all equal is placed at its onset.
            const double share = range > 0.0 ? (ages[k] - *youngest) / range : 0.0;
            const double t = spans.onset[s] + share * (spans.offset[s] - spans.onset[s]);
            Configuration shape = data.shapes[record];
            shapeAt(ontogeny, t, shape);
            // Measured before any point moves, so all coordinates of a specimen get the same
            // spread. Draws are taken even at zero noise, and a third per point only in 3D.
            const double spread = settings.noise * centroidSize(shape);
            for (Landmark& point : shape) {
                point.x += spread * draws.next();
                point.y += spread * draws.next();
                if (settings.dimensionCount == 3) {
                    point.z += spread * draws.next();
                }
            }
            Specimen specimen;
            specimen.age = ages[k];
            specimen.speciesName = design[s].name;
            specimen.speciesIndex = static_cast<int>(s);
            specimen.specimenNumber = record;
            specimen.label = formatText("%zu", k + 1);
            specimen.identifier = design[s].name + "/" + specimen.label;
            data.specimens.push_back(specimen);
            ++record;
        }
    }
    data.specimensRead = record;
    data.configurationCount = record;
    return data;
}

std::vector<int> tntNodeNumbers(const Tree& tree) {
    std::vector<int> number(at(tree.nodeCount), -1);
    for (int t = 0; t < tree.terminalCount; ++t) {
        number[at(t)] = t;
    }
    // The root is numbered before the walks, which would otherwise reach it and give it a later
    // number.
    number[at(tree.root())] = tree.terminalCount;
    int next = tree.terminalCount + 1;
    for (int t = 0; t < tree.terminalCount; ++t) {
        // The walk ends at the root's negative parent and passes over nodes already numbered. For
        // ((A,B),(C,D)) with A to D as 0 to 3, the root is 4, the node above A and B 5 and the one
        // above C and D 6.
        for (int v = tree.parent[at(t)]; v >= 0; v = tree.parent[at(v)]) {
            if (number[at(v)] < 0) {
                number[at(v)] = next++;
            }
        }
    }
    return number;
}

} // namespace vorlan::simulate
