/*
 * Prepares the specimens in place: missing landmarks are estimated first and the superimposition
 * follows, so that it works on the completed data. The run and the check share both steps and
 * differ in what they return, the report of the estimation or the warnings about placement.
 * Landmark links are corrected in the same pass, because leaving out a landmark shifts the numbers
 * after it. writePreparedSpecimens belongs after these steps, since it writes the coordinates as
 * it finds them.
 */
#include "driver/specimen_preparation.h"

#include "core/text_format.h"
#include "data/tps_writer.h"
#include "driver/specimen_alignment.h"
#include "shapes/outlying_landmarks.h"

#include <algorithm>

namespace vorlan {

namespace {

// Landmark links count from 1; a link to a dropped landmark goes, the others follow the
// renumbering.
void dropLinks(std::vector<LandmarkLink>& links, const std::vector<int>& dropped) {
    if (dropped.empty()) {
        return;
    }
    // `dropped` must be in ascending order for the binary searches, and it counts from 0 while
    // links count from 1. With dropped = {2, 5}, landmark 3 gives -1, landmark 4 has one dropped
    // before it and becomes 3, and landmark 7 has two and becomes 5.
    const auto renumbered = [&dropped](int landmark) {
        const int fromZero = landmark - 1;
        if (std::binary_search(dropped.begin(), dropped.end(), fromZero)) {
            return -1;
        }
        const auto before = std::lower_bound(dropped.begin(), dropped.end(), fromZero) - dropped.begin();
        return landmark - static_cast<int>(before);
    };
    std::vector<LandmarkLink> kept;
    for (const LandmarkLink& link : links) {
        const int from = renumbered(link.from);
        const int to = renumbered(link.to);
        // A link needs both its ends; -1 on either side discards it.
        if (from > 0 && to > 0) {
            kept.push_back({from, to});
        }
    }
    links = std::move(kept);
}

} // namespace

std::string preparedSpecimensFileName(const std::string& outputPrefix) {
    return outputPrefix + "_specimens.tps";
}

namespace {

MissingLandmarkReport fillMissingLandmarks(Dataset& data, std::vector<LandmarkLink>& links,
                                           const RunSettings& settings, std::ostream& notes) {
    MissingLandmarkReport missing;
    // Without --missing the far landmarks were warned of as the data were read.
    if (settings.missingMark != MissingMark::None) {
        // The estimation decides which landmarks are dropped, so the links can only be renumbered
        // after it. Skipping that would leave them pointing at the wrong landmarks of the
        // shortened data.
        missing = estimateMissingLandmarks(data, settings.estimation);
        dropLinks(links, missing.dropped);
        notes << missingLandmarkNote(missing);
        warnOfOutlyingLandmarks(data, notes);
    }
    return missing;
}

} // namespace

MissingLandmarkReport prepareSpecimens(Dataset& data, std::vector<LandmarkLink>& links,
                                       const RunSettings& settings, std::ostream& notes) {
    MissingLandmarkReport missing = fillMissingLandmarks(data, links, settings, notes);
    alignSpecimens(data, settings, notes);
    notes.flush();
    return missing;
}

ResultWarnings checkSpecimenPreparation(Dataset& data, std::vector<LandmarkLink>& links,
                                        const RunSettings& settings, std::ostream& notes) {
    // The report is not used here, but the call still changes `data` and `links`, and the
    // alignment below works on that result.
    fillMissingLandmarks(data, links, settings, notes);
    return checkSpecimenAlignment(data, settings, notes);
}

void writePreparedSpecimens(const Dataset& data, const RunSettings& settings, RunFiles& files,
                            std::ostream& notes) {
    if (!preparesSpecimens(settings)) {
        return;
    }
    const std::string name = preparedSpecimensFileName(settings.outputPrefix);
    ResultFile file(files, name);
    writeSpecimenRecords(file.stream(), data);
    // Committed before the note is written, so an exception while writing or committing leaves no
    // note that names the file.
    file.commit();
    printText(notes, "Note: the specimens as analysed are in %s\n", name.c_str());
    notes.flush();
}

} // namespace vorlan
