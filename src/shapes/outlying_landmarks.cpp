#include "shapes/outlying_landmarks.h"

#include "core/text_format.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorlan {

namespace {

// The tables of one configuration, kept from one configuration to the next: a file of many
// thousand specimens would otherwise take five new tables for each.
struct LandmarkTables {
    std::vector<double> xs, ys, zs;
    std::vector<double> distances;
    std::vector<double> orderedDistances; // a copy for medianOf, which reorders it
    std::vector<int> outlying;
};

// The median of `values`, whose order it changes.
double medianOf(std::vector<double>& values) {
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    return 0.5 *
           (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle)));
}

// The centre is the coordinate-wise median, not the mean: a landmark coded 9999 pulls the mean
// towards itself by 9999 / L, so that in a configuration of fewer than a dozen landmarks it would
// never lie ten median distances from it. The median stays among the true landmarks as long as
// fewer than half of them are missing.
Landmark centreOf(ConstConfiguration configuration, LandmarkTables& tables) {
    tables.xs.clear();
    tables.ys.clear();
    tables.zs.clear();
    for (const Landmark& landmark : configuration) {
        tables.xs.push_back(landmark.x);
        tables.ys.push_back(landmark.y);
        tables.zs.push_back(landmark.z);
    }
    return {medianOf(tables.xs), medianOf(tables.ys), medianOf(tables.zs)};
}

// Without overflow for coordinates up to half the largest double.
double distanceBetween(const Landmark& a, const Landmark& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Fills tables.outlying with the landmarks of `configuration` that lie far from its centre.
void findOutlyingLandmarks(ConstConfiguration configuration, LandmarkTables& tables) {
    const Landmark centre = centreOf(configuration, tables);
    std::vector<double>& distances = tables.distances;
    distances.clear();
    for (const Landmark& landmark : configuration) {
        distances.push_back(distanceBetween(landmark, centre));
    }
    tables.orderedDistances.assign(distances.begin(), distances.end());
    const double limit = kOutlyingLandmarkFactor * medianOf(tables.orderedDistances);
    tables.outlying.clear();
    // Most landmarks on one point give no scale to measure by; coordinates near the largest double
    // none that can be computed (the run stops on them with its own message).
    const bool measurable =
        std::all_of(distances.begin(), distances.end(), [](double d) { return std::isfinite(d); });
    if (!(limit > 0.0) || !std::isfinite(limit) || !measurable) {
        return;
    }
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (distances[i] > limit) {
            tables.outlying.push_back(static_cast<int>(i));
        }
    }
}

} // namespace

void warnOfOutlyingLandmarks(const Dataset& data, std::ostream& notes) {
    LandmarkTables tables;
    for (int n = 0; n < data.specimensRead; ++n) {
        findOutlyingLandmarks(data.shapes[n], tables);
        const std::vector<int>& outlying = tables.outlying;
        if (outlying.empty()) {
            continue;
        }
        std::string list;
        for (const int landmark : outlying) {
            list += formatText("%s%i", list.empty() ? "" : ", ", landmark);
        }
        printText(notes,
                  "\nWarning: specimen %i (%s): landmark%s %s lie%s farther from the configuration's centre "
                  "than %g times its median landmark distance: missing landmarks coded as numbers? See "
                  "\"Missing landmarks\" in the README",
                  n, identifierOf(data.specimens[static_cast<std::size_t>(n)]).c_str(),
                  outlying.size() > 1 ? "s" : "", list.c_str(), outlying.size() > 1 ? "" : "s",
                  kOutlyingLandmarkFactor);
    }
    notes.flush();
}

} // namespace vorlan
