/*
 * Turns the command line into a SimulateOptions in one pass from left to right, and holds the
 * usage text that main prints when showUsage is set. Each option pulls its values through one
 * shared index, the number helpers check them, and the first problem ends the parse by throwing a
 * RunError, which main prints before it exits with 1. What depends on the whole command line, the
 * presence of a tree and an output prefix, is checked after the pass.
 */
#include "simulate_options.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string_view>

namespace vorlan::simulate {

namespace {

// Callers rely on this never returning: they go on to use the index, colon position or number it
// was called about without a further test.
[[noreturn]] void refuse(const std::string& option, const std::string& what) {
    throw RunError(formatText("\nError. %s %s", option.c_str(), what.c_str()));
}

// Moves i on to the value, so the loop in parseSimulateOptions next steps past it and does not
// take it for an option. The value is taken as it stands, even when it begins with a dash.
const std::string& valueOf(const std::vector<std::string>& arguments, std::size_t& i) {
    if (i + 1 >= arguments.size()) {
        refuse(arguments[i], "needs a value");
    }
    return arguments[++i];
}

template <typename Number>
bool readNumber(std::string_view text, Number& value) {
    // std::from_chars accepts a leading minus but no plus, and offsets such as +2 are written with
    // one.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12x" stops before the x and is refused, as are empty
    // text and a number too large for the type.
    return error == std::errc() && end == text.data() + text.size();
}

int wholeNumber(const std::string& option, const std::string& text, int lowest) {
    int value = 0;
    if (!readNumber(text, value) || value < lowest) {
        refuse(option, formatText("takes a whole number from %i, not \"%s\"", lowest, text.c_str()));
    }
    return value;
}

double realNumber(const std::string& option, std::string_view text) {
    double value = 0.0;
    // std::from_chars reads "inf" and "nan" as valid doubles, hence the separate test for a finite
    // value.
    if (!readNumber(text, value) || !std::isfinite(value)) {
        refuse(option, formatText("takes a number, not \"%s\"", std::string(text).c_str()));
    }
    return value;
}

// BRANCH:ONSET:OFFSET; the branch may hold colons of its own only before the last two.
PlantedChange plantedChange(const std::string& text) {
    // Searched from the end: "Stenella:0:+2" has its last colon at 10 and the one before at 8,
    // giving the branch "Stenella", onset 0 and offset 2. "A:B:1:2" gives the branch "A:B".
    const std::size_t second = text.rfind(':');
    // With the last colon at 0 there is nothing before it to search, and second - 1 would wrap
    // round.
    const std::size_t first =
        second == std::string::npos || second == 0 ? std::string::npos : text.rfind(':', second - 1);
    int onset = 0;
    int offset = 0;
    // A first colon at 0 means an empty branch name. The position tests come first because the
    // substrings below need both colons.
    if (first == std::string::npos || first == 0 ||
        !readNumber(std::string_view(text).substr(first + 1, second - first - 1), onset) ||
        !readNumber(std::string_view(text).substr(second + 1), offset)) {
        refuse("--change", formatText("takes BRANCH:ONSET:OFFSET (stages, such as Stenella:0:+2), not \"%s\"",
                                      text.c_str()));
    }
    return {text.substr(0, first), onset, offset};
}

} // namespace

SimulateOptions parseSimulateOptions(const std::vector<std::string>& arguments) {
    SimulateOptions options;
    if (arguments.empty()) {
        options.showUsage = true;
        return options;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Stays bound to the option's own name while valueOf moves i, so later messages still name
        // the option.
        const std::string& option = arguments[i];
        if (option == "-h" || option == "--help") {
            // Help wins at once, before the needed options are checked, though a bad argument
            // ahead of it has already thrown.
            options.showUsage = true;
            return options;
        }
        if (option == "--tree") {
            options.treePath = valueOf(arguments, i);
        } else if (option == "--out") {
            options.outPrefix = valueOf(arguments, i);
        } else if (option == "--change") {
            options.changes.push_back(plantedChange(valueOf(arguments, i)));
        } else if (option == "--specimens") {
            options.specimens = wholeNumber(option, valueOf(arguments, i), 2);
        } else if (option == "--ages") {
            const std::string& text = valueOf(arguments, i);
            const std::size_t colon = text.find(':');
            if (colon == std::string::npos) {
                refuse(option, formatText("takes YOUNGEST:OLDEST, not \"%s\"", text.c_str()));
            }
            // Splits at the first colon, so "1:2:3" leaves "2:3" as the oldest age, which is
            // refused as a number.
            options.youngest = realNumber(option, std::string_view(text).substr(0, colon));
            options.oldest = realNumber(option, std::string_view(text).substr(colon + 1));
            if (!(options.youngest < options.oldest) || options.youngest < 0.0) {
                refuse(option, "takes a youngest age of 0 or more below the oldest");
            }
        } else if (option == "--design") {
            options.designPath = valueOf(arguments, i);
            // A path containing ".txt" takes two more arguments, landmarks and then dimensions, so
            // "--design a.txt 12 2" uses up three values.
            if (options.designPath.find(".txt") != std::string::npos) {
                options.designLandmarks = wholeNumber(option, valueOf(arguments, i), 1);
                options.designDimensions = wholeNumber(option, valueOf(arguments, i), 2);
            }
        } else if (option == "--landmarks") {
            options.settings.landmarkCount = wholeNumber(option, valueOf(arguments, i), 3);
            options.landmarksGiven = true;
        } else if (option == "--dimensions") {
            options.settings.dimensionCount = wholeNumber(option, valueOf(arguments, i), 2);
            if (options.settings.dimensionCount > 3) {
                refuse(option, "takes 2 or 3");
            }
            // Shared with --landmarks: giving either option alone sets the flag.
            options.landmarksGiven = true;
        } else if (option == "--noise") {
            options.settings.noise = realNumber(option, valueOf(arguments, i));
            if (options.settings.noise < 0.0) {
                refuse(option, "takes a share of centroid size of 0 or more");
            }
        } else if (option == "--seed") {
            // Read as an int, so larger seeds are refused; the lowest value of 0 keeps the cast
            // from wrapping a negative one.
            options.settings.seed = static_cast<std::uint64_t>(wholeNumber(option, valueOf(arguments, i), 0));
        } else {
            refuse(option, "is not an option of vorlan_simulate (see --help)");
        }
    }
    // Checked only now because the options may come in any order.
    if (options.treePath.empty()) {
        refuse("--tree", "is needed: the species tree");
    }
    if (options.outPrefix.empty()) {
        refuse("--out", "is needed: the prefix of the files written");
    }
    return options;
}

// The defaults quoted here are plain text, so a changed default has to be changed here as well.
void printSimulateUsage(std::ostream& out) {
    out << "vorlan_simulate: a landmark data set with known changes in developmental timing\n\n"
           "  --tree FILE          the species tree (Newick; with --design any tree vorlan reads)\n"
           "  --out PREFIX         writes PREFIX.tps, PREFIX.nwk and PREFIX_truth.csv\n"
           "  --change B:ON:OFF    a change planted on branch B, in stages of the parent's ontogeny\n"
           "                       (positive later): B a species, or species joined by + for the\n"
           "                       branch above their smallest clade; any number of them\n"
           "  --specimens N        specimens per species (default 12), at ages spread evenly over\n"
           "  --ages LOW:HIGH      (default 1:100)\n"
           "  --design FILE        or the species, specimen counts and ages of a data file (TPS, or\n"
           "                       a .txt table followed by its landmark and dimension counts)\n"
           "  --landmarks L        landmarks (default 12, or the design's)\n"
           "  --dimensions D       2 or 3 (default 2, or the design's)\n"
           "  --noise SHARE        standard deviation of every coordinate's noise as a share of\n"
           "                       centroid size (default 0)\n"
           "  --seed N             seed of the ancestral ontogeny and the noise (default 1)\n";
}

} // namespace vorlan::simulate
