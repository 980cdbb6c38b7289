// Fuzzing target: the reader of MorphoJ-style text tables. The first byte gives the settings that
// the command line would: 1 to 4 landmarks, two or three dimensions, the age first or last.
#include "core/errors.h"
#include "data/tps_reader.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::optionByteAndText(data, size);
    vorlan::RunSettings settings;
    settings.dataFormat = vorlan::DataFormat::Text;
    settings.textLandmarkCount = 1 + (input.options & 3);
    settings.textDimensionCount = 2 + ((input.options >> 2) & 1);
    settings.ageLastColumn = ((input.options >> 3) & 1) != 0;
    std::istringstream in(input.text);
    try {
        const vorlan::Dataset read = vorlan::readDataFile(in, "fuzz.txt", settings);
        vorlan::fuzzing::requireFinite(read.shapes);
        for (const vorlan::Specimen& specimen : read.specimens) {
            vorlan::fuzzing::requireFinite(specimen.age);
            if (specimen.age < 0.0) {
                std::abort();
            }
        }
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
    return 0;
}
