// Fuzzing target: the reader of the landmark configurations TNT logs in "chg_2melko.tmp".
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
        std::ostringstream console;
        vorlan::readTntLandmarkLog(log, "chg_2melko.tmp", setting.data, setting.tree, setting.speciesStages,
                                   setting.kStages, r, console);
        vorlan::fuzzing::requireFinite(r.nodeStages);
    } catch (const vorlan::RunError&) {
        // A refused log is a correct outcome.
    }
    return 0;
}
