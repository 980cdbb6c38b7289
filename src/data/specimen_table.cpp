/*
 * Turns two comma-separated tables, and the points read from the files they list, into one
 * Dataset. Both table readers take a header first, find columns by name through a TableHeader, and
 * make a row of each following line, keeping its line number for messages. assembleSpecimens then
 * joins rows, points and file names by position, so index i must mean the same specimen in the
 * three lists. It compares landmark counts, fills specimens and shapes side by side, lays out the
 * curves if a table is given, and registers the species last.
 */
#include "data/specimen_table.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/csv_fields.h"
#include "data/line_reader.h"
#include "data/number_text.h"
#include "data/species_registry.h"

#include <cstddef>
#include <optional>

namespace vorlan {

namespace {

constexpr int kTableLineCapacity = 50000;
constexpr int kLongestTableName = 299;

[[noreturn]] void refuseLine(const std::string& sourceName, int line, const std::string& what) {
    throw RunError(formatText("\nError! Line %i of %s: %s", line, sourceName.c_str(), what.c_str()));
}

// The header's columns by name, in lower case without blanks around them.
class TableHeader {
  public:
    explicit TableHeader(std::string_view line) {
        for (const std::string& field : csvFieldsOf(line)) {
            names_.push_back(lowerCase(trimmedText(field)));
        }
    }

    std::size_t columnCount() const { return names_.size(); }

    // Compares exactly, so `name` has to be given in lower case, as the stored names are; if a
    // header repeats a name, the leftmost column is used.
    std::optional<std::size_t> find(std::string_view name) const {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) {
                return i;
            }
        }
        return std::nullopt;
    }

    std::size_t require(std::string_view name, const std::string& sourceName, int line) const {
        const std::optional<std::size_t> column = find(name);
        if (!column) {
            refuseLine(sourceName, line,
                       formatText("the header names no column \"%.*s\"", static_cast<int>(name.size()),
                                  name.data()));
        }
        return *column;
    }

  private:
    std::vector<std::string> names_;
};

// A row with more fields than the header has most often a number written with a decimal comma
// (30,698), which would be read as two values, the first one wrong.
void refuseSurplusFields(const std::vector<std::string>& fields, const TableHeader& header,
                         const std::string& sourceName, int line) {
    // A row shorter than the header passes: fieldAt reads its absent fields as empty.
    if (fields.size() > header.columnCount()) {
        refuseLine(sourceName, line,
                   formatText("the row has %i fields and the header %i; write numbers with a decimal point "
                              "(30.698, not 30,698), and put a field that holds a comma in double quotes",
                              static_cast<int>(fields.size()), static_cast<int>(header.columnCount())));
    }
}

// Gives empty text for an absent optional column as well as for a row that stops before the
// column; the caller decides whether empty is an error.
std::string fieldAt(const std::vector<std::string>& fields, std::optional<std::size_t> column) {
    return column && *column < fields.size() ? trimmedText(fields[*column]) : std::string();
}

// A whole number of the curves table, written with digits only.
int wholeNumberOf(const std::string& text, const std::string& sourceName, int line, const char* column) {
    // Nine digits at most keep the value at 999999999 or below, which fits a 32-bit int. The digit
    // test also refuses signs, decimals and inner blanks.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        refuseLine(sourceName, line, formatText("the %s \"%s\" is not a whole number", column, text.c_str()));
    }
    return readInteger(text);
}

// The id if the row has one, else the file's name without its folder and known extension:
// "scans/Skull_01.MRK.JSON" gives "Skull_01".
std::string labelOf(const SpecimenFileRow& row) {
    if (!row.id.empty()) {
        return row.id;
    }
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // kept.
    std::string name = row.file.substr(row.file.find_last_of("/\\") + 1);
    for (const char* extension : {".mrk.json", ".pts", ".fcsv"}) {
        const std::string lower = lowerCase(name);
        const std::string ending(extension);
        // The strict comparison leaves a file called just ".pts" its name instead of an empty
        // label. The match is made on a lower-case copy, while `name` keeps its own case.
        if (lower.size() > ending.size() &&
            lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
            name.resize(name.size() - ending.size());
            break;
        }
    }
    return name;
}

// `number` is the row's index from 0. The identifier gets the species/label form that text tables
// can use too, for example "Homo/Skull_01".
void takeRow(const SpecimenFileRow& row, int number, Dataset& data) {
    Specimen& specimen = data.specimens.emplace_back();
    specimen.specimenNumber = number;
    specimen.speciesName = row.species;
    specimen.age = row.age;
    specimen.label = labelOf(row);
    specimen.identifier = specimen.speciesName + "/" + specimen.label;
}

// What a file is called in messages: the specimen's number and the file.
std::string specimenInFile(int number, const std::string& fileName) {
    return formatText("Specimen %i (file %s)", number, fileName.c_str());
}

// The first file sets the count the others are held to, so `points` and `names` must not be empty;
// readSpecimenTable refuses a table without rows.
void requireSameLandmarks(const std::vector<SpecimenPoints>& points, const std::vector<std::string>& names) {
    const std::size_t count = points.front().landmarks.size();
    if (count == 0) {
        throw RunError(formatText("\nError! %s has no fixed landmarks", specimenInFile(0, names[0]).c_str()));
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].landmarks.size() != count) {
            throw RunError(formatText("\nError! %s has %i fixed landmarks and specimen 0 (file %s) has %i",
                                      specimenInFile(static_cast<int>(i), names[i]).c_str(),
                                      static_cast<int>(points[i].landmarks.size()), names[0].c_str(),
                                      static_cast<int>(count)));
        }
    }
}

// The layouts of the table's curves, checked against the fixed landmarks, and every file's points
// of them, in the table's order.
void layOutTableCurves(const std::vector<CurveTableRow>& rows, std::vector<SpecimenPoints>& points,
                       const std::vector<std::string>& names, int curvePoints, Dataset& data) {
    const int landmarkCount = data.landmarkCount;
    data.curves.digitised.assign(points.size(), {});
    for (const CurveTableRow& row : rows) {
        for (const int end : {row.startLandmark, row.endLandmark}) {
            // Zero has to be refused along with numbers too high: subtracting 1 below would turn
            // it into the index -1.
            if (end < 1 || end > landmarkCount) {
                throw RunError(
                    formatText("\nError! Line %i of the curves table: curve %i ends at landmark %i, "
                               "but the files have landmarks 1 to %i",
                               row.line, row.curve, end, landmarkCount));
            }
        }
        // A count from --curves wins over the table's; with neither, pointCount is 0 and the row
        // is refused.
        const int pointCount = curvePoints > 0 ? curvePoints : row.pointCount;
        if (pointCount < 1) {
            throw RunError(
                formatText("\nError! Line %i of the curves table: curve %i has no number of points "
                           "(a ptswanted column): give --curves N",
                           row.line, row.curve));
        }
        // Layouts hold landmark indices from 0: a curve from landmark 1 to 5 with 10 points is
        // stored as {0, 4, 10}.
        data.curves.layouts.push_back({row.startLandmark - 1, row.endLandmark - 1, pointCount});
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::vector<DigitisedCurve>& curves = points[i].curves;
            const auto index = static_cast<std::size_t>(row.curve - 1);
            if (index >= curves.size() || curves[index].empty()) {
                throw RunError(
                    formatText("\nError! %s has no points of curve %i (line %i of the curves table)",
                               specimenInFile(static_cast<int>(i), names[i]).c_str(), row.curve, row.line));
            }
            // Copied rather than moved, so another row naming the same curve still finds its
            // points. Each row adds one layout and one curve per specimen, so digitised[i][r]
            // belongs to layouts[r].
            data.curves.digitised[i].push_back(curves[index]);
        }
    }
}

} // namespace

std::vector<SpecimenFileRow> readSpecimenTable(std::string_view text, const std::string& sourceName) {
    LineCursor reader(text, sourceName, kTableLineCapacity);
    std::string_view line;
    if (!reader.readDataLine(line)) {
        refuseLine(sourceName, 1, "the table is empty: it needs a header and a row per specimen");
    }
    const TableHeader header(line);
    const std::size_t fileColumn = header.require("file", sourceName, reader.lineNumber());
    const std::size_t speciesColumn = header.require("species", sourceName, reader.lineNumber());
    const std::size_t ageColumn = header.require("age", sourceName, reader.lineNumber());
    const std::optional<std::size_t> idColumn = header.find("id");
    std::vector<SpecimenFileRow> rows;
    while (reader.readDataLine(line)) {
        const std::vector<std::string> fields = csvFieldsOf(line);
        SpecimenFileRow& row = rows.emplace_back();
        row.line = reader.lineNumber();
        // Comes before the fields are read, because a surplus comma shifts the values after it
        // into the wrong columns.
        refuseSurplusFields(fields, header, sourceName, row.line);
        row.file = fieldAt(fields, fileColumn);
        row.species = fieldAt(fields, speciesColumn);
        row.id = fieldAt(fields, idColumn);
        if (row.file.empty() || row.species.empty()) {
            refuseLine(sourceName, row.line, "a row needs its file and its species");
        }
        if (row.species.size() > static_cast<std::size_t>(kLongestTableName) ||
            row.id.size() > static_cast<std::size_t>(kLongestTableName)) {
            refuseLine(sourceName, row.line,
                       formatText("a species or id is longer than %i characters", kLongestTableName));
        }
        row.age = readTableAge(fieldAt(fields, ageColumn), {sourceName, row.line});
    }
    if (rows.empty()) {
        refuseLine(sourceName, reader.lineNumber(), "the table lists no specimen file");
    }
    return rows;
}

std::vector<CurveTableRow> readCurveTable(std::string_view text, const std::string& sourceName) {
    LineCursor reader(text, sourceName, kTableLineCapacity);
    std::string_view line;
    if (!reader.readDataLine(line)) {
        refuseLine(sourceName, 1, "the curves table is empty");
    }
    const TableHeader header(line);
    const std::size_t startColumn = header.require("lm1", sourceName, reader.lineNumber());
    const std::size_t endColumn = header.require("lm2", sourceName, reader.lineNumber());
    // ptswanted is preferred when the header has both names; with neither, pointCount stays 0 and
    // the count has to come from --curves.
    std::optional<std::size_t> pointsColumn = header.find("ptswanted");
    if (!pointsColumn) {
        pointsColumn = header.find("points");
    }
    std::vector<CurveTableRow> rows;
    while (reader.readDataLine(line)) {
        const std::vector<std::string> fields = csvFieldsOf(line);
        CurveTableRow& row = rows.emplace_back();
        row.line = reader.lineNumber();
        refuseSurplusFields(fields, header, sourceName, row.line);
        row.curve = wholeNumberOf(fieldAt(fields, 0), sourceName, row.line, "curve number");
        row.startLandmark = wholeNumberOf(fieldAt(fields, startColumn), sourceName, row.line, "landmark");
        row.endLandmark = wholeNumberOf(fieldAt(fields, endColumn), sourceName, row.line, "landmark");
        // Once the column exists a blank cell is refused, as wholeNumberOf takes no empty text; a
        // written 0 passes and counts as no number given.
        if (pointsColumn) {
            row.pointCount =
                wholeNumberOf(fieldAt(fields, pointsColumn), sourceName, row.line, "number of points");
        }
        // Protects the row.curve - 1 index in layOutTableCurves. The upper bound, like the
        // landmark range, is checked there, once the files' points are at hand.
        if (row.curve < 1) {
            refuseLine(sourceName, row.line, "curves are numbered from 1");
        }
    }
    return rows;
}

Dataset assembleSpecimens(const std::vector<SpecimenFileRow>& rows, std::vector<SpecimenPoints> points,
                          const std::vector<std::string>& fileNames, const std::vector<CurveTableRow>* curves,
                          int curvePoints) {
    // Has to come first: data.landmarkCount is taken from the first file and then applies to each
    // shape.
    requireSameLandmarks(points, fileNames);
    Dataset data;
    data.dimensionCount = 3;
    data.landmarkCount = static_cast<int>(points.front().landmarks.size());
    data.shapes.resize(0, data.landmarkCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Specimen and shape are added in the same turn, so both have index i.
        takeRow(rows[i], static_cast<int>(i), data);
        data.shapes.append(points[i].landmarks);
    }
    data.specimensRead = static_cast<int>(rows.size());
    data.configurationCount = data.specimensRead;
    // Runs after landmarkCount is set, which the check of the curve ends needs; a null pointer
    // means no curves table and leaves data.curves as constructed.
    if (curves != nullptr) {
        layOutTableCurves(*curves, points, fileNames, curvePoints, data);
    }
    registerSpecies(data, data.specimensRead);
    requireFourSpecies(data);
    return data;
}

} // namespace vorlan
