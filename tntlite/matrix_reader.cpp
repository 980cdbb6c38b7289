#include "matrix.h"

#include "table_index.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace tntlite {
namespace {

int readCount(Cursor& cursor, const char* what) {
    const std::string token = cursor.readToken();
    if (token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos) {
        cursor.fail(std::string("xread: expected the ") + what + ", found \"" + token + "\"");
    }
    return static_cast<int>(std::strtol(token.c_str(), nullptr, 10));
}

// strtod's value of the whole text. from_chars gives the same correctly rounded value for the plain
// decimal numbers of a data file without a copy of each; everything else it leaves to strtod (a
// sign "+", hexadecimal, values beyond range, subnormals, zeros, infinities and NaNs).
bool readNumber(std::string_view text, double& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc{} && stop == end && std::isnormal(value)) {
        return true;
    }
    const std::string copy(text);
    char* stopped = nullptr;
    value = std::strtod(copy.c_str(), &stopped);
    return stopped == copy.c_str() + copy.size();
}

int readBlockDimension(Cursor& cursor) {
    cursor.get(); // '&'
    if (!cursor.accept('[')) {
        cursor.fail("xread: expected \"[\" after \"&\"");
    }
    std::string kind = cursor.readUntil(']');
    cursor.get();
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    kind.erase(std::remove_if(kind.begin(), kind.end(), [](char c) { return isBlank(c); }), kind.end());
    if (kind == "landmark2d") {
        return 2;
    }
    if (kind == "landmark3d") {
        return 3;
    }
    cursor.fail("xread: unknown data block \"&[" + kind + "]\" (landmark 2d or landmark 3d expected)");
}

// One taxon's row of landmark data, read into tables that the next row reuses: the landmarks one
// after the other and, per character, where its landmarks end.
struct LandmarkRow {
    std::vector<double> coordinates; // landmark x dimension
    std::vector<char> known;         // per landmark
    std::vector<std::size_t> characterEnd;

    int characterCount() const { return static_cast<int>(characterEnd.size()); }
    std::size_t landmarkCount(int c) const {
        return characterEnd[at(c)] - (c == 0 ? 0 : characterEnd[at(c - 1)]);
    }
    void clear() {
        coordinates.clear();
        known.clear();
        characterEnd.assign(1, 0);
    }
};

void readLandmark(const Cursor& cursor, std::string_view token, int dimension, LandmarkRow& row) {
    if (token == "?") {
        row.known.push_back(0);
        row.coordinates.insert(row.coordinates.end(), at(dimension), 0.0);
        return;
    }
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = token.find(',', start);
        const std::string_view part =
            token.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        double value = 0.0;
        if (!readNumber(part, value)) {
            cursor.fail("xread: \"" + std::string(token) +
                        "\" is not a landmark (\"x,y\", \"x,y,z\" or \"?\")");
        }
        if (count < dimension) {
            row.coordinates.push_back(value);
        }
        ++count;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != dimension) {
        cursor.fail("xread: landmark \"" + std::string(token) + "\" has " + std::to_string(count) +
                    " coordinates, the block is " + std::to_string(dimension) + "d");
    }
    row.known.push_back(1);
}

// The rest of the current line: landmarks separated by blanks, "|" between characters.
void readLandmarkRow(Cursor& cursor, int dimension, LandmarkRow& row) {
    row.clear();
    while (!cursor.atEnd() && cursor.peek() != '\n' && cursor.peek() != ';') {
        const char c = cursor.peek();
        if (isBlank(c)) {
            cursor.get();
        } else if (c == '|') {
            cursor.get();
            row.characterEnd.push_back(row.known.size());
        } else {
            const std::string_view token =
                cursor.readSpan([](char next) { return !isBlank(next) && next != '|' && next != ';'; });
            readLandmark(cursor, token, dimension, row);
            row.characterEnd.back() = row.known.size();
        }
    }
}

// Each row's landmarks go straight to the end of their characters' tables (taxon after taxon).
void appendRow(const LandmarkRow& row, int dimension, Matrix& matrix) {
    const auto d = at(dimension);
    std::size_t begin = 0;
    for (int c = 0; c < row.characterCount(); ++c) {
        LandmarkCharacter& character = matrix.landmarkCharacters[at(c)];
        const std::size_t end = row.characterEnd[at(c)];
        character.known.insert(character.known.end(), row.known.begin() + static_cast<std::ptrdiff_t>(begin),
                               row.known.begin() + static_cast<std::ptrdiff_t>(end));
        character.coordinates.insert(character.coordinates.end(),
                                     row.coordinates.begin() + static_cast<std::ptrdiff_t>(begin * d),
                                     row.coordinates.begin() + static_cast<std::ptrdiff_t>(end * d));
        begin = end;
    }
}

// How many rows the tables should make room for once the first is read: the declared count of
// taxa, but never more than the rest of the file can hold (a landmark takes a character at least),
// so a declared count alone never sizes a table.
std::size_t rowsAhead(const Cursor& cursor, const LandmarkRow& first, int taxonCount) {
    const std::size_t landmarks = first.known.size();
    const std::size_t declared = static_cast<std::size_t>(std::max(taxonCount, 1));
    if (landmarks == 0) {
        return 0;
    }
    const std::size_t rest =
        cursor.file().text.size() - std::min(cursor.position(), cursor.file().text.size());
    return std::min(declared, 1 + rest / landmarks);
}

void makeCharacters(const LandmarkRow& first, std::size_t rows, Matrix& matrix) {
    const auto d = at(matrix.dimension);
    matrix.landmarkCharacters.resize(at(first.characterCount()));
    for (int c = 0; c < first.characterCount(); ++c) {
        LandmarkCharacter& character = matrix.landmarkCharacters[at(c)];
        character.landmarkCount = static_cast<int>(first.landmarkCount(c));
        character.known.reserve(rows * first.landmarkCount(c));
        character.coordinates.reserve(rows * first.landmarkCount(c) * d);
    }
}

void readLandmarkRows(Cursor& cursor, int characterCount, int taxonCount, Matrix& matrix) {
    LandmarkRow row;
    for (;;) {
        cursor.skipBlanks();
        if (cursor.atEnd()) {
            cursor.fail("xread: the matrix is not ended by \";\"");
        }
        if (cursor.peek() == ';') {
            break;
        }
        const std::string name = cursor.readToken();
        readLandmarkRow(cursor, matrix.dimension, row);
        if (row.characterCount() != characterCount) {
            cursor.fail("xread: taxon " + name + " has " + std::to_string(row.characterCount()) +
                        " landmark characters, the matrix declares " + std::to_string(characterCount));
        }
        // The characters are made from the first row, which holds all of them: a matrix without
        // rows holds none, whatever count it declares (its count of taxa then refuses it), so a
        // count of characters that the file does not hold never sizes a table.
        if (matrix.landmarkCharacters.empty()) {
            makeCharacters(row, rowsAhead(cursor, row, taxonCount), matrix);
        }
        for (int c = 0; c < characterCount; ++c) {
            const auto first = static_cast<std::size_t>(matrix.landmarkCharacters[at(c)].landmarkCount);
            if (row.landmarkCount(c) != first) {
                cursor.fail("xread: taxon " + name + " has " + std::to_string(row.landmarkCount(c)) +
                            " landmarks in character " + std::to_string(c) + ", the first taxon has " +
                            std::to_string(first));
            }
        }
        matrix.taxonNames.push_back(name);
        appendRow(row, matrix.dimension, matrix);
    }
}

void readContinuousRows(Cursor& cursor, int characterCount, Matrix& matrix) {
    matrix.continuousCount = characterCount;
    for (;;) {
        cursor.skipBlanks();
        if (cursor.atEnd()) {
            cursor.fail("xread: the matrix is not ended by \";\"");
        }
        if (cursor.peek() == ';') {
            break;
        }
        matrix.taxonNames.push_back(cursor.readToken());
        for (int c = 0; c < characterCount; ++c) {
            const std::string token = cursor.readToken();
            double value = 0.0;
            const bool known = token != "?";
            if (known && !readNumber(token, value)) {
                cursor.fail("xread: \"" + token + "\" is not a value of a continuous character (taxon " +
                            matrix.taxonNames.back() + ")");
            }
            matrix.continuousValues.push_back(value);
            matrix.continuousKnown.push_back(known);
        }
    }
}

} // namespace

Matrix readMatrix(Cursor& cursor, bool continuous) {
    cursor.skipBlanks();
    if (cursor.peek() == '\'') {
        cursor.get();
        cursor.readUntil('\'');
        cursor.get();
    }
    const int characterCount = readCount(cursor, "number of characters");
    const int taxonCount = readCount(cursor, "number of taxa");
    Matrix matrix;
    cursor.skipBlanks();
    if (cursor.peek() == '&') {
        matrix.dimension = readBlockDimension(cursor);
        readLandmarkRows(cursor, characterCount, taxonCount, matrix);
    } else if (continuous) {
        readContinuousRows(cursor, characterCount, matrix);
    } else {
        cursor.fail(
            "xread: only landmark data (\"&[landmark 2d]\") and continuous characters (after \"nstates "
            "cont\") can be read");
    }
    cursor.get(); // ';'
    if (matrix.taxonCount() != taxonCount) {
        cursor.fail("xread: the matrix declares " + std::to_string(taxonCount) + " taxa and holds " +
                    std::to_string(matrix.taxonCount()));
    }
    return matrix;
}

} // namespace tntlite
