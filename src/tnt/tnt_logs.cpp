#include "tnt/tnt_logs.h"

#include "core/errors.h"
#include "core/safe_files.h"
#include "core/table_index.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/number_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vorlan {

namespace {

// Log lines are read with the capacity of the original log buffers; a node line of the landmark
// log grows with the landmark count, so its capacity follows the data.
constexpr int kLogLineCapacity = 10000;
int landmarkLogCapacity(int landmarkCount) {
    return std::max(kLogLineCapacity, 64 * landmarkCount + 1024);
}

RunError endsEarly(const std::string& source) {
    return RunError(formatText("\nError. TNT log \"%s\" ends before it is complete", source.c_str()));
}

RunError unreadable(const std::string& source, int lineNumber) {
    return RunError(
        formatText("\nError. TNT log \"%s\" could not be read at line %i", source.c_str(), lineNumber));
}

RunError notFinite(const std::string& source, int lineNumber) {
    return RunError(formatText("\nError. TNT log \"%s\" holds a number that is not finite at line %i",
                               source.c_str(), lineNumber));
}

// A line that carries another node's number than the one due at its place: a line duplicated,
// missing or swapped, which read by its place would give its numbers to the wrong node.
RunError wrongNode(const std::string& source, int lineNumber, int found, int expected) {
    return RunError(formatText("\nError. TNT log \"%s\" gives node %i at line %i, where node %i was due: "
                               "a line is missing, repeated or out of order",
                               source.c_str(), found, lineNumber, expected));
}

// Reads the next line or fails the log as too short.
void nextLine(LineReader& lines, std::string& line, const std::string& source) {
    if (!lines.readDataLine(line)) {
        throw endsEarly(source);
    }
}

// The scanning steps of the log formats: "%i" (any base, as scanf's %i), "%lG", and "%s" as a
// token to pass over. Each advances `p` past what it read and reports whether it read anything.
bool scanInt(const char*& p, int& value) {
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(p, &end, 0);
    if (end == p || errno == ERANGE || read < INT_MIN || read > INT_MAX) {
        return false;
    }
    value = static_cast<int>(read);
    p = end;
    return true;
}

bool scanDouble(const char*& p, double& value) {
    char* end = nullptr;
    const double read = std::strtod(p, &end);
    if (end == p) {
        return false;
    }
    value = read;
    p = end;
    return true;
}

// TNT writes its coordinates as plain decimals, read here as the data files' numbers are: to
// the value strtod gives, without its cost. Whatever else stands there (blanks, a hexadecimal
// number, inf, nan) goes to strtod itself, so every text reads as it always has.
bool scanCoordinate(const char*& p, const char* end, double& value) {
    const std::string_view text(p, static_cast<std::size_t>(end - p));
    const std::size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const bool hexadecimal = text.size() > digits + 1 && text[digits] == '0' &&
                             (text[digits + 1] == 'x' || text[digits + 1] == 'X');
    double read = 0.0;
    if (const std::size_t length = hexadecimal ? 0 : readDecimal(text, read); length > 0) {
        value = read;
        p += length;
        return true;
    }
    return scanDouble(p, value);
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void skipSpace(const char*& p) {
    while (*p != '\0' && isSpace(*p)) {
        ++p;
    }
}

void skipNonSpace(const char*& p) {
    while (*p != '\0' && !isSpace(*p)) {
        ++p;
    }
}

bool scanToken(const char*& p) {
    skipSpace(p);
    if (*p == '\0') {
        return false;
    }
    skipNonSpace(p);
    return true;
}

// Whether the last number read ends where a number may end: at a blank, the end of the line or
// the "}" that closes the scan formats. A number followed by anything else was garbled, and what
// was read of it is not the number TNT wrote.
bool numberEndsCleanly(const char* p) {
    return *p == '\0' || *p == '}' || isSpace(*p);
}

bool endsField(const char* p) {
    return *p == '\0' || isSpace(*p);
}

bool skipComma(const char*& p) {
    if (*p != ',') {
        return false;
    }
    ++p;
    return true;
}

// A line that TNT ended with its line break; without it the log was cut inside the line.
bool endsWithLineBreak(const std::string& line) {
    return !line.empty() && line.back() == '\n';
}

bool isInternal(const Tree& tree, int node) {
    return node >= tree.terminalCount && node < tree.nodeCount;
}

enum class NodeLine { Read, TooFewLandmarks, Unreadable, NotFinite };

// "token x,y[,z] x,y[,z] ...": one landmark per blank-separated field after the first token;
// each field holds its numbers and nothing else.
NodeLine parseNodeLine(const std::string& line, int dimensionCount, Configuration configuration) {
    const char* p = line.c_str();
    const char* const end = line.c_str() + line.size();
    skipNonSpace(p);
    for (Landmark& landmark : configuration) {
        skipSpace(p);
        if (std::isdigit(static_cast<unsigned char>(*p)) == 0 && *p != '-' && *p != '+') {
            return NodeLine::TooFewLandmarks;
        }
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (!scanCoordinate(p, end, x) || !skipComma(p) || !scanCoordinate(p, end, y)) {
            return NodeLine::Unreadable;
        }
        if (dimensionCount == 3 && (!skipComma(p) || !scanCoordinate(p, end, z))) {
            return NodeLine::Unreadable;
        }
        if (!endsField(p)) {
            return NodeLine::Unreadable;
        }
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            return NodeLine::NotFinite;
        }
        landmark.x = x;
        landmark.y = y;
        if (dimensionCount == 3) {
            landmark.z = z;
        }
    }
    return NodeLine::Read;
}

bool containsTotal(const std::string& line) {
    return line.find("TOTAL") != std::string::npos;
}

// A node line of the landmark report begins with the node's number.
void requireNodeLine(const std::string& line, const std::string& source, int lineNumber, int expected) {
    const char* p = line.c_str();
    int found = -1;
    if (!scanInt(p, found) || !endsField(p)) {
        throw unreadable(source, lineNumber);
    }
    if (found != expected) {
        throw wrongNode(source, lineNumber, found, expected);
    }
}

} // namespace

std::ifstream openTntLog(const std::string& path, const std::string& name) {
    std::ifstream in(streamPath(path), std::ios::binary);
    if (!in) {
        throw RunError(formatText("\nError. TNT log \"%s\" not found", name.c_str()));
    }
    return in;
}

void readTntNodeNumbers(std::istream& in, const std::string& source, const Tree& tree,
                        AncestralReconstruction& r) {
    r.tntToNode.assign(at(tree.nodeCount), -1);
    r.nodeToTnt.assign(at(tree.nodeCount), -1);
    for (int i = 0; i < tree.terminalCount; ++i) {
        r.tntToNode[at(i)] = i;
        r.nodeToTnt[at(i)] = i;
    }
    LineReader lines(in, source, kLogLineCapacity);
    std::string line;
    for (int j = 0; j < tree.internalCount; ++j) {
        nextLine(lines, line, source);
        const char* p = line.c_str();
        int ours = -1;
        int theirs = -1;
        const bool scanned = (j == 0 ? scanInt(p, ours) && scanInt(p, theirs)
                                     : scanInt(p, ours) && scanToken(p) && scanInt(p, theirs)) &&
                             numberEndsCleanly(p);
        // Every internal node must be named once on each side, or later lookups would reach
        // nodes that do not exist.
        if (!scanned || !isInternal(tree, ours) || !isInternal(tree, theirs) || r.nodeToTnt[at(ours)] != -1 ||
            r.tntToNode[at(theirs)] != -1) {
            throw unreadable(source, lines.lineNumber());
        }
        r.tntToNode[at(theirs)] = ours;
        r.nodeToTnt[at(ours)] = theirs;
    }
}

void markCoveredStages(AncestralReconstruction& r, int nodeCount, int alignedStageCount) {
    r.alignedStageCount = alignedStageCount;
    r.coveredStages.assign(at(nodeCount) * at(alignedStageCount), 0);
    for (int node = 0; node < nodeCount; ++node) {
        const double onset = r.onsetPosition[at(node)];
        const double offset = r.offsetPosition[at(node)];
        const int first = static_cast<int>(std::trunc(onset));
        for (int k = first < 0 ? 0 : first; k < alignedStageCount && k < offset; ++k) {
            r.coveredStages[at(node) * at(alignedStageCount) + at(k)] = 1;
        }
    }
}

void copyTerminalStages(AncestralReconstruction& r, const ConfigurationTable& speciesStages, int speciesCount,
                        int alignedStageCount) {
    for (int s = 0; s < speciesCount; ++s) {
        for (int k = 0; k < alignedStageCount; ++k) {
            copyConfiguration(speciesStages[s * alignedStageCount + k], r.nodeStage(s, k), 3);
        }
    }
}

bool readTntLandmarkLog(std::istream& in, const std::string& source, const Dataset& data, const Tree& tree,
                        const ConfigurationTable& speciesStages, int alignedStageCount,
                        AncestralReconstruction& r, std::ostream& console) {
    markCoveredStages(r, tree.nodeCount, alignedStageCount);
    r.nodeStages.resize(tree.nodeCount * alignedStageCount, data.landmarkCount);
    copyTerminalStages(r, speciesStages, tree.terminalCount, alignedStageCount);

    LineReader lines(in, source, landmarkLogCapacity(data.landmarkCount));
    std::string line;
    do {
        nextLine(lines, line, source);
    } while (!containsTotal(line));

    for (int k = 0; k < alignedStageCount; ++k) {
        // Every block but the first starts with the "TOTAL" line that ends the block before it.
        if (k > 0) {
            nextLine(lines, line, source);
            if (!containsTotal(line)) {
                throw unreadable(source, lines.lineNumber());
            }
        }
        for (int j = 0; j < tree.internalCount; ++j) {
            nextLine(lines, line, source);
            requireNodeLine(line, source, lines.lineNumber(), tree.terminalCount + j);
            const int node = r.tntToNode[at(tree.terminalCount + j)];
            if (!r.hasStage(node, k)) {
                continue;
            }
            switch (parseNodeLine(line, data.dimensionCount, r.nodeStage(node, k))) {
            case NodeLine::Read:
                break;
            case NodeLine::TooFewLandmarks:
                printText(console, "Error! Configuration %i has less than %i lands (line %i)", k,
                          data.landmarkCount, lines.lineNumber());
                printText(console, "\n Error reading tmp data at line %i ", lines.lineNumber());
                return false;
            case NodeLine::Unreadable:
                throw unreadable(source, lines.lineNumber());
            case NodeLine::NotFinite:
                throw notFinite(source, lines.lineNumber());
            }
        }
    }
    // The line after the last block closes the report; without it the last block may have
    // been cut inside a number.
    nextLine(lines, line, source);
    if (!containsTotal(line)) {
        throw unreadable(source, lines.lineNumber());
    }
    return true;
}

void readTntAges(std::istream& in, const std::string& source, const Tree& tree, AncestralReconstruction& r) {
    r.nodeOnsetAge.assign(at(tree.nodeCount), 0.0);
    r.nodeOffsetAge.assign(at(tree.nodeCount), 0.0);
    LineReader lines(in, source, kLogLineCapacity);
    std::string line;
    for (int i = 0; i < tree.nodeCount; ++i) {
        nextLine(lines, line, source);
        const char* p = line.c_str();
        int number = 0;
        double onsetAge = 0.0;
        double offsetAge = 0.0;
        if (!scanInt(p, number) || !scanDouble(p, onsetAge) || !scanDouble(p, offsetAge) ||
            !numberEndsCleanly(p)) {
            throw unreadable(source, lines.lineNumber());
        }
        // Every line is written whole with its line break: a last line without one was cut,
        // perhaps inside its last number.
        if (!endsWithLineBreak(line)) {
            throw endsEarly(source);
        }
        if (!std::isfinite(onsetAge) || !std::isfinite(offsetAge)) {
            throw notFinite(source, lines.lineNumber());
        }
        if (number != i) {
            throw wrongNode(source, lines.lineNumber(), number, i);
        }
        const int node = r.tntToNode[at(i)];
        r.nodeOnsetAge[at(node)] = onsetAge;
        r.nodeOffsetAge[at(node)] = offsetAge;
    }
}

} // namespace vorlan
