// Missing landmarks filled in before the analysis (--missing, --estimate): each estimated by a
// thin-plate spline from a reference shape, or by a regression on the specimens that have it, or
// left out of every specimen (drop). The analysis needs every landmark of every specimen.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"

#include <string>
#include <vector>

namespace vorlan {

struct SpecimenEstimate {
    int specimen = 0;           // record
    std::vector<int> landmarks; // estimated, counted from 0
    std::string reference;      // what they were estimated from, in words
};

struct MissingLandmarkReport {
    bool asked = false; // --missing was given
    MissingEstimation method = MissingEstimation::ThinPlateSpline;
    std::vector<SpecimenEstimate> estimated; // per specimen with missing landmarks, in record order
    std::vector<int> dropped;                // drop: the landmarks left out, numbered as in the file
    int landmarksRead = 0;                   // the landmark count of the file

    int estimatedCount() const;
};

// How far in a species' age range a specimen lies, as one of this many stages of equal width:
// the references of the spline are the complete specimens of the species nearest in age by it.
inline constexpr int kReferenceStageCount = 8;

// The specimens whose mean is the reference of `record`'s spline: the complete specimens of its
// species in the stage nearest its own that has any (both, when two are as near), all complete
// specimens of the species when their ages do not differ, all complete specimens of the data when
// the species has none. `description` says which, for the page.
struct ReferenceSpecimens {
    std::vector<int> records;
    std::string description;
};
ReferenceSpecimens nearestCompleteSpecimens(const Dataset& data, int record);

// Fills in the landmarks of data.missingLandmarks by `method` and empties that list. Throws RunError
// naming the specimen when one has more than half of its landmarks missing or fewer present than a
// spline needs (3 in the plane, 4 in space), and naming the landmark when one is missing in every
// specimen (unless dropped).
MissingLandmarkReport estimateMissingLandmarks(Dataset& data, MissingEstimation method);

// The note of what was done, for standard error (a line, or none without --missing).
std::string missingLandmarkNote(const MissingLandmarkReport& report);

// "3, 7, 12".
std::string landmarkList(const std::vector<int>& landmarks);

} // namespace vorlan
