/*
 * Turns filled fine stages into specimen records, either beside the real specimens or in their
 * place. Shapes and specimens are parallel tables that grow and shrink together, so one record
 * number serves both. Adding can be done in rounds, each starting at the record the previous one
 * returned. Replacing needs startReplacement first, then the species in ascending order from 0,
 * then one dropReplacedRecords; until that drop the rewritten species lists do not yet match the
 * records.
 */
#include "stages/pseudo_specimens.h"

#include "core/huge_pages.h"

#include <cstddef>
#include <string>

namespace vorlan {

namespace {

// Keeps the first `count` records (specimens and shapes), adding zero-filled ones as needed, with
// room for `added` more: pseudo-specimens are appended, not written over zeros.
void keepRecords(Dataset& data, int count, int added) {
    if (count < data.shapes.size()) {
        data.shapes.truncate(count);
    }
    // A table of another landmark count cannot keep its rows: it is emptied and refilled with zero
    // shapes below.
    if (data.shapes.landmarkCount() != data.landmarkCount) {
        data.shapes.resize(0, data.landmarkCount);
    }
    data.shapes.reserve(count + added);
    while (data.shapes.size() < count) {
        data.shapes.append();
    }
    reserveWithHugePages(data.specimens, static_cast<std::size_t>(count + added));
    data.specimens.resize(static_cast<std::size_t>(count));
}

// Appends the pseudo-specimen of fine stage j with its shape (all three coordinates); returns its record.
int appendPseudoSpecimen(Dataset& data, const Species& species, int j, ConstConfiguration shape) {
    data.specimens.push_back(makePseudoSpecimen(species, j));
    return data.shapes.append(shape);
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

// Stage 0 gets exactly the minimum age and stage 199 the maximum; with ages 2 to 12, stage 199
// gives 2 + 10 * 1 = 12. The stage field is left for a later division to assign.
Specimen makePseudoSpecimen(const Species& species, int j) {
    Specimen pseudo;
    pseudo.speciesName = species.name;
    pseudo.speciesIndex = species.id;
    pseudo.age = species.minAge + (species.maxAge - species.minAge) * (j / 199.0);
    pseudo.label = std::to_string(kPseudoLabelBase + j);
    pseudo.relativeAge = (pseudo.age - species.minAge) / (species.maxAge - species.minAge);
    return pseudo;
}

void addPseudoSpecimens(Dataset& data, const FineStageTables& tables) {
    (void)addPseudoSpecimens(data, tables, data.configurationCount);
}

// The youngest and oldest specimens stay the real ones, since only the list grows.
int addPseudoSpecimens(Dataset& data, const FineStageTables& tables, int firstRecord) {
    keepRecords(data, firstRecord, countEmptyFineStages(tables));
    for (int s = tables.firstSpecies; s < tables.endSpecies(); ++s) {
        Species& species = data.species[static_cast<std::size_t>(s)];
        for (int j = 0; j < kFineStageCount; ++j) {
            if (!tables.isSampled(s, j)) {
                species.specimenIndex.push_back(appendPseudoSpecimen(data, species, j, tables.shape(s, j)));
            }
        }
    }
    return data.shapes.size();
}

int startReplacement(Dataset& data) {
    keepRecords(data, data.configurationCount, data.speciesCount() * kFineStageCount);
    return data.configurationCount;
}

void appendReplacingPseudoSpecimens(Dataset& data, const FineStageTables& tables) {
    for (int s = tables.firstSpecies; s < tables.endSpecies(); ++s) {
        Species& species = data.species[static_cast<std::size_t>(s)];
        species.specimenIndex.assign(kFineStageCount, -1);
        for (int j = 0; j < kFineStageCount; ++j) {
            (void)appendPseudoSpecimen(data, species, j, tables.shape(s, j));
            // The number after the drop, not the current one: with 50 records to replace, stage 3
            // of species 1 is appended as record 253 but listed as 203.
            species.specimenIndex[static_cast<std::size_t>(j)] = s * kFineStageCount + j;
        }
        species.minAgeSpecimen = species.specimenIndex.front();
        species.maxAgeSpecimen = species.specimenIndex.back();
    }
}

// Erasing the same count from both tables shifts every pseudo-specimen down to the number its
// species list already holds.
void dropReplacedRecords(Dataset& data, int replacedCount) {
    data.shapes.eraseFirst(replacedCount);
    data.specimens.erase(data.specimens.begin(), data.specimens.begin() + replacedCount);
}

} // namespace vorlan
