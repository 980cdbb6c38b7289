// Fuzzing target: the reader of the ages TNT logs in "cont.tmp".
#include "core/errors.h"
#include "fuzz_checks.h"
#include "fuzz_input.h"
#include "fuzz_tree.h"
#include "tnt/tnt_logs.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vorlan::fuzzing::LogSetting setting;
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    std::istringstream log(input.text);
    vorlan::AncestralReconstruction r = setting.reconstruction();
    try {
        vorlan::readTntAges(log, "cont.tmp", setting.tree, r);
        vorlan::fuzzing::requireFinite(r.nodeOnsetAge);
        vorlan::fuzzing::requireFinite(r.nodeOffsetAge);
    } catch (const vorlan::RunError&) {
        // A refused log is a correct outcome.
    }
    return 0;
}
