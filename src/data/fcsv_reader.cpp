/*
 * Reads the text of one file in a single pass into landmarks. Lines that open with "#" set the
 * coordinate system and the column positions, and other lines are read as points under the
 * settings in force by then, so a header line has no effect on points above it.
 */
#include "data/fcsv_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/csv_fields.h"
#include "data/line_reader.h"
#include "data/number_text.h"

#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

constexpr int kFcsvLineCapacity = 50000;

// The value of a comment line "# key = value", when the line names `key` (in lower case).
bool commentValue(std::string_view line, std::string_view key, std::string& value) {
    // Position 0 holds the "#" the caller has seen. "# CoordinateSystem = LPS" leaves "LPS" in
    // `value`; a false return leaves `value` as it was.
    std::string_view rest = line.substr(1);
    rest.remove_prefix(static_cast<std::size_t>(skipBlanks(rest)));
    if (!beginsWithIgnoringCase(rest, key)) {
        return false;
    }
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    value = trimmedText(rest.substr(equals + 1));
    return true;
}

struct Columns {
    std::size_t x = 1; // the positions Slicer has always written them at, when no columns line says
    std::size_t y = 2;
    std::size_t z = 3;
};

// A name that is absent keeps its default position and unknown names are passed over: "id,z,y,x"
// gives z = 1, y = 2, x = 3.
Columns columnsOf(const std::string& names) {
    Columns columns;
    const std::vector<std::string> fields = csvFieldsOf(names);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string name = lowerCase(trimmedText(fields[i]));
        if (name == "x") {
            columns.x = i;
        } else if (name == "y") {
            columns.y = i;
        } else if (name == "z") {
            columns.z = i;
        }
    }
    return columns;
}

// Slicer wrote the system as a number before 4.11: 0 for RAS, 1 for LPS; RAS when it says nothing.
bool isRas(const std::string& system) {
    // Any other text counts as LPS; RAS without such a line comes from the starting value in
    // readFcsvFile.
    const std::string name = lowerCase(system);
    return name == "ras" || name == "0";
}

} // namespace

SpecimenPoints readFcsvFile(std::string_view text, const std::string& sourceName, bool missingTokens) {
    LineCursor reader(text, sourceName, kFcsvLineCapacity);
    SpecimenPoints points;
    Columns columns;
    bool ras = true;
    std::string_view line;
    std::string value;
    while (reader.readDataLine(line)) {
        // readDataLine skips blank lines and leading blanks, so a first character exists and an
        // indented "#" still opens a comment.
        if (line[0] == '#') {
            if (commentValue(line, "coordinatesystem", value)) {
                ras = isRas(value);
            } else if (commentValue(line, "columns", value)) {
                columns = columnsOf(value);
            }
            continue;
        }
        const std::vector<std::string> fields = csvFieldsOf(line);
        double coordinates[3] = {0.0, 0.0, 0.0};
        const std::size_t at[3] = {columns.x, columns.y, columns.z};
        const NumberPlace place{sourceName, reader.lineNumber(), missingTokens};
        for (int axis = 0; axis < 3; ++axis) {
            // With the default columns, "p,10,20" has three fields, so z at position 3 is refused.
            if (at[axis] >= fields.size()) {
                throw RunError(formatText("\nError! Line %i of %s: control point %i has fewer than three "
                                          "coordinates",
                                          reader.lineNumber(), sourceName.c_str(),
                                          static_cast<int>(points.landmarks.size()) + 1));
            }
            coordinates[axis] = readTableValue(trimmedText(fields[at[axis]]), place);
        }
        const double sign = ras ? -1.0 : 1.0;
        // The systems share z: RAS (10, 20, 30) is stored as (-10, -20, 30).
        points.landmarks.push_back({sign * coordinates[0], sign * coordinates[1], coordinates[2]});
        points.landmarkLines.push_back(reader.lineNumber());
    }
    return points;
}

} // namespace vorlan
