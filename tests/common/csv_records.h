// A strict reader of comma-separated values as RFC 4180 defines them, for the tests of the table
// of changes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan::testing {

using Records = std::vector<std::vector<std::string>>;

// Reads RFC 4180 text strictly: every record ends with CR LF; a quoted field may hold commas,
// line breaks and doubled quotes; an unquoted one holds none of these.
inline Records parseCsv(const std::string& text) {
    Records records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    const auto endOfField = [&](std::size_t at) {
        record.push_back(field);
        field.clear();
        if (at < text.size() && text.compare(at, 2, "\r\n") == 0) {
            records.push_back(record);
            record.clear();
            return at + 2;
        }
        if (at < text.size() && text[at] == ',') {
            return at + 1;
        }
        ADD_FAILURE() << "field not ended by a comma or CR LF at " << at;
        return text.size();
    };
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
            i = endOfField(i + 1);
        } else {
            const std::size_t end = text.find_first_of(",\r\n\"", i);
            field = text.substr(i, end - i);
            i = endOfField(end == std::string::npos ? text.size() : end);
        }
    }
    EXPECT_TRUE(record.empty() && field.empty()) << "text after the last CR LF";
    return records;
}

} // namespace vorlan::testing
