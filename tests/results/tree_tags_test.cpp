/*
 * Checks the text that draws a reconstruction on a tree. Node positions become colour codes,
 * branch changes become percentage labels that are cut to the onset or offset side, and the tagged
 * tree joins both with support values; a separate command draws the result. The cases start from
 * the fixtures' blank reconstruction and set just the fields they depend on. Vectors are indexed
 * by node number, terminals first, and pairs hold the onset value before the offset value.
 */
#include "results/tree_tags.h"

#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace vorlan;
using namespace vorlan::testing;

using Labels = std::vector<std::string>;

// Positions and expected colours have one entry per node; side picks which of the two position
// vectors is coloured.
struct ColourCase {
    std::vector<double> onsets;
    std::vector<double> offsets;
    int side;
    bool blackIntermediate;
    Labels expected;
};

// The lowest position on the drawn side is red and the highest is blue (through black) or green
// (through yellow). Channels are truncated: position 2 on the range 0 to 8 is a quarter of the
// way, so red has fallen by half, from 255 to 127.5, and is written as 127.
TEST(ColourCodes, SpreadPositionsOverTheScheme) {
    const std::vector<double> rising{0, 2, 4, 6, 8};
    const std::vector<double> falling{8, 6, 4, 2, 0};
    // Paired with rising offsets but drawn on the onset side, so a spread on the other side must
    // not affect the colours. The range is zero here, which rules out a plain division by it.
    const std::vector<double> level{3, 3, 3, 3, 3};
    const std::vector<ColourCase> cases = {
        {falling,
         rising,
         kOffsetSide,
         true,
         {"(255,0,0)/", "(127,0,0)/", "(0,0,0)/", "(0,0,127)/", "(0,0,255)/"}},
        {falling,
         rising,
         kOffsetSide,
         false,
         {"(255,0,0)/", "(255,127,0)/", "(255,255,0)/", "(127,255,0)/", "(0,255,0)/"}},
        {falling,
         rising,
         kOnsetSide,
         true,
         {"(0,0,255)/", "(0,0,127)/", "(0,0,0)/", "(127,0,0)/", "(255,0,0)/"}},
        // No spread at all: every node gets the scheme's middle colour.
        {level, rising, kOnsetSide, true, Labels(5, "(0,0,0)/")},
        {level, rising, kOnsetSide, false, Labels(5, "(255,255,0)/")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        AncestralReconstruction reconstruction = emptyReconstruction(5, 8, 1);
        reconstruction.onsetPosition = cases[i].onsets;
        reconstruction.offsetPosition = cases[i].offsets;
        EXPECT_EQ(buildColourCodes(reconstruction, cases[i].side, cases[i].blackIntermediate),
                  cases[i].expected);
    }
}

// Every kind of branch change on "(A ((B C) D))", under parents whose ontogenies span 8, 6 and 0
// stages; percentages are truncated towards zero.
TEST(ChangeLabels, WriteEachBranchAsPercentagesOfItsParent) {
    AncestralReconstruction reconstruction = emptyReconstruction(7, 8, 1);
    reconstruction.onsetPosition = {0, 0, 0, 0, 0, 0, 3};
    reconstruction.offsetPosition = {8, 8, 8, 8, 8, 6, 3};
    // Node 0 moves 1.0 of its parent's 8 stages, 12.5%, written as 12%. Node 3 moves -0.75 of 6,
    // which gives -12% and not -13% because truncation goes towards zero. Node 6 moves 2.25 of 6,
    // 37.5%, written as 37%.
    reconstruction.branchShift = {1.0, 0.0, 0.0, -0.75, 0.0, 2.0, 2.25};
    // Only node 5 needs a separate offset shift, as its two ends move in opposite directions: 2.0
    // of 8 is 25% and -1.0 of 8 is -12%. Node 0 changes equally at both ends and has its single
    // shift written twice.
    reconstruction.branchOffsetShift = {0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0};
    // A zero code yields 0% on that side, and two zeros an empty label. Node 1 has a change but a
    // parent spanning no stages, hence the question mark. The root has no parent to compare with
    // and gets "4_".
    const BranchChanges changes = {{1, 1}, {0, 1}, {0, 0}, {-1, 0}, {0, 0}, {2, -1}, {0, 3}};
    EXPECT_EQ(writeChangeLabels(fourSpeciesTree(), changes, reconstruction),
              (Labels{"12%|12%", "0%|?%", "", "-12%|0%", "4_", "25%|-12%", "0%|37%"}));
}

// A side reading 0% is cut to nothing, while an unknown "?%" stays. Labels without a bar, such as
// the root's, pass through whole.
TEST(ChangeLabels, CutToOneSide) {
    const Labels labels = {"0%|25%", "12%|12%", "-25%|0%", "4_", "", "?%|?%"};
    EXPECT_EQ(cutNodeLabels(labels, kOnsetSide), (Labels{"", "12%", "-25%", "4_", "", "?%"}));
    EXPECT_EQ(cutNodeLabels(labels, kOffsetSide), (Labels{"25%", "12%", "", "4_", "", "?%"}));
}

// From positions and changes to the offset drawing's tree text: terminal D ends two stages
// later than the rest (25% of its parent's ontogeny), with a decay value of 1.5; B's onset
// change shows neither label nor support on this side.
TEST(TaggedTree, OffsetDrawingWithDecay) {
    const Tree tree = fourSpeciesTree();
    AncestralReconstruction reconstruction = emptyReconstruction(7, 10, 1);
    // Nodes 5 and 6 swap numbers in the output: colours, labels and changes are looked up by the
    // tree's own number, and only the name after "Nd" is translated.
    reconstruction.nodeToTnt = fourSpeciesNodeToTnt();
    reconstruction.offsetPosition = {8, 8, 8, 10, 8, 8, 8};
    reconstruction.onsetPosition = {0, 2, 0, 0, 0, 0, 0};
    reconstruction.branchShift = {0, 2.0, 0, 2.0, 0, 0, 0};
    const BranchChanges changes = {{0, 0}, {2, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}, {0, 0}};
    BranchSupport support;
    support.decay = true;
    support.decayValue.assign(7, {0.0, 0.0});
    support.decayValue[3] = {0.0, 1.5};
    // Must stay out of the text, since node 1 changes at its onset and the offset side is drawn.
    support.decayValue[1] = {9.0, 0.0};

    const Labels labels = cutNodeLabels(writeChangeLabels(tree, changes, reconstruction), kOffsetSide);
    const Labels colours = buildColourCodes(reconstruction, kOffsetSide, true);
    std::ostringstream out;
    writeTaggedTree(out, tree, reconstruction, colours, labels, changes, kOffsetSide, support);
    // Children follow the sibling links, so D comes before (B C). The root closes with a bare "=",
    // without colour, name or label.
    EXPECT_EQ(out.str(), "\n tread (0=(255,0,0)/Nd0| (3=(0,0,255)/Nd3|25%\\-/1.5  (1=(255,0,0)/Nd1| "
                         "2=(255,0,0)/Nd2| )=(255,0,0)/Nd5| )=(255,0,0)/Nd6| )= ; \n");
}

// The two flags choose which values are written; the side decides which half of each pair is read.
struct SupportCase {
    bool resampling;
    bool decay;
    int side;
    std::string expected;
};

// Support texts follow changed branches of the drawn side only: terminals and internal nodes
// differ in their separator, and decay alone leaves a blank after a terminal's value.
TEST(TaggedTree, SupportTextsOfChangedBranches) {
    const Tree tree = fourSpeciesTree();
    AncestralReconstruction reconstruction = emptyReconstruction(7, 8, 1);
    reconstruction.nodeToTnt = fourSpeciesNodeToTnt();
    // Nodes 3 and 6 change at the offset, one upwards and one downwards, and node 1 at the onset.
    // Any nonzero code on the drawn side counts as a change.
    const BranchChanges changes = {{0, 0}, {2, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, -1}};
    const Labels colours = {"c0/", "c1/", "c2/", "c3/", "c4/", "c5/", "c6/"};
    const Labels labels = {"l0", "l1", "l2", "l3", "l4", "l5", "l6"};
    const std::vector<SupportCase> cases = {
        {false, false, kOffsetSide,
         "\n tread (0=c0/Nd0|l0 (3=c3/Nd3|l3 (1=c1/Nd1|l1 2=c2/Nd2|l2 )=c6/Nd5|l6 )=c5/Nd6|l5 )= ; \n"},
        {false, true, kOffsetSide,
         "\n tread (0=c0/Nd0|l0 (3=c3/Nd3|l3\\-/1.5  (1=c1/Nd1|l1 2=c2/Nd2|l2 )=c6/Nd5|l6\\-/2.0 )=c5/Nd6|l5 "
         ")= ; \n"},
        {true, false, kOffsetSide,
         "\n tread (0=c0/Nd0|l0 (3=c3/Nd3|l3\\88/- (1=c1/Nd1|l1 2=c2/Nd2|l2 )=c6/Nd5|l6\\50/- )=c5/Nd6|l5 )= "
         "; \n"},
        {true, true, kOffsetSide,
         "\n tread (0=c0/Nd0|l0 (3=c3/Nd3|l3\\88/1.5 (1=c1/Nd1|l1 2=c2/Nd2|l2 )=c6/Nd5|l6\\50|2.0 "
         ")=c5/Nd6|l5 )= ; \n"},
        {false, true, kOnsetSide,
         "\n tread (0=c0/Nd0|l0 (3=c3/Nd3|l3 (1=c1/Nd1|l1\\-/9.0  2=c2/Nd2|l2 )=c6/Nd5|l6 )=c5/Nd6|l5 )= ; "
         "\n"},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.expected);
        // All values are filled in whatever the flags say, so a value appearing with its flag off
        // would fail the comparison.
        BranchSupport support;
        support.resampling = c.resampling;
        support.decay = c.decay;
        support.supportPercent.assign(7, {0.0, 0.0});
        support.decayValue.assign(7, {0.0, 0.0});
        // Percentages are rounded here, not truncated: 87.6 is written as 88. With both kinds of
        // support, terminal 3 gets "88/1.5" and internal node 6 "50|2.0"; a missing kind is
        // written as "-" after or before a slash.
        support.supportPercent[3] = {0.0, 87.6};
        support.decayValue[3] = {0.0, 1.5};
        support.supportPercent[6] = {0.0, 50.0};
        support.decayValue[6] = {0.0, 2.0};
        support.supportPercent[1] = {10.0, 0.0};
        support.decayValue[1] = {9.0, 0.0};
        std::ostringstream out;
        writeTaggedTree(out, tree, reconstruction, colours, labels, changes, c.side, support);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// Blue stands for the later positions on both sides, so its meaning flips: a later onset shortens
// the ontogeny, a later offset lengthens it. The blanks also differ between the two commands and
// are compared exactly.
TEST(TreeDrawingScript, OneCommandPerSide) {
    EXPECT_EQ(treeDrawingScript("run_onset_tree.svg", kOnsetSide),
              "ttag &run_onset_tree.svg bheight 40   legup 10  txtsep 20  blength 80 color caption In Color "
              "Changes at the Begining of the Ontogeny. Blue= Truncated trajectories, Red= Extended "
              "trajectories ;zz;  ");
    EXPECT_EQ(
        treeDrawingScript("run_offset_tree.svg", kOffsetSide),
        "ttag &run_offset_tree.svg bheight 40   legup 10   txtsep 20  blength 80  color caption In Color "
        "Changes at the End of the Ontogeny. Blue= Extended trajectories, Red= Truncated trajectories "
        ";zz;  ");
}

} // namespace
