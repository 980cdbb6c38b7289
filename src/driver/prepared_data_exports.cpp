#include "driver/prepared_data_exports.h"

#include "core/output_files.h"
#include "stages/consensus_export.h"
#include "stages/gapped_data_sets.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace vorlan {

void writeGappedDataSetFiles(const Dataset& data, int gappingFactor, RandomGenerator& random,
                             RunFiles& files) {
    random.seed(static_cast<std::uint32_t>(std::time(nullptr)));
    for (int k = 0; k < kGappedDataSetCount; ++k) {
        ResultFile file(files, gappedDataSetName(gappingFactor, k));
        const std::vector<int> draws = drawGapPositions(random);
        // An abandoned data set keeps the species written before the one whose gaps did not fit.
        (void)writeGappedDataSet(file.stream(), data, gappingFactor, draws);
        file.commit();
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
