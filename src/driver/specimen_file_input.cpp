/*
 * Builds one dataset from a table of specimen files. Each row's path is resolved against the
 * table's folder, its file is read whole and parsed by the reader that its ending selects, and the
 * parsed points are assembled with the curves table, if there is one. The lists of rows, points
 * and paths run in parallel, so an index means the same specimen in all three. A missing point is
 * recognised by a NaN x coordinate, and is either refused before the assembly or marked after it.
 * Resampling the curves comes last, because it depends on those marks.
 */
#include "driver/specimen_file_input.h"

#include "core/errors.h"
#include "core/path_names.h"
#include "core/safe_files.h"
#include "core/text_format.h"
#include "data/curve_resampling.h"
#include "data/fcsv_reader.h"
#include "data/line_reader.h"
#include "data/missing_marks.h"
#include "data/mrk_json_reader.h"
#include "data/pts_reader.h"
#include "data/specimen_table.h"
#include "data/tnt_names.h"

#include <cmath>
#include <fstream>
#include <optional>

namespace vorlan {

namespace {

bool endsWith(const std::string& text, const std::string& ending) {
    // The size test must come first: the sizes are unsigned, so for a text shorter than the ending
    // the subtraction would wrap round to a huge position and compare would throw.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// A path of the table is relative to the table's folder, unless it is absolute.
std::string pathBesideTable(const std::string& tablePath, const std::string& file) {
    return isAbsolutePath(file) ? file : pathInFolder(folderOf(tablePath), file);
}

// The whole text of an input file; the message when it cannot be read names it by `what`, its path
// and `where`.
std::string readTextFile(const std::string& path, const char* what, const std::string& where = "") {
    // Binary mode hands the bytes over unchanged, line ends included, on every platform; the
    // readers get the text as it stands in the file.
    std::ifstream file(streamPath(path), std::ios::binary);
    std::string text;
    if (file.is_open()) {
        text = readWholeStream(file);
    }
    // The second test catches a file that opened but failed while being read, which would
    // otherwise be parsed as a shorter one. Reaching the end of the file does not set bad().
    if (!file.is_open() || file.bad()) {
        throw RunError(formatText("\nError. %s %s%s cannot be read", what, path.c_str(), where.c_str()));
    }
    return text;
}

SpecimenPoints readSpecimenFile(const std::string& path, const SpecimenFileRow& row, const std::string& table,
                                bool missingTokens) {
    // The file is read before its ending is looked at, so a file that cannot be opened is reported
    // as unreadable even when its format is unknown too.
    const std::string text =
        readTextFile(path, "The specimen file", formatText(" (line %i of %s)", row.line, table.c_str()));
    // Lower case serves only to compare endings, so "A1.PTS" goes to the .pts reader; the file is
    // opened and named in messages by its path as given.
    const std::string lower = lowerCase(path);
    if (endsWith(lower, ".pts")) {
        return readPtsFile(text, path, missingTokens);
    }
    if (endsWith(lower, ".fcsv")) {
        return readFcsvFile(text, path, missingTokens);
    }
    // Any other .json name goes to the same reader. It takes no missingTokens, so the setting for
    // missing values does not alter how these files are parsed.
    if (endsWith(lower, ".mrk.json") || endsWith(lower, ".json")) {
        return readMrkJsonFile(text, path);
    }
    throw RunError(
        formatText("\nError! Line %i of %s: the specimen file %s is neither .pts, .fcsv nor .mrk.json",
                   row.line, table.c_str(), row.file.c_str()));
}

// A point a file marks missing (3D Slicer's "missing" control points) needs --missing: the analysis
// has no position for it.
void refuseMissingPoints(const std::vector<SpecimenPoints>& points, const std::vector<std::string>& paths) {
    // Stops at the first missing point, looking at a specimen's landmarks before its curves.
    // Specimens are numbered from 0 in the messages, landmarks and curves from 1: i = 0 with l = 4
    // reads "Specimen 0" and "landmark 5".
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::vector<Landmark>& landmarks = points[i].landmarks;
        for (std::size_t l = 0; l < landmarks.size(); ++l) {
            if (std::isnan(landmarks[l].x)) {
                throw RunError(
                    formatText("\nError! Specimen %i (file %s): landmark %i is marked missing; give "
                               "--missing to estimate it",
                               static_cast<int>(i), paths[i].c_str(), static_cast<int>(l) + 1));
            }
        }
        for (std::size_t c = 0; c < points[i].curves.size(); ++c) {
            for (const Landmark& point : points[i].curves[c]) {
                if (std::isnan(point.x)) {
                    throw RunError(formatText("\nError! Specimen %i (file %s): a point of curve %i is marked "
                                              "missing; give --missing to estimate the curve",
                                              static_cast<int>(i), paths[i].c_str(),
                                              static_cast<int>(c) + 1));
                }
            }
        }
    }
}

std::vector<SpecimenFileRow> readTableRows(const RunSettings& settings) {
    return readSpecimenTable(readTextFile(settings.inputPath, "The table of specimen files"),
                             settings.inputPath);
}

} // namespace

Dataset readSpecimenFiles(const RunSettings& settings) {
    // Refused before any file is opened, since the outcome does not depend on what the table
    // holds.
    if (settings.applyTpsScale) {
        throw RunError(formatText("\nError. --scale multiplies the coordinates by the SCALE= lines of a TPS "
                                  "file; %s is a table of specimen files",
                                  settings.inputPath.c_str()));
    }
    const std::vector<SpecimenFileRow> rows = readTableRows(settings);
    std::vector<SpecimenPoints> points;
    std::vector<std::string> paths;
    for (const SpecimenFileRow& row : rows) {
        paths.push_back(pathBesideTable(settings.inputPath, row.file));
        // The readers are told whether missing values are allowed at all; which mark was chosen
        // matters only later, when the landmarks are marked.
        points.push_back(readSpecimenFile(paths.back(), row, settings.inputPath,
                                          settings.missingMark != MissingMark::None));
    }
    // Stays without a value when no curves table is given, and is then passed on as a null
    // pointer, which keeps "no table" apart from a table without rows.
    std::optional<std::vector<CurveTableRow>> curves;
    if (!settings.curveTablePath.empty()) {
        curves = readCurveTable(readTextFile(settings.curveTablePath, "The curves table"),
                                settings.curveTablePath);
    } else if (settings.curvePoints > 0) {
        throw RunError(
            "\nError. --curves with --specimens resamples the curves that a curves table declares: "
            "give --curve-table FILE");
    }
    // Has to run before the assembly, which moves `points` away and leaves nothing to check here.
    if (settings.missingMark == MissingMark::None) {
        refuseMissingPoints(points, paths);
    }
    Dataset data =
        assembleSpecimens(rows, std::move(points), paths, curves ? &*curves : nullptr, settings.curvePoints);
    checkNamesForTnt(data);
    // Missing landmarks are marked before the curves are resampled: a curve with a missing point, or
    // one that ends on a missing landmark, gives missing semilandmarks.
    markMissingLandmarks(data, settings);
    markMissingCurvePoints(data, settings);
    resampleCurves(data);
    return data;
}

std::vector<std::string> specimenFilePaths(const RunSettings& settings) {
    std::vector<std::string> paths;
    // The table is read from disk again and its paths are built by the same function as in
    // readSpecimenFiles, so both name the listed files alike and in the same order. The listed
    // files themselves are not opened.
    for (const SpecimenFileRow& row : readTableRows(settings)) {
        paths.push_back(pathBesideTable(settings.inputPath, row.file));
    }
    return paths;
}

} // namespace vorlan
