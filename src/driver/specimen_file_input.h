// The landmark data of --specimens: the table of specimen files, every file it lists read by the
// reader of its format (.pts, .fcsv, .mrk.json), and with --curve-table the curves of those files.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"

#include <string>
#include <vector>

namespace vorlan {

// Reads the table named by settings.inputPath and the files it lists, in its order; with --missing
// marks the missing landmarks (data.missingLandmarks), then resamples the curves.
Dataset readSpecimenFiles(const RunSettings& settings);

// The paths of the files the table lists, as the run opens them (for the protection of the inputs).
std::vector<std::string> specimenFilePaths(const RunSettings& settings);

} // namespace vorlan
