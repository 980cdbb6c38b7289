// Writing configurations in the TPS layout that the TPS reader reads: the landmark count line,
// then one line of coordinates per landmark; whole specimen records for files that give the
// specimens of a run back.
#pragma once

#include "data/configuration.h"
#include "data/dataset.h"

#include <ostream>

namespace vorlan {

// "LM=L" and "x y" lines for two-dimensional data, "LM3=L" and "x y z" lines for three, six
// decimals each.
void writeTpsLandmarks(std::ostream& out, ConstConfiguration configuration, int dimensionCount);

// Every specimen read from the data file (records 0 .. specimensRead-1), in file order, as a TPS
// record: landmark line, coordinates, "ID=" and "AGE=" lines. Numbers have the fewest digits that
// read back as the same double, and each identifier reads back as the specimen's species, so
// the file, read again, gives back exactly these specimens.
void writeSpecimenRecords(std::ostream& out, const Dataset& data);

} // namespace vorlan
