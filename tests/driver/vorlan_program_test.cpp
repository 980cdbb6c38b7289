// Runs the real vorlan program on the first steps of a run: the command line, the data file and
// the tree file, checking the exit status, both outputs, and that nothing is written to disk.
#include "common/program_runner.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

using testing::ProgramResult;
using testing::runProgram;
using testing::TemporaryDirectory;

std::string tpsRecord(const std::string& id) {
    return "LM=2\n1 2\n3 4\nID=" + id + "\nAGE=5\n";
}

class VorlanProgram : public ::testing::Test {
  protected:
    ProgramResult run(const std::vector<std::string>& arguments) {
        return runProgram(VORLAN_EXECUTABLE, arguments, work_.path());
    }
    std::string input(const std::string& name, const std::string& content) {
        return inputs_.write(name, content).string();
    }

    TemporaryDirectory inputs_;
    TemporaryDirectory work_;
};

TEST_F(VorlanProgram, ShowsTheUsageTextAndEndsWithStatus0) {
    const ProgramResult plain = run({});
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(plain.output.rfind("\n  ---", 0), 0u);
    EXPECT_NE(plain.output.find("\n\n -y     Calculate decay support values"), std::string::npos);
    EXPECT_EQ(plain.errorText, "");
    for (const std::string help : {"-h", "--help"}) {
        SCOPED_TRACE(help);
        const ProgramResult asked = run({help});
        EXPECT_EQ(asked.exitStatus, 0);
        EXPECT_EQ(asked.output, plain.output);
    }
    EXPECT_TRUE(work_.entries().empty());
}

TEST_F(VorlanProgram, EndsWithStatus1AndTheMessageOnEveryReadingError) {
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
        {"missing tree file",
         {"-i", data, "-t", missingTree},
         "\nError. \"" + missingTree + "\" not found in vorlan folder",
         ""},
        {"polytomy",
         {"-i", data, "-t", input("bush.tre", "tread\n(A B C D);\n")},
         "\nError. The tree is not fully dichotomous: a node has 4 branches (every node should have two)",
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
        EXPECT_TRUE(work_.entries().empty());
    }
}

} // namespace
} // namespace vorlan
