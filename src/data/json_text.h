// JSON text (RFC 8259) read into a tree of values, for the files of programs that write their data
// as JSON (3D Slicer's markups). Small files only: the whole text is read into memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;             // of an array
    std::map<std::string, JsonValue> members; // of an object (a repeated name: the last one)

    // The member named `name` of an object, or null when there is none (or this is no object).
    const JsonValue* member(const std::string& name) const;
};

// Parses the whole text. Throws RunError naming the file and the line of the first fault; values
// nested deeper than 100 levels are refused there too.
JsonValue parseJson(std::string_view text, const std::string& sourceName);

} // namespace vorlan
