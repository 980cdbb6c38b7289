#include "stages/pseudo_specimens.h"

#include "core/text_format.h"

#include <cstddef>

namespace vorlan {

namespace {

// Keeps the first `count` records (specimens and shapes) and adds zero-filled ones as needed.
void resizeRecords(Dataset& data, int count) {
    if (count < data.shapes.size()) {
        data.shapes.truncate(count);
    }
    if (data.shapes.landmarkCount() != data.landmarkCount) {
        data.shapes.resize(0, data.landmarkCount);
    }
    data.shapes.reserve(count);
    while (data.shapes.size() < count) {
        data.shapes.append();
    }
    data.specimens.resize(static_cast<std::size_t>(count));
}

void storePseudoSpecimen(Dataset& data, int record, const Species& species, int j, ConstConfiguration shape) {
    data.specimens[static_cast<std::size_t>(record)] = makePseudoSpecimen(species, j);
    copyConfiguration(shape, data.shapes[record], 3);
}

int countEmptyFineStages(const FineStageTables& tables) {
    int empty = 0;
    for (int species = tables.firstSpecies; species < tables.endSpecies(); ++species) {
        for (int j = 0; j < kFineStageCount; ++j) {
            empty += tables.isSampled(species, j) ? 0 : 1;
        }
    }
    return empty;
}

} // namespace

Specimen makePseudoSpecimen(const Species& species, int j) {
    Specimen pseudo;
    pseudo.speciesName = species.name;
    pseudo.speciesIndex = species.id;
    pseudo.age = species.minAge + (species.maxAge - species.minAge) * (j / 199.0);
    pseudo.label = formatText("%d", kPseudoLabelBase + j);
    pseudo.relativeAge = (pseudo.age - species.minAge) / (species.maxAge - species.minAge);
    return pseudo;
}

void addPseudoSpecimens(Dataset& data, const FineStageTables& tables) {
    (void)addPseudoSpecimens(data, tables, data.configurationCount);
}

int addPseudoSpecimens(Dataset& data, const FineStageTables& tables, int firstRecord) {
    int record = firstRecord;
    resizeRecords(data, record + countEmptyFineStages(tables));
    for (int s = tables.firstSpecies; s < tables.endSpecies(); ++s) {
        Species& species = data.species[static_cast<std::size_t>(s)];
        for (int j = 0; j < kFineStageCount; ++j) {
            if (tables.isSampled(s, j)) {
                continue;
            }
            storePseudoSpecimen(data, record, species, j, tables.shape(s, j));
            species.specimenIndex.push_back(record);
            ++record;
        }
    }
    return record;
}

void replaceByPseudoSpecimens(Dataset& data, const FineStageTables& tables) {
    resizeRecords(data, tables.speciesCount * kFineStageCount);
    int record = 0;
    for (int s = 0; s < tables.speciesCount; ++s) {
        Species& species = data.species[static_cast<std::size_t>(s)];
        species.specimenIndex.assign(kFineStageCount, -1);
        for (int j = 0; j < kFineStageCount; ++j) {
            storePseudoSpecimen(data, record, species, j, tables.shape(s, j));
            species.specimenIndex[static_cast<std::size_t>(j)] = record;
            ++record;
        }
        species.minAgeSpecimen = species.specimenIndex.front();
        species.maxAgeSpecimen = species.specimenIndex.back();
    }
}

} // namespace vorlan
