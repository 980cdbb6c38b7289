/*
 * Tree texts in Newick, NEXUS and tread form are read against a small dataset of named species,
 * and the trees, error messages and notes are compared with what is expected. The reading goes
 * through readTreeFile, which picks the reader from the text, while readTree takes tread text
 * directly and supplies the reference trees. Errors come back as text through errorText; notes go
 * to a separate stream, so a case can check what was remarked on apart from why reading failed.
 */
#include "data/newick_reader.h"

#include "common/test_data.h"
#include "core/error_text.h"
#include "data/tree_file.h"
#include "data/tree_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

// The order of the names fixes the leaf numbers: the first name is leaf 0, whatever place it has
// in the tree text.
Dataset speciesData(const std::vector<std::string>& names) {
    return testing::datasetOfSpecies(names, 1, 2);
}

// Reads a tree file's text as a run does.
Tree readFileText(const std::string& text, const Dataset& data, std::ostream& notes) {
    std::istringstream in(text);
    return readTreeFile(in, "test.tre", data, notes);
}

// For cases where the notes do not matter: they are written to a stream that is then dropped.
Tree readFileText(const std::string& text, const Dataset& data) {
    std::ostringstream notes;
    return readFileText(text, data, notes);
}

// Goes straight to the tread reader without the choice of format, so the text must begin with a
// tread line. This gives a reference tree that does not depend on the Newick code.
Tree readTreadText(const std::string& text, const Dataset& data) {
    std::istringstream in(text);
    return readTree(in, "test.tre", data);
}

// The numbering of the nodes is compared as well as the shape. Two texts of the same tree that
// open their parentheses or list their branches in another order could fail here, so the cases
// keep the order of the tread text.
void expectSameTree(const Tree& newick, const Tree& tread) {
    EXPECT_EQ(newick.parent, tread.parent);
    EXPECT_EQ(newick.firstChild, tread.firstChild);
    EXPECT_EQ(newick.nextSibling, tread.nextSibling);
    EXPECT_EQ(newick.nodeOrder, tread.nodeOrder);
    EXPECT_EQ(newick.treeName, tread.treeName);
}

// Everything Newick writers add around the names leaves the tree as the tread reader builds it.
TEST(NewickReader, ReadsTheTreeThatTreadGives) {
    const Dataset data = speciesData({"A", "B", "C", "D", "E"});
    const Tree tread = readTreadText("tread\n((B A) (E (D C)));\n", data);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "((B,A),(E,(D,C)));"},
        {"branch lengths", "((B:0.1,A:1e-3):2,(E:3,(D:0.5,C:.25):1.0E2):0);"},
        {"support values", "((B,A)95,(E,(D,C)0.87)100);"},
        {"internal labels", "((B,A)Clade_one,(E,(D,C)'inner node')Root);"},
        {"support and lengths", "((B:1,A:1)80/95:2,(E:1,(D:1,C:1)100/100:1):0.5);"},
        {"quoted labels", "(('B','A'),(\"E\",('D',C)));"},
        {"comments", "[&R] ((B[&height=1],A)[note],(E,(D,C)[&rate=0.5]:1[&length_range={0,1}]));[end]"},
        {"blanks and line breaks", "\n\t( ( B , A ) ,\r\n ( E , ( D , C ) ) ) ;\n\n"},
        {"byte-order mark", "\xEF\xBB\xBF((B,A),(E,(D,C)));\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream notes;
        expectSameTree(readFileText(c.text, data, notes), tread);
        // Labels, lengths and comments are passed over silently; a note here would mean that the
        // text had been taken for something doubtful.
        EXPECT_EQ(notes.str(), "");
    }
}

// Newick writes a blank in a name as "_" unless the name is quoted; a name that holds a real
// underscore still matches as written.
TEST(NewickReader, MatchesNamesWrittenWithUnderscoresOrQuotes) {
    const Dataset data = speciesData({"Bufo arenarum", "Hyla_sp", "Rana", "Don't"});
    const Tree tree = readFileText("((Bufo_arenarum,Hyla_sp),(Rana,'Don''t'));", data);
    // The leaves are 0 to 3 in the order of the data, the base is 4 with parent -1, and the two
    // pairs are 5 and 6 in the order their parentheses open. Names come back as the data spell
    // them, so Bufo_arenarum is stored with its blank, and the doubled quote in 'Don''t' is one
    // quote.
    EXPECT_EQ(tree.parent, (std::vector<int>{5, 5, 6, 6, -1, 4, 4}));
    EXPECT_EQ(tree.treeName, (std::vector<std::string>{"Bufo arenarum", "Hyla_sp", "Rana", "Don't"}));
    // Inside quotes an underscore is a real underscore, so this name no longer matches the one
    // with a blank.
    EXPECT_EQ(errorText([&] { readFileText("(('Bufo_arenarum',Hyla_sp),(Rana,'Don''t'));", data); }),
              "\n Name  Bufo_arenarum  in tree file does not match any name in tps file"
              "\nProblems while reading the tree");
}

TEST(NewickReader, ReportsTreesThatDoNotFitTheData) {
    const Dataset data = speciesData({"A", "B", "C", "D"});
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The messages depend on where the extra branches are. A base of exactly three is taken for an
    // unrooted tree and gets advice on rooting, while a base of four, or three branches further
    // in, is reported as not dichotomous. The last name is one character over the limit of 299.
    const Case cases[] = {
        {"name not in the data", "((A,B),(C,E));",
         "\n Name  E  in tree file does not match any name in tps file\nProblems while reading the tree"},
        {"names differ in case", "((a,B),(C,D));",
         "\n Name  a  in tree file does not match any name in tps file\nProblems while reading the tree"},
        {"one leaf fewer", "((A,B),C);",
         "\nError. Number of species in dataset (4) is different from number of species in tree file (3)"
         "\nSpecies names in tree file\nA\nB\nC\nSpecies names in tps file\nA\nB\nC\nD"},
        {"species named twice", "((A,B),(C,A));",
         "\nError. Species A appears more than once in the tree file"},
        {"unrooted, basal trichotomy", "(A,B,(C,D));",
         "\nError. The tree is unrooted: its base has three branches. Root it on the branch that leads to "
         "the "
         "outgroup, so that the base has two: write (A,(B,C)); for (A,B,C);, or in R use ape's root(tree, "
         "outgroup = \"A\", resolve.root = TRUE) before write.tree"},
        {"polytomy inside", "((A,B,C),D);",
         "\nError. The tree is not fully dichotomous: a node has 3 branches (every node should have two)"},
        {"polytomy at the base and inside", "(A,B,C,D);",
         "\nError. The tree is not fully dichotomous: a node has 4 branches (every node should have two)"},
        {"node of one branch", "(((A,B),(C,D)));",
         "\nError. The tree is not fully dichotomous: a node has 1 branches (every node should have two)"},
        {"name of 300 characters", "((A,B),(C," + std::string(300, 'D') + "));",
         "\nError. A name in the tree file is longer than 299 characters\nProblems while reading the tree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readFileText(c.text, data); }), c.message);
    }
}

// A file without a tread line that is not one complete Newick tree goes to the tread reader,
// which reports it as it reports any file without a tread line; a note says what kept it from
// being read as Newick.
TEST(NewickReader, LeavesIncompleteTreesToTheTreadReader) {
    const Dataset data = speciesData({"A", "B", "C", "D"});
    const std::string treadMessage =
        "\nError. Tree file with wrong format. The first line should be 'tread' ";
    struct Case {
        const char* name;
        std::string text;
        std::string note;
    };
    const Case cases[] = {
        {"no semicolon", "((A,B),(C,D))\n",
         "\nNote: test.tre is not read as a Newick tree: line 2: the tree does "
         "not end with \";\""},
        {"not closed", "((A,B),(C,D)",
         "\nNote: test.tre is not read as a Newick tree: line 1: the text ends "
         "before the tree is closed"},
        {"semicolon inside", "((A,B),(C,D);",
         "\nNote: test.tre is not read as a Newick tree: line 1: \";\" before "
         "every parenthesis is closed"},
        {"leaf without a name", "((A,B),(C,));",
         "\nNote: test.tre is not read as a Newick tree: line 1: a leaf without a name"},
        {"blanks instead of commas", "((A B) (C D));",
         "\nNote: test.tre is not read as a Newick tree: line 1: \"B\" where \",\" or \")\" should come"},
        {"length not a number", "((A:x,B),(C,D));",
         "\nNote: test.tre is not read as a Newick tree: line 1: a branch length is not a number"},
        {"quote not closed", "(('A,B),(C,D));",
         "\nNote: test.tre is not read as a Newick tree: line 1: a quoted label is not closed"},
        {"comment not closed", "((A,B)[note,(C,D));",
         "\nNote: test.tre is not read as a Newick tree: line 1: a comment in square brackets is not closed"},
        {"two trees", "((A,B),(C,D));\n((A,C),(B,D));\n",
         "\nNote: test.tre is not read as a Newick tree: line 2: text follows the tree's \";\" (give one "
         "tree "
         "only)"},
        {"not a tree at all", "A B C D\n", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream notes;
        // The error is the same for every case, so the note is what tells them apart.
        EXPECT_EQ(errorText([&] { readFileText(c.text, data, notes); }), treadMessage);
        EXPECT_EQ(notes.str(), c.note);
    }
}

// A file with a tread line is the tread reader's, even when its tree is written as Newick.
TEST(NewickReader, LeavesFilesWithATreadLineToTheTreadReader) {
    const Dataset data = speciesData({"A", "B", "C", "D"});
    std::ostringstream notes;
    // In tread text blanks and parentheses separate names and commas do not, so "A,B" is one name.
    // The failure therefore shows that the tread line decided the format, not the Newick look of
    // the second line.
    EXPECT_EQ(
        errorText([&] { readFileText("TREAD\n((A,B),(C,D));\n", data, notes); }),
        "\n Name  A,B  in tree file does not match any name in tps file\nProblems while reading the tree");
    EXPECT_EQ(notes.str(),
              // The tread reader takes "A,B", "," and "C,D" for the names.
              "\nNote: A,B in the tree; in the data: A or B?"
              "\nNote: , in the tree; in the data: A or B or C or D?"
              "\nNote: C,D in the tree; in the data: C or D?");
    expectSameTree(readFileText("tread\n((A B) (C D));\n", data),
                   readTreadText("tread\n((A B) (C D));\n", data));
}

// The tree is a ladder in which each node holds one leaf and the rest of the tree, so the
// parentheses nest 2999 deep. This covers readers whose work or stack use grows with depth. With
// three leaves the Newick text would be (s0,(s1,s2)); and the tread text the same with blanks for
// commas.
TEST(NewickReader, ReadsADeepCaterpillarTree) {
    const int S = 3000;
    std::vector<std::string> names;
    std::string newick;
    std::string tread = "tread\n";
    for (int i = 0; i < S - 1; ++i) {
        names.push_back("s" + std::to_string(i));
        newick += "(s" + std::to_string(i) + ",";
        tread += "(s" + std::to_string(i) + " ";
    }
    names.push_back("s" + std::to_string(S - 1));
    // The last leaf opens no parenthesis of its own, so S - 1 closing ones match the S - 1 opened
    // in the loop. The same ending serves both texts.
    const std::string closing = names.back() + std::string(static_cast<std::size_t>(S - 1), ')') + ";";
    const Dataset data = speciesData(names);
    expectSameTree(readFileText(newick + closing, data), readTreadText(tread + closing, data));
}

// The word "tread" in a comment or a quoted label does not make a Newick file a tread file: only a
// tread command at the start of a line outside them does.
TEST(NewickReader, ReadsNewickFilesThatMentionTread) {
    // One species is itself named tread, so the word also turns up as an ordinary leaf.
    const Dataset data = speciesData({"A", "B", "C", "tread"});
    const Tree tread = readTreadText("tread\n((A tread) (B C));\n", data);
    for (const std::string text :
         {"[tread this]\n((A,tread),(B,C));\n", "((A,'tread'),(B,C));\n",
          "[made for\ntread]\n((A,tread),(B,C));\n", "((A,\n'x\ntread'),(B,C));\n"}) {
        SCOPED_TRACE(text);
        // In this text the quoted label runs over a line break, so "tread" starts a line inside
        // the quotes. The label is no species of the data, so reading must fail; the message
        // naming the whole label shows that the text was read as Newick.
        if (text.find("x\ntread") != std::string::npos) {
            EXPECT_EQ(errorText([&] { readFileText(text, data); }),
                      "\n Name  x\ntread  in tree file does not match any name in tps file"
                      "\nProblems while reading the tree");
        } else {
            expectSameTree(readFileText(text, data), tread);
        }
    }
    // Blanks before the command and a capital letter do not stop it from being a tread line.
    expectSameTree(readFileText("  Tread\n((A tread) (B C));\n", data), tread);
}

// A NEXUS tree file as Mesquite writes it: the first tree of the TREES block, its numbers
// translated, comments and branch lengths passed over; a note when the block holds more trees.
TEST(NexusReader, ReadsTheFirstTreeOfTheTreesBlock) {
    const Dataset data = speciesData({"Bufo arenarum", "B", "C", "D", "E"});
    const Tree tread = readTreadText("tread\n((B Bufo_arenarum) (E (D C)));\n", data);
    // The text stops before END; so that a case can close the block or add a second tree first.
    // Numbers 1 to 5 stand for Bufo arenarum, B, C, D and E, so ((2,1),(5,(4,3))) is the reference
    // tree. The brackets inside the quoted title belong to the title, and those outside quotes are
    // comments.
    const std::string mesquite =
        "#NEXUS\n[written by Mesquite]\nBEGIN TAXA;\n\tDIMENSIONS NTAX=5;\nEND;\n"
        "BEGIN TREES;\n\tTitle 'Trees [from] \"x\"';\n\tLINK Taxa = Taxa;\n"
        "\tTRANSLATE\n[0] 1 'Bufo arenarum',\n[1] 2 B,\n[2] 3 C,\n[3] 4 D,\n[4] 5 E;\n"
        "\tTREE 'tree one' = [&R] ((2:1.5,1:1.5):4.5,(5:1,(4:0.2,3:0.2):1e1))"
        "[%selected = on ] [% ];\n";
    // Tree two pairs the species differently, so using it by mistake would fail the comparison and
    // not just the note. In the last case the semicolon inside the comment must not end the TREE
    // command.
    const struct {
        const char* name;
        std::string text;
        std::string note;
    } cases[] = {
        {"Mesquite", mesquite + "END;\n", ""},
        {"two trees", mesquite + "TREE two = ((1,2),(3,(4,5)));\nEND;\n",
         "\nNote: test.tre holds 2 trees; the first, tree one, is used"},
        {"no translation, lower case",
         "#nexus\nbegin trees;\n utree * t1 = [&U] ((B,Bufo_arenarum),(E,(D,C)));\nendblock;\n", ""},
        {"semicolon in a comment, quotes",
         "#NEXUS\nBEGIN TREES;\nTREE t = [a ; b] ((B,'Bufo arenarum'),(E,(D,C)));\nEND;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream notes;
        expectSameTree(readFileText(c.text, data, notes), tread);
        EXPECT_EQ(notes.str(), c.note);
    }
}

TEST(NexusReader, ReportsFilesWithoutAReadableTree) {
    const Dataset data = speciesData({"A", "B", "C", "D"});
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"no trees block", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nEND;\n",
         "\nError. The NEXUS file test.tre holds no tree: a TREE command in a TREES block should give it"},
        {"tree not closed", "#NEXUS\nBEGIN TREES;\nTREE t =\n((A,B),(C,D);\nEND;\n",
         "\nError. The tree t of test.tre cannot be read: line 4: \";\" before every parenthesis is closed"
         "\nProblems while reading the tree"},
        {"unrooted", "#NEXUS\nBEGIN TREES;\nTREE t = [&U] (A,B,(C,D));\nEND;\n",
         "\nError. The tree is unrooted: its base has three branches. Root it on the branch that leads to "
         "the outgroup, so that the base has two: write (A,(B,C)); for (A,B,C);, or in R use ape's "
         "root(tree, outgroup = \"A\", resolve.root = TRUE) before write.tree"},
        {"name not in the data",
         "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 A, 2 B, 3 C, 4 E;\nTREE t = ((1,2),(3,4));\nEND;\n",
         "\n Name  E  in tree file does not match any name in tps file\nProblems while reading the tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readFileText(c.text, data); }), c.message);
    }
}

// When the names do not match, a note gives each name that one side lacks with the closest names
// that the other side lacks, blanks and underscores alike; the reader's own message stays. Pruning
// is not offered: a species of the data would still have no leaf.
TEST(TreeNameHints, GiveTheClosestNamesOnTheOtherSide) {
    const Dataset data = speciesData({"Bufo arenarum", "Hyla faber", "Rana", "Stenella"});
    // Names that match on both sides are left out of the notes. A difference in case or one lost
    // letter still counts as close, so rana leads to Rana and Stenela to Stenella. Xenopus and
    // Stenella are too far apart to be paired, so each gets a note of its own. For NEXUS, the
    // translated name is compared, not its number.
    const struct {
        const char* name;
        std::string text;
        std::string notes;
    } cases[] = {
        {"quoted underscore", "(('Bufo_arenarum',Hyla_faber),(Rana,Stenella));",
         "\nNote: Bufo_arenarum in the tree; in the data: Bufo arenarum?"},
        {"misspelt in tread", "tread\n((Bufo_arenarum Hyla_fabe) (rana Stenela));",
         "\nNote: Hyla_fabe in the tree; in the data: Hyla faber?"
         "\nNote: rana in the tree; in the data: Rana?"
         "\nNote: Stenela in the tree; in the data: Stenella?"},
        {"leaf missing", "((Bufo_arenarum,Hyla_faber),Rana);",
         "\nNote: Stenella in the data; no name in the tree is close to it"},
        {"nothing alike", "((Bufo_arenarum,Hyla_faber),(Rana,Xenopus));",
         "\nNote: Xenopus in the tree; no name in the data is close to it"
         "\nNote: Stenella in the data; no name in the tree is close to it"},
        {"NEXUS translated",
         "#NEXUS\nbegin trees; translate 1 Bufo_arenarum, 2 'Hyla fabr', 3 Rana, 4 Stenella;"
         " tree t = ((1,2),(3,4)); end;",
         "\nNote: Hyla fabr in the tree; in the data: Hyla faber?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream notes;
        // Here it is enough that reading fails in some way, because the exact messages are checked
        // in the tests above and these cases are about the notes.
        EXPECT_NE(errorText([&] { readFileText(c.text, data, notes); }), "<no error>");
        EXPECT_EQ(notes.str(), c.notes);
    }
}

} // namespace
} // namespace vorlan
