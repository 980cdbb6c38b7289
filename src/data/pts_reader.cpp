/*
 * Reads a .pts scan in one pass: a version line, a line with the number of points, then that many
 * named points. PtsReader keeps the current line in `line_`, which its methods share, and sorts
 * the points by name into landmarks and curves. Whatever does not fit stops the reading with a
 * RunError that gives the line and the file.
 */
#include "data/pts_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/number_text.h"

#include <charconv>
#include <cstddef>

namespace vorlan {

namespace {

constexpr int kPtsLineCapacity = 5000;
// Curves numbered beyond this are refused rather than given room: no scan has so many.
constexpr int kMostCurves = 10000;

[[noreturn]] void refuseLine(const LineCursor& reader, const std::string& what) {
    throw RunError(formatText("\nError! Line %i of %s: %s", reader.lineNumber(), reader.sourceName().c_str(),
                              what.c_str()));
}

// The whole number at the start of `text` (digits only); -1 when there is none. `used` gets the
// characters it takes.
int leadingNumber(std::string_view text, std::size_t& used) {
    int value = -1;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars would accept a minus sign, so the first character must be a digit. A number too
    // large for int also ends here and gives -1.
    if (problem != std::errc() || text.empty() || text[0] < '0' || text[0] > '9') {
        used = 0;
        return -1;
    }
    used = static_cast<std::size_t>(end - text.data());
    return value;
}

// The point's name, up to the first blank.
std::string_view nameOf(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end])) {
        ++end;
    }
    return line.substr(0, end);
}

class PtsReader {
  public:
    PtsReader(std::string_view text, const std::string& sourceName, bool missingTokens)
        : reader_(text, sourceName, kPtsLineCapacity), missingTokens_(missingTokens) {}

    SpecimenPoints read() {
        readVersionLine();
        const int count = readCount();
        for (int i = 0; i < count; ++i) {
            if (!reader_.readDataLine(line_)) {
                refuseLine(reader_, formatText("the file ends after %i of its %i points", i, count));
            }
            readPoint();
        }
        // The count must match exactly: with a count of 0, the first data line found here is
        // already refused.
        if (reader_.readDataLine(line_)) {
            refuseLine(reader_, formatText("more points than the %i the file's second line gives", count));
        }
        // `points_` is a member, so without the move it would be copied. The move leaves it
        // emptied, so a reader serves for one call of read().
        return std::move(points_);
    }

  private:
    void readVersionLine() {
        // Only the word is checked, in any letter case; the version number after it is not read.
        if (!reader_.readDataLine(line_) || !beginsWithIgnoringCase(line_, "version")) {
            refuseLine(reader_, "a .pts file begins with a line \"Version 1.0\"");
        }
    }

    int readCount() {
        std::size_t used = 0;
        const int count = reader_.readDataLine(line_) ? leadingNumber(line_, used) : -1;
        // The number and the blanks after it must fill the line. "35  " has 4 - 2 = 2 characters
        // besides the blanks, as many as the number took; "35 x" has 4 - 1 = 3 and is refused.
        if (count < 0 || line_.size() - static_cast<std::size_t>(skipBlanks(line_.substr(used))) != used) {
            refuseLine(reader_, "the second line of a .pts file is the number of its points");
        }
        return count;
    }

    Landmark coordinatesAfter(std::string_view name) {
        double values[3] = {0.0, 0.0, 0.0};
        const std::string_view rest = line_.substr(name.size());
        // Reading stops after three numbers, so text after the third is not looked at. With
        // `missingTokens_` set, NA or ? counts as a number and gives NaN.
        if (readFiniteNumbers(rest, values, 3,
                              {reader_.sourceName(), reader_.lineNumber(), missingTokens_}) != 3) {
            refuseLine(reader_, formatText("point %.*s has fewer than three coordinates",
                                           static_cast<int>(name.size()), name.data()));
        }
        return {values[0], values[1], values[2]};
    }

    void readPoint() {
        const std::string_view name = nameOf(line_);
        std::size_t used = 0;
        if (beginsWithIgnoringCase(name, "s.")) {
            const int number = leadingNumber(name.substr(2), used);
            // Landmarks must come as S.1, S.2 and so on without gaps, since their place in the
            // vector is their number less one. The name must end with the number: "S.3a" is
            // refused.
            if (number != static_cast<int>(points_.landmarks.size()) + 1 || used + 2 != name.size()) {
                refuseLine(reader_,
                           formatText("landmark %.*s where S.%i should come", static_cast<int>(name.size()),
                                      name.data(), static_cast<int>(points_.landmarks.size()) + 1));
            }
            points_.landmarks.push_back(coordinatesAfter(name));
            points_.landmarkLines.push_back(reader_.lineNumber());
            return;
        }
        if (beginsWithIgnoringCase(name, "c.")) {
            const int curve = leadingNumber(name.substr(2), used);
            // The length is tested before the character after the curve number is looked at. The
            // point's own number is not read: curve points keep the order of the file.
            if (curve < 1 || curve > kMostCurves || used + 2 >= name.size() || name[used + 2] != '.') {
                refuseLine(reader_, formatText("curve point %.*s is not named C.curve.point",
                                               static_cast<int>(name.size()), name.data()));
            }
            // Curves may come in any order. If C.3.1 is the first, the vector grows to three
            // curves, and the first two stay empty until their points come.
            if (points_.curves.size() < static_cast<std::size_t>(curve)) {
                points_.curves.resize(static_cast<std::size_t>(curve));
            }
            points_.curves[static_cast<std::size_t>(curve - 1)].push_back(coordinatesAfter(name));
            return;
        }
        refuseLine(reader_, formatText("point %.*s is neither a landmark (S.n) nor a curve point (C.k.n)",
                                       static_cast<int>(name.size()), name.data()));
    }

    LineCursor reader_;
    bool missingTokens_ = false;
    std::string_view line_;
    SpecimenPoints points_;
};

} // namespace

SpecimenPoints readPtsFile(std::string_view text, const std::string& sourceName, bool missingTokens) {
    return PtsReader(text, sourceName, missingTokens).read();
}

} // namespace vorlan
