// What every fuzzing target shares: the bytes libFuzzer hands over, as the text of a file, and
// the option byte some targets take from the front of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlan::fuzzing {

struct FuzzInput {
    unsigned char options = 0; // the first byte, for targets that take one
    std::string text;          // the rest (or everything, for targets without options)
};

inline FuzzInput wholeText(const std::uint8_t* data, std::size_t size) {
    return {0, std::string(reinterpret_cast<const char*>(data), size)};
}

// The first byte chooses among a target's settings; an empty input has none and all zero.
inline FuzzInput optionByteAndText(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return {};
    }
    return {data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

} // namespace vorlan::fuzzing
