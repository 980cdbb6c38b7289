/*
 * Checks the CSV table of changes along a tree's branches by writing it from a small hand-built
 * reconstruction and reading it back as records. The fixture fills the tree, stage positions,
 * changes, labels and sampling flags once, and a test supplies just the branch support before
 * comparing cells. Reading back through parseCsv undoes the quoting, so expected names appear as
 * plain text; the quoting itself is tested apart, on csvField.
 */
#include "report/changes_table.h"

#include "common/csv_records.h"
#include "core/text_format.h"
#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorlan;
using namespace vorlan::testing;

// The page's four-species fixture "(A ((B C) D))": node 6 (TNT's 5) starts a stage before its parent,
// B ends a stage after node 6. C is known from its youngest and oldest specimens only; B was sampled
// narrowly. B's name holds a comma and quotes.
class ChangesTable : public ::testing::Test {
  protected:
    ChangesTable()
        : data_(datasetOfSpecies({"Alpha", "B, \"beta\"", "Gamma", "Delta"}, 3, 2)), tree_(fourSpeciesTree()),
          reconstruction_(emptyReconstruction(7, 6, 3)), branchChange_(7, {0, 0}), sampling_(4) {
        // Arrays here are indexed by node, but the table prints TNT numbers: node 6 appears as
        // IntNod5 and node 5 as IntNod6.
        reconstruction_.nodeToTnt = fourSpeciesNodeToTnt();
        reconstruction_.onsetPosition = {1, 0, 0, 1, 1, 1, 0};
        reconstruction_.offsetPosition = {5, 6, 5, 5, 5, 5, 5};
        // These must agree with the positions above: node 6 starts at 0 and its parent, node 5, at
        // 1, giving -1; species 1 ends at 6 and its parent, node 6, at 5, giving +1.
        branchChange_[6] = {-1, 0};
        branchChange_[1] = {0, 1};
        // Onset and offset parts are split at the bar, so "-25%|0%" becomes the cells -25 and 0,
        // and an empty label becomes 0 and 0. The root's "4_" reaches no row, since no branch
        // leads to it.
        labels_ = {"", "0%|25%", "", "", "4_", "", "-25%|0%"};
        for (std::size_t s = 0; s < 4; ++s) {
            sampling_[s].name = data_.species[s].name;
        }
        sampling_[2].neverResampled = true;
        sampling_[1].narrowSampling = true;
    }

    Records table(const BranchSupport& support) const {
        const ReportInput input{.settings = settings_,
                                .data = data_,
                                .tree = tree_,
                                .reconstruction = reconstruction_,
                                .branchChange = branchChange_,
                                .nodeLabels = labels_,
                                .support = support,
                                .sampling = sampling_};
        std::ostringstream out;
        writeChangesTable(out, input);
        return parseCsv(out.str());
    }

    RunSettings settings_;
    Dataset data_;
    Tree tree_;
    AncestralReconstruction reconstruction_;
    BranchChanges branchChange_;
    std::vector<std::string> labels_;
    std::vector<SpeciesSampling> sampling_;
};

TEST_F(ChangesTable, HoldsEveryBranchInThePagesOrderWithItsChangeTermsSupportAndFlag) {
    BranchSupport support;
    support.decay = true;
    support.resampling = true;
    support.decayValue.assign(7, {0.0, 0.0});
    support.supportPercent.assign(7, {0.0, 0.0});
    support.decayValue[6] = {1.4, 0.0};
    support.supportPercent[6] = {85.0, 0.0};
    support.decayValue[1] = {0.0, -1.0};
    support.supportPercent[1] = {0.0, 100.0 / 3.0};
    // Six branches follow the header, an inner node's row standing between those of its two
    // children's sides. Gamma's never_resampled flag also marks the branches to IntNod5 and
    // IntNod6, its ancestors, while B's narrow_sampling stays on its own row. Support is printed
    // only for a side that changed, with one decimal: 100/3 gives 33.3, and the zeros of unchanged
    // sides give empty cells.
    const Records expected = {
        {"parent", "child", "child_is_species", "onset_change", "offset_change", "onset_label",
         "offset_label", "kind", "onset_term", "offset_term", "onset_decay", "offset_decay", "onset_support",
         "offset_support", "never_resampled", "narrow_sampling"},
        {"IntNod4", "Alpha", "TRUE", "0", "0", "0", "0", "no change", "", "", "", "", "", "", "FALSE",
         "FALSE"},
        {"IntNod6", "Delta", "TRUE", "0", "0", "0", "0", "no change", "", "", "", "", "", "", "FALSE",
         "FALSE"},
        {"IntNod4", "IntNod6", "FALSE", "0", "0", "0", "0", "no change", "", "", "", "", "", "", "TRUE",
         "FALSE"},
        {"IntNod5", "B, \"beta\"", "TRUE", "0", "1", "0", "25", "offset later", "", "hypermorphosis", "",
         "-1.0", "", "33.3", "FALSE", "TRUE"},
        {"IntNod6", "IntNod5", "FALSE", "-1", "0", "-25", "0", "onset earlier", "predisplacement", "", "1.4",
         "", "85.0", "", "TRUE", "FALSE"},
        {"IntNod5", "Gamma", "TRUE", "0", "0", "0", "0", "no change", "", "", "", "", "", "", "TRUE",
         "FALSE"},
    };
    EXPECT_EQ(table(support), expected);
}

// Without -y and -r their four columns stay empty; the flag does not depend on them.
TEST_F(ChangesTable, LeavesSupportEmptyWhenNotComputed) {
    const Records records = table(BranchSupport{});
    // A header and six branches; stopping here keeps the fixed indices below within range.
    ASSERT_EQ(records.size(), 7u);
    for (std::size_t row = 1; row < records.size(); ++row) {
        ASSERT_EQ(records[row].size(), 16u);
        // Columns 10 to 13 are the onset and offset decay, then the onset and offset support.
        for (std::size_t column = 10; column < 14; ++column) {
            EXPECT_EQ(records[row][column], "") << row << " " << column;
        }
    }
    // Row 5 is the branch to IntNod5, flagged because Gamma descends from it.
    EXPECT_EQ(records[5][14], "TRUE");
}

// A comma, a quote or a line break calls for quoting, a space does not. Inner quotes are doubled,
// and the line break stays as it is inside the quotes.
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(csvField("Balaena mysticetus"), "Balaena mysticetus");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
}

} // namespace
