// The data section's account of missing landmarks (--missing): which landmarks of which specimen
// were estimated and from what, or which were left out of every specimen.
#include "core/text_format.h"
#include "report/html_text.h"
#include "report/report_sections.h"

namespace vorlan {

namespace {

const char* methodSentence(MissingEstimation method) {
    // Each method other than Regression gets the spline's sentence, so a new one needs a case of
    // its own. The text goes into the page unescaped and has to be valid markup as it stands.
    return method == MissingEstimation::Regression
               ? "Each was estimated by a ridge regression of its coordinates on those of the landmarks the "
                 "specimen has, over complete specimens superimposed on those landmarks; the landmarks "
                 "present keep their coordinates."
               : "Each was estimated as the image of the reference's landmark under the thin-plate spline "
                 "that takes the reference's other landmarks onto the specimen's; the landmarks present keep "
                 "their coordinates.";
}

// landmarksRead is the count before any were left out: with 20 read and 3 dropped the page says 17
// of the 20. The size is cast to int so that the subtraction stays signed.
void writeDropped(std::ostream& page, const MissingLandmarkReport& missing) {
    page << "<p>Landmarks " << escapeHtml(landmarkList(missing.dropped))
         << " (counted from 0, as in the data file) are missing in at least one specimen and were left out "
            "of every specimen (<code>--estimate drop</code>): the analysis uses "
         << missing.landmarksRead - static_cast<int>(missing.dropped.size()) << " of the "
         << missing.landmarksRead << " landmarks.</p>\n";
}

// One paragraph with the totals and the method, then a row per estimated specimen. The method is
// named once, for the whole run, while the reference is given row by row.
void writeEstimated(std::ostream& page, const ReportInput& input) {
    const MissingLandmarkReport& missing = input.missingLandmarks;
    page << "<p>" << missing.estimatedCount() << " landmarks of " << missing.estimated.size()
         << " specimens were missing (<code>--missing</code>) and were estimated before the analysis. "
         << methodSentence(missing.method) << " Landmarks are counted from 0, as in the data file.</p>\n";
    page << "<div class=\"scroll\"><table>\n<thead><tr><th>Specimen</th><th>Landmarks estimated</th>"
            "<th>Estimated from</th></tr></thead>\n<tbody>\n";
    for (const SpecimenEstimate& estimate : missing.estimated) {
        // estimate.specimen is a position in input.data.specimens, not the number shown to the
        // reader, which is the specimen's own specimenNumber. The index is used unchecked, so the
        // estimates must belong to the same data set.
        const Specimen& specimen = input.data.specimens[static_cast<std::size_t>(estimate.specimen)];
        page << "<tr><td>" << specimen.specimenNumber << " <i class=\"species\">"
             << escapeHtml(identifierOf(specimen)) << "</i></td><td>"
             << escapeHtml(landmarkList(estimate.landmarks)) << "</td><td>" << escapeHtml(estimate.reference)
             << "</td></tr>\n";
    }
    page << "</tbody>\n</table></div>\n";
}

} // namespace

// Chooses one of three accounts: landmarks dropped, landmarks estimated, or none marked missing.
// Dropping is tested first, so a report holding both lists would show just the dropped ones. When
// the option was not asked for, not even the heading is written.
void writeMissingLandmarkNotes(std::ostream& page, const ReportInput& input) {
    const MissingLandmarkReport& missing = input.missingLandmarks;
    if (!missing.asked) {
        return;
    }
    page << "<h3>Missing landmarks</h3>\n";
    if (!missing.dropped.empty()) {
        writeDropped(page, missing);
    } else if (!missing.estimated.empty()) {
        writeEstimated(page, input);
    } else {
        page << "<p>No landmark was marked missing (<code>--missing</code>).</p>\n";
    }
    // Follows all three accounts. The name keeps the prefix's folders and is escaped because it
    // comes from the user.
    page << "<p class=\"note\">The specimens as analysed, estimated landmarks included, are in <code>"
         << escapeHtml(input.settings.outputPrefix + "_specimens.tps") << "</code>.</p>\n";
}

} // namespace vorlan
