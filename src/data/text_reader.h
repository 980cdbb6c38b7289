// The reader of MorphoJ-style text tables: a header line, then one line per specimen with its
// identifier, its age and its coordinates (or the age last, with the age-last option).
#pragma once

#include "core/result_warnings.h"

#include "data/dataset.h"

#include <ostream>
#include <string>
#include <string_view>

namespace vorlan {

// Capacity of the line buffer of text tables; counting and reading both use it.
inline constexpr int kTextLineCapacity = 50000;

// The number of specimen lines of the file's text: the non-blank lines after the header.
int countTextLines(std::string_view text, const std::string& sourceName);

// Reads data.configurationCount specimen lines of the file's text into `data`, whose landmarkCount and
// dimensionCount are set, and registers the species. Throws RunError on a short line, an
// over-long identifier, a value that is not a number or is out of range, a negative age, or
// fewer than four species. Values past the identifier, the age and the L x D coordinates are not
// read; the first line that holds some gets a warning on `notes`, saying which numbers of
// landmarks would fit its values.
void readTextData(std::string_view text, const std::string& sourceName, bool ageLastColumn, Dataset& data,
                  std::ostream& notes);

// The same, with that warning added to `warnings` (it bears on what the results mean: the counts
// given may not be the table's) instead of written. With `missingTokens` (--missing), NA and ?
// stand for coordinates.
void readTextData(std::string_view text, const std::string& sourceName, bool ageLastColumn, Dataset& data,
                  ResultWarnings& warnings, bool missingTokens = false);

// The warning for a line of `valueCount` values where L x D coordinates were expected, written as a
// line of notes ("\nWarning: ..."), and its text alone.
std::string extraValuesWarning(int line, int valueCount, int landmarkCount, int dimensionCount);
std::string extraValuesFinding(int line, int valueCount, int landmarkCount, int dimensionCount);

} // namespace vorlan
