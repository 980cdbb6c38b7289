// Fuzzing target: the tree file readers (tread notation and Newick, chosen as a run chooses),
// on any tree file, against the five species A to E: the single tree as a run reads it (with its
// leaves pruned and its polytomies resolved), and the file read as a set of trees.
#include "core/errors.h"
#include "data/tree_file.h"
#include "data/tree_set_reader.h"
#include "fuzz_input.h"
#include "fuzz_tree.h"

#include <memory>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vorlan::Dataset species = vorlan::fuzzing::fiveSpecies(1, 2);
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    std::ostream notes(nullptr); // the notes on standard error are not under test
    try {
        std::istringstream in(input.text);
        vorlan::readTreeFile(in, "fuzz.tre", species, notes);
    } catch (const vorlan::RunError&) {
        // A refused file is a correct outcome.
    }
    try {
        std::istringstream in(input.text);
        const vorlan::TreeResolutions resolutions = vorlan::readTreeResolutions(
            in, "fuzz.tre", species, notes, vorlan::TreeReading{.pruneLeaves = true, .resolutionLimit = 20});
        for (std::size_t k = 0; k < resolutions.count(); ++k) {
            (void)resolutions.resolution(k);
        }
    } catch (const vorlan::RunError&) {
    }
    try {
        vorlan::TreeSetReader set(std::make_unique<std::istringstream>(input.text), "fuzz.tre", species,
                                  vorlan::TreeReading{.pruneLeaves = true},
                                  vorlan::TreeSetChoice{.burnin = 1, .all = true});
        vorlan::Tree tree;
        while (set.next(tree, notes)) {
        }
    } catch (const vorlan::RunError&) {
    }
    return 0;
}
