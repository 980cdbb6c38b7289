// Fuzzing target: the TPS reader, pre-scan and full read, on any file.
#include "core/errors.h"
#include "data/tps_reader.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    std::istringstream in(input.text);
    try {
        const vorlan::Dataset read = vorlan::readDataFile(in, "fuzz.tps", vorlan::RunSettings{});
        vorlan::fuzzing::requireFinite(read.shapes);
        for (const vorlan::Specimen& specimen : read.specimens) {
            vorlan::fuzzing::requireFinite(specimen.age);
        }
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
    return 0;
}
