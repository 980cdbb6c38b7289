#include "driver/command_line.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

namespace vorlan {
namespace {

using Arguments = std::vector<std::string>;

// The data files that "exist" for these tests.
bool fileOpens(const std::string& path) {
    // Only data files are listed. The tree file "tree.tre" is absent and yet accepted throughout,
    // so the parser does not refuse a tree path that fails to open; "missing.tps" and "none.csv"
    // are absent to provoke the refusals. The names with capitals serve the cases on the spelling
    // of the extension.
    static const std::set<std::string> existing = {"data.tps",           "data.txt", "a.tps.txt",
                                                   "runs.old/frogs.tps", "data.TPS", "DATA.Txt",
                                                   "runs.TXT/data.tps"};
    return existing.count(path) > 0;
}

// Every test parses through here, so none depends on the files of the folder it runs in.
CommandLine parse(const Arguments& arguments) {
    return parseCommandLine(arguments, fileOpens);
}

// The mandatory arguments come first and are valid, so an error in a test that uses this comes
// from what was added. A test about the order of -i and another option has to write its whole list
// itself.
Arguments complete(const Arguments& more) {
    Arguments arguments = {"-i", "data.tps", "-t", "tree.tre"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The text is kept without a final blank because the parser gives it in two forms: with a blank
// when no count follows the file name, without one when the landmarks are given and the dimensions
// are not.
const std::string kTextCounts =
    "\nError while reading arguments. If data is in txt format you should indicate the "
    "number of landmarks and dimensions (2-3) after the file name";
// This answers a missing value and one that begins with a dash, such as -1. A number above the
// range, such as 6, gets the "out of scope" message instead.
const std::string kPenalty = "\nError while reading arguments. Give a penalty factor (0-5) ";
const std::string kGapping = "\nError while reading arguments. Gapping factor out of scope (0-5)"
                             "\nThe gapping factor is a whole number above 0: from 1 to 9 the gaps together "
                             "take the age range divided by it, from 10 up that share of it in percent";
const std::string kReplicates = "\nError while reading arguments. Number of replicates should be above 0";
const std::string kDisparity =
    "\nError while reading arguments. Indicate if disparity is calculated as variance "
    "of diatances (-d var) or as average pairwise distances (-d pair)";
const std::string kPrefix = "\nError while reading arguments. No prefix for output files  (-u myprefix) ";
const std::string kTrees =
    "\nError while reading arguments. Give --trees all, or --trees N for the first N trees "
    "of the tree file (a whole number above 0)";
const std::string kBurnin =
    "\nError while reading arguments. Give the number of trees to skip after --burnin (a "
    "whole number, 0 or more)";
const std::string kResolutions = "\nError while reading arguments. Give the number of resolutions of the "
                                 "polytomies after --resolutions (a whole number above 0)";
const std::string kLinks = "\nError while reading arguments. Name the file of landmark links after --links";
const std::string kMissing = "\nError while reading arguments. Give --missing the code of a missing "
                             "coordinate (a number such as 9999 or -999) or --missing negative";
const std::string kEstimate =
    "\nError while reading arguments. Give --estimate tps (thin-plate spline), "
    "--estimate regression or --estimate drop (the landmarks missing anywhere left out)";
const std::string kAlign = "\nError while reading arguments. Give --align shape (position, orientation and "
                           "size removed) or --align form (size kept)";
// Two tests expect this text: a tree without a data file is refused the same way with and without
// --check.
const std::string kNoInput = "\nError while reading arguments. Indicate input file (-i \"myinputfile.tps\") ";

TEST(CommandLine, RefusesArgumentsWithTheirMessages) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    // Values are tried at their edges. For -r, 2147483648 is one more than a 32-bit int holds and
    // is refused by name rather than wrapped. For -g, "+99999999999999999999x" is reported as too
    // large, not as cut at the "x", so the size of the digits counts before what follows them.
    // After -u, -d, --links and --align a following "-m" is taken as the next option, which leaves
    // the value missing.
    const Case cases[] = {
        {{"-i"}, "\nError. No input file defined"},
        {{"-i", "data"}, "\nError. \" Input file \"data\" should have either tps or txt extension"},
        {{"-i", "data.txt"}, kTextCounts + " "},
        {{"-i", "data.txt", "-t", "t"}, kTextCounts + " "},
        {{"-i", "data.txt", "20"}, kTextCounts},
        {{"-i", "data.txt", "20", "-t", "t"}, kTextCounts},
        {{"-i", "missing.tps", "-t", "t"}, "\nError. \" Input file \"missing.tps\" not found"},
        {{"-i", "missing.txt", "20", "2"}, "\nError. \" Input file \"missing.txt\" not found"},
        {{"-t"}, "\nError. No tree file defined"},
        {{"-t", "tree.tre"}, kNoInput},
        {{"-i", "data.tps"}, "\nError while reading arguments. Indicate tree file (-t \"mytrefile.tre\")"},
        {complete({"-p", "6"}), "\nError while reading arguments. Penalty factor out of scope (0-5)"},
        {complete({"-p", "-1"}), kPenalty},
        {complete({"-p"}), kPenalty},
        {complete({"-g", "-1"}), kGapping},
        {complete({"-g", "0"}), kGapping},
        {complete({"-g"}), kGapping},
        {complete({"-r", "0"}), kReplicates},
        {complete({"-r", "-5"}), kReplicates},
        {complete({"-r"}), kReplicates},
        {complete({"-r", "ten"}), kReplicates},
        {complete({"-r", "99999999999"}),
         "\nError while reading arguments. The value \"99999999999\" of -r is too large: at most 2147483647"},
        {complete({"-r", "2147483648"}),
         "\nError while reading arguments. The value \"2147483648\" of -r is too large: at most 2147483647"},
        {complete({"-g", "+99999999999999999999x"}),
         "\nError while reading arguments. The value \"+99999999999999999999x\" of -g is too large: at most "
         "2147483647"},
        {complete({"-d", "Var"}), kDisparity},
        {complete({"-d"}), kDisparity},
        {complete({"-d", "-m"}), kDisparity},
        {complete({"-u"}), kPrefix},
        {complete({"-u", "-m"}), kPrefix},
        {complete({"--links"}), kLinks},
        {complete({"--links", "-m"}), kLinks},
        {complete({"--align"}), kAlign},
        {complete({"--align", "size"}), kAlign},
        {complete({"--align", "-m"}), kAlign},
        {complete({"--missing"}), kMissing},
        {complete({"--missing", "NA"}), kMissing},
        {complete({"--missing", "9999x"}), kMissing},
        {complete({"--missing", "9999", "--estimate", "mean"}), kEstimate},
        {complete({"--missing", "9999", "--estimate"}), kEstimate},
        {complete({"--estimate", "tps"}), "\nError while reading arguments. --estimate needs --missing, "
                                          "which says what marks a landmark missing"},
        {complete({"--trees"}), kTrees},
        {complete({"--trees", "0"}), kTrees},
        {complete({"--trees", "some"}), kTrees},
        {complete({"--trees=-3"}), kTrees},
        {complete({"--burnin", "-1"}), kBurnin},
        {complete({"--burnin=10%"}), kBurnin},
        {complete({"--resolutions", "0"}), kResolutions},
        {complete({"--resolutions"}), kResolutions},
        // Checks happen in argument order: the data file is checked at its -i.
        {{"-p", "9", "-i", "missing.tps"},
         "\nError while reading arguments. Penalty factor out of scope (0-5)"},
        {{"-i", "missing.tps", "-p", "9"}, "\nError. \" Input file \"missing.tps\" not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        try {
            // The parser has to throw here. If it returns, the next line records the failure and
            // the loop goes on with the other cases.
            parse(c.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const RunError& error) {
            EXPECT_EQ(error.what(), c.message);
            // Mistakes in the values of options go to the Output stream, while a word without a
            // dash goes to the Error stream, as the next test checks.
            EXPECT_EQ(error.stream(), RunError::Stream::Output);
        }
    }
}

// The wrong word is last in every list, which lets the expected message be built from
// arguments.back(). Three of the four lists lack -i and -t, so the word is reported before the
// missing files are. An empty argument counts as one without a dash.
TEST(CommandLine, AnArgumentWithoutDashIsWrongWherever) {
    for (const Arguments& arguments :
         {Arguments{"foo"}, complete({"foo"}), Arguments{"-p", "3", "foo"}, Arguments{"-o", ""}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        try {
            parse(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const RunError& error) {
            EXPECT_EQ(error.what(), "\nWrong argument: " + arguments.back() + "\n");
            EXPECT_EQ(error.stream(), RunError::Stream::Error);
        }
    }
}

// These are the values a run gets from -i and -t alone. Some switches start on and are turned off
// by an option, so a new setting needs its starting value checked here as well as its option
// below.
TEST(CommandLine, SetsTheDefaults) {
    const CommandLine commandLine = parse(complete({}));
    ASSERT_FALSE(commandLine.showUsage);
    const RunSettings& settings = commandLine.settings;
    EXPECT_EQ(settings.inputPath, "data.tps");
    EXPECT_EQ(settings.treePath, "tree.tre");
    EXPECT_EQ(settings.dataFormat, DataFormat::Tps);
    EXPECT_EQ(settings.penaltyFactor, 0);
    EXPECT_FALSE(settings.gappedExport);
    EXPECT_EQ(settings.gappingFactor, 5);
    EXPECT_FALSE(settings.resampling);
    // The number of replicates is set even though resampling is off, so it cannot be used to tell
    // whether -r was given; the resampling flag tells that. The disparity mode and its output flag
    // are paired in the same way.
    EXPECT_EQ(settings.replicates, 100);
    EXPECT_FALSE(settings.decay);
    EXPECT_TRUE(settings.offsetTreeOnly);
    EXPECT_TRUE(settings.blackIntermediate);
    EXPECT_FALSE(settings.ageLastColumn);
    EXPECT_FALSE(settings.endpointsOnly);
    EXPECT_TRUE(settings.keepSpecimens);
    EXPECT_FALSE(settings.disparityOutput);
    EXPECT_EQ(settings.disparityMode, DisparityMode::Pair);
    EXPECT_FALSE(settings.prefixGiven);
}

TEST(CommandLine, ReadsEveryOption) {
    // Each case carries its own test of the settings, so one list can check several fields, or
    // that an option left a field alone.
    struct Case {
        Arguments arguments;
        std::function<bool(const RunSettings&)> holds;
    };
    // The penalty and -o write the same field, and the later one wins: "-p 2 -o" ends at
    // kOriginalFrame, "-o -p 2" at 2. The penalty "x" ends at 0 without an error, whereas "-r ten"
    // is refused, since 0 is a valid penalty but not a valid number of replicates. The byte F1 and
    // the pair C3 B1 both set ageLastColumn; C3 A9 shares the first byte and must not, so the
    // second byte has to be compared too.
    const Case cases[] = {
        {{"-i", "a.tps.txt", "20", "2", "-t", "t"},
         [](const RunSettings& s) {
             // The last extension decides the format, so "a.tps.txt" is text and takes the two
             // counts after its name: 20 landmarks in 2 dimensions.
             return s.dataFormat == DataFormat::Text && s.textLandmarkCount == 20 &&
                    s.textDimensionCount == 2;
         }},
        {{"-t", "-odd name", "-i", "data.tps"},
         [](const RunSettings& s) { return s.treePath == "-odd name"; }},
        {complete({"-penalty", "3"}), [](const RunSettings& s) { return s.penaltyFactor == 3; }},
        {complete({"-p", "2", "-o"}), [](const RunSettings& s) { return s.penaltyFactor == kOriginalFrame; }},
        {complete({"-o", "-p", "2"}), [](const RunSettings& s) { return s.penaltyFactor == 2; }},
        {complete({"-p", "x"}), [](const RunSettings& s) { return s.penaltyFactor == 0; }},
        {complete({"-o", "-g", "3"}),
         [](const RunSettings& s) {
             // The number 10000 is what -o stores. It lies outside the 0 to 5 that -p accepts, so
             // no penalty given by the user can be mistaken for it. Setting the gaps with -g
             // leaves it untouched.
             return s.gappedExport && s.gappingFactor == 3 && s.penaltyFactor == 10000;
         }},
        {complete({"-g", "20"}), [](const RunSettings& s) { return s.gappingFactor == 20; }},
        {complete({"-r", "7"}), [](const RunSettings& s) { return s.resampling && s.replicates == 7; }},
        {complete({"-y", "-m", "-c", "-z", "-b"}),
         [](const RunSettings& s) {
             return s.decay && !s.offsetTreeOnly && !s.blackIntermediate && s.endpointsOnly &&
                    !s.keepSpecimens;
         }},
        {complete({"-u", "out/run"}),
         [](const RunSettings& s) { return s.prefixGiven && s.outputPrefix == "out/run"; }},
        {complete({"-d", "var"}),
         [](const RunSettings& s) {
             // Giving -d turns the output on as well as choosing the mode. The next case gives it
             // twice, and the last mode wins.
             return s.disparityOutput && s.disparityMode == DisparityMode::Variance;
         }},
        {complete({"-d", "var", "-d", "pair"}),
         [](const RunSettings& s) { return s.disparityOutput && s.disparityMode == DisparityMode::Pair; }},
        {complete({"-\xF1"}), [](const RunSettings& s) { return s.ageLastColumn; }},
        {complete({"-\xC3\xB1"}), [](const RunSettings& s) { return s.ageLastColumn; }},
        {complete({"-\xC3\xA9"}), [](const RunSettings& s) { return !s.ageLastColumn; }},
        {complete({"-x", "-", "-k", "-j", "-s"}), [](const RunSettings& s) { return s.penaltyFactor == 0; }},
        {complete({"--links", "skull links.txt"}),
         [](const RunSettings& s) { return s.linksPath == "skull links.txt"; }},
        {{"-i", "data.TPS", "-t", "t"}, [](const RunSettings& s) { return s.dataFormat == DataFormat::Tps; }},
        {{"-i", "DATA.Txt", "3", "2", "-t", "t"},
         [](const RunSettings& s) { return s.dataFormat == DataFormat::Text && s.textLandmarkCount == 3; }},
        // The exact extension comes first: a path read as TPS before stays TPS.
        {{"-i", "runs.TXT/data.tps", "-t", "t"},
         [](const RunSettings& s) { return s.dataFormat == DataFormat::Tps; }},
        {complete({"--scale"}), [](const RunSettings& s) { return s.applyTpsScale; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Nothing catches an error here, so a list that is refused ends the test as failed, with
        // the trace naming its arguments.
        const CommandLine commandLine = parse(c.arguments);
        EXPECT_FALSE(commandLine.showUsage);
        EXPECT_TRUE(c.holds(commandLine.settings));
    }
}

// Options not known are ignored, each with one warning; known ones, -k, -j and -s give none. A long
// option a letter or two from a known one names it.
TEST(CommandLine, WarnsOfOptionsItDoesNotKnow) {
    // Both near misses are one character off: "--penaltie" lacks the "s" and "--curvetable" the
    // dash. "--decay" is close to no long option and gets no suggestion. The form with "=" works
    // for --trees, --curves and --missing among others, but not for --links, which is why its
    // warning explains how to write it.
    const CommandLine commandLine = parse(complete({"-q", "--decay", "-", "--penaltie", "--curvetable",
                                                    "--links=a.csv", "-k", "-j", "-s", "-penalty", "3"}));
    // The whole list is compared, so the warnings must come in the order of the arguments and
    // nothing else may add one.
    EXPECT_EQ(commandLine.warnings,
              (std::vector<std::string>{
                  "\nWarning: option -q is not known and was ignored",
                  "\nWarning: option --decay is not known and was ignored",
                  "\nWarning: option - is not known and was ignored",
                  "\nWarning: option --penaltie is not known and was ignored; did you mean --penalties?",
                  "\nWarning: option --curvetable is not known and was ignored; did you mean --curve-table?",
                  "\nWarning: option --links=a.csv is not known and was ignored; write --links and its value "
                  "with a blank between them"}));
    // The option after the ignored ones still takes effect, and "-penalty" with one dash is a
    // known spelling of -p.
    EXPECT_EQ(commandLine.settings.penaltyFactor, 3);
}

// Values are read as they always were, up to what is not a digit ("1e3" is 1 replicate, "0.5" is
// penalty 0), and each value cut that way is told in a warning; whole values give none.
TEST(CommandLine, WarnsOfValuesItCuts) {
    // Five numbers are given and four are cut; the dimension count "2" is whole and stays silent.
    // In " 7 days" the blank in front is skipped and reading stops at the next one, which gives 7.
    const CommandLine cut =
        parse({"-i", "data.txt", "12abc", "2", "-t", "t", "-r", "1e3", "-p", "0.5", "-g", " 7 days"});
    EXPECT_EQ(cut.warnings,
              (std::vector<std::string>{"\nWarning: the value \"12abc\" of -i was read as 12",
                                        "\nWarning: the value \"1e3\" of -r was read as 1",
                                        "\nWarning: the value \"0.5\" of -p was read as 0",
                                        "\nWarning: the value \" 7 days\" of -g was read as 7"}));
    EXPECT_EQ(cut.settings.replicates, 1);
    EXPECT_EQ(cut.settings.penaltyFactor, 0);
    EXPECT_EQ(cut.settings.gappingFactor, 7);
    // A plus sign or a blank in front belongs to a whole number, so neither counts as a cut.
    EXPECT_TRUE(parse(complete({"-r", "+20", "-p", "3", "-g", " 5"})).warnings.empty());
}

TEST(CommandLine, AsksForTheUsageText) {
    // An empty list asks for the usage text instead of complaining of a missing data file. In the
    // last list -h comes before "foo", which would be refused on its own, and the request for help
    // wins.
    for (const Arguments& arguments :
         {Arguments{}, Arguments{"-h"}, Arguments{"--help"}, Arguments{"-help"}, complete({"-h", "foo"})}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_TRUE(parse(arguments).showUsage);
    }
}

// --check anywhere asks for the check of the inputs, which still need -i and -t.
TEST(CommandLine, AsksForTheCheckOfTheInputs) {
    // The check is a flag beside the settings, and the options after it are still read: the
    // penalty of 2 arrives.
    const CommandLine commandLine = parse(complete({"--check", "-p", "2"}));
    EXPECT_TRUE(commandLine.checkOnly);
    EXPECT_FALSE(commandLine.showUsage);
    EXPECT_EQ(commandLine.settings.penaltyFactor, 2);
    EXPECT_FALSE(parse(complete({})).checkOnly);
    try {
        parse({"--check", "-t", "tree.tre"});
        ADD_FAILURE() << "accepted without -i";
    } catch (const RunError& error) {
        EXPECT_EQ(error.what(), kNoInput);
    }
}

TEST(CommandLine, ChoosesTheSuperimposition) {
    EXPECT_EQ(parse(complete({})).settings.alignment, Alignment::None);
    EXPECT_EQ(parse(complete({"--align", "shape"})).settings.alignment, Alignment::Shape);
    // The option may stand before the data file. When it is given twice, as in the next line, the
    // last one holds.
    EXPECT_EQ(parse({"--align", "form", "-i", "data.tps", "-t", "t"}).settings.alignment, Alignment::Form);
    EXPECT_EQ(parse(complete({"--align", "form", "--align", "shape"})).settings.alignment, Alignment::Shape);
}

TEST(CommandLine, ReadsHowTheTreesAreTaken) {
    // By default one tree is taken and none skipped. The limit on resolutions is 100 even when the
    // option is not given.
    const RunSettings defaults = parse(complete({})).settings;
    EXPECT_FALSE(defaults.pruneLeaves);
    EXPECT_EQ(defaults.resolutionLimit, 100);
    EXPECT_FALSE(defaults.allTrees);
    EXPECT_EQ(defaults.treeLimit, 1);
    EXPECT_EQ(defaults.burnin, 0);
    // "--resolutions=15" and "--burnin 250" show that a value may be joined with "=" or follow as
    // its own argument.
    const RunSettings set =
        parse(complete({"--prune", "--resolutions=15", "--trees", "all", "--burnin", "250"})).settings;
    EXPECT_TRUE(set.pruneLeaves);
    EXPECT_EQ(set.resolutionLimit, 15);
    EXPECT_TRUE(set.allTrees);
    EXPECT_EQ(set.burnin, 250);
    // A number after --trees sets treeLimit and leaves allTrees off, so code that takes trees has
    // to look at both fields. A burn-in of 0 is valid, unlike 0 for --trees or --resolutions.
    const RunSettings first = parse(complete({"--trees=40", "--burnin=0"})).settings;
    EXPECT_FALSE(first.allTrees);
    EXPECT_EQ(first.treeLimit, 40);
}

TEST(CommandLine, ReadsTheCurveOptionsAndTheTableOfSpecimenFiles) {
    const RunSettings curves = parse(complete({"--curves", "12", "--slide", "procrustes"})).settings;
    EXPECT_EQ(curves.curvePoints, 12);
    EXPECT_EQ(curves.slide, SlideCriterion::ProcrustesDistance);
    EXPECT_EQ(parse(complete({"--curves=20"})).settings.curvePoints, 20);
    EXPECT_EQ(parse(complete({})).settings.slide, SlideCriterion::BendingEnergy);
    // The table goes into the same inputPath as the file of -i, and dataFormat tells the two
    // apart. The name ends in ".txt" on purpose: after -i it would need the two counts, after
    // --specimens it does not.
    const RunSettings files =
        parse({"--specimens", "data.txt", "--curve-table", "curves.csv", "-t", "tree.tre"}).settings;
    EXPECT_EQ(files.dataFormat, DataFormat::SpecimenTable);
    EXPECT_EQ(files.inputPath, "data.txt");
    EXPECT_EQ(files.curveTablePath, "curves.csv");

    // The bounds are tried from just outside, with 1 and 100001. "12.5" is refused here, not cut
    // to 12 with a warning as a value of -r would be.
    const std::string curvePoints =
        "\nError while reading arguments. Give --curves the number of points (2 to "
        "100000) that every curve is resampled to";
    // The clash of -i and --specimens is refused whichever comes first. A --curve-table without
    // --specimens is refused even though the rest of the list is complete.
    const std::vector<std::pair<Arguments, std::string>> refused = {
        {complete({"--curves"}), curvePoints},
        {complete({"--curves", "1"}), curvePoints},
        {complete({"--curves", "12.5"}), curvePoints},
        {complete({"--curves", "100001"}), curvePoints},
        {complete({"--slide", "energy"}),
         "\nError while reading arguments. Give --slide bending (the bending energy from the mean shape) or "
         "--slide procrustes (the Procrustes distance to it)"},
        {{"--specimens", "data.txt", "-i", "data.tps", "-t", "t"},
         "\nError while reading arguments. Give either -i or --specimens, not both"},
        {complete({"--specimens", "data.txt"}),
         "\nError while reading arguments. Give either -i or --specimens, not both"},
        {{"--specimens", "none.csv", "-t", "t"},
         "\nError. The table of specimen files none.csv cannot be read"},
        {complete({"--curve-table", "curves.csv"}),
         "\nError while reading arguments. --curve-table names the curves of the files of --specimens"},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        try {
            parse(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const RunError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(CommandLine, ReadsTheMissingLandmarkOptions) {
    const RunSettings none = parse(complete({})).settings;
    EXPECT_EQ(none.missingMark, MissingMark::None);
    // The code begins with a dash and is still taken as a value, which --missing needs since
    // negative codes are common; after --links or --align such an argument would count as the next
    // option.
    const RunSettings coded = parse(complete({"--missing", "-999"})).settings;
    EXPECT_EQ(coded.missingMark, MissingMark::Code);
    EXPECT_EQ(coded.missingCode, -999.0);
    // Thin-plate splines are the estimation used when --missing is given without --estimate.
    EXPECT_EQ(coded.estimation, MissingEstimation::ThinPlateSpline);
    const RunSettings negative =
        parse(complete({"--missing", "negative", "--estimate", "regression"})).settings;
    EXPECT_EQ(negative.missingMark, MissingMark::Negative);
    EXPECT_EQ(negative.estimation, MissingEstimation::Regression);
    // Here --estimate comes before the --missing it depends on and is accepted, so that dependency
    // can only be judged once all arguments are read.
    EXPECT_EQ(parse(complete({"--estimate", "drop", "--missing", "9999"})).settings.estimation,
              MissingEstimation::Drop);
    const RunSettings joined = parse(complete({"--missing=-1", "--estimate=drop"})).settings;
    EXPECT_EQ(joined.missingCode, -1.0);
    EXPECT_EQ(joined.estimation, MissingEstimation::Drop);
}

TEST(UsageText, FramesTheBannerAndListsTheOptions) {
    std::ostringstream out;
    printUsage(out);
    const std::string text = out.str();
    // The line is a newline, two blanks, 71 dashes and a blank, 75 characters in all. The same
    // string is used below to find the frame and to measure its rows.
    const std::string dashes = "\n  " + std::string(71, '-') + " ";
    ASSERT_EQ(text.rfind(dashes, 0), 0u);
    // The newline at the start is dropped, otherwise the first line read would be empty and the
    // count of rows would be off by one.
    std::istringstream lines(text.substr(1));
    std::string line;
    // The banner has five rows of 74 characters, the frame line without its newline. Rows 0 and 4
    // are the dashes, so the bars at both ends are looked for in rows 1 to 3 only.
    for (int i = 0; i < 5 && std::getline(lines, line); ++i) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.size(), dashes.size() - 1);
        if (i > 0 && i < 4) {
            EXPECT_EQ(line.substr(0, 2), " |");
            EXPECT_EQ(line.back(), '|');
        }
    }
    EXPECT_NE(text.find("\n |                         * VORLAN v. alpha *                           |"),
              std::string::npos);
    // The lower frame line has to lead straight into the references, which fixes the blank lines
    // between them.
    EXPECT_NE(text.find(dashes + "\n\n\n\n* References: "), std::string::npos);
    // These lines must match the end of the printed text to the letter, blanks at line ends
    // included. An option added to that part of the usage text, or anything printed after it, has
    // to be added here too.
    const std::string options =
        "\n\n* Mandatory arguments"
        "\n\n -i \"myinputfile\"  Input data file "
        "\n       Input files can be in \"tps\" or \"txt\" format, with the corresponding extension. If the "
        "data is "
        "in \"txt\" format"
        "\n       the number of landmarks and dimensions (2-3) should follow the file name. If the file is "
        "not in the "
        "same folder than"
        "\n       VORLAN, give the full path."
        "\n\n -t \"mytreefile.tre\"   Input tree file "
        "\n\n* Optional arguments"
        "\n\n -c     Color tree branches with violet as intermediate color (Black as default)"
        "\n\n -m     Color tree branches according to changes in Onsets (changes in Offsets as default)"
        "\n\n -o     Infer ancestral ontogenetic trajectories in the original frame of comparison  "
        "\n          i.e. force no change in developmental timing in all branches"
        "\n\n -p   N Define a penalty factor (0 no penalty, 1 lowest, 5 highest).   Default= 0 "
        "\n\n -r   N Perform resampling (N replicates)"
        "\n\n -u  \"myprefix\" Give a prefix for output files"
        "\n\n -y     Calculate decay support values";
    // The sizes are unsigned, so with a shorter text the subtraction below would wrap round and
    // substr would throw. Stopping here gives a plain failure instead.
    ASSERT_GE(text.size(), options.size());
    EXPECT_EQ(text.substr(text.size() - options.size()), options);
}

} // namespace
} // namespace vorlan
