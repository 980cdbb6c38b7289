/*
 * Checks the text printed about a run's settings and data counts, comparing it in full for three
 * RunSettings against one small hand-filled Dataset.
 */
#include "driver/run_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

TEST(RunReport, PrintsTheSettingsAndCounts) {
    Dataset data;
    data.specimensRead = 120;
    data.landmarkCount = 12;
    data.dimensionCount = 2;
    // The species count is taken from the size of this list, so five default elements are enough.
    data.species.resize(5);
    // The carriage return and 34 blanks overwrite whatever stood on the current console line
    // before the report starts.
    const std::string head =
        "\r" + std::string(34, ' ') +
        "\nSettings:\n---------\nUsing interpolating function to fill gaps in the ontogeny";
    const std::string counts = "\nNumber of Specimens: 120\nNumber of landmarks: 12 in 2D\nNumber of "
                               "Species: 5\nNumber of Stages: 8";
    struct Case {
        const char* name;
        RunSettings settings;
        std::string expected;
    };
    RunSettings originalFrame;
    // This special penalty value replaces the "Penalty factor" line with one about the original
    // frame, printed before the counts.
    originalFrame.penaltyFactor = kOriginalFrame;
    RunSettings onsets;
    onsets.offsetTreeOnly = false;
    onsets.penaltyFactor = 3;
    const Case cases[] = {
        {"defaults", RunSettings{},
         head + "\nSvg tree file showing changes at the Offset" + counts + "\nPenalty factor= 0"},
        {"original frame", originalFrame,
         head +
             "\nSvg tree file showing changes at the Offset"
             "\nAncestral ontogenetic trajectories inferred in the original frame of comparsion" +
             counts},
        {"onsets", onsets,
         head + "\nSvg tree file showing changes at the Onset" + counts + "\nPenalty factor= 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        // The number of stages is passed separately, as 8, because the data set here does not
        // supply it.
        printRunReport(out, c.settings, data, 8);
        EXPECT_EQ(out.str(), c.expected);
    }
}

} // namespace
} // namespace vorlan
