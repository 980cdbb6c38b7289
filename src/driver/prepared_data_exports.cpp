/*
 * Writes the additional files of a -g run, each through a ResultFile that is filled and committed
 * before the next is opened. The gapped data sets reseed and draw from the caller's generator, so
 * later draws from it continue that sequence. The consensus files take the stage model, whose
 * means the run computes beforehand.
 */
#include "driver/prepared_data_exports.h"

#include "core/errors.h"
#include "core/output_files.h"
#include "core/text_format.h"
#include "stages/consensus_export.h"
#include "stages/gapped_data_sets.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace vorlan {

void writeGappedDataSetFiles(const Dataset& data, int gappingFactor, RandomGenerator& random, RunFiles& files,
                             std::ostream& notes) {
    // Where six gaps cannot fit at all, every data set would be abandoned: none is written.
    requireGapsFit(data, gappingFactor);
    // The clock counts whole seconds, so two runs reaching this line within the same second get
    // the same seed.
    random.seed(static_cast<std::uint32_t>(std::time(nullptr)));
    int abandoned = 0;
    for (int k = 0; k < kGappedDataSetCount; ++k) {
        ResultFile file(files, gappedDataSetName(gappingFactor, k));
        // One set of draws is taken per file, whether or not its gaps turn out to fit.
        const std::vector<int> draws = drawGapPositions(random);
        // An abandoned data set keeps the species written before the one whose gaps did not fit.
        if (!writeGappedDataSet(file.stream(), data, gappingFactor, draws)) {
            ++abandoned;
        }
        file.commit();
    }
    // The files are already committed to `files` here; the error reaches the run's handler, which
    // rolls them back.
    if (abandoned == kGappedDataSetCount) {
        throw RunError(
            formatText("\nError. Every gapped data set was abandoned: six gaps of factor %i did not "
                       "fit in the age range of a species",
                       gappingFactor));
    }
    if (abandoned > 0) {
        printText(
            notes,
            "\nWarning: %i of the %i gapped data sets were abandoned: six gaps of factor %i did not fit "
            "in the age range of a species, so those files hold only the species before it",
            abandoned, kGappedDataSetCount, gappingFactor);
        notes.flush();
    }
}

void writeConsensusStageFiles(const Dataset& data, const StageModel& model, RunFiles& files) {
    const Species& species = data.species[static_cast<std::size_t>(kConsensusSpecies)];
    ResultFile ages(files, "cova_cons.out");
    writeConsensusAges(ages.stream(), species);
    ages.commit();
    ResultFile classes(files, "class_cons.out");
    writeConsensusClasses(classes.stream(), species);
    classes.commit();
    ResultFile shapes(files, "consense.tps");
    writeConsensusShapes(shapes.stream(), data, model, kConsensusSpecies);
    shapes.commit();
}

} // namespace vorlan
