/*
 * Builds data sets and trees in memory, so that tests need no input files. The tree builder
 * derives child links and a bottom-up node order from the parent table alone.
 */
#include "common/test_data.h"

#include "core/table_index.h"

namespace vorlan::testing {

Dataset datasetOfSpecies(const std::vector<std::string>& names, int landmarkCount, int dimensionCount) {
    Dataset data;
    data.landmarkCount = landmarkCount;
    data.dimensionCount = dimensionCount;
    data.shapes.resize(0, landmarkCount);
    for (const std::string& name : names) {
        Species species;
        species.name = name;
        // The id is the species' position in the list, counted from 0.
        species.id = static_cast<int>(data.species.size());
        data.species.push_back(species);
    }
    return data;
}

Tree treeFromParents(int terminalCount, const std::vector<int>& parents) {
    Tree tree;
    tree.terminalCount = terminalCount;
    tree.nodeCount = static_cast<int>(parents.size());
    tree.internalCount = tree.nodeCount - terminalCount;
    tree.parent = parents;
    tree.firstChild.assign(parents.size(), kNoChild);
    tree.nextSibling.assign(parents.size(), kNoChild);
    // Children are found in rising index order: the first becomes firstChild, the second its
    // nextSibling. With 3 terminals and parents {4, 4, 3, -1, 3}, node 4 gets 0 and 1, and node 3
    // gets 2 and 4.
    for (int a = terminalCount; a < tree.nodeCount; ++a) {
        for (int i = 0; i < tree.nodeCount; ++i) {
            if (parents[at(i)] != a) {
                continue;
            }
            if (tree.firstChild[at(a)] == kNoChild) {
                tree.firstChild[at(a)] = i;
            } else {
                tree.nextSibling[at(tree.firstChild[at(a)])] = i;
            }
        }
    }
    std::vector<bool> listed(parents.size(), false);
    for (int i = 0; i < terminalCount; ++i) {
        listed[at(i)] = true;
    }
    // A node is listed once both its children are, so in that example 4 comes before 3. Each pass
    // over a proper tree lists at least one node, which ends the loop.
    while (static_cast<int>(tree.nodeOrder.size()) < tree.internalCount) {
        for (int a = terminalCount; a < tree.nodeCount; ++a) {
            const auto children = tree.children(a);
            if (!listed[at(a)] && listed[at(children[0])] && listed[at(children[1])]) {
                tree.nodeOrder.push_back(a);
                listed[at(a)] = true;
            }
        }
    }
    for (int i = 0; i < terminalCount; ++i) {
        tree.treeName.push_back("t" + std::to_string(i));
    }
    return tree;
}

} // namespace vorlan::testing
