// Test helper: the files vorlan writes for tnt, built exactly as vorlan builds them (tree text, landmark
// data file, landmark script, ages script, tagged tree and drawing script), and small readers that scan
// tnt's logs the way vorlan reads them.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tntlite::testing {

// The format is given two doubles. One that uses only the first leaves the second unread, which is
// how landmarkDataFile prints a lone third coordinate. Results longer than 127 characters are cut
// by snprintf.
inline std::string printed(const char* format, double a, double b) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// vorlan's tree: terminals 0..S-1, internal nodes S..2S-2, the root S; parent of every node.
struct VorlanTree {
    int species = 0;
    std::vector<int> parent;
};

// Finds the children by scanning the whole parent table, so they are written in increasing node
// number. With species 3 and parents {4, 4, 3, -1, 3} the root call writes "(2=_nd (0=_nd 1=_nd
// )=4_nd ".
inline void appendSubtree(const VorlanTree& tree, int node, std::string& text) {
    text += "(";
    for (int i = 0; i < static_cast<int>(tree.parent.size()); ++i) {
        if (tree.parent[static_cast<std::size_t>(i)] != node) {
            continue;
        }
        if (i < tree.species) {
            text += std::to_string(i) + "=_nd ";
        } else {
            appendSubtree(tree, i, text);
        }
    }
    // The root, node S, keeps its parenthesis open and gets no tag. Every other group is closed
    // and tagged with its own number, the number that readNodeNumbers later scans back.
    if (node != tree.species) {
        text += ")=" + std::to_string(node) + "_nd ";
    }
}

inline std::string treeText(const VorlanTree& tree) {
    std::string text = "tread ";
    appendSubtree(tree, tree.species, text);
    return text + " ; \n";
}

// configurations[species][stage]: L landmarks of D coordinates, empty for a missing configuration.
using Configurations = std::vector<std::vector<std::vector<double>>>;

// The header gives the stages as the character count and the names as the row count. Each name
// needs a row in configurations with an entry for every stage, and an entry that is not empty
// needs landmarks * dimension values.
inline std::string landmarkDataFile(const std::vector<std::string>& names,
                                    const Configurations& configurations, int stages, int landmarks,
                                    int dimension) {
    std::string text = "\nmxram 300;";
    text += "\nxread\n" + std::to_string(stages) + " " + std::to_string(names.size());
    text += dimension == 2 ? "\n&[landmark 2d]" : "\n&[landmark 3d]";
    for (std::size_t s = 0; s < names.size(); ++s) {
        text += "\n" + names[s] + " ";
        for (int k = 0; k < stages; ++k) {
            if (k > 0) {
                text += "|";
            }
            const std::vector<double>& c = configurations[s][static_cast<std::size_t>(k)];
            for (int l = 0; l < landmarks; ++l) {
                // A missing configuration still writes one "?" per landmark, so the stage has the
                // same landmark count in every row: three landmarks give "? ? ? ".
                if (c.empty()) {
                    text += "? ";
                    continue;
                }
                // Coordinates lie landmark after landmark: in 3d, landmark 2 starts at index 6.
                const auto base = static_cast<std::size_t>(l * dimension);
                text += printed("%.6f,%.6f", c[base], c[base + 1]);
                // Both branches end in the blank that separates this landmark from the next. The
                // 0.0 only fills the second argument of printed and is not written.
                text += dimension == 3 ? printed(",%.6f ", c[base + 2], 0.0) : std::string(" ");
            }
        }
    }
    return text + "\n;" + "\n";
}

// The script writes two logs. The loop over the internal nodes fills trans.tmp, where the root
// prints its number twice and other nodes print their tag and then their number; readNodeNumbers
// relies on that difference. The output of "lm" goes to chg_2melko.tmp, the input of
// readLandmarkLog.
inline std::string landmarkScript(const VorlanTree& tree) {
    return "\n;" + treeText(tree) +
           "\nwarn-;\nsil=all;\nmacro=;\nreport-; \ncls;\ntable/7;\nclb;\ntplot];\n" +
           "var: node_fl node_tn ;\nlog trans.tmp ;\n" +
           "loop (ntax + 1) nnodes [0]\n set node_fl $$ttag #1 ; set node_tn #1 ; sil-all; if "
           "('node_tn'!=root) "
           "quote $node_fl 'node_tn' ; else quote 'node_tn' 'node_tn' ; end;  sil=all;stop ; " +
           "\nlog chg_2melko.tmp ;\nwarn-;\nlm show;\nsil-all;\n lm ;\n sil=;log/;\n quit ; ";
}

// Writes two continuous characters per taxon, onset then offset, so both vectors need an entry for
// every name. The final loop quotes one line per node: its number and its entries in the two
// arrays.
inline std::string agesScript(const VorlanTree& tree, const std::vector<std::string>& names,
                              const std::vector<double>& onset, const std::vector<double>& offset) {
    std::string text = "\n nstates 32 ; \n nstates cont ;";
    text += "\nxread\n2 " + std::to_string(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The index suffix keeps equal names apart: two taxa "A" become "A_0" and "A_1". Ages of
        // 1.5 and 2 are written as "1.500 2.000".
        text += "\n" + names[i] + "_" + std::to_string(i) + " " + printed("%.3f %.3f", onset[i], offset[i]);
    }
    text += "\n;" + treeText(tree);
    text += "\ncls ; clb; report- ; sil=all;";
    text += "\nlog cont.tmp; ";
    text += "\n macro=;\n var: arreglo [100] merreglo [100]  ;\n ; ";
    text += "\n iterrecs 0 0 arreglo  killrecs ; endrecs  ; ";
    text += "\n iterrecs 0 1 merreglo  killrecs ; endrecs  ; ";
    text += "\n loop=no 0 nnodes [0] ; ";
    text += "\n sil-all;  quote #no 'arreglo[#no]' 'merreglo[#no]' ;  sil=all; ";
    text += "\n stop; ";
    text += "\n log/; ";
    text += "\nzz;";
    return text;
}

// Lines as vorlan's line reader gives them: blank lines skipped.
inline std::vector<std::string> dataLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r\n") != std::string::npos) {
            // Leading blanks are dropped too, so a line starts with its first word, which
            // readLandmarkLog skips by looking for the next blank. Trailing characters stay.
            lines.push_back(line.substr(line.find_first_not_of(" \t\r\n")));
        }
    }
    return lines;
}

// "trans.tmp": S-1 lines, the first scanned "%i %i", the others "%i%s%i"; returns TNT node -> vorlan node
// (the identity on the terminals), or an empty table when a line does not scan.
inline std::vector<int> readNodeNumbers(const std::string& text, int species) {
    // A tree of S terminals has 2S-1 nodes. Internal entries stay at -1 until a line of the log
    // names them.
    std::vector<int> tntToNode(static_cast<std::size_t>(2 * species - 1), -1);
    for (int i = 0; i < species; ++i) {
        tntToNode[static_cast<std::size_t>(i)] = i;
    }
    const std::vector<std::string> lines = dataLines(text);
    // Lines beyond the first S-1 are ignored.
    if (static_cast<int>(lines.size()) < species - 1) {
        return {};
    }
    for (int j = 0; j < species - 1; ++j) {
        int a = 0, b = 0;
        char tag[256];
        // The first line is the root's, with two plain numbers. In another line such as "4_nd 5",
        // the first %i stops at the underscore, %s takes "_nd" and the last %i reads 5, so entry 5
        // becomes 4. The width 255 leaves room in tag for the closing NUL.
        const int scanned =
            j == 0 ? std::sscanf(lines[static_cast<std::size_t>(j)].c_str(), "%i %i", &a, &b)
                   : std::sscanf(lines[static_cast<std::size_t>(j)].c_str(), "%i%255s%i", &a, tag, &b);
        // b is checked against the table size because it is the index written to below.
        if (scanned != (j == 0 ? 2 : 3) || b < 0 || b >= 2 * species - 1) {
            return {};
        }
        tntToNode[static_cast<std::size_t>(b)] = a;
    }
    return tntToNode;
}

// "chg_2melko.tmp" read block by block as vorlan reads it: blocks[stage][tnt node - S] = coordinates of
// its L landmarks. Fails (returns false) where vorlan's reader would.
inline bool readLandmarkLog(const std::string& text, int stages, int species, int landmarks, int dimension,
                            std::vector<std::vector<std::vector<double>>>& blocks) {
    const std::vector<std::string> lines = dataLines(text);
    std::size_t next = 0;
    // Whatever the log holds before its first line with "TOTAL" is passed over; a log without such
    // a line is refused.
    while (next < lines.size() && lines[next].find("TOTAL") == std::string::npos) {
        ++next;
    }
    if (next == lines.size()) {
        return false;
    }
    std::string current = lines[next++];
    // Each block is a "TOTAL" line and S-1 node lines, and a further line must follow even the
    // last block. If that line has no "TOTAL", the loop ends early and the result is still true,
    // so the number of blocks added tells how many stages were read. Blocks are appended to what
    // the caller passed in.
    for (int stage = 0; stage < stages && current.find("TOTAL") != std::string::npos; ++stage) {
        std::vector<std::vector<double>> block;
        for (int j = 0; j < species - 1; ++j) {
            if (next >= lines.size()) {
                return false;
            }
            const char* p = lines[next++].c_str();
            // Steps over the first word of the line, which stands before the coordinates.
            p += std::strcspn(p, " \t");
            std::vector<double> values;
            for (int l = 0; l < landmarks; ++l) {
                p += std::strspn(p, " \t");
                // strtod would return 0 for text that is no number, so the first character of each
                // landmark is tested beforehand; a "?" is refused here.
                if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+')) {
                    return false;
                }
                for (int k = 0; k < dimension; ++k) {
                    char* end = nullptr;
                    // strtod stops at the comma, which must follow every coordinate but the last.
                    // With two dimensions, "1.5,2 3,4" adds 1.5, 2, 3 and 4.
                    values.push_back(std::strtod(p, &end));
                    p = end;
                    if (k + 1 < dimension) {
                        if (*p != ',') {
                            return false;
                        }
                        ++p;
                    }
                }
                // Anything attached to the last coordinate is skipped up to the next blank.
                p += std::strcspn(p, " \t");
            }
            block.push_back(values);
        }
        blocks.push_back(block);
        if (next >= lines.size()) {
            return false; // no closing line
        }
        current = lines[next++];
    }
    return true;
}

} // namespace tntlite::testing
