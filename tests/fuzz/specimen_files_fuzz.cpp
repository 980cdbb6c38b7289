// Fuzzing target: the readers of per-specimen files and their tables. The first byte chooses the
// reader (bits 0-2: .pts, .fcsv, .mrk.json, the table of specimen files, the curves table); the
// rest is the file.
#include "core/errors.h"
#include "data/fcsv_reader.h"
#include "data/mrk_json_reader.h"
#include "data/pts_reader.h"
#include "data/specimen_table.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"

#include <cmath>

namespace {

// Every coordinate finite; a missing control point of a Slicer file is NaN in all three, never inf.
void requireUsable(const vorlan::SpecimenPoints& points) {
    const auto check = [](const vorlan::Landmark& point) {
        if (std::isnan(point.x) && std::isnan(point.y) && std::isnan(point.z)) {
            return;
        }
        vorlan::fuzzing::requireFinite(point.x);
        vorlan::fuzzing::requireFinite(point.y);
        vorlan::fuzzing::requireFinite(point.z);
    };
    for (const vorlan::Landmark& point : points.landmarks) {
        check(point);
    }
    for (const vorlan::DigitisedCurve& curve : points.curves) {
        for (const vorlan::Landmark& point : curve) {
            check(point);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::optionByteAndText(data, size);
    try {
        switch (input.options % 5) {
        case 0:
            requireUsable(vorlan::readPtsFile(input.text, "fuzz.pts"));
            break;
        case 1:
            requireUsable(vorlan::readFcsvFile(input.text, "fuzz.fcsv"));
            break;
        case 2:
            requireUsable(vorlan::readMrkJsonFile(input.text, "fuzz.mrk.json"));
            break;
        case 3:
            for (const vorlan::SpecimenFileRow& row : vorlan::readSpecimenTable(input.text, "fuzz.csv")) {
                vorlan::fuzzing::requireFinite(row.age);
                if (row.age < 0.0) {
                    std::abort();
                }
            }
            break;
        default:
            (void)vorlan::readCurveTable(input.text, "fuzz_curves.csv");
            break;
        }
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
    return 0;
}
