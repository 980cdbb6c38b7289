#include "driver/base_warning.h"

#include "core/text_format.h"
#include "timing/timing_analysis.h"

namespace vorlan {

void printBaseOfTreeWarning(std::ostream& out, const Tree& tree, int rootSideNode,
                            const std::vector<std::array<int, 6>>& savedKindCount) {
    const auto [first, second] = tree.children(tree.root());
    const int otherSide = rootSideNode == first ? second : first;
    // Every branch counts at least one kind (no change is a kind too): only two or more make
    // the base ambiguous.
    if (savedKindCount[static_cast<std::size_t>(otherSide)][kAmbiguityEntry] > 1) {
        printText(out, "\r%89s", "");
        printText(out,
                  "\nWARNING: Ambiguity  inferred at the base of the tree. Change in developmental timing");
        printText(out, "\n         assigned to one of the descending branches ");
    }
}

} // namespace vorlan
