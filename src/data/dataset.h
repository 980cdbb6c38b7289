// The specimens and species of a run: what the data readers fill and every later step reads.
#pragma once

#include "data/configuration.h"
#include "data/curves.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlan {

// One configuration with its attributes. The shape itself lives in Dataset::shapes at the
// same index, so tables of records stay small and shapes stay contiguous.
struct Specimen {
    double age = 0.0;             // as written in the data file
    double relativeAge = 0.0;     // (age - minAge) / (maxAge - minAge) of its species
    double alignedPosition = 0.0; // position on the common aligned-stage axis
    std::string speciesName;      // from the identifier
    int speciesIndex = -1;        // index of its species in Dataset::species
    int specimenNumber = 0;       // 0-based position in the data file
    std::string label;            // identifier text after the first "/"; pseudo-specimens: "1000 + j"
    int stage = -1;               // stage of the current division, -1 for none
    int category = -1;            // category under the timing change being tried, -1 for none
    int alignedStage = -1;        // aligned stage, -1 for none
    std::string identifier;       // as read (pseudo-specimens: empty), for files that give specimens back
};

// The specimen's identifier as the data file gives it: the species name, and "/" and the label
// when it has one (without the line end the label is read with).
inline std::string identifierOf(const Specimen& specimen) {
    std::string label = specimen.label;
    while (!label.empty() && (label.back() == '\n' || label.back() == '\r')) {
        label.pop_back();
    }
    return label.empty() ? specimen.speciesName : specimen.speciesName + "/" + label;
}

// A landmark of a specimen that the data file marks missing (--missing): its coordinates hold 0
// until the landmark is estimated.
struct MissingLandmark {
    int specimen = 0; // record
    int landmark = 0; // counted from 0
};

struct Species {
    std::string name;
    int id = 0; // the species' own index
    double minAge = 0.0;
    double maxAge = 0.0;
    int minAgeSpecimen = -1; // index of the youngest specimen (first in list order)
    int maxAgeSpecimen = -1; // index of the oldest specimen (first in list order)
    double meanAgeAtOnset = 0.0;
    double meanAgeAtOffset = 0.0;
    std::vector<int> specimenIndex; // its specimens' indices, real ones in file order first

    int specimenCount() const { return static_cast<int>(specimenIndex.size()); }
};

// The specimen table and the species table of a run. Records 0 .. specimensRead-1 are the
// specimens of the data file in file order; pseudo-specimens of the interpolation follow.
struct Dataset {
    int landmarkCount = 0;  // L
    int dimensionCount = 0; // D, 2 or 3
    int specimensRead = 0;
    int configurationCount = 0; // records in use
    std::vector<Specimen> specimens;
    ConfigurationTable shapes; // shapes[i] belongs to specimens[i]
    std::vector<Species> species;
    // Per TPS record in file order, the value of its SCALE= line (units per pixel): none when the
    // record has no such line, NaN when its value is not a number. Empty for text data.
    std::vector<std::optional<double>> recordScale;
    // With --curves, or a curves table: the curves read and, once resampled, the semilandmarks
    // they gave (the landmarks from curves.fixedLandmarkCount on). Empty otherwise.
    CurveData curves;
    // With --missing, the landmarks the file marks missing, by record and then landmark.
    std::vector<MissingLandmark> missingLandmarks;

    int speciesCount() const { return static_cast<int>(species.size()); }
};

} // namespace vorlan
