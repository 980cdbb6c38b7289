// The check of a run's inputs with the real vorlan: the table per species, the tree's match, the
// exit status, and that nothing is written and no tnt is started.
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;
using testing::TemporaryDirectory;

// TPS records of one species, one per age, two landmarks each, centred and of much the same size
// as superimposed data are.
std::string speciesRecords(const std::string& name, const std::vector<int>& ages) {
    std::string records;
    for (std::size_t i = 0; i < ages.size(); ++i) {
        // The remainder is a single digit, so x runs from 0.0 to 0.6. Age 8, for example, gives
        // the landmarks (0.1, 1) and (-0.1, -1), whose centroid is the origin. Centroid sizes stay
        // between about 1.41 and 1.65, so the specimens differ in shape without being spread in
        // position or much in size.
        const std::string x = "0." + std::to_string(ages[i] % 7);
        // The ID is built from the index, not the age, so specimens of one age, such as the eight
        // aged 5 below, still get different IDs.
        records += "LM=2\n" + x + " 1\n-" + x + " -1\nID=" + name + "/" + std::to_string(i) +
                   "\nAGE=" + std::to_string(ages[i]) + "\n";
    }
    return records;
}

// The same with the x of every other specimen at +magnitude and the others' at -magnitude.
std::string farApartRecords(const std::string& name, const std::vector<int>& ages, const char* magnitude) {
    std::string records;
    for (std::size_t i = 0; i < ages.size(); ++i) {
        // The magnitude is pasted in as text, so the data file holds it exactly as the case spells
        // it. With kEvenAges the index equals the age and a stage holds one even and one odd age,
        // so the two specimens of a stage have opposite signs.
        const std::string x = std::string(i % 2 == 0 ? "" : "-") + magnitude;
        // x is also the y of the second landmark: for magnitude m an even index gives (m, 1) and
        // (2, m), an odd one (-m, 1) and (2, -m).
        records += "LM=2\n" + x + " 1\n2 " + x + "\nID=" + name + "/" + std::to_string(i) +
                   "\nAGE=" + std::to_string(ages[i]) + "\n";
    }
    return records;
}

// Ages 0 to 15: two specimens in every one of the 8 stages.
const std::vector<int> kEvenAges = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Each test gets fresh folders, but repeated calls of check() within one test share them. Species
// A, B and C stay the same throughout, so the outcome of a case depends on the fourth species, the
// tree and the options it passes.
class DataCheck : public ::testing::Test {
  protected:
    // Runs a copy of vorlan that has no tnt beside it and none on its search path, so a check
    // that tried to start tnt would fail.
    ProgramResult check(const std::string& lastSpecies, const std::string& tree,
                        const std::vector<std::string>& options = {}) {
        const std::string data = speciesRecords("A", kEvenAges) + speciesRecords("B", kEvenAges) +
                                 speciesRecords("C", kEvenAges) + lastSpecies;
        const std::string dataPath = inputs_.write("data.tps", data).string();
        const std::string treePath = inputs_.write("tree.tre", tree).string();
        const fs::path vorlan = bin_.path() / "vorlan";
        // Tests call check() several times with the same bin_, and copy_file without an overwrite
        // option fails when its target exists, so the copy is made on the first call alone.
        if (!fs::exists(vorlan)) {
            fs::copy_file(VORLAN_EXECUTABLE, vorlan);
        }
        // The penalty factor 2 replaces the default of 0 for each check. The step penalty case
        // further down relies on it, since it passes no options of its own.
        std::vector<std::string> arguments = {"--check", "-i", dataPath, "-t", treePath, "-p", "2"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProgram(vorlan.string(), arguments, work_.path(), {"PATH=" + bin_.path().string()});
    }
    // These two paths must name the files that check() writes, because the report quotes them and
    // the sound data test compares it character for character.
    std::string dataPath() const { return (inputs_.path() / "data.tps").string(); }
    std::string treePath() const { return (inputs_.path() / "tree.tre").string(); }

    // The inputs and the program live outside work_, the program's working folder, so an empty
    // work_ shows that the check left nothing there.
    TemporaryDirectory inputs_;
    TemporaryDirectory bin_;
    TemporaryDirectory work_;
};

// The same grouping as the Newick tree of the sound data test, but in TNT's notation with blanks
// between the names, so both tree formats are read by these tests.
const std::string kTread = "tread\n((A B) (C D));\n";

// The columns 0 to 7 belong to the division into 8 stages, so a change of that number needs a new
// header here and new rows in the tests.
std::string tableHeader() {
    return "\n\nReal specimens per stage, and the stages that only interpolation fills:"
           "\n\nSpecies  Specimens    Youngest      Oldest    0  1  2  3  4  5  6  7  Interpolated only";
}

TEST_F(DataCheck, ReportsASoundDataSetAndEndsWith0) {
    const ProgramResult result = check(speciesRecords("D", kEvenAges), "((A,B),(C,D));\n");
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    // The whole text is compared, so order, spacing and the missing final newline count too. The
    // 64 specimens are 4 species of 16. Ages 0 to 15 in 8 stages make each 1.875 wide: ages 0 and
    // 1 fall in stage 0, 2 and 3 in stage 1, and 14 and 15 in stage 7, hence the 2 in each column.
    EXPECT_EQ(result.output,
              "\nData " + dataPath() +
                  ": 64 specimens of 4 species, 2 landmarks in 2D"
                  "\nEvery species' age range is divided into 8 stages of equal width, 0 to 7"
                  "\nScale: no record has a SCALE= line; the coordinates are used as they stand" +
                  tableHeader() +
                  "\nA               16           0          15    2  2  2  2  2  2  2  2  -"
                  "\nB               16           0          15    2  2  2  2  2  2  2  2  -"
                  "\nC               16           0          15    2  2  2  2  2  2  2  2  -"
                  "\nD               16           0          15    2  2  2  2  2  2  2  2  -"
                  "\n\nWarnings: none"
                  "\n\nTree " +
                  treePath() +
                  ": every species of the data is a leaf once, and every node has two branches"
                  "\n\nA run can go on with these data and this tree.");
    EXPECT_EQ(result.errorText, "");
    EXPECT_TRUE(work_.entries().empty());
}

// A sparse species is reported but does not stop a run; a species whose specimens share one
// age, or a tree that does not fit, does.
TEST_F(DataCheck, ReportsSparseSpeciesAndWhatWouldStopARun) {
    struct Case {
        const char* name;
        std::string lastSpecies;
        std::string tree;
        int exitStatus;
        std::vector<std::string> parts;
    };
    // With stages 1.875 wide, ages 0, 1, 2, 14 and 15 give the counts 2 1 0 0 0 0 0 2, leaving
    // stages 2 to 6 empty. Leaving out ages 10 and 11 empties stage 5, from 9.375 to 11.25, while
    // 14 specimens are still enough to avoid the warning about fewer specimens than stages. The
    // unrooted tree has three branches at its top level, A, B and (C,D). The parts of a case are
    // listed in the order of the report.
    const Case cases[] = {
        {"sparse species",
         speciesRecords("D", {0, 1, 2, 14, 15}),
         kTread,
         0,
         {"\nD                5           0          15    2  1  0  0  0  0  0  2  2 3 4 5 6",
          "\n\nWarnings:\n  D: 5 specimens, fewer than the 8 stages"
          "\n  D: no real specimen in stages 2 3 4 5 6, filled by interpolation only\n\nTree ",
          "\n\nA run can go on, but its results need care: see the warnings above."}},
        {"one stage without a real specimen",
         speciesRecords("D", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}),
         kTread,
         0,
         {"\n\nWarnings:\n  D: no real specimen in stage 5, filled by interpolation only\n\nTree "}},
        {"species of one age",
         speciesRecords("D", {5, 5, 5, 5, 5, 5, 5, 5}),
         kTread,
         1,
         {"\n  D: every specimen has the age 5, so its ontogeny cannot be divided into stages",
          "\nError. All specimens of species D have the same age: its ontogeny cannot be divided into stages",
          "\n\nA run would stop: see the problems above."}},
        {"tree without a species",
         speciesRecords("D", kEvenAges),
         "tread\n((A B) C);\n",
         1,
         {tableHeader(),
          "does not fit the data:\nError. Number of species in dataset (4) is different from number "
          "of species in tree file (3)",
          "\n\nA run would stop: see the problems above."}},
        {"unrooted Newick tree",
         speciesRecords("D", kEvenAges),
         "(A,B,(C,D));",
         1,
         {"does not fit the data:\nError. The tree is unrooted",
          "\n\nA run would stop: see the problems above."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = check(c.lastSpecies, c.tree);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output << result.errorText;
        std::size_t from = 0;
        for (const std::string& part : c.parts) {
            const std::size_t at = result.output.find(part, from);
            EXPECT_NE(at, std::string::npos)
                << "missing, or out of order: " << part << "\nin:" << result.output;
            // After a miss the search position stays where it was. Adding to npos would wrap
            // round, a part of 10 characters giving 9, and later parts could then match too early
            // in the report.
            from = at == std::string::npos ? from : at + part.size();
        }
        EXPECT_TRUE(work_.entries().empty());
    }
}

// Values and names that a run would refuse only after its long steps: the check names them in the
// run's words and ends with 1, and the same data without the option that trips them pass.
TEST_F(DataCheck, NamesWhatALaterStepOfTheRunWouldRefuse) {
    struct Case {
        const char* name;
        std::string lastSpecies;
        std::vector<std::string> options;
        std::vector<std::string> parts;
    };
    // A double ends near 1.8e308. The values 1.7e308 and -1.7e308 are finite, but their difference
    // of 3.4e308 is not. The square of 1e154 is 1e308, still finite, but two such squares add up
    // to 2e308, which is not; that is why the second case fails with -d var and passes without it.
    const Case cases[] = {
        {"a step penalty that is not a finite number",
         farApartRecords("D", kEvenAges, "1.7e308"),
         {},
         {"\nError! The step penalty is not a finite number: the coordinates are too large for the distances "
          "between stage shapes",
          "\nError! The distance between the ontogenies of A and D is not a finite number"}},
        {"a variance of disparity that is not a finite number",
         farApartRecords("D", kEvenAges, "1e154"),
         {"-d", "var"},
         {"\nError! The disparity table (-d var) may not be a finite number"}},
        {"gaps that never fit",
         speciesRecords("D", kEvenAges),
         {"-g", "99"},
         {"\nError. No gapped data set can be made: six gaps of factor 99 do not fit in the age range of "
          "species A"}},
        {"a prefix in a folder that does not exist",
         speciesRecords("D", kEvenAges),
         {"-u", "missing/run"},
         {"\nError. File \"missing/run_aln.tnt\" could not be created: its folder \"missing\" does not "
          "exist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where a case has options, its data must pass without them, which ties the refusal to the
        // option. The first case has none, because its coordinates alone cause the refusal.
        if (!c.options.empty()) {
            EXPECT_EQ(check(c.lastSpecies, kTread).exitStatus, 0);
        }
        const ProgramResult result = check(c.lastSpecies, kTread, c.options);
        EXPECT_EQ(result.exitStatus, 1) << result.output << result.errorText;
        // Each part is searched for from the start of the output, so unlike in the test above
        // their order is not checked.
        for (const std::string& part : c.parts) {
            EXPECT_NE(result.output.find(part), std::string::npos) << part << "\nin:" << result.output;
        }
        EXPECT_NE(result.output.find("\n\nA run would stop: see the problems above."), std::string::npos);
        // For the prefix missing/run this also shows that the check does not create the absent
        // folder.
        EXPECT_TRUE(work_.entries().empty());
    }
}

// Raw scans, spread in position and size, get a warning that suggests --align, among the check's
// warnings; with --align the check superimposes them as a run would and says so instead.
TEST(DataCheckOfAlignment, WarnsOfUnalignedDataAndNotesTheSuperimposition) {
    const TemporaryDirectory work;
    const std::vector<std::string> inputs = {"--check", "-i", testing::kRawExampleData, "-t",
                                             testing::kExampleTree};
    const ProgramResult plain = runProgram(VORLAN_EXECUTABLE, inputs, work.path());
    EXPECT_EQ(plain.exitStatus, 0) << plain.output << plain.errorText;
    EXPECT_EQ(plain.errorText, "");
    // The factor 2.7 is 158.253 / 59.2307 = 2.67, rounded. Starting at the heading and ending with
    // a newline, the text requires these two warnings to come first and in this order. Being
    // warnings, they leave the exit status at 0.
    const std::string spread =
        "\n\nWarnings:\n  the specimens do not look superimposed: the centroid of specimen 10 (Globicephala) "
        "lies "
        "158.253 from the mean centroid, 2.7 times the median distance of landmarks from their centroid "
        "(59.2307); the analysis compares coordinates as they stand: superimpose them first, or run with "
        "--align shape (or --align form to keep size)"
        "\n  the centroid sizes of the specimens run from 70.0633 to 1331.9: differences in size "
        "count in every shape distance; to leave them out, run with --align shape\n";
    EXPECT_NE(plain.output.find(spread), std::string::npos) << plain.output;
    EXPECT_NE(plain.output.find("\n\nA run can go on, but its results need care: see the warnings above."),
              std::string::npos);

    std::vector<std::string> aligning = inputs;
    aligning.insert(aligning.end(), {"--align", "shape"});
    const ProgramResult aligned = runProgram(VORLAN_EXECUTABLE, aligning, work.path());
    EXPECT_EQ(aligned.exitStatus, 0);
    // The note goes to the error stream, apart from the report, and has the words that a real run
    // with --align prints. The iteration count depends on these specimens and on how the
    // superimposition converges.
    EXPECT_EQ(aligned.errorText,
              "Note: the 58 specimens were superimposed before the analysis: generalised "
              "Procrustes superimposition to unit centroid size (--align shape), 7 iterations\n");
    // Short fragments are searched for, so either warning would be noticed even if its numbers had
    // changed.
    EXPECT_EQ(aligned.output.find("do not look superimposed"), std::string::npos);
    EXPECT_EQ(aligned.output.find("centroid sizes of the specimens"), std::string::npos);
    EXPECT_TRUE(work.entries().empty());

    // The example data are checked without --align, so no note of a superimposition may appear on
    // the error stream.
    const ProgramResult example =
        runProgram(VORLAN_EXECUTABLE, {"--check", "-i", testing::kExampleData, "-t", testing::kExampleTree},
                   work.path());
    EXPECT_EQ(example.errorText, "");
}

} // namespace
} // namespace vorlan
