// Small pieces shared by the figures of the results page: coordinates as text, colour scales,
// tick marks, the width of a label, a placer that keeps labels from overlapping, and the scale that
// maps a figure's data onto its drawing area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlan {

// The width of the page's text column in pixels (its widest, 1180, less the padding): figures
// that fill the column are laid out for it and drawn at their natural size there.
inline constexpr double kFigureWidth = 1132.0;

// A coordinate or length in the page's figures, one decimal.
std::string svgNumber(double value);

// The factor that maps `span` units of data onto `length` units of a figure, or nothing when the
// data lie beyond what a drawing can show: a span that is not a finite number, or one so small that
// the factor is not (coordinates near the smallest or the largest double). A span of 0 has no
// factor either; figures decide themselves how to show data that do not spread.
std::optional<double> figureScale(double length, double span);

// Written in place of a figure whose data have no scale (figureScale), so that the page never
// holds a coordinate that is not a number.
void writeUndrawableFigure(std::ostream& page, const std::string& figure);

// A change in aligned stages as a reader writes it: "0", "+2", "−1" (a true minus sign).
std::string signedStages(double change);

// The diverging scale of timing changes: earlier in orange, later in purple, no change grey;
// the colour deepens with |change| up to `largest`.
std::string changeColour(double change, double largest);

// The colour of the i-th species in figures that tell species apart, from a palette safe for
// readers with a colour vision deficiency; the colours repeat after nine species.
std::string speciesColour(int i);
// The same hue, dark enough for text on white.
std::string speciesTextColour(int i);

// Round tick values covering [low, high], about `count` of them.
std::vector<double> niceTicks(double low, double high, int count);

// A tick value as text: no trailing zeros, no "-0".
std::string tickText(double value);

// An estimate of the width of `text` at `fontSize` in the page's sans-serif font.
double textWidth(std::string_view text, double fontSize);

// Places labels one by one where they overlap none placed before. Boxes are kept in a grid of
// cells so that a figure with thousands of lines and labels costs what its neighbourhoods cost;
// a box too large or too far out for the grid (the margins, a figure's frame) is checked always.
class LabelPlacer {
  public:
    struct Box {
        double left, top, right, bottom;
    };
    // Reserves an area that labels must keep clear of (a mark, a legend).
    void block(const Box& box);
    // The first of the candidate boxes that is free, reserved; false when all are taken.
    bool place(const std::vector<Box>& candidates, Box& chosen);

  private:
    struct Cells {
        std::int64_t left, top, right, bottom;
    };
    static std::optional<Cells> cellsOf(const Box& box);
    static std::uint64_t cellKey(std::int64_t column, std::int64_t row);
    bool isFree(const Box& candidate) const;

    std::vector<Box> boxes_;
    std::vector<std::size_t> unindexed_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

} // namespace vorlan
