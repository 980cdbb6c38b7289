// The settings of a run, taken from the command line and read by every step.
#pragma once

#include <string>

namespace vorlan {

// A penalty factor of this value means the original frame of comparison (-o): no change in
// developmental timing on any branch.
inline constexpr int kOriginalFrame = 10000;

// SpecimenTable: --specimens, a table of per-specimen landmark files in place of one data file.
enum class DataFormat { Tps, Text, SpecimenTable };
enum class DisparityMode { Variance, Pair };
// Superimposition of the specimens before the analysis (--align): none by default, coordinates as
// read; shape aligns position, orientation and size; form position and orientation only.
enum class Alignment { None, Shape, Form };
// What the semilandmarks slide to lower, with --align: the bending energy of the thin-plate spline
// from the mean shape (the default), or the Procrustes distance to it (--slide procrustes).
enum class SlideCriterion { BendingEnergy, ProcrustesDistance };
// --missing: what marks a landmark of a specimen missing. None: every coordinate is read as one.
// Code: a coordinate equal to the code (9999, -999), or NA or ? in its place; Negative: a
// negative coordinate (tpsDig's mark in raw pixel data), or NA or ?.
enum class MissingMark { None, Code, Negative };
// --estimate: how missing landmarks are filled in before the analysis.
enum class MissingEstimation { ThinPlateSpline, Regression, Drop };

struct RunSettings {
    std::string inputPath;
    std::string treePath;
    DataFormat dataFormat = DataFormat::Tps;
    int textLandmarkCount = 0; // L and D given after a text data file
    int textDimensionCount = 0;
    std::string outputPrefix;
    bool prefixGiven = false;
    int penaltyFactor = 0;
    bool gappedExport = false;
    int gappingFactor = 5;
    bool resampling = false;
    int replicates = 100;
    bool decay = false;
    bool offsetTreeOnly = true;
    bool blackIntermediate = true;
    bool ageLastColumn = false;
    bool endpointsOnly = false;
    bool keepSpecimens = true;
    bool disparityOutput = false;
    DisparityMode disparityMode = DisparityMode::Pair;
    std::string linksPath;      // --links: the wireframe drawn in the page's shapes; empty for none
    bool applyTpsScale = false; // --scale: each TPS record's coordinates times its SCALE= value
    Alignment alignment = Alignment::None;
    bool penaltyGrid = false;  // --penalties: the changes at every penalty factor from 0 to 5
    bool pruneLeaves = false;  // --prune: leaves naming no species of the data are dropped
    int resolutionLimit = 100; // --resolutions: every binary resolution of the polytomies up to this many
    bool allTrees = false;     // --trees all: every tree of the file after the burn-in
    int treeLimit = 1;         // --trees N: the first N trees after the burn-in
    int burnin = 0;            // --burnin K: trees skipped at the start of the file

    // Curves as semilandmarks, and how they slide.
    int curvePoints = 0;        // --curves N: every curve resampled to N points; 0 passes curves by
    std::string curveTablePath; // --curve-table: the curves of per-specimen files; empty for none
    SlideCriterion slide = SlideCriterion::BendingEnergy;

    // Missing landmarks, and how they are filled in.
    MissingMark missingMark = MissingMark::None;
    double missingCode = 0.0; // with MissingMark::Code
    MissingEstimation estimation = MissingEstimation::ThinPlateSpline;
};

// Whether a preparation of the specimens before the analysis may change their coordinates: the
// run then gives them back as analysed in PREFIX_specimens.tps.
inline bool preparesSpecimens(const RunSettings& settings) {
    return settings.applyTpsScale || settings.missingMark != MissingMark::None || settings.curvePoints > 0 ||
           !settings.curveTablePath.empty() || settings.alignment != Alignment::None;
}

} // namespace vorlan
