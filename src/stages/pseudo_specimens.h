// Interpolated specimens ("pseudo-specimens") made from the filled fine stages: added to the
// real specimens of each species, or replacing them, one per fine stage.
#pragma once

#include "data/dataset.h"
#include "stages/fine_stages.h"

#include <string>

namespace vorlan {

inline constexpr int kPseudoLabelBase = 1000; // fine stage j is labelled 1000 + j

// The record of the pseudo-specimen of fine stage j of a species: its age lies at fraction
// j / 199 of the species' range, so it falls back into fine stage j.
Specimen makePseudoSpecimen(const Species& species, int j);

// Keep mode: appends, species by species, one pseudo-specimen for every empty fine stage after
// the records in use (configurationCount) and to the species' list, after its real specimens.
void addPseudoSpecimens(Dataset& data, const FineStageTables& tables);
// The same for the species the tables hold, from record `firstRecord` on (the records after it
// are dropped); returns the record after the last one added.
int addPseudoSpecimens(Dataset& data, const FineStageTables& tables, int firstRecord);

// Replace mode, a few species at a time. The records in use (configurationCount) are kept, those
// after them dropped, with room for 200 pseudo-specimens per species after them; returns the
// number of records the pseudo-specimens will replace.
int startReplacement(Dataset& data);
// Appends after every record (the ones being replaced stay for the species still to be
// estimated) 200 pseudo-specimens for each species the tables hold, one per fine stage, and points
// the species' lists at the records they will have once the replaced ones are dropped: species s
// gets records 200 s .. 200 s + 199, its youngest and oldest those of fine stages 0 and 199.
void appendReplacingPseudoSpecimens(Dataset& data, const FineStageTables& tables);
// Drops the first `replacedCount` records, those the pseudo-specimens replace.
void dropReplacedRecords(Dataset& data, int replacedCount);

} // namespace vorlan
