// Species names as TNT is given them. TNT, like Newick, ends a name at a blank, so the files
// written for it carry underscores for blanks ("Bufo arenarum" becomes Bufo_arenarum); everything
// the user reads keeps the name as the data file gives it. The data are refused when two species
// would share a name for TNT, or when a name holds what TNT cannot carry.
#pragma once

#include "data/dataset.h"

#include <string>

namespace vorlan {

// The name with every blank (space or tab) written as an underscore.
std::string tntTaxonName(const std::string& name);

// Throws RunError naming the species when a name holds a ";" or a control character, begins with
// "&", or becomes the same name for TNT as another species' name.
void checkNamesForTnt(const Dataset& data);

} // namespace vorlan
