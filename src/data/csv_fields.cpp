/*
 * Splits one table line into unescaped fields in a single pass, and strips blanks from the ends of
 * a text.
 */
#include "data/csv_fields.h"

#include "data/line_reader.h"

#include <cstddef>

namespace vorlan {

std::vector<std::string> csvFieldsOf(std::string_view line) {
    // Starting with one empty field means an empty line gives one field, and a trailing comma adds
    // a last empty one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote is tested before a closing one: "5"" wide" gives 5" wide, and the
            // extra ++i skips the second quote.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\n' && c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

std::string trimmedText(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace vorlan
