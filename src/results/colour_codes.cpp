#include "results/tree_tags.h"

#include "core/text_format.h"

namespace vorlan {

namespace {

struct PositionRange {
    double min = 9999.0;
    double max = -9999.0;
};

PositionRange rangeOf(const std::vector<double>& positions) {
    PositionRange range;
    for (const double v : positions) {
        if (v > range.max) {
            range.max = v;
        }
        if (v < range.min) {
            range.min = v;
        }
    }
    return range;
}

// Red for the early half of the range fading to black in the middle, then blue growing towards
// the late end.
std::string blackIntermediateCode(double v, double mid, double scale) {
    if (v < mid) {
        return formatText("(%i,0,0)/", static_cast<int>((mid - v) * scale));
    }
    return formatText("(0,0,%i)/", static_cast<int>((v - mid) * scale));
}

// Red through yellow in the middle to green.
std::string yellowIntermediateCode(double v, double min, double mid, double scale) {
    if (v < mid) {
        return formatText("(%i,%i,0)/", 255, static_cast<int>((v - min) * scale));
    }
    return formatText("(%i,%i,0)/", static_cast<int>(255.0 - (v - mid) * scale), 255);
}

} // namespace

// When every node sits at the same position the range has no middle to measure from: all nodes
// get the scheme's middle colour.
std::vector<std::string> buildColourCodes(const AncestralReconstruction& reconstruction, int side,
                                          bool blackIntermediate) {
    const std::vector<double>& positions =
        side == kOnsetSide ? reconstruction.onsetPosition : reconstruction.offsetPosition;
    const PositionRange range = rangeOf(positions);
    const double half = (range.max - range.min) * 0.5;
    std::vector<std::string> codes;
    codes.reserve(positions.size());
    if (half == 0.0) {
        codes.assign(positions.size(), blackIntermediate ? "(0,0,0)/" : "(255,255,0)/");
        return codes;
    }
    const double scale = 255.0 / half;
    const double mid = range.min + half;
    for (const double v : positions) {
        codes.push_back(blackIntermediate ? blackIntermediateCode(v, mid, scale)
                                          : yellowIntermediateCode(v, range.min, mid, scale));
    }
    return codes;
}

} // namespace vorlan
