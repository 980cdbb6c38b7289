#include "driver/command_line.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlan {

namespace {

constexpr const char* kPenaltyMessage = "\nError while reading arguments. Give a penalty factor (0-5) ";
// The first sentence is the message as it has always read; the second says what the factor can be.
constexpr const char* kGappingMessage =
    "\nError while reading arguments. Gapping factor out of scope (0-5)"
    "\nThe gapping factor is a whole number above 0: from 1 to 9 the gaps together take the age range "
    "divided by it, from 10 up that share of it in percent";
constexpr const char* kReplicatesMessage =
    "\nError while reading arguments. Number of replicates should be above 0";
constexpr const char* kDisparityMessage = "\nError while reading arguments. Indicate if disparity is "
                                          "calculated as variance of diatances (-d var) or "
                                          "as average pairwise distances (-d pair)";
constexpr const char* kTextCountsMessage = "\nError while reading arguments. If data is in txt format you "
                                           "should indicate the number of landmarks and "
                                           "dimensions (2-3) after the file name";

// The option byte of the age-last option: n with tilde in Windows-1252, or its UTF-8 form.
constexpr unsigned char kAgeLastOption = 0xF1;
constexpr unsigned char kUtf8Lead = 0xC3;
constexpr unsigned char kUtf8AgeLast = 0xB1;

class ArgumentList {
  public:
    // Keeps a reference, so the argument vector must outlive the list.
    explicit ArgumentList(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool done() const { return at_ >= arguments_.size(); }
    // Call only while done() is false, as the index is not checked. The reference returned stays
    // valid when the cursor moves on, because the vector itself does not change.
    const std::string& take() { return arguments_[at_++]; }
    // Whether a next argument exists (and, for values that must not look like options, does
    // not begin with "-").
    bool hasNext() const { return !done(); }
    // With start 0, rfind can match only at the front, so this is a prefix test. A lone dash and a
    // negative number count as options too and are left untaken.
    bool hasValue() const { return hasNext() && arguments_[at_].rfind('-', 0) != 0; }

  private:
    const std::vector<std::string>& arguments_;
    std::size_t at_ = 0;
};

[[noreturn]] void fail(const std::string& message) {
    throw RunError(message);
}

// Whether readInteger reads all of `text`: blanks, a sign and digits, and nothing after them.
bool isWholeInteger(std::string_view text) {
    std::size_t at = static_cast<std::size_t>(skipBlanks(text));
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    return at > digits && at == text.size();
}

// The whole number at the start of the value of `option`, read as the options have always been
// read ("1e3" is 1, "0.5" is 0); a value cut that way is told in a warning, since the run goes on
// with what was read.
int readOptionInteger(const std::string& text, char option, std::vector<std::string>& warnings) {
    const int value = readInteger(text);
    if (!isWholeInteger(text)) {
        warnings.push_back(
            formatText("\nWarning: the value \"%s\" of -%c was read as %i", text.c_str(), option, value));
    }
    return value;
}

// The extension may stand anywhere in the path, and ".txt" is looked for first: "a.txt.tps" is
// Text.
std::optional<DataFormat> formatNamedIn(const std::string& path) {
    if (path.find(".txt") != std::string::npos) {
        return DataFormat::Text;
    }
    if (path.find(".tps") != std::string::npos) {
        return DataFormat::Tps;
    }
    return std::nullopt;
}

// The extension in its exact letter case first, so that every path read before keeps its
// format; then in any case, as tpsDig and Windows tools write ".TPS" and ".TXT".
std::optional<DataFormat> dataFormatOfPath(const std::string& path) {
    // The two passes can differ: "old.TXT/skulls.tps" is Tps by the exact pass, though its
    // lower-case form would be Text.
    const std::optional<DataFormat> exact = formatNamedIn(path);
    return exact ? exact : formatNamedIn(lowerCase(path));
}

void readDataFileOption(ArgumentList& arguments, const FileOpens& inputFileOpens, RunSettings& settings,
                        std::vector<std::string>& warnings) {
    if (!arguments.hasNext()) {
        fail("\nError. No input file defined");
    }
    settings.inputPath = arguments.take();
    const std::string& path = settings.inputPath;
    const std::optional<DataFormat> format = dataFormatOfPath(path);
    if (!format) {
        fail(formatText("\nError. \" Input file \"%s\" should have either tps or txt extension",
                        path.c_str()));
    }
    settings.dataFormat = *format;
    if (settings.dataFormat == DataFormat::Text) {
        if (!arguments.hasValue()) {
            fail(std::string(kTextCountsMessage) + " ");
        }
        settings.textLandmarkCount = readOptionInteger(arguments.take(), 'i', warnings);
        if (!arguments.hasValue()) {
            fail(kTextCountsMessage);
        }
        settings.textDimensionCount = readOptionInteger(arguments.take(), 'i', warnings);
    }
    if (!inputFileOpens(path)) {
        fail(formatText("\nError. \" Input file \"%s\" not found", path.c_str()));
    }
}

void readPenaltyOption(ArgumentList& arguments, RunSettings& settings, std::vector<std::string>& warnings) {
    if (!arguments.hasValue()) {
        fail(kPenaltyMessage);
    }
    settings.penaltyFactor = readOptionInteger(arguments.take(), 'p', warnings);
    if (settings.penaltyFactor < 0 || settings.penaltyFactor > 5) {
        fail("\nError while reading arguments. Penalty factor out of scope (0-5)");
    }
}

// Whether the integer at the start of `text`, read as readInteger reads it, lies within the range
// of int: readInteger holds larger ones at its ends.
bool fitsInInt(std::string_view text) {
    std::size_t at = static_cast<std::size_t>(skipBlanks(text));
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (at < text.size() && text[at] == '+') {
        ++at;
    }
    long long value = 0;
    const char* begin = text.data() + at;
    const auto [end, problem] = std::from_chars(begin, text.data() + text.size(), value);
    // Two kinds of large number fail here: 3000000000 fits long long but exceeds INT_MAX
    // (2147483647), while 99999999999999999999 overflows long long, leaves `value` at 0 and is
    // known only by the error code.
    return problem != std::errc::result_out_of_range && value >= INT_MIN && value <= INT_MAX;
}

// -g and -r take the next argument whatever it looks like; a missing value is refused, and
// so is a factor or a count of 0, which the later steps cannot use, or one too large for an int.
int readPositiveCount(ArgumentList& arguments, char option, const char* message,
                      std::vector<std::string>& warnings) {
    if (!arguments.hasNext()) {
        fail(message);
    }
    const std::string& text = arguments.take();
    const int value = readOptionInteger(text, option, warnings);
    if (value <= 0) {
        fail(message);
    }
    if (!fitsInInt(text)) {
        fail(formatText("\nError while reading arguments. The value \"%s\" of -%c is too large: at most %i",
                        text.c_str(), option, INT_MAX));
    }
    return value;
}

void readDisparityOption(ArgumentList& arguments, RunSettings& settings) {
    if (!arguments.hasValue()) {
        fail(kDisparityMessage);
    }
    const std::string& mode = arguments.take();
    if (mode == "var") {
        settings.disparityMode = DisparityMode::Variance;
    } else if (mode == "pair") {
        settings.disparityMode = DisparityMode::Pair;
    } else {
        fail(kDisparityMessage);
    }
    settings.disparityOutput = true;
}

void readPrefixOption(ArgumentList& arguments, RunSettings& settings) {
    settings.prefixGiven = true;
    if (!arguments.hasValue()) {
        fail("\nError while reading arguments. No prefix for output files  (-u myprefix) ");
    }
    settings.outputPrefix = arguments.take();
}

void readLinksOption(ArgumentList& arguments, RunSettings& settings) {
    if (!arguments.hasValue()) {
        fail("\nError while reading arguments. Name the file of landmark links after --links");
    }
    settings.linksPath = arguments.take();
}

// --align shape or --align form: the superimposition of the specimens before the analysis.
void readAlignOption(ArgumentList& arguments, RunSettings& settings) {
    // A missing value becomes an empty string, which matches neither word and so ends in the same
    // message as a wrong one.
    const std::string value = arguments.hasValue() ? arguments.take() : std::string();
    if (value == "shape") {
        settings.alignment = Alignment::Shape;
    } else if (value == "form") {
        settings.alignment = Alignment::Form;
    } else {
        fail("\nError while reading arguments. Give --align shape (position, orientation and size "
             "removed) or --align form (size kept)");
    }
}

// The value of a long option, given as the next argument or after "=" ("--trees=all").
std::optional<std::string> longOptionValue(ArgumentList& arguments, const std::string& inlineValue,
                                           bool hasInlineValue) {
    if (hasInlineValue) {
        return inlineValue;
    }
    if (arguments.hasValue()) {
        return arguments.take();
    }
    return std::nullopt;
}

// A whole number of at least `least`, decimal digits only.
std::optional<int> countOf(const std::optional<std::string>& value, int least) {
    if (!value || value->empty() || value->size() > 9 ||
        value->find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int count = std::stoi(*value);
    return count >= least ? std::optional<int>(count) : std::nullopt;
}

// --prune, --resolutions N, --trees all|N and --burnin K: how the tree file's trees are taken.
// Returns false when the argument is none of them.
bool readTreeOption(ArgumentList& arguments, const std::string& argument, RunSettings& settings) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool hasInline = equals != std::string::npos;
    const std::string inlineValue = hasInline ? argument.substr(equals + 1) : std::string();
    if (name == "--prune" && !hasInline) {
        settings.pruneLeaves = true;
    } else if (name == "--resolutions") {
        const std::optional<int> count = countOf(longOptionValue(arguments, inlineValue, hasInline), 1);
        if (!count) {
            fail("\nError while reading arguments. Give the number of resolutions of the polytomies after "
                 "--resolutions (a whole number above 0)");
        }
        settings.resolutionLimit = *count;
    } else if (name == "--trees") {
        const std::optional<std::string> value = longOptionValue(arguments, inlineValue, hasInline);
        const std::optional<int> count = countOf(value, 1);
        if (value && *value == "all") {
            settings.allTrees = true;
        } else if (count) {
            settings.allTrees = false;
            settings.treeLimit = *count;
        } else {
            fail("\nError while reading arguments. Give --trees all, or --trees N for the first N trees of "
                 "the tree file (a whole number above 0)");
        }
    } else if (name == "--burnin") {
        const std::optional<int> count = countOf(longOptionValue(arguments, inlineValue, hasInline), 0);
        if (!count) {
            fail("\nError while reading arguments. Give the number of trees to skip after --burnin (a whole "
                 "number, 0 or more)");
        }
        settings.burnin = *count;
    } else {
        return false;
    }
    return true;
}

// --curves N: the points every curve is resampled to, at least its two ends.
void readCurvesOption(const std::string& value, RunSettings& settings) {
    constexpr int kMostCurvePoints = 100000;
    const bool whole = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    const int points = whole && value.size() <= 6 ? readInteger(value) : 0;
    if (points < 2 || points > kMostCurvePoints) {
        fail(formatText("\nError while reading arguments. Give --curves the number of points (2 to %i) that "
                        "every curve is resampled to",
                        kMostCurvePoints));
    }
    settings.curvePoints = points;
}

// --slide bending or --slide procrustes: what the semilandmarks slide to lower.
void readSlideOption(const std::string& value, RunSettings& settings) {
    if (value == "bending") {
        settings.slide = SlideCriterion::BendingEnergy;
    } else if (value == "procrustes") {
        settings.slide = SlideCriterion::ProcrustesDistance;
    } else {
        fail("\nError while reading arguments. Give --slide bending (the bending energy from the mean "
             "shape) or --slide procrustes (the Procrustes distance to it)");
    }
}

// --specimens TABLE: one landmark file per specimen, listed by a table, in place of -i.
void readSpecimensOption(const std::string& value, const FileOpens& inputFileOpens, RunSettings& settings) {
    if (value.empty()) {
        fail("\nError while reading arguments. Name the table of specimen files after --specimens");
    }
    settings.inputPath = value;
    settings.dataFormat = DataFormat::SpecimenTable;
    if (!inputFileOpens(settings.inputPath)) {
        fail(
            formatText("\nError. The table of specimen files %s cannot be read", settings.inputPath.c_str()));
    }
}

void readCurveTableOption(const std::string& value, RunSettings& settings) {
    if (value.empty()) {
        fail("\nError while reading arguments. Name the table of curves after --curve-table");
    }
    settings.curveTablePath = value;
}

// Which input the argument names, when it is --specimens.
struct InputsSeen {
    bool data = false;      // -i or --specimens
    bool specimens = false; // --specimens
};

// --curves N, --slide bending|procrustes, --curve-table FILE and --specimens TABLE, each value
// given as the next argument or after "=". Returns false when the argument is none of them.
bool readCurveOption(ArgumentList& arguments, const std::string& argument, const FileOpens& inputFileOpens,
                     RunSettings& settings, InputsSeen& inputs) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool hasInline = equals != std::string::npos;
    if (name != "--curves" && name != "--slide" && name != "--curve-table" && name != "--specimens") {
        return false;
    }
    const std::string value =
        longOptionValue(arguments, hasInline ? argument.substr(equals + 1) : std::string(), hasInline)
            .value_or(std::string());
    if (name == "--curves") {
        readCurvesOption(value, settings);
    } else if (name == "--slide") {
        readSlideOption(value, settings);
    } else if (name == "--curve-table") {
        readCurveTableOption(value, settings);
    } else {
        if (inputs.data) {
            fail("\nError while reading arguments. Give either -i or --specimens, not both");
        }
        readSpecimensOption(value, inputFileOpens, settings);
        inputs.data = true;
        inputs.specimens = true;
    }
    return true;
}

// --missing CODE or --missing negative (or --missing=CODE). The code may be negative, so any next
// argument is its value.
void readMissingOption(ArgumentList& arguments, const std::optional<std::string>& inlineValue,
                       RunSettings& settings) {
    const std::string value = inlineValue           ? *inlineValue
                              : arguments.hasNext() ? arguments.take()
                                                    : std::string();
    double code = 0.0;
    if (value == "negative") {
        settings.missingMark = MissingMark::Negative;
    } else if (!value.empty() && readDecimal(value, code) == value.size() && std::isfinite(code)) {
        settings.missingMark = MissingMark::Code;
        settings.missingCode = code;
    } else {
        fail("\nError while reading arguments. Give --missing the code of a missing coordinate (a number "
             "such as 9999 or -999) or --missing negative");
    }
}

// --estimate tps, regression or drop (or --estimate=tps): how the landmarks that --missing marks are
// filled in.
void readEstimateOption(ArgumentList& arguments, const std::optional<std::string>& inlineValue,
                        RunSettings& settings) {
    const std::string value = inlineValue            ? *inlineValue
                              : arguments.hasValue() ? arguments.take()
                                                     : std::string();
    if (value == "tps") {
        settings.estimation = MissingEstimation::ThinPlateSpline;
    } else if (value == "regression") {
        settings.estimation = MissingEstimation::Regression;
    } else if (value == "drop") {
        settings.estimation = MissingEstimation::Drop;
    } else {
        fail("\nError while reading arguments. Give --estimate tps (thin-plate spline), --estimate "
             "regression or --estimate drop (the landmarks missing anywhere left out)");
    }
}

// The long options, for naming the one a mistyped option was likely meant to be.
constexpr std::array<std::string_view, 16> kLongOptions = {
    "--help",    "--check",       "--links",  "--penalties", "--scale",     "--align",
    "--missing", "--estimate",    "--curves", "--slide",     "--specimens", "--curve-table",
    "--prune",   "--resolutions", "--trees",  "--burnin"};

// Letters to insert, leave out or change to turn one text into the other.
std::size_t editsBetween(std::string_view from, std::string_view to) {
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

// The warning of an option not known; a long one a letter or two away from a known one (its value
// after "=" aside) is told which it may have been meant to be.
std::string unknownOptionWarning(const std::string& argument) {
    std::string warning = formatText("\nWarning: option %s is not known and was ignored", argument.c_str());
    if (!argument.starts_with("--")) {
        return warning;
    }
    const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
    constexpr std::size_t kMostEdits = 2;
    std::string_view nearest;
    std::size_t fewest = kMostEdits + 1;
    for (const std::string_view known : kLongOptions) {
        if (const std::size_t edits = editsBetween(name, known); edits < fewest) {
            nearest = known;
            fewest = edits;
        }
    }
    if (fewest == 0) {
        // Only "--name=VALUE" of an option that takes no "=" comes here.
        warning += "; write ";
        warning += nearest;
        warning += " and its value with a blank between them";
    } else if (!nearest.empty()) {
        warning += "; did you mean ";
        warning += nearest;
        warning += "?";
    }
    return warning;
}

// The value after "=" of a long option written "--name=VALUE", when `argument` is that option.
std::optional<std::string> inlineValueOf(const std::string& argument, const std::string& name) {
    if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    return std::nullopt;
}

bool isAgeLastOption(const std::string& argument) {
    // Bytes are compared as unsigned char because plain char may be signed, and 0xF1 would then be
    // negative and never equal the constant. Index 1 is the byte after the dash, which the caller
    // has tested; the size tests below come first, so that no byte past the end is read.
    const auto byte = [&argument](std::size_t i) { return static_cast<unsigned char>(argument[i]); };
    return (argument.size() >= 2 && byte(1) == kAgeLastOption) ||
           (argument.size() >= 3 && byte(1) == kUtf8Lead && byte(2) == kUtf8AgeLast);
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, const FileOpens& inputFileOpens) {
    CommandLine result;
    RunSettings& settings = result.settings;
    if (arguments.empty()) {
        result.showUsage = true;
        return result;
    }
    InputsSeen inputs;
    bool treeSeen = false;
    bool estimateSeen = false;
    ArgumentList list(arguments);
    while (!list.done()) {
        const std::string& argument = list.take();
        if (argument.empty() || argument[0] != '-') {
            throw RunError(formatText("\nWrong argument: %s\n", argument.c_str()), RunError::Stream::Error);
        }
        if (argument == "--help") {
            result.showUsage = true;
            return result;
        }
        if (argument == "--check") {
            result.checkOnly = true;
            continue;
        }
        if (argument == "--links") {
            readLinksOption(list, settings);
            continue;
        }
        if (argument == "--penalties") {
            settings.penaltyGrid = true;
            continue;
        }
        if (argument == "--scale") {
            settings.applyTpsScale = true;
            continue;
        }
        if (argument == "--align") {
            readAlignOption(list, settings);
            continue;
        }
        if (const std::optional<std::string> value = inlineValueOf(argument, "--missing");
            value || argument == "--missing") {
            readMissingOption(list, value, settings);
            continue;
        }
        if (const std::optional<std::string> value = inlineValueOf(argument, "--estimate");
            value || argument == "--estimate") {
            readEstimateOption(list, value, settings);
            estimateSeen = true;
            continue;
        }
        if (argument.starts_with("--") && readCurveOption(list, argument, inputFileOpens, settings, inputs)) {
            continue;
        }
        if (argument.starts_with("--") && readTreeOption(list, argument, settings)) {
            continue;
        }
        if (isAgeLastOption(argument)) {
            settings.ageLastColumn = true;
            continue;
        }
        // The option is the character right after the "-"; the rest of the argument is ignored.
        const char option = argument.size() > 1 ? argument[1] : '\0';
        switch (option) {
        case 'h':
            result.showUsage = true;
            return result;
        case 'i':
            if (inputs.specimens) {
                fail("\nError while reading arguments. Give either -i or --specimens, not both");
            }
            readDataFileOption(list, inputFileOpens, settings, result.warnings);
            inputs.data = true;
            break;
        case 't':
            if (!list.hasNext()) {
                fail("\nError. No tree file defined");
            }
            settings.treePath = list.take();
            treeSeen = true;
            break;
        case 'p':
            readPenaltyOption(list, settings, result.warnings);
            break;
        case 'o':
            settings.penaltyFactor = kOriginalFrame;
            break;
        case 'g':
            settings.gappedExport = true;
            settings.gappingFactor = readPositiveCount(list, 'g', kGappingMessage, result.warnings);
            break;
        case 'r':
            settings.resampling = true;
            settings.replicates = readPositiveCount(list, 'r', kReplicatesMessage, result.warnings);
            break;
        case 'y':
            settings.decay = true;
            break;
        case 'u':
            readPrefixOption(list, settings);
            break;
        case 'm':
            settings.offsetTreeOnly = false;
            break;
        case 'c':
            settings.blackIntermediate = false;
            break;
        case 'd':
            readDisparityOption(list, settings);
            break;
        case 'z':
            settings.endpointsOnly = true;
            break;
        case 'b':
            settings.keepSpecimens = false;
            break;
        case 'k':
        case 'j':
        case 's':
            break; // accepted without effect
        default:
            result.warnings.push_back(unknownOptionWarning(argument));
            break;
        }
    }
    if (!inputs.data) {
        fail("\nError while reading arguments. Indicate input file (-i \"myinputfile.tps\") ");
    }
    if (!treeSeen) {
        fail("\nError while reading arguments. Indicate tree file (-t \"mytrefile.tre\")");
    }
    if (!settings.curveTablePath.empty() && !inputs.specimens) {
        fail("\nError while reading arguments. --curve-table names the curves of the files of --specimens");
    }
    if (estimateSeen && settings.missingMark == MissingMark::None) {
        fail("\nError while reading arguments. --estimate needs --missing, which says what marks a landmark "
             "missing");
    }
    return result;
}

} // namespace vorlan
