// Fuzzing target: the reader of the node numbers TNT logs in "trans.tmp".
#include "core/errors.h"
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
        vorlan::readTntNodeNumbers(log, "trans.tmp", setting.tree, r);
    } catch (const vorlan::RunError&) {
        // A refused log is a correct outcome.
    }
    return 0;
}
