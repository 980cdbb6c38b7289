/*
 * Writes the tree as nested parentheses for TNT's tread command, with a colour, node number, label
 * and support value attached to the nodes below the root. writeTaggedTree bundles its arguments
 * and starts a recursive walk at the root; each internal node's tag follows its closing
 * parenthesis, after everything beneath it.
 */
#include "results/tree_tags.h"

#include "core/text_format.h"

#include <algorithm>

namespace vorlan {

namespace {

// What the tree text needs besides the tree itself, gathered once for the walk.
struct TagSources {
    // References only: the bundle is valid no longer than the arguments of writeTaggedTree.
    const Tree& tree;
    const AncestralReconstruction& reconstruction;
    const std::vector<std::string>& colours;
    const std::vector<std::string>& labels;
    const BranchChanges& branchChange;
    int side;
    const BranchSupport& support;
};

// The support of a changed branch: resampling percentage without decimals, decay value with
// one, "-" for the analysis not run. Unchanged branches carry none.
std::string supportText(const TagSources& sources, int node) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t side = static_cast<std::size_t>(sources.side);
    // Returning here also means the support tables are read for changed branches only.
    if (sources.branchChange[n][side] == 0) {
        return "";
    }
    const BranchSupport& support = sources.support;
    const bool terminal = sources.tree.isTerminal(node);
    // With support 87 and decay 3.2, a terminal gets \87/3.2 and an internal node \87|3.2.
    if (support.resampling && support.decay) {
        return formatText(terminal ? "\\%.0f/%.1f" : "\\%.0f|%.1f", support.supportPercent[n][side],
                          support.decayValue[n][side]);
    }
    if (support.decay) {
        return formatText(terminal ? "\\-/%.1f " : "\\-/%.1f", support.decayValue[n][side]);
    }
    if (support.resampling) {
        return formatText("\\%.0f/-", support.supportPercent[n][side]);
    }
    return "";
}

void writeSubtree(std::ostream& out, const TagSources& sources, int node) {
    const Tree& tree = sources.tree;
    out << '(';
    // Sorting this local copy leaves the tree untouched and puts the lower node number first,
    // whatever order the children are stored in.
    std::array<int, 2> children = tree.children(node);
    std::sort(children.begin(), children.end());
    for (const int child : children) {
        const std::size_t c = static_cast<std::size_t>(child);
        // A terminal prints its own number, which TNT shares; internal nodes are translated
        // through nodeToTnt below.
        if (tree.isTerminal(child)) {
            printText(out, "%i=%sNd%i|%s", child, sources.colours[c].c_str(), child,
                      sources.labels[c].c_str());
            out << supportText(sources, child) << ' ';
        } else {
            writeSubtree(out, sources, child);
        }
    }
    const std::size_t n = static_cast<std::size_t>(node);
    // The root ends the text without a tag, so its colour and label are not used. With node 3
    // joining terminals 0 and 1 beside terminal 2, the nesting is (2 (0 1)), tags aside.
    if (node == tree.root()) {
        out << ")=";
        return;
    }
    printText(out, ")=%sNd%i|%s", sources.colours[n].c_str(), sources.reconstruction.nodeToTnt[n],
              sources.labels[n].c_str());
    out << supportText(sources, node) << ' ';
}

} // namespace

void writeTaggedTree(std::ostream& out, const Tree& tree, const AncestralReconstruction& reconstruction,
                     const std::vector<std::string>& colours, const std::vector<std::string>& labels,
                     const BranchChanges& branchChange, int side, const BranchSupport& support) {
    const TagSources sources{tree, reconstruction, colours, labels, branchChange, side, support};
    out << "\n tread ";
    writeSubtree(out, sources, tree.root());
    out << " ; \n";
}

} // namespace vorlan
