// Reading the landmark data of a run: the TPS pre-scan and reader, and readDataFile, the entry
// that reads a data file of either format (TPS or MorphoJ-style text) into a Dataset.
#pragma once

#include "core/result_warnings.h"

#include "data/dataset.h"
#include "data/settings.h"

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace vorlan {

// Capacity of the line buffers of the TPS and tree readers.
inline constexpr int kDataLineCapacity = 5000;
// Longest species name or label that a data file may give.
inline constexpr int kLongestName = 299;

// What the TPS pre-scan learns from a file before the full read.
struct TpsLayout {
    int configurationCount = 0; // landmark lines in the file
    int landmarkCount = 0;      // L, from the first landmark line
    int dimensionCount = 0;     // D, the number of values on the first coordinate line (at most 3)
};

// Throws RunError("Problems while reading tps file") when the file gives no L or no D.
// With `missingTokens` (--missing), NA and ? stand for coordinates.
TpsLayout prescanTps(std::string_view text, const std::string& sourceName, bool missingTokens = false);

// Reads every TPS record of the file's text into `data`, whose landmarkCount and dimensionCount
// are set (and configurationCount, the pre-scan's count, to reserve the tables), and registers
// the species. With `keepCurves` (--curves), the points of each record's CURVES= blocks go into
// data.curves.digitised, a list per record; otherwise they are passed by. With `missingTokens`
// (--missing), NA and ? stand for coordinates. Throws RunError with the record's message on a
// format error.
void readTpsData(std::string_view text, const std::string& sourceName, Dataset& data, bool keepCurves = false,
                 bool missingTokens = false);

// Takes the whole file into memory once, pre-scans it, checks the dimension count and reads the
// specimens and species with the reader of `settings.dataFormat`, and marks the landmarks that
// --missing calls missing. Open files in binary mode, so
// that carriage returns reach the reader.
// Warnings about the data that do not stop the run go to `notes`; the form without it drops them.
Dataset readDataFile(std::istream& in, const std::string& sourceName, const RunSettings& settings,
                     std::ostream& notes);
// The same, with the findings that bear on what the results mean added to `warnings` instead of
// written as notes.
Dataset readDataFile(std::istream& in, const std::string& sourceName, const RunSettings& settings,
                     ResultWarnings& warnings);
Dataset readDataFile(std::istream& in, const std::string& sourceName, const RunSettings& settings);

} // namespace vorlan
