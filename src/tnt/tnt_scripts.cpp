/*
 * Writes the texts TNT reads: the tree, the landmark matrix and the two scripts. Both scripts
 * embed the tree from writeTntTree, which names terminals by number, so the matrix rows must
 * follow the species order that those numbers stand for. The landmark script holds no matrix and
 * relies on the data file being read before it, whereas the ages script carries its own. The
 * layout of the logged lines is fixed here and must stay in step with the log readers.
 */
#include "tnt/tnt_scripts.h"

#include "core/text_format.h"
#include "data/tnt_names.h"

#include <algorithm>
#include <vector>

namespace vorlan {

namespace {

// Children of every node in increasing node number, found from the parent table.
std::vector<std::vector<int>> childrenByNumber(const Tree& tree) {
    std::vector<std::vector<int>> children(static_cast<std::size_t>(tree.nodeCount));
    // One ascending pass leaves each child list sorted; the root's negative parent keeps it out of
    // them all, and terminals keep empty lists.
    for (int i = 0; i < tree.nodeCount; ++i) {
        const int parent = tree.parent[static_cast<std::size_t>(i)];
        if (parent >= 0) {
            children[static_cast<std::size_t>(parent)].push_back(i);
        }
    }
    return children;
}

// Recurses depth first. Node 4 over terminals 0 and 1 gives "(0=_nd 1=_nd )=4_nd "; a root over 2
// and 4 gives "(2=_nd (0=_nd 1=_nd )=4_nd ", with its own group left open.
void writeSubtree(std::ostream& out, const Tree& tree, const std::vector<std::vector<int>>& children,
                  int node) {
    out << '(';
    for (const int child : children[static_cast<std::size_t>(node)]) {
        if (tree.isTerminal(child)) {
            printText(out, "%i=_nd ", child);
        } else {
            writeSubtree(out, tree, children, child);
        }
    }
    if (node != tree.root()) {
        printText(out, ")=%i_nd ", node);
    }
}

void writeLandmarkStage(std::ostream& out, ConstConfiguration configuration, int dimensionCount) {
    if (isMissing(configuration)) {
        for (std::size_t l = 0; l < configuration.size(); ++l) {
            out << "? ";
        }
        return;
    }
    // Each landmark as "%.6f,%.6f[,%.6f] " writes it, built on the stack and written at once.
    char field[3 * kFixedTextCapacity + 3];
    // The buffer has room for three numbers and three separators but no closing zero, so the
    // length passed to write() is end - field. In 2D the point (1, 2.5) becomes "1.000000,2.500000
    // ".
    for (const Landmark& landmark : configuration) {
        char* end = writeFixed(field, landmark.x, 6);
        *end++ = ',';
        end = writeFixed(end, landmark.y, 6);
        if (dimensionCount != 2) {
            *end++ = ',';
            end = writeFixed(end, landmark.z, 6);
        }
        *end++ = ' ';
        out.write(field, end - field);
    }
}

} // namespace

bool tntCanCarryName(const std::string& name) {
    // The empty name needs its own test, since all_of is true for an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == '/';
    });
}

std::string landmarkDataFileName(const std::string& outputPrefix) {
    return outputPrefix + "_aln.tnt";
}

void writeTntTree(std::ostream& out, const Tree& tree) {
    out << "tread ";
    writeSubtree(out, tree, childrenByNumber(tree), tree.root());
    out << " ; \n";
}

void writeTntLandmarkData(std::ostream& out, const Dataset& data, const ConfigurationTable& speciesStages,
                          int alignedStageCount) {
    out << "\nmxram 300;";
    printText(out, "\nxread\n%i %i", alignedStageCount, data.speciesCount());
    out << (data.dimensionCount == 2 ? "\n&[landmark 2d]" : "\n&[landmark 3d]");
    for (int s = 0; s < data.speciesCount(); ++s) {
        printText(out, "\n%s ", tntTaxonName(data.species[static_cast<std::size_t>(s)].name).c_str());
        for (int k = 0; k < alignedStageCount; ++k) {
            if (k > 0) {
                out << '|';
            }
            // The table is flat, species by species: with 10 stages, stage 3 of species 2 is entry
            // 2 * 10 + 3 = 23.
            writeLandmarkStage(out, speciesStages[s * alignedStageCount + k], data.dimensionCount);
        }
    }
    out << "\n;";
    out << "\n";
}

void writeTntLandmarkScript(std::ostream& out, const Tree& tree) {
    out << "\n;";
    writeTntTree(out, tree);
    out << "\nwarn-;\nsil=all;\nmacro=;\nreport-; \ncls;\ntable/7;\nclb;\ntplot];\n";
    out << "var: node_fl node_tn ;\nlog trans.tmp ;\n";
    // A node below the root logs its tag and TNT's number, such as "4_nd 7". The root got no tag
    // in writeSubtree, so its TNT number is quoted twice and its line keeps two fields.
    out << "loop (ntax + 1) nnodes [0]\n set node_fl $$ttag #1 ; set node_tn #1 ; sil-all; if "
           "('node_tn'!=root) quote $node_fl 'node_tn' ; else quote 'node_tn' 'node_tn' ; end;  sil=all;stop "
           "; ";
    out << "\nlog chg_2melko.tmp ;\nwarn-;\nlm show;\nsil-all;\n lm ;\n sil=;log/;\n quit ; ";
}

void writeTntAgesScript(std::ostream& out, const Dataset& data, const Tree& tree) {
    out << "\n nstates 32 ; ";
    out << "\n nstates cont ;";
    printText(out, "\nxread\n%i %i", 2, data.speciesCount());
    for (int s = 0; s < data.speciesCount(); ++s) {
        const Species& species = data.species[static_cast<std::size_t>(s)];
        printText(out, "\n%s_%i ", tntTaxonName(species.name).c_str(), s);
        // Onset is character 0 and offset character 1, the order in which the iterrecs lines below
        // fill arreglo and merreglo. The means must be computed before this call.
        printText(out, "%.3f %.3f", species.meanAgeAtOnset, species.meanAgeAtOffset);
    }
    out << "\n;";
    writeTntTree(out, tree);
    // The arrays are indexed by node number: 30 nodes give 100 entries, 250 nodes give 250.
    const int arraySize = std::max(100, tree.nodeCount);
    out << "\ncls ; clb; report- ; sil=all;";
    out << "\nlog cont.tmp; ";
    printText(out, "\n macro=;\n var: arreglo [%i] merreglo [%i]  ;\n ; ", arraySize, arraySize);
    out << "\n iterrecs 0 0 arreglo  killrecs ; endrecs  ; ";
    out << "\n iterrecs 0 1 merreglo  killrecs ; endrecs  ; ";
    out << "\n loop=no 0 nnodes [0] ; ";
    out << "\n sil-all;  quote #no 'arreglo[#no]' 'merreglo[#no]' ;  sil=all; ";
    out << "\n stop; ";
    out << "\n log/; ";
    out << "\nzz;";
}

} // namespace vorlan
