#include "data/tps_reader.h"

#include "core/errors.h"
#include "core/huge_pages.h"
#include "core/text_format.h"
#include "data/curve_resampling.h"
#include "data/line_reader.h"
#include "data/missing_marks.h"
#include "data/number_text.h"
#include "data/species_registry.h"
#include "data/text_reader.h"
#include "data/tnt_names.h"
#include "data/tps_scale.h"
#include "data/tpsdig_lines.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <climits>
#include <optional>
#include <vector>

namespace vorlan {

namespace {

// Keywords count only within the first characters of a line, in any letter case.
constexpr std::size_t kKeywordSpan = 100;

// A record that cannot be read; its message is followed by the general one naming the line.
struct RecordFailure {
    std::string message;
};

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The part of a line where keywords count, compared in place in any letter case.
class KeywordSpan {
  public:
    explicit KeywordSpan(std::string_view line) : text_(line.substr(0, kKeywordSpan)) {}

    // `word` is written in lower case.
    bool contains(std::string_view word) const {
        if (word.size() > text_.size()) {
            return false;
        }
        for (std::size_t at = 0; at + word.size() <= text_.size(); ++at) {
            if (lowerCase(text_[at]) == word[0] && matchesAt(at, word)) {
                return true;
            }
        }
        return false;
    }

    // "lm=" or "lm3=": every line of a file is tested, so look only before each "=".
    bool containsLandmarkKeyword() const {
        for (std::size_t at = text_.find('='); at != std::string_view::npos; at = text_.find('=', at + 1)) {
            if (endsWithAt(at, "lm") || endsWithAt(at, "lm3")) {
                return true;
            }
        }
        return false;
    }

  private:
    // Whether `word` stands just before position `end`.
    bool endsWithAt(std::size_t end, std::string_view word) const {
        return end >= word.size() && matchesAt(end - word.size(), word, 0);
    }

    bool matchesAt(std::size_t at, std::string_view word, std::size_t from = 1) const {
        for (std::size_t i = from; i < word.size(); ++i) {
            if (lowerCase(text_[at + i]) != word[i]) {
                return false;
            }
        }
        return true;
    }

    std::string_view text_;
};

bool isLandmarkLine(const KeywordSpan& keywords) {
    return keywords.containsLandmarkKeyword();
}

bool beginsWithDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

bool beginsCoordinates(std::string_view text) {
    return beginsWithDigit(text) || (!text.empty() && text[0] == '-');
}

bool beginsMissingToken(std::string_view text) {
    return isMissingToken(text.substr(0, std::min(text.find_first_of(" \t\r\n"), text.size())));
}

// The text after the first "=" of a line, or nothing when the line has none.
std::string_view textAfterEquals(std::string_view line, bool& found) {
    const std::size_t equals = line.find('=');
    found = equals != std::string_view::npos;
    return found ? line.substr(equals + 1) : std::string_view();
}

void failPrescan() {
    throw RunError("Problems while reading tps file");
}

// The count of the first landmark line, read as the count has always been read ("LM=12 points" is
// 12); a count that reads as 0 ("LM=0x10") or overflows (23 digits) is refused naming the line and
// the cause, where the scan failed without saying why. A negative count is refused later.
int firstLandmarkCount(std::string_view line, const NumberPlace& place) {
    bool found = false;
    const std::string_view text = textAfterEquals(line, found);
    const int count = readInteger(text);
    const std::size_t blanks = static_cast<std::size_t>(skipBlanks(text));
    const std::size_t end = text.find_first_of("\r\n");
    const std::string shown(text.substr(blanks, end == std::string_view::npos ? end : end - blanks));
    long long wide = 0;
    const auto read = std::from_chars(text.data() + blanks, text.data() + text.size(), wide);
    if (read.ec == std::errc::result_out_of_range || wide > INT_MAX) {
        throw RunError(
            formatText("Problems while reading tps file\nError! The landmark count \"%s\" at line %i "
                       "of %s is too large: at most %i",
                       shown.c_str(), place.line, place.source.c_str(), INT_MAX));
    }
    if (count == 0) {
        throw RunError(
            formatText("Problems while reading tps file\nError! The landmark count \"%s\" at line %i "
                       "of %s is not a whole number above 0",
                       shown.c_str(), place.line, place.source.c_str()));
    }
    return count;
}

std::string nameTooLong(const char* what, int specimen, int line) {
    return formatText("\nError! %s of specimen %i is longer than %i characters (approx. line %i)", what,
                      specimen, kLongestName, line);
}

// The label keeps the line end it is read with; only its visible characters count against the limit.
std::size_t visibleLength(std::string_view label) {
    std::size_t length = label.size();
    while (length > 0 && (label[length - 1] == '\n' || label[length - 1] == '\r')) {
        --length;
    }
    return length;
}

// Species name and label from the identifier text after "=" and its blanks.
void takeSpeciesName(std::string_view text, Specimen& specimen, int n, int line) {
    const std::size_t slash = text.find('/');
    std::string_view name;
    if (slash != std::string_view::npos) {
        name = text.substr(0, slash);
        const std::string_view label = text.substr(slash + 1);
        if (visibleLength(label) > static_cast<std::size_t>(kLongestName)) {
            throw RecordFailure{nameTooLong("Label", n, line)};
        }
        specimen.label = std::string(label);
    } else {
        const auto end = std::find_if(text.begin(), text.end(),
                                      [](char c) { return static_cast<unsigned char>(c) <= 32; });
        name = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    }
    if (name.size() > static_cast<std::size_t>(kLongestName)) {
        throw RecordFailure{nameTooLong("Species name", n, line)};
    }
    specimen.speciesName = std::string(name);
    specimen.identifier = std::string(text.substr(0, visibleLength(text)));
}

void refuseDecimalCommaInScale(std::string_view line, const LineCursor& reader) {
    refuseDecimalCommaAfterBlanks(line.substr(line.find('=') + 1),
                                  {reader.sourceName(), reader.lineNumber()});
}

// Where a record's tpsDig lines put what the run keeps of them: the value of its SCALE= line and,
// with --curves, the points of its curves (none kept when `curves` is null).
struct TpsDigValues {
    std::optional<double>* scale = nullptr;
    std::vector<DigitisedCurve>* curves = nullptr;
    int dimensionCount = 2;
    bool missingTokens = false; // NA and ? are coordinates (--missing)
};

// Passes by a line of tpsDig's own keys, reading past the point blocks it opens (or reading its
// curves, when they are kept) and keeping the value of a SCALE= line. False for any other line.
bool passTpsDigKeyLine(LineCursor& reader, std::string_view line, int specimen, const TpsDigValues& values) {
    switch (tpsDigKeyOf(line)) {
    case TpsDigKey::None:
        return false;
    case TpsDigKey::Scale:
        refuseDecimalCommaInScale(line, reader);
        *values.scale = scaleValueOf(line);
        return true;
    case TpsDigKey::Blocks:
    case TpsDigKey::Points:
        if (values.curves != nullptr) {
            readCurveBlocks(reader, line, specimen, values.dimensionCount, *values.curves,
                            values.missingTokens);
        } else {
            skipPointBlocks(reader, line, specimen, values.missingTokens);
        }
        return true;
    case TpsDigKey::Note:
        break;
    }
    return true;
}

class TpsRecordReader {
  public:
    TpsRecordReader(LineCursor& reader, const Dataset& data, bool missingTokens)
        : reader_(reader), data_(data), missingTokens_(missingTokens) {}

    // Reads the record of specimen n after its landmark line into `specimen` and `landmarks`
    // (L of them), and what its tpsDig lines give into `values`; throws RecordFailure.
    void read(int n, Specimen& specimen, Configuration landmarks, const TpsDigValues& values) {
        specimen.specimenNumber = n;
        values_ = values;
        readLandmarks(n, landmarks);
        readSpecies(n, specimen);
        readAge(n, specimen);
    }

  private:
    // tpsDig's own lines come before the keyword tests, which they would seem to pass.
    bool passTpsDigLine(int n) {
        // Refused here, where the message is not the record's.
        if (tpsDigKeyOf(text_) == TpsDigKey::Scale) {
            refuseDecimalCommaInScale(text_, reader_);
        }
        try {
            return passTpsDigKeyLine(reader_, text_, n, values_);
        } catch (const RunError& error) {
            throw RecordFailure{error.what()};
        }
    }

    int line() const { return reader_.lineNumber(); }
    NumberPlace place() const { return {reader_.sourceName(), line()}; }
    NumberPlace coordinatePlace() const { return {reader_.sourceName(), line(), missingTokens_}; }

    void readLandmarks(int n, Configuration landmarks) {
        const int L = data_.landmarkCount;
        const int D = data_.dimensionCount;
        for (int i = 0; i < L; ++i) {
            // A file that ends among the coordinates fails the record with the general message only.
            if (!reader_.readDataLine(text_)) {
                throw RecordFailure{};
            }
            if (!beginsCoordinates(text_) && !(missingTokens_ && beginsMissingToken(text_))) {
                throw RecordFailure{
                    formatText("\nError! Specimen %i has less than %i lands (line %i)", n, L, line())};
            }
            double values[3] = {0.0, 0.0, 0.0};
            const int found = readFiniteNumbers(text_, values, D, coordinatePlace());
            if (D == 2 && found < 2) {
                throw RecordFailure{
                    formatText("\nError! Specimen %i less than two coordinates for landmark %i (line %i)", n,
                               i, line())};
            }
            if (D == 3 && found != 3) {
                throw RecordFailure{formatText(
                    "\nError! Specimen %i has less than three coordinates for landmark %i (line %i)", n, i,
                    line())};
            }
            assert(static_cast<std::size_t>(i) < landmarks.size());
            landmarks[static_cast<std::size_t>(i)] = Landmark{values[0], values[1], D == 3 ? values[2] : 0.0};
        }
    }

    void readSpecies(int n, Specimen& specimen) {
        while (true) {
            if (!reader_.readDataLine(text_)) {
                throw lacksSpecies(n);
            }
            if (passTpsDigLine(n)) {
                continue;
            }
            if (beginsWithDigit(text_)) {
                throw RecordFailure{
                    formatText("\nError! Specimen %i has more than %i lands (approx. line %i)", n,
                               data_.landmarkCount, line())};
            }
            const KeywordSpan keywords(text_);
            if (keywords.contains("lm=") || keywords.contains("age=") || keywords.contains("lm3=")) {
                throw lacksSpecies(n);
            }
            if (!keywords.contains("id")) {
                continue;
            }
            bool hasEquals = false;
            std::string_view name = textAfterEquals(text_, hasEquals);
            if (!hasEquals) {
                throw RecordFailure{};
            }
            name.remove_prefix(static_cast<std::size_t>(skipBlanks(name)));
            if (name.empty()) {
                throw RecordFailure{
                    formatText("\nError! No species name at specimen %i, approx. line %i ", n, line())};
            }
            takeSpeciesName(name, specimen, n, line());
            return;
        }
    }

    void readAge(int n, Specimen& specimen) {
        while (true) {
            if (!reader_.readDataLine(text_)) {
                throw lacksAge(n);
            }
            if (passTpsDigLine(n)) {
                continue;
            }
            const KeywordSpan keywords(text_);
            if (isLandmarkLine(keywords)) {
                throw lacksAge(n);
            }
            if (!keywords.contains("age=")) {
                continue;
            }
            std::string_view value = text_.substr(4);
            value.remove_prefix(static_cast<std::size_t>(skipBlanks(value)));
            if (value.empty()) {
                throw RecordFailure{
                    formatText("\nError! No age for specimen %i, approx. line %i  ", n, line())};
            }
            if (!beginsWithDigit(value)) {
                throw RecordFailure{formatText(
                    "\nError while reading the Age of specimen %i. Char. \"%c\"  found (approx. line %i)", n,
                    value[0], line())};
            }
            readFiniteDecimal(value, specimen.age, place());
            return;
        }
    }

    RecordFailure lacksSpecies(int n) const {
        return {formatText("\nError! Specimen %i lacks species information(approx. line %i)", n, line())};
    }
    RecordFailure lacksAge(int n) const {
        return {formatText("\nError! Specimen %i lacks age information(approx. line %i)", n, line())};
    }

    LineCursor& reader_;
    const Dataset& data_;
    std::string_view text_;
    TpsDigValues values_;
    bool missingTokens_ = false;
};

// --curves on a data file: tpsDig's curves, resampled to semilandmarks after the landmarks.
void layOutCurvesOfDataFile(Dataset& data, const RunSettings& settings, const std::string& sourceName) {
    if (settings.dataFormat != DataFormat::Tps) {
        throw RunError(
            formatText("\nError. --curves reads the CURVES= blocks of a TPS file; %s is a text table",
                       sourceName.c_str()));
    }
    markMissingCurvePoints(data, settings);
    layOutTpsCurves(data, settings.curvePoints);
    if (data.curves.layouts.empty()) {
        throw RunError(formatText("\nError. --curves: the records of %s have no CURVES= blocks to resample",
                                  sourceName.c_str()));
    }
    resampleCurves(data);
}

// The whole file, read once: both the pre-scan and the full read go over it in memory.
std::string readFileText(std::istream& in, const std::string& sourceName) {
    std::string text = readWholeStream(in);
    if (in.bad()) {
        throw RunError(formatText("\nError. \" Input file \"%s\" could not be read", sourceName.c_str()));
    }
    return text;
}

} // namespace

TpsLayout prescanTps(std::string_view text, const std::string& sourceName, bool missingTokens) {
    LineCursor reader(text, sourceName, kDataLineCapacity);
    TpsLayout layout;
    std::string_view line;
    while (reader.readDataLine(line)) {
        if (tpsDigKeyOf(line) != TpsDigKey::None || !isLandmarkLine(KeywordSpan(line))) {
            continue;
        }
        ++layout.configurationCount;
        bool hasEquals = false;
        refuseDecimalCommaAfterBlanks(textAfterEquals(line, hasEquals), {sourceName, reader.lineNumber()});
        if (layout.configurationCount > 1) {
            continue;
        }
        layout.landmarkCount = firstLandmarkCount(line, {sourceName, reader.lineNumber()});
        if (!reader.readDataLine(line)) {
            break;
        }
        double values[3];
        layout.dimensionCount =
            readFiniteNumbers(line, values, 3, {sourceName, reader.lineNumber(), missingTokens});
        if (layout.dimensionCount == 0) {
            failPrescan();
        }
    }
    if (layout.landmarkCount == 0 || layout.dimensionCount == 0) {
        failPrescan();
    }
    return layout;
}

namespace {

// Where a record's landmarks go: the next configuration of the table. A record takes a line per
// landmark, so a stated count beyond the characters of the file ("LM=2000000000") cannot be
// complete; its reading fails within the file's lines, in scratch room as large as the file,
// instead of the table growing by the stated count.
Configuration roomForRecord(Dataset& data, std::size_t fileSize, std::vector<Landmark>& scratch) {
    if (static_cast<std::size_t>(data.landmarkCount) <= fileSize) {
        return data.shapes[data.shapes.append()];
    }
    scratch.assign(fileSize + 1, Landmark{});
    return Configuration(scratch);
}

} // namespace

void readTpsData(std::string_view text, const std::string& sourceName, Dataset& data, bool keepCurves,
                 bool missingTokens) {
    LineCursor reader(text, sourceName, kDataLineCapacity);
    TpsRecordReader recordReader(reader, data, missingTokens);
    data.shapes.resize(0, data.landmarkCount);
    data.shapes.reserveForFile(data.configurationCount, text.size());
    reserveWithHugePages(data.specimens, static_cast<std::size_t>(data.configurationCount));
    data.recordScale.clear();
    data.recordScale.reserve(static_cast<std::size_t>(data.configurationCount));
    std::vector<Landmark> scratch;
    std::optional<double> scaleBeforeFirstRecord;
    std::vector<DigitisedCurve> curvesBeforeFirstRecord;
    std::vector<std::vector<DigitisedCurve>>& curves = data.curves.digitised;
    curves.clear();
    std::string_view line;
    int n = 0;
    while (reader.readDataLine(line)) {
        // Lines after a record's age line still belong to it.
        const TpsDigValues afterRecord{n > 0 ? &data.recordScale.back() : &scaleBeforeFirstRecord,
                                       !keepCurves ? nullptr
                                       : n > 0     ? &curves.back()
                                                   : &curvesBeforeFirstRecord,
                                       data.dimensionCount, missingTokens};
        if (passTpsDigKeyLine(reader, line, std::max(n - 1, 0), afterRecord)) {
            continue;
        }
        if (beginsCoordinates(line)) {
            throw RunError(
                formatText("\nError! Line \"LM=\" not found (approx. line %i)", reader.lineNumber()));
        }
        if (!isLandmarkLine(KeywordSpan(line))) {
            continue;
        }
        Specimen& specimen = data.specimens.emplace_back();
        std::optional<double>& recordScale = data.recordScale.emplace_back();
        std::vector<DigitisedCurve>* recordCurves = keepCurves ? &curves.emplace_back() : nullptr;
        try {
            recordReader.read(n, specimen, roomForRecord(data, text.size(), scratch),
                              {&recordScale, recordCurves, data.dimensionCount, missingTokens});
        } catch (const RecordFailure& failure) {
            throw RunError(failure.message +
                           formatText("\n Error reading the data, approx. line %i ", reader.lineNumber()));
        }
        ++n;
    }
    data.specimensRead = n;
    data.configurationCount = n;
    registerSpecies(data, n);
    requireFourSpecies(data);
}

Dataset readDataFile(std::istream& in, const std::string& sourceName, const RunSettings& settings,
                     std::ostream& notes) {
    ResultWarnings warnings;
    Dataset data = readDataFile(in, sourceName, settings, warnings);
    for (const ResultWarning& warning : warnings) {
        notes << "\nWarning: " << warning.text;
    }
    notes.flush();
    return data;
}

Dataset readDataFile(std::istream& in, const std::string& sourceName, const RunSettings& settings,
                     ResultWarnings& warnings) {
    const std::string text = readFileText(in, sourceName);
    Dataset data;
    const bool missingTokens = settings.missingMark != MissingMark::None;
    if (settings.dataFormat == DataFormat::Tps) {
        const TpsLayout layout = prescanTps(text, sourceName, missingTokens);
        data.configurationCount = layout.configurationCount;
        data.landmarkCount = layout.landmarkCount;
        data.dimensionCount = layout.dimensionCount;
    } else {
        data.configurationCount = countTextLines(text, sourceName);
        data.landmarkCount = settings.textLandmarkCount;
        data.dimensionCount = settings.textDimensionCount;
    }
    if (data.dimensionCount != 2 && data.dimensionCount != 3) {
        throw RunError("Error, argument 3 (dimensions) can only take two values (2-3)");
    }
    // Every shape needs at least one landmark: later steps read the first one.
    if (data.landmarkCount < 1) {
        throw RunError(formatText("\nError. Number of landmarks (%i) should be above 0", data.landmarkCount));
    }
    if (settings.dataFormat == DataFormat::Tps) {
        readTpsData(text, sourceName, data, settings.curvePoints > 0, missingTokens);
    } else {
        readTextData(text, sourceName, settings.ageLastColumn, data, warnings, missingTokens);
    }
    checkNamesForTnt(data);
    markMissingLandmarks(data, settings);
    if (settings.applyTpsScale) {
        applyTpsScale(data, settings);
    }
    if (settings.curvePoints > 0) {
        layOutCurvesOfDataFile(data, settings, sourceName);
    }
    return data;
}

Dataset readDataFile(std::istream& in, const std::string& sourceName, const RunSettings& settings) {
    std::ostream dropped(nullptr); // no buffer: whatever is written to it goes nowhere
    return readDataFile(in, sourceName, settings, dropped);
}

} // namespace vorlan
