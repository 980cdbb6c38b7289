/*
 * Turns the change on each branch into a percentage label, onset and offset parted by a bar, and
 * cuts such labels down to one side for a drawing. The coded changes decide which sides are
 * filled, and the shifts, measured against the parent's length, give the numbers. The cutting
 * relies on that bar: text without one, such as the root's, passes through whole.
 */
#include "results/tree_tags.h"

#include "core/text_format.h"

namespace vorlan {

namespace {

// A shift as a whole percentage of the parent's ontogeny, truncated towards zero. A parent
// whose ontogeny has no length gives no percentage to speak of: it is written "?".
std::string percentText(double shift, double parentLength) {
    if (parentLength == 0.0) {
        return "?";
    }
    return formatText("%i", static_cast<int>(shift / parentLength * 100));
}

std::string labelOf(const std::array<int, 2>& change, double shift, double offsetShift, double parentLength) {
    const int onset = change[kOnsetSide];
    const int offset = change[kOffsetSide];
    if (onset == 0 && offset == 0) {
        return "";
    }
    const std::string shiftPercent = percentText(shift, parentLength);
    // Equal codes share the one shift; the separate offset shift is read only when both codes are
    // nonzero and differ. With a parent length of 8, a shift of 2 and an offset shift of -1, the
    // label is "25%|-12%".
    if (onset == offset) {
        return shiftPercent + "%|" + shiftPercent + "%";
    }
    if (onset == 0) {
        return "0%|" + shiftPercent + "%";
    }
    if (offset == 0) {
        return shiftPercent + "%|0%";
    }
    return shiftPercent + "%|" + percentText(offsetShift, parentLength) + "%";
}

} // namespace

std::vector<std::string> writeChangeLabels(const Tree& tree, const BranchChanges& branchChange,
                                           const AncestralReconstruction& reconstruction) {
    std::vector<std::string> labels(static_cast<std::size_t>(tree.nodeCount));
    for (int node = 0; node < tree.nodeCount; ++node) {
        const std::size_t b = static_cast<std::size_t>(node);
        if (node == tree.root()) {
            labels[b] = formatText("%i_", node);
            continue;
        }
        const std::size_t p = static_cast<std::size_t>(tree.parent[b]);
        const double parentLength = reconstruction.offsetPosition[p] - reconstruction.onsetPosition[p];
        labels[b] = labelOf(branchChange[b], reconstruction.branchShift[b],
                            reconstruction.branchOffsetShift[b], parentLength);
    }
    return labels;
}

// Each drawing shows one side of the "onset|offset" label; a side without change ("0%") shows
// nothing.
std::vector<std::string> cutNodeLabels(const std::vector<std::string>& labels, int side) {
    std::vector<std::string> cut;
    cut.reserve(labels.size());
    for (const std::string& label : labels) {
        const std::size_t bar = label.find('|');
        if (bar == std::string::npos) {
            cut.push_back(label);
            continue;
        }
        std::string kept = side == kOnsetSide ? label.substr(0, bar) : label.substr(bar + 1);
        // Percentages are whole numbers, so a leading 0 can only mean "0%". A changed side whose
        // shift was cut to 0 is blanked too.
        if (!kept.empty() && kept.front() == '0') {
            kept.clear();
        }
        cut.push_back(kept);
    }
    return cut;
}

} // namespace vorlan
