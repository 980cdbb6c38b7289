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

// The median distance of the configuration's landmarks from its centre, and those distances.
double medianDistanceFromCentre(ConstConfiguration configuration, LandmarkTables& tables) {
    const Landmark centre = centreOf(configuration, tables);
    std::vector<double>& distances = tables.distances;
    distances.clear();
    for (const Landmark& landmark : configuration) {
        distances.push_back(distanceBetween(landmark, centre));
    }
    tables.orderedDistances.assign(distances.begin(), distances.end());
    return medianOf(tables.orderedDistances);
}

// Fills tables.outlying with the landmarks of `configuration` that lie farther from its centre than
// `limit`.
void findOutlyingLandmarks(ConstConfiguration configuration, double limit, LandmarkTables& tables) {
    medianDistanceFromCentre(configuration, tables);
    const std::vector<double>& distances = tables.distances;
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

// Per specimen, the distance beyond which a landmark is warned of: the factor times the larger of
// its own median landmark distance and the median of those of its species. Two landmarks that lie
// close together make a configuration of three look small by its own median alone, and a few
// coded landmarks change neither median.
std::vector<double> outlyingLimits(const Dataset& data, LandmarkTables& tables) {
    std::vector<double> own(static_cast<std::size_t>(data.specimensRead));
    for (int n = 0; n < data.specimensRead; ++n) {
        own[static_cast<std::size_t>(n)] = medianDistanceFromCentre(data.shapes[n], tables);
    }
    std::vector<double> speciesScale(static_cast<std::size_t>(std::max(data.speciesCount(), 0)), 0.0);
    for (int s = 0; s < data.speciesCount(); ++s) {
        std::vector<double> sizes;
        for (const int n : data.species[static_cast<std::size_t>(s)].specimenIndex) {
            const double size = n < data.specimensRead ? own[static_cast<std::size_t>(n)] : 0.0;
            if (size > 0.0 && std::isfinite(size)) {
                sizes.push_back(size);
            }
        }
        speciesScale[static_cast<std::size_t>(s)] = sizes.empty() ? 0.0 : medianOf(sizes);
    }
    std::vector<double> limits(own.size());
    for (int n = 0; n < data.specimensRead; ++n) {
        const int species = data.specimens[static_cast<std::size_t>(n)].speciesIndex;
        const double scale =
            species >= 0 && species < data.speciesCount()
                ? std::max(own[static_cast<std::size_t>(n)], speciesScale[static_cast<std::size_t>(species)])
                : own[static_cast<std::size_t>(n)];
        limits[static_cast<std::size_t>(n)] = kOutlyingLandmarkFactor * scale;
    }
    return limits;
}

} // namespace

int warnOfOutlyingLandmarks(const Dataset& data, std::ostream& notes) {
    LandmarkTables tables;
    const std::vector<double> limits = outlyingLimits(data, tables);
    int flagged = 0;
    for (int n = 0; n < data.specimensRead; ++n) {
        findOutlyingLandmarks(data.shapes[n], limits[static_cast<std::size_t>(n)], tables);
        const std::vector<int>& outlying = tables.outlying;
        if (outlying.empty()) {
            continue;
        }
        ++flagged;
        std::string list;
        for (const int landmark : outlying) {
            list += formatText("%s%i", list.empty() ? "" : ", ", landmark);
        }
        printText(notes,
                  "\nWarning: specimen %i (%s): landmark%s %s lie%s farther from the configuration's centre "
                  "than %g times its median landmark distance (or its species', when larger): missing "
                  "landmarks coded as numbers? See \"Missing landmarks\" in the README",
                  n, identifierOf(data.specimens[static_cast<std::size_t>(n)]).c_str(),
                  outlying.size() > 1 ? "s" : "", list.c_str(), outlying.size() > 1 ? "" : "s",
                  kOutlyingLandmarkFactor);
    }
    notes.flush();
    return flagged;
}

std::string missingCodeWarning(int flaggedSpecimens) {
    return formatText("%i specimen%s landmarks that look like missing-value codes; see --missing",
                      flaggedSpecimens, flaggedSpecimens == 1 ? " has" : "s have");
}

} // namespace vorlan
