// Fuzzing target: the TPS reader, pre-scan and full read, on any file; then again reading its curves
// (--curves 4), resampled to semilandmarks.
#include "core/errors.h"
#include "data/tps_reader.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    readAndCheck(input.text, vorlan::RunSettings{});
    vorlan::RunSettings withCurves;
    withCurves.curvePoints = 4;
    readAndCheck(input.text, withCurves);
    return 0;
}
