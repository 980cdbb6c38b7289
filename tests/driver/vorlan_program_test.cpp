// Runs the real vorlan program on the first steps of a run: the command line, the data file and
// the tree file, checking the exit status, both outputs, and that nothing is written to disk.
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace vorlan {
namespace {

using testing::ProgramResult;
using testing::runProgram;
using testing::TemporaryDirectory;

// One specimen with two landmarks in two dimensions, always five lines long. The line numbers in
// the expected messages depend on that length.
std::string tpsRecord(const std::string& id) {
    return "LM=2\n1 2\n3 4\nID=" + id + "\nAGE=5\n";
}

// Input files and the program's working folder are kept apart, so that work_ stays empty unless
// the program itself writes something. Googletest builds a new fixture for each test, so tests do
// not share either folder.
class VorlanProgram : public ::testing::Test {
  protected:
    ProgramResult run(const std::vector<std::string>& arguments) {
        return runProgram(VORLAN_EXECUTABLE, arguments, work_.path());
    }
    // Gives back the path within inputs_, because the program runs in work_ and would not find the
    // file by its bare name.
    std::string input(const std::string& name, const std::string& content) {
        return inputs_.write(name, content).string();
    }
    // Makes a folder under a name that looks like a file, to reach the errors for a path that
    // exists but cannot be read as one.
    std::string folder(const std::string& name) {
        const std::filesystem::path path = inputs_.path() / name;
        std::filesystem::create_directory(path);
        return path.string();
    }

    TemporaryDirectory inputs_;
    TemporaryDirectory work_;
};

TEST_F(VorlanProgram, ShowsTheUsageTextAndEndsWithStatus0) {
    const ProgramResult plain = run({});
    EXPECT_EQ(plain.exitStatus, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // output begins.
    EXPECT_EQ(plain.output.rfind("\n  ---", 0), 0u);
    EXPECT_NE(plain.output.find("\n\n -y     Calculate decay support values"), std::string::npos);
    EXPECT_EQ(plain.errorText, "");
    for (const std::string help : {"-h", "--help"}) {
        SCOPED_TRACE(help);
        const ProgramResult asked = run({help});
        EXPECT_EQ(asked.exitStatus, 0);
        // Both help options must print the same text as a run without arguments, so only that
        // first text is checked for its content.
        EXPECT_EQ(asked.output, plain.output);
    }
    EXPECT_TRUE(work_.entries().empty());
}

TEST_F(VorlanProgram, EndsWithStatus1AndTheMessageOnEveryReadingError) {
    // Four species are the fewest the program accepts, so this data passes the reader and the
    // cases using it fail for their own reason. The three-species case below covers the limit.
    const std::string fourSpecies = tpsRecord("A") + tpsRecord("B") + tpsRecord("C") + tpsRecord("D");
    const std::string data = input("data.tps", fourSpecies);
    const std::string tree = input("tree.tre", "tread\n((A B) (C D));\n");
    const std::string missingTree = inputs_.path().string() + "/none.tre";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string output;
        std::string errorText;
    };
    const Case cases[] = {
        {"wrong argument", {"-i", data, "-t", tree, "foo"}, "", "\nWrong argument: foo\n"},
        {"missing data file",
         {"-i", "none.tps", "-t", tree},
         "\nError. \" Input file \"none.tps\" not found",
         ""},
        {"no tree option",
         {"-i", data},
         "\nError while reading arguments. Indicate tree file (-t \"mytrefile.tre\")",
         ""},
        {"replicates 0",
         {"-i", data, "-t", tree, "-r", "0"},
         "\nError while reading arguments. Number of replicates should be above 0",
         ""},
        {"three species",
         {"-i", input("three.tps", tpsRecord("A") + tpsRecord("B") + tpsRecord("C")), "-t", tree},
         "\n Error: less than four species in dataset ",
         ""},
        {"file ends inside a record",
         {"-i", input("cut.tps", fourSpecies + "LM=2\n1 2\n3 4\nID=E\n"), "-t", tree},
         "\nError! Specimen 4 lacks age information(approx. line 24)\n Error reading the data, approx. line "
         "24 ",
         ""},
        {"binary text data",
         {"-i", input("binary.txt", std::string("\0\1\2\3\n\xff\xfe", 7)), "2", "2", "-t", tree},
         "\nError! Line 2 has fewer values than expected (6)",
         ""},
        {"a folder as data file",
         {"-i", folder("samples.tps"), "-t", tree},
         "\nError. \" Input file \"" + inputs_.path().string() + "/samples.tps\" could not be read",
         ""},
        {"missing tree file",
         {"-i", data, "-t", missingTree},
         "\nError. \"" + missingTree + "\" not found in vorlan folder",
         ""},
        {"a folder as tree file",
         {"-i", data, "-t", folder("species.tre")},
         "\nError. \"" + inputs_.path().string() + "/species.tre\" could not be read",
         ""},
        {"a folder as links file",
         {"-i", data, "-t", tree, "--links", folder("outline.txt")},
         "\nError. The links file " + inputs_.path().string() + "/outline.txt cannot be read",
         ""},
        {"polytomy",
         {"-i", data, "-t", input("bush.tre", "tread\n(A B C D);\n")},
         "\nError. The tree is not fully dichotomous: a node has 4 branches (every node should have two)",
         ""},
        {"coordinate out of range",
         {"-i", input("huge.tps", tpsRecord("A") + "LM=2\n1 2\n3 -1e309\nID=B\nAGE=5\n"), "-t", tree},
         "\nError! Value \"-1e309\" at line 8 of " + inputs_.path().string() + "/huge.tps is out of range",
         ""},
        {"decimal comma in a text table",
         {"-i", input("comma.txt", "id age x1 y1 x2 y2\nA1 1 0,5 1 2 3\n"), "2", "2", "-t", tree},
         "\nError! Value \"0,5\" at line 2 of " + inputs_.path().string() + "/comma.txt is not a number",
         ""},
        {"nothing after tread",
         {"-i", data, "-t", input("empty.tre", "tread (A B);")},
         "\nError. Tree file ends before the tree: it should follow the line with 'tread'",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errorText, c.errorText);
        // Checked after every case, since all of them share work_: a file left behind is first
        // reported under the case that wrote it.
        EXPECT_TRUE(work_.entries().empty());
    }
}

// Four species of three specimens each, aged 1, 2 and 3, whose landmark 0 moves right with age;
// `far` replaces the coordinates of the specimens it names (by their position in the file).
std::string growingSpecies(const std::vector<std::pair<int, std::string>>& far) {
    std::string text;
    // Runs on across species and is not reset, so 0 to 2 are A, 3 to 5 are B, and specimen 4 is B
    // at age 2.
    int specimen = 0;
    for (const char* species : {"A", "B", "C", "D"}) {
        for (int age = 1; age <= 3; ++age, ++specimen) {
            std::string coordinates = std::to_string(age) + " 0\n0 1\n";
            // If a specimen is named twice the last entry wins, and a number above 11 matches
            // nothing.
            for (const auto& [which, replaced] : far) {
                if (which == specimen) {
                    coordinates = replaced;
                }
            }
            // Specimen 4 without a replacement becomes "LM=2", "2 0", "0 1", "ID=B/2", "AGE=2".
            // The part of the ID before the slash is the species name that the messages show.
            text += "LM=2\n" + coordinates + "ID=" + species + "/" + std::to_string(age) +
                    "\nAGE=" + std::to_string(age) + "\n";
        }
    }
    return text;
}

// Coordinates so large that the distances between them overflow, though every one is a finite
// number: the run stops with a message before any result, never printing or writing nan or inf.
TEST_F(VorlanProgram, EndsWithStatus1WhenDistancesAreNotFinite) {
    const std::string tree = input("tree.tre", "tread\n((A B) (C D));\n");
    // Each number is finite, but its square, 1e400, is beyond the largest double, about 1.8e308.
    const std::string farShape = "1e200 0\n0 1e200\n";
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> far;
        std::vector<std::string> options;
        std::string message;
    };
    const std::string penalty =
        "\nError! The step penalty is not a finite number: the coordinates are too large "
        "for the distances between stage shapes";
    // The first two cases move a single stage of B, so the overflow appears between stages, with
    // or without a penalty factor. The third gives all three specimens of A the same far shape:
    // its own stages do not differ, and the overflow appears between A and B instead.
    const Case cases[] = {
        {"largest double in one specimen", {{4, "1.7976931348623157e308 0\n0 1\n"}}, {}, penalty},
        {"largest double with a penalty factor",
         {{4, "1.7976931348623157e308 0\n0 1\n"}},
         {"-p", "2"},
         penalty},
        {"one species far from the others",
         {{0, farShape}, {1, farShape}, {2, farShape}},
         {},
         "\nError! The distance between the ontogenies of A and B is not a finite number: the coordinates "
         "are "
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"-i", input("far.tps", growingSpecies(c.far)), "-t", tree};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 1);
        // The message must be the last thing printed, after the settings and counts, so only the
        // tail is compared. Taking the smaller size keeps the unsigned subtraction from wrapping:
        // with 30 characters of output and a message of 100, the start is 0 and the comparison
        // simply fails.
        const std::size_t at = result.output.size() - std::min(result.output.size(), c.message.size());
        EXPECT_EQ(result.output.substr(at), c.message);
        EXPECT_EQ(result.output.find("nan"), std::string::npos);
        // A plain substring search, so a word such as "info" in the console text would fail it
        // too.
        EXPECT_EQ(result.output.find("inf"), std::string::npos);
        EXPECT_TRUE(work_.entries().empty());
    }
    // An age near the largest double: the ages between the onset and the offset step past it.
    std::string oldAge = growingSpecies({});
    // Only the first match is replaced, which is the oldest specimen of A; the other species keep
    // their ages.
    oldAge.replace(oldAge.find("AGE=3"), 5, "AGE=1.7976931348623157e308");
    const ProgramResult aged = run({"-i", input("aged.tps", oldAge), "-t", tree});
    EXPECT_EQ(aged.exitStatus, 1);
    // The stage number is left out of the expected text, so the test does not depend on which
    // stage overflows first.
    EXPECT_NE(aged.output.find("\nError! The age of stage "), std::string::npos) << aged.output;
    EXPECT_EQ(aged.output.find("nan"), std::string::npos);
    EXPECT_EQ(aged.output.find("inf"), std::string::npos);
    EXPECT_TRUE(work_.entries().empty());
    // Two oldest specimens near the largest double: their mean age at the offset overflows.
    std::string twoOld = growingSpecies({});
    twoOld.replace(twoOld.find("AGE=3"), 5, "AGE=1.7976931348623157e308");
    // With ages 2 and 3 of A both replaced, each age is still finite, but their sum is not.
    twoOld.replace(twoOld.find("AGE=2"), 5, "AGE=1.7976931348623157e308");
    const ProgramResult twoAged = run({"-i", input("aged.tps", twoOld), "-t", tree});
    EXPECT_EQ(twoAged.exitStatus, 1);
    EXPECT_NE(twoAged.output.find("\nError! The mean age of species A at its onset or offset is not a finite "
                                  "number: the ages are too large"),
              std::string::npos)
        << twoAged.output;
    // This has to come before the last run, which succeeds and may leave its result files in
    // work_.
    EXPECT_TRUE(work_.entries().empty());
    // Large coordinates whose distances still fit a double run to the end.
    const std::string near = "1e150 0\n0 1e150\n";
    // The same three specimens of A are moved as in the failing case, but the square of 1e150 is
    // 1e300, which still fits. It guards against refusing coordinates merely for being large.
    const ProgramResult finite =
        run({"-i", input("near.tps", growingSpecies({{0, near}, {1, near}, {2, near}})), "-t", tree});
    EXPECT_EQ(finite.exitStatus, 0) << finite.output << finite.errorText;
}

} // namespace
} // namespace vorlan
