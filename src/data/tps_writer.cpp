#include "data/tps_writer.h"

#include "core/text_format.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace vorlan {

namespace {

// The shortest text that reads back as exactly this double.
std::string exactNumber(double value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// The species a TPS identifier line names: the text before its first "/", or else before its
// first blank.
std::string_view tpsSpeciesName(std::string_view identifier) {
    const std::size_t slash = identifier.find('/');
    if (slash != std::string_view::npos) {
        return identifier.substr(0, slash);
    }
    const auto end = std::find_if(identifier.begin(), identifier.end(),
                                  [](char c) { return static_cast<unsigned char>(c) <= 32; });
    return identifier.substr(0, static_cast<std::size_t>(end - identifier.begin()));
}

// The identifier as read when a TPS reader takes the same species from it. A text table's
// identifier without "/" names its species only up to its first digit ("Rhinella12"): the rest
// goes after a "/" ("Rhinella/12").
std::string identifierLine(const Specimen& specimen) {
    const std::string& name = specimen.speciesName;
    std::string_view identifier = specimen.identifier;
    if (!identifier.empty() && tpsSpeciesName(identifier) == name) {
        return std::string(identifier);
    }
    if (identifier.rfind(name, 0) == 0) {
        identifier.remove_prefix(name.size());
    }
    return name + "/" + std::string(identifier);
}

} // namespace

void writeTpsLandmarks(std::ostream& out, ConstConfiguration configuration, int dimensionCount) {
    printText(out, dimensionCount == 3 ? "LM3=%i\n" : "LM=%i\n", static_cast<int>(configuration.size()));
    // Each line as "%f %f[ %f]\n" writes it, built on the stack and written at once.
    char line[3 * kFixedTextCapacity + 3];
    for (const Landmark& landmark : configuration) {
        char* end = writeFixed(line, landmark.x, 6);
        *end++ = ' ';
        end = writeFixed(end, landmark.y, 6);
        if (dimensionCount == 3) {
            *end++ = ' ';
            end = writeFixed(end, landmark.z, 6);
        }
        *end++ = '\n';
        out.write(line, end - line);
    }
}

void writeSpecimenRecords(std::ostream& out, const Dataset& data) {
    const bool space = data.dimensionCount == 3;
    for (int i = 0; i < data.specimensRead; ++i) {
        const Specimen& specimen = data.specimens[static_cast<std::size_t>(i)];
        printText(out, space ? "LM3=%i\n" : "LM=%i\n", data.landmarkCount);
        for (const Landmark& point : data.shapes[i]) {
            out << exactNumber(point.x) << ' ' << exactNumber(point.y);
            if (space) {
                out << ' ' << exactNumber(point.z);
            }
            out << '\n';
        }
        out << "ID=" << identifierLine(specimen) << '\n';
        out << "AGE=" << exactNumber(specimen.age) << '\n';
    }
}

} // namespace vorlan
