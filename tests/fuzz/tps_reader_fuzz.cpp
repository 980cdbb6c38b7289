// Fuzzing target: the TPS reader, pre-scan and full read, on any file; then again reading its curves
// (--curves 4), resampled to semilandmarks; then with landmarks coded 9999, NA or ? marked missing
// (--missing 9999) and estimated by thin-plate spline.
#include "core/errors.h"
#include "data/tps_reader.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"
#include "shapes/missing_landmarks.h"

#include <sstream>

namespace {

void readAndCheck(const std::string& text, const vorlan::RunSettings& settings) {
    std::istringstream in(text);
    try {
        const vorlan::Dataset read = vorlan::readDataFile(in, "fuzz.tps", settings);
        vorlan::fuzzing::requireFinite(read.shapes);
        for (const vorlan::Specimen& specimen : read.specimens) {
            vorlan::fuzzing::requireFinite(specimen.age);
        }
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
}

// The estimates may overflow on coordinates near the largest double (the run stops on the distances
// later); what is checked here is that no input makes the estimation crash or read out of bounds.
void readAndEstimate(const std::string& text) {
    vorlan::RunSettings settings;
    settings.missingMark = vorlan::MissingMark::Code;
    settings.missingCode = 9999;
    std::istringstream in(text);
    try {
        vorlan::Dataset read = vorlan::readDataFile(in, "fuzz.tps", settings);
        vorlan::fuzzing::requireFinite(read.shapes);
        vorlan::estimateMissingLandmarks(read, vorlan::MissingEstimation::ThinPlateSpline);
    } catch (const vorlan::RunError&) {
        // A refused file, or a specimen that cannot be estimated, is a correct outcome.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    readAndCheck(input.text, vorlan::RunSettings{});
    vorlan::RunSettings withCurves;
    withCurves.curvePoints = 4;
    readAndCheck(input.text, withCurves);
    readAndEstimate(input.text);
    return 0;
}
