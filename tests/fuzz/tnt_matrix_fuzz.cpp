// Fuzzing target: the stand-in's matrix reader, on any text after "xread". The first byte says
// whether "nstates cont" came before (continuous characters) or not.
#include "fuzz_input.h"
#include "matrix.h"
#include "script_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::optionByteAndText(data, size);
    const tntlite::SourceFile source{"fuzz.tnt", input.text};
    tntlite::Cursor cursor(source);
    try {
        tntlite::readMatrix(cursor, (input.options & 1) != 0);
    } catch (const tntlite::ScriptError&) {
        // A refused matrix is a correct outcome.
    }
    return 0;
}
