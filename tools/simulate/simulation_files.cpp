/*
 * Writes the tree as Newick and the planted changes as a CSV table. Both look up species names in
 * the Dataset by node number, so terminal nodes must follow its species order. The table places
 * the ontogenies and numbers the nodes once, then writes a row for each node except the root.
 */
#include "simulation_files.h"

#include "core/table_index.h"
#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/report_nodes.h"
#include "results/reconstruction.h"
#include "simulation.h"
#include "stages/stage_model.h"
#include "tnt/placement.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vorlan::simulate {

namespace {

void writeNewickNode(std::ostream& out, const Tree& tree, const Dataset& data, int node) {
    if (tree.isTerminal(node)) {
        std::string name = data.species[at(node)].name;
        // Blanks are replaced in a copy because an unquoted Newick label cannot hold them; the
        // truth table keeps the name as it is.
        std::replace(name.begin(), name.end(), ' ', '_');
        out << name;
        return;
    }
    const std::array<int, 2> children = tree.children(node);
    out << '(';
    writeNewickNode(out, tree, data, children[0]);
    out << ',';
    writeNewickNode(out, tree, data, children[1]);
    out << ')';
}

std::string nodeLabel(const Tree& tree, const Dataset& data, const std::vector<int>& tntNumber, int node) {
    return tree.isTerminal(node) ? data.species[at(node)].name : formatText("IntNod%i", tntNumber[at(node)]);
}

std::string stagesField(double change) {
    // Adding 0.0 turns a negative zero into a plain zero, which would otherwise print as "-0".
    return formatText("%.0f", change + 0.0);
}

} // namespace

void writeNewickTree(std::ostream& out, const Tree& tree, const Dataset& data) {
    writeNewickNode(out, tree, data, tree.root());
    out << ";\n";
}

void writeTruthTable(std::ostream& csv, const Tree& tree, const Dataset& data, const BranchChanges& planted) {
    csv << "parent,child,child_is_species,onset_change,offset_change,kind,onset_term,offset_term\r\n";
    AncestralReconstruction placement;
    // The two change columns are differences between the placed positions of child and parent,
    // while kind and terms come straight from the planted pair.
    placeOntogenies(tree, planted, kAnalysisStageCount, placement);
    const std::vector<int> tntNumber = tntNodeNumbers(tree);
    for (const int node : nodesTopToBottom(tree)) {
        if (node == tree.root()) {
            // The root has no branch above it and no parent position to subtract.
            continue;
        }
        const int parent = tree.parent[at(node)];
        const std::array<int, 2>& change = planted[at(node)];
        csv << csvField(nodeLabel(tree, data, tntNumber, parent)) << ','
            << csvField(nodeLabel(tree, data, tntNumber, node)) << ','
            << (tree.isTerminal(node) ? "TRUE" : "FALSE") << ','
            << stagesField(placement.onsetPosition[at(node)] - placement.onsetPosition[at(parent)]) << ','
            << stagesField(placement.offsetPosition[at(node)] - placement.offsetPosition[at(parent)]) << ','
            << csvField(changeKind(change)) << ',' << heterochronyTerm(kOnsetSide, change[kOnsetSide]) << ','
            << heterochronyTerm(kOffsetSide, change[kOffsetSide]) << "\r\n";
    }
}

} // namespace vorlan::simulate
