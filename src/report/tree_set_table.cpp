/*
 * Writes the summary of a tree set as comma-separated records, and holds the name list and
 * percentage helpers that the page section uses too, so both show the same text and rounding. The
 * writer puts out the header, then gathers the fields of one clade at a time and joins them with
 * commas. It only reads the input, and the order of the records is that of the summary's clades.
 */
#include "report/tree_set_table.h"

#include "core/text_format.h"
#include "report/report_nodes.h"

#include <array>
#include <string>
#include <vector>

namespace vorlan {

namespace {

// On Windows the stream has to be in binary mode, as text mode would put a second carriage return
// before the line feed.
constexpr const char* kRecordEnd = "\r\n";
// Twelve names, matched by position to the 4 + 6 + 2 fields built for each clade.
constexpr const char* kHeader =
    "clade,species,main_tree_child,trees_percent,onset_earlier_percent,onset_later_percent,"
    "onset_none_percent,offset_earlier_percent,offset_later_percent,offset_none_percent,"
    "main_onset_agreement_percent,main_offset_agreement_percent";

} // namespace

std::string cladeNames(const ReportInput& input, const CladeShares& clade) {
    std::string names;
    for (const int species : clade.species) {
        names += (names.empty() ? "" : ", ") + input.data.species[static_cast<std::size_t>(species)].name;
    }
    return names;
}

std::string percentOf(int count, int total) {
    // An empty text stands for a share of nothing and avoids dividing by zero. The 100.0 makes the
    // sum floating point: 3 of 8 gives 37.5.
    return total == 0 ? std::string() : formatText("%.1f", 100.0 * count / total);
}

void writeTreeSetTable(std::ostream& csv, const ReportInput& input) {
    csv << kHeader << kRecordEnd;
    const TreeSetSummary& summary = input.treeSet;
    for (const CladeShares& clade : summary.clades) {
        const bool inMain = clade.mainNode >= 0;
        // The joined names contain commas, so they must pass through csvField to stay one field.
        std::vector<std::string> fields = {csvField(cladeNames(input, clade)),
                                           std::to_string(clade.species.size()),
                                           inMain ? csvField(nodeName(input, clade.mainNode)) : std::string(),
                                           percentOf(clade.treeCount, summary.treeCount)};
        for (const int side : {kOnsetSide, kOffsetSide}) {
            for (const int direction : {kChangeEarlier, kChangeLater, kNoChange}) {
                fields.push_back(percentOf(
                    clade.directions[static_cast<std::size_t>(side)][static_cast<std::size_t>(direction)],
                    clade.treeCount));
            }
        }
        for (const int side : {kOnsetSide, kOffsetSide}) {
            // The 0 is a filler for clades outside the main tree; the next statement tests inMain
            // again and leaves their field empty.
            const int mainChange = inMain ? summary.mainChanges[static_cast<std::size_t>(clade.mainNode)]
                                                               [static_cast<std::size_t>(side)]
                                          : 0;
            fields.push_back(inMain ? formatText("%.1f", mainDirectionShare(clade, side, mainChange)) : "");
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            csv << (i == 0 ? "" : ",") << fields[i];
        }
        csv << kRecordEnd;
    }
}

} // namespace vorlan
