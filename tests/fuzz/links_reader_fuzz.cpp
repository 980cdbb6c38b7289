// Fuzzing target: the reader of --links files, on any file; the first byte chooses the landmark
// count of the data the links must fit (1 to 64).
#include "core/errors.h"
#include "data/landmark_links.h"
#include "fuzz_input.h"

#include <cassert>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::optionByteAndText(data, size);
    const int landmarkCount = 1 + input.options % 64;
    std::istringstream in(input.text);
    try {
        for (const vorlan::LandmarkLink& link : vorlan::readLandmarkLinks(in, "fuzz.links", landmarkCount)) {
            // Every link read names two landmarks of the data.
            assert(link.from >= 0 && link.from < landmarkCount);
            assert(link.to >= 0 && link.to < landmarkCount);
            (void)link;
        }
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
    return 0;
}
