#include "tnt_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorlan::testing {

namespace {

std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

} // namespace

Tree treeFromParents(int terminalCount, const std::vector<int>& parents) {
    Tree tree;
    tree.terminalCount = terminalCount;
    tree.nodeCount = static_cast<int>(parents.size());
    tree.internalCount = tree.nodeCount - terminalCount;
    tree.parent = parents;
    tree.firstChild.assign(parents.size(), kNoChild);
    tree.nextSibling.assign(parents.size(), kNoChild);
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

Tree caterpillarTree(int terminalCount) {
    // Root S joins species 0 and node S+1; node S+j joins species j and node S+j+1; the last
    // internal node joins the last two species.
    std::vector<int> parents(at(2 * terminalCount - 1), -1);
    const int root = terminalCount;
    const int lastInternal = 2 * terminalCount - 2;
    for (int j = 0; j < terminalCount - 1; ++j) {
        parents[at(j)] = root + j;
    }
    parents[at(terminalCount - 1)] = lastInternal;
    for (int node = root + 1; node <= lastInternal; ++node) {
        parents[at(node)] = node - 1;
    }
    return treeFromParents(terminalCount, parents);
}

Dataset datasetOfSpecies(const std::vector<std::string>& names, int landmarkCount, int dimensionCount) {
    Dataset data;
    data.landmarkCount = landmarkCount;
    data.dimensionCount = dimensionCount;
    data.shapes.resize(0, landmarkCount);
    for (const std::string& name : names) {
        Species species;
        species.name = name;
        species.id = static_cast<int>(data.species.size());
        data.species.push_back(species);
    }
    return data;
}

int addSpecimen(Dataset& data, int s, double age, double relativeAge, double x) {
    Specimen specimen;
    specimen.age = age;
    specimen.relativeAge = relativeAge;
    specimen.speciesIndex = s;
    specimen.speciesName = data.species[at(s)].name;
    specimen.specimenNumber = static_cast<int>(data.specimens.size());
    data.specimens.push_back(specimen);
    const int index = data.shapes.append();
    for (Landmark& landmark : data.shapes[index]) {
        landmark = Landmark{x, x + 1.0, x + 2.0};
    }
    data.species[at(s)].specimenIndex.push_back(index);
    data.specimensRead = static_cast<int>(data.specimens.size());
    data.configurationCount = data.specimensRead;
    return index;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TemporaryWorkingFolder::TemporaryWorkingFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-tnt-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TemporaryWorkingFolder::~TemporaryWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFakeTnt(const std::filesystem::path& folder, const std::string& body) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "tnt";
    writeFile(program, "#!/bin/sh\n" + body);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

} // namespace vorlan::testing
