// Fuzzing target: the tree file readers (tread notation and Newick, chosen as a run chooses),
// on any tree file, against the five species A to E.
#include "core/errors.h"
#include "data/tree_file.h"
#include "fuzz_input.h"
#include "fuzz_tree.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vorlan::Dataset species = vorlan::fuzzing::fiveSpecies(1, 2);
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    std::istringstream in(input.text);
    std::ostream notes(nullptr); // the notes on standard error are not under test
    try {
        vorlan::readTreeFile(in, "fuzz.tre", species, notes);
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
    return 0;
}
