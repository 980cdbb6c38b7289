// The preparations of the specimens before the analysis, each optional, in this order: --scale
// (as the data are read), the estimation of missing landmarks (--missing, --estimate), the
// superimposition (--align). When one of them may change the coordinates, PREFIX_specimens.tps
// gives the specimens back as the analysis uses them.
#pragma once

#include "core/output_files.h"
#include "core/result_warnings.h"
#include "data/dataset.h"
#include "data/landmark_links.h"
#include "data/settings.h"
#include "shapes/missing_landmarks.h"

#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// The name of the file of the specimens as analysed.
std::string preparedSpecimensFileName(const std::string& outputPrefix);

// Estimates the missing landmarks (the links of a landmark left out go with it, and the others are
// numbered anew), warns of landmarks that look like missing-value codes, and superimposes; the
// notes go to `notes`. Returns what the estimation did.
MissingLandmarkReport prepareSpecimens(Dataset& data, std::vector<LandmarkLink>& links,
                                       const RunSettings& settings, std::ostream& notes);

// For the check of the inputs: the same preparations, a specimen that cannot be prepared stopping it
// the same way; without --align, a warning when the data do not look superimposed.
// Returns the warnings of checkSpecimenAlignment.
ResultWarnings checkSpecimenPreparation(Dataset& data, std::vector<LandmarkLink>& links,
                                        const RunSettings& settings, std::ostream& notes);

// Writes PREFIX_specimens.tps (settings.outputPrefix set) when the settings prepare the specimens.
void writePreparedSpecimens(const Dataset& data, const RunSettings& settings, RunFiles& files,
                            std::ostream& notes);

} // namespace vorlan
