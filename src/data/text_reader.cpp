/*
 * Reads a blank-separated table into a Dataset whose landmark, dimension and specimen counts are
 * set beforehand. countTextLines finds the number of specimen lines by the same line rule
 * readTextData reads with, so its result can serve as that count. Each line is split into words,
 * checked for length and turned into one specimen and one shape; species are registered after the
 * last line.
 */
#include "data/text_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/number_text.h"
#include "data/species_registry.h"
#include "data/tps_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vorlan {

namespace {

// The words of a line separated by blanks, in order, into `words`.
void splitWords(std::string_view line, std::vector<std::string_view>& words) {
    // The words are views into `line` and last no longer than its text; clearing the vector keeps
    // its memory for the next line.
    words.clear();
    std::size_t at = 0;
    while (true) {
        at += static_cast<std::size_t>(skipBlanks(line.substr(at)));
        if (at == line.size()) {
            return;
        }
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) {
            ++end;
        }
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

// The identifier runs from the first character of the line to its first blank, so a line that
// opens with a blank has an empty identifier.
std::string_view identifierOf(std::string_view line) {
    const auto end = std::find_if(line.begin(), line.end(), isBlank);
    return line.substr(0, static_cast<std::size_t>(end - line.begin()));
}

// The species runs up to the first slash and the label is the rest: "Homo/a/2" gives "Homo" and
// "a/2". Without a slash the species ends before the first digit, "Homo12b" giving "Homo", and no
// label is set; without a digit either, the whole identifier is the species.
void takeSpeciesName(std::string_view identifier, Specimen& specimen) {
    specimen.identifier = std::string(identifier);
    const std::size_t slash = identifier.find('/');
    if (slash != std::string_view::npos) {
        specimen.speciesName = std::string(identifier.substr(0, slash));
        specimen.label = std::string(identifier.substr(slash + 1));
        return;
    }
    const auto digit =
        std::find_if(identifier.begin(), identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
    specimen.speciesName =
        std::string(identifier.substr(0, static_cast<std::size_t>(digit - identifier.begin())));
}

// The landmark counts in 2D and 3D whose coordinates, with the identifier and the age, make
// exactly `valueCount` values.
std::string fittingLayouts(int valueCount) {
    std::string fits;
    const int coordinates = valueCount - 2;
    for (const int D : {3, 2}) {
        // The first test keeps out zero landmarks, since 0 % D is 0 as well. A line of 32 values
        // has 30 coordinates and fits 10 landmarks in 3D or 15 in 2D.
        if (coordinates >= D && coordinates % D == 0) {
            fits += formatText("%s%i landmarks in %iD", fits.empty() ? "" : " or ", coordinates / D, D);
        }
    }
    return fits.empty() ? "no number of landmarks in 2D or 3D fits them" : fits + " would fit";
}

} // namespace

std::string extraValuesFinding(int line, int valueCount, int landmarkCount, int dimensionCount) {
    return formatText("line %i holds %i values, more than the identifier, the age and %i landmarks "
                      "in %iD: %s. The values beyond are not read",
                      line, valueCount, landmarkCount, dimensionCount, fittingLayouts(valueCount).c_str());
}

std::string extraValuesWarning(int line, int valueCount, int landmarkCount, int dimensionCount) {
    return "\nWarning: " + extraValuesFinding(line, valueCount, landmarkCount, dimensionCount);
}

void readTextData(std::string_view text, const std::string& sourceName, bool ageLastColumn, Dataset& data,
                  std::ostream& notes) {
    ResultWarnings warnings;
    // Missing tokens stay off in this form. The warnings are written once the whole table is read,
    // so a RunError leaves `notes` without them.
    readTextData(text, sourceName, ageLastColumn, data, warnings);
    for (const ResultWarning& warning : warnings) {
        notes << "\nWarning: " << warning.text;
    }
    notes.flush();
}

int countTextLines(std::string_view text, const std::string& sourceName) {
    LineCursor reader(text, sourceName, kTextLineCapacity);
    std::string_view line;
    int count = 0;
    while (reader.readIndentedLine(line)) {
        ++count;
    }
    // The header is counted too and taken off here; max turns the -1 of an empty text into 0.
    return std::max(0, count - 1);
}

void readTextData(std::string_view text, const std::string& sourceName, bool ageLastColumn, Dataset& data,
                  ResultWarnings& warnings, bool missingTokens) {
    LineCursor reader(text, sourceName, kTextLineCapacity);
    const int L = data.landmarkCount;
    const int D = data.dimensionCount;
    // Widened before the multiplication so that large L and D cannot overflow an int; 10 landmarks
    // in 3D expect 32 values.
    const long long expected = 2 + static_cast<long long>(L) * D;
    data.shapes.resize(0, L);
    data.shapes.reserveForFile(data.configurationCount, text.size());
    data.specimens.reserve(static_cast<std::size_t>(data.configurationCount));
    std::vector<std::string_view> words;
    std::string_view line;
    reader.readIndentedLine(line); // the header
    int read = 0;
    bool extraValuesSeen = false;
    for (; read < data.configurationCount && reader.readIndentedLine(line); ++read) {
        const std::string_view identifier = identifierOf(line);
        if (identifier.size() > static_cast<std::size_t>(kLongestName)) {
            throw RunError(formatText("\nError! Identifier at line %i is longer than %i characters",
                                      reader.lineNumber(), kLongestName));
        }
        splitWords(line, words);
        // Must precede the reads below, which index `words` without a check of their own.
        if (static_cast<long long>(words.size()) < expected) {
            throw RunError(formatText("\nError! Line %i has fewer values than expected (%lld)",
                                      reader.lineNumber(), expected));
        }
        if (static_cast<long long>(words.size()) > expected && !extraValuesSeen) {
            extraValuesSeen = true;
            warnings.push_back(
                {extraValuesFinding(reader.lineNumber(), static_cast<int>(words.size()), L, D)});
        }
        Specimen specimen;
        specimen.specimenNumber = read;
        takeSpeciesName(identifier, specimen);
        // words[0] is the identifier's own value; the age comes before or after the coordinates.
        // Values past the expected count are not read.
        const NumberPlace place{sourceName, reader.lineNumber()};
        // Kept apart from `place` so that missingTokens is passed on for coordinates and not for
        // the age.
        const NumberPlace coordinatePlace{sourceName, reader.lineNumber(), missingTokens};
        // With 32 values expected, an age in front is words[1] and the coordinates words[2] to
        // words[31]; with the age last, the coordinates are words[1] to words[30] and the age
        // words[31].
        std::size_t next = 1;
        if (!ageLastColumn) {
            specimen.age = readTableAge(words[next++], place);
        }
        const Configuration shape = data.shapes[data.shapes.append()];
        for (Landmark& landmark : shape) {
            landmark.x = readTableValue(words[next++], coordinatePlace);
            landmark.y = readTableValue(words[next++], coordinatePlace);
            if (D == 3) {
                landmark.z = readTableValue(words[next++], coordinatePlace);
            }
        }
        if (ageLastColumn) {
            specimen.age = readTableAge(words[next], place);
        }
        data.specimens.push_back(std::move(specimen));
    }
    // A text with fewer lines than announced lowers the count to the lines read.
    data.configurationCount = read;
    data.specimensRead = read;
    registerSpecies(data, read);
    requireFourSpecies(data);
}

} // namespace vorlan
