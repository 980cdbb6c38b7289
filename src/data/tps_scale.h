// tpsDig's SCALE= lines: the units per pixel of each record's photograph. By default they are
// skipped; --scale multiplies every record's coordinates by its own value, so that specimens
// photographed at different magnifications share one unit. --check says what the file holds.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"

#include <string>

namespace vorlan {

// Multiplies every coordinate of each TPS record by its SCALE= value. Throws RunError naming the
// first record without a SCALE= line or with a value that is not a positive number, and for text
// data, which has no SCALE= lines.
void applyTpsScale(Dataset& data, const RunSettings& settings);

// One line for --check: whether the records have SCALE= lines, and whether their values differ.
// Empty for text data.
std::string describeTpsScales(const Dataset& data);

} // namespace vorlan
