/*
 * Overwrites the progress line and then prints the settings and the data counts as one block on
 * the given stream. The lines after the blanked one open with their own line break, so the block
 * ends without one and whatever prints next has to break the line first.
 */
#include "driver/run_report.h"

#include "core/text_format.h"

#include <string>

namespace vorlan {

void printRunReport(std::ostream& out, const RunSettings& settings, const Dataset& data, int stageCount) {
    const bool originalFrame = settings.penaltyFactor == kOriginalFrame;
    out << '\r' << std::string(34, ' '); // blanks out the progress line
    out << "\nSettings:"
        << "\n---------"
        << "\nUsing interpolating function to fill gaps in the ontogeny";
    out << (settings.offsetTreeOnly ? "\nSvg tree file showing changes at the Offset"
                                    : "\nSvg tree file showing changes at the Onset");
    if (originalFrame) {
        out << "\nAncestral ontogenetic trajectories inferred in the original frame of comparsion";
    }
    printText(out, "\nNumber of Specimens: %i", data.specimensRead);
    printText(out, "\nNumber of landmarks: %i in %iD", data.landmarkCount, data.dimensionCount);
    printText(out, "\nNumber of Species: %i", data.speciesCount());
    printText(out, "\nNumber of Stages: %i", stageCount);
    // A factor equal to kOriginalFrame selects a mode, so the sentence above stands in for a
    // number here.
    if (!originalFrame) {
        printText(out, "\nPenalty factor= %i", settings.penaltyFactor);
    }
}

} // namespace vorlan
