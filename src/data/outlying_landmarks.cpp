#include "data/outlying_landmarks.h"

#include "core/text_format.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorlan {

namespace {

double medianOf(std::vector<double> values) {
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
Landmark centreOf(ConstConfiguration configuration) {
    std::vector<double> xs, ys, zs;
    for (const Landmark& landmark : configuration) {
        xs.push_back(landmark.x);
        ys.push_back(landmark.y);
        zs.push_back(landmark.z);
    }
    return {medianOf(std::move(xs)), medianOf(std::move(ys)), medianOf(std::move(zs))};
}

// Without overflow for coordinates up to half the largest double.
double distanceBetween(const Landmark& a, const Landmark& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

std::vector<int> outlyingLandmarks(ConstConfiguration configuration) {
    const Landmark centre = centreOf(configuration);
    std::vector<double> distances;
    for (const Landmark& landmark : configuration) {
        distances.push_back(distanceBetween(landmark, centre));
    }
    const double limit = kOutlyingLandmarkFactor * medianOf(distances);
    std::vector<int> outlying;
    // Most landmarks on one point give no scale to measure by; coordinates near the largest double
    // none that can be computed (the run stops on them with its own message).
    const bool measurable =
        std::all_of(distances.begin(), distances.end(), [](double d) { return std::isfinite(d); });
    if (!(limit > 0.0) || !std::isfinite(limit) || !measurable) {
        return outlying;
    }
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (distances[i] > limit) {
            outlying.push_back(static_cast<int>(i));
        }
    }
    return outlying;
}

} // namespace

void warnOfOutlyingLandmarks(const Dataset& data, std::ostream& notes) {
    for (int n = 0; n < data.specimensRead; ++n) {
        const std::vector<int> outlying = outlyingLandmarks(data.shapes[n]);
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
