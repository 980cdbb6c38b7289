// Principal components of a set of observations (rows of variables), for the results page's
// morphospace and for laying 3D shapes flat. Each axis's sign is fixed by a rule, so the same
// data always give the same picture.
#pragma once

#include <vector>

namespace vorlan {

struct PrincipalComponents {
    int variableCount = 0;
    std::vector<double> mean;                // per variable
    std::vector<std::vector<double>> axes;   // [component][variable], unit length
    std::vector<double> variance;            // per component
    std::vector<double> varianceShare;       // per component, its share of the total variance (0 to 1)
    std::vector<std::vector<double>> scores; // [observation][component]
};

// The first `componentCount` principal components of `values`, observations one after another,
// `variableCount` values each. The largest loading of each axis (the first of equal ones) is
// positive. Fewer components come back when the data have fewer dimensions; with no variance
// at all, none come back.
PrincipalComponents principalComponents(const std::vector<double>& values, int variableCount,
                                        int componentCount);

} // namespace vorlan
