// What vorlan's readers promise of what they accept, checked by their fuzzing targets: every
// number is finite. A reader that lets another through is a finding (the target aborts).
#pragma once

#include "data/configuration.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorlan::fuzzing {

inline void requireFinite(double value) {
    if (!std::isfinite(value)) {
        std::abort();
    }
}

inline void requireFinite(const std::vector<double>& values) {
    for (const double value : values) {
        requireFinite(value);
    }
}

inline void requireFinite(const ConfigurationTable& table) {
    for (int i = 0; i < table.size(); ++i) {
        for (const Landmark& landmark : table[i]) {
            requireFinite(landmark.x);
            requireFinite(landmark.y);
            requireFinite(landmark.z);
        }
    }
}

} // namespace vorlan::fuzzing
