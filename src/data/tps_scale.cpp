/*
 * Multiplies the coordinates of TPS records by their own scale values, and sums up those values in
 * one line of text. Both functions work from data.recordScale, whose index also selects the
 * record's specimen, shape and digitised curves, so these tables must stay in step. Scaling is
 * done in place and leaves no mark in the dataset, so a second call would multiply again; the
 * summary only reads.
 */
#include "data/tps_scale.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

// A record as the user wrote it: its number from 0, as in the reader's messages, and its identifier.
std::string recordName(const Dataset& data, std::size_t record) {
    const Specimen& specimen = data.specimens[record];
    return formatText("specimen %i (%s)", specimen.specimenNumber, identifierOf(specimen).c_str());
}

// In two-dimensional data the reader stores z as 0, so multiplying it changes nothing.
void scalePoint(Landmark& point, double scale) {
    point.x *= scale;
    point.y *= scale;
    point.z *= scale;
}

// The presence test comes first because an empty optional must not be dereferenced; isfinite then
// turns away infinity and NaN.
bool usableScale(const std::optional<double>& scale) {
    return scale && std::isfinite(*scale) && *scale > 0.0;
}

} // namespace

void applyTpsScale(Dataset& data, const RunSettings& settings) {
    if (settings.dataFormat != DataFormat::Tps) {
        throw RunError(formatText("\nError. --scale multiplies the coordinates by the SCALE= lines of a TPS "
                                  "file; %s is a text table",
                                  settings.inputPath.c_str()));
    }
    // Each record is checked just before it is scaled, so when a later one throws, the earlier
    // ones have already been multiplied.
    for (std::size_t record = 0; record < data.recordScale.size(); ++record) {
        const std::optional<double>& scale = data.recordScale[record];
        if (!usableScale(scale)) {
            throw RunError(formatText("\nError. --scale: %s %s", recordName(data, record).c_str(),
                                      scale ? "has a SCALE= value that is not a positive number"
                                            : "has no SCALE= line"));
        }
        for (Landmark& landmark : data.shapes[static_cast<int>(record)]) {
            scalePoint(landmark, *scale);
        }
        // With --curves, the curve points are scaled before they are resampled.
        if (record < data.curves.digitised.size()) {
            // The reader fills a list per record when curves are kept and leaves the table empty
            // otherwise, hence the bound test before this loop.
            for (DigitisedCurve& curve : data.curves.digitised[record]) {
                for (Landmark& point : curve) {
                    scalePoint(point, *scale);
                }
            }
        }
    }
}

std::string describeTpsScales(const Dataset& data) {
    const std::vector<std::optional<double>>& scales = data.recordScale;
    if (scales.empty()) {
        return "";
    }
    // Counts every value present, even zero or negative, whereas the range below takes in usable
    // values only.
    const auto given = static_cast<int>(std::count_if(
        scales.begin(), scales.end(), [](const std::optional<double>& s) { return s.has_value(); }));
    if (given == 0) {
        return "\nScale: no record has a SCALE= line; the coordinates are used as they stand";
    }
    double smallest = 0.0;
    double largest = 0.0;
    // Stays true until a usable value is met, which sets both ends of the range; starting from the
    // 0.0 above would hold the smallest at 0.
    bool first = true;
    for (const std::optional<double>& scale : scales) {
        if (usableScale(scale)) {
            smallest = first ? *scale : std::min(smallest, *scale);
            largest = first ? *scale : std::max(largest, *scale);
            first = false;
        }
    }
    std::string line =
        formatText("\nScale: %i of %i records have a SCALE= line", given, static_cast<int>(scales.size()));
    if (first) {
        line += ", none with a positive number";
    } else if (smallest == largest) {
        line += formatText(", all with the value %g", smallest);
    } else {
        line += formatText(", with values that differ (%g to %g): the specimens were photographed at "
                           "different magnifications",
                           smallest, largest);
    }
    // A missing value is reported ahead of differing ones, since applyTpsScale would refuse the
    // data. Scales of 0.5, none and 0.25 give "2 of 3 records", the range 0.25 to 0.5, and then
    // this ending.
    if (given < static_cast<int>(scales.size())) {
        line += "; --scale needs one in every record";
    } else if (smallest != largest) {
        line += "; --scale multiplies each record's coordinates by its own value";
    } else {
        line += "; without --scale the coordinates are used as they stand (in pixels)";
    }
    return line;
}

} // namespace vorlan
