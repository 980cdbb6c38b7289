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

// Replace mode: rebuilds the records from index 0 as 200 pseudo-specimens per species, one per
// fine stage; the youngest and oldest specimens become those of fine stages 0 and 199.
void replaceByPseudoSpecimens(Dataset& data, const FineStageTables& tables);

} // namespace vorlan
