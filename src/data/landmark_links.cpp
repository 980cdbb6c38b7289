/*
 * Turns lines of landmark pairs into 0-based links. Each line is split into fields, there must be
 * two of them, both whole numbers, and both must lie in range before the pair is stored. The first
 * bad line ends the reading with an exception, so a caller gets the links of the whole text or
 * none.
 */
#include "data/landmark_links.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace vorlan {

namespace {

// A whole number written with digits only; false for anything else or a value beyond int.
bool readLandmarkNumber(const std::string& text, long& value) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so strtol cannot overflow and
    // the later casts to int lose nothing.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// The line's fields: split at commas, semicolons, blanks and tabs.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        // Empty fields are dropped, so "3, 7" and "3,,7" both give 3 and 7. The carriage return
        // goes too, so CR LF line ends do no harm.
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r') {
            if (!field.empty()) {
                fields.push_back(field);
                field.clear();
            }
        } else {
            field += c;
        }
    }
    if (!field.empty()) {
        fields.push_back(field);
    }
    return fields;
}

} // namespace

std::vector<LandmarkLink> readLandmarkLinks(std::istream& in, const std::string& sourceName,
                                            int landmarkCount) {
    std::vector<LandmarkLink> links;
    std::string line;
    // Skipped blank lines are counted too, so the messages give the line's true place in the file.
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty()) {
            continue;
        }
        long ends[2] = {0, 0};
        if (fields.size() != 2 || !readLandmarkNumber(fields[0], ends[0]) ||
            !readLandmarkNumber(fields[1], ends[1])) {
            throw RunError(
                formatText("\nError. Line %i of the links file %s is not a pair of landmark numbers "
                           "separated by a comma or blanks",
                           lineNumber, sourceName.c_str()));
        }
        for (const long end : ends) {
            if (end < 1 || end > landmarkCount) {
                throw RunError(formatText("\nError. Line %i of the links file %s names landmark %li, but the "
                                          "data have landmarks 1 to %i",
                                          lineNumber, sourceName.c_str(), end, landmarkCount));
            }
        }
        links.push_back({static_cast<int>(ends[0]) - 1, static_cast<int>(ends[1]) - 1});
    }
    // The loop ends alike at the end of the text and on a failed read; the bad bit tells them
    // apart.
    if (in.bad()) {
        throw RunError(formatText("\nError. The links file %s cannot be read", sourceName.c_str()));
    }
    return links;
}

} // namespace vorlan
