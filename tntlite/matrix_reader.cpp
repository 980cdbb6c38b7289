#include "matrix.h"

#include "table_index.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace tntlite {
namespace {

struct Landmark {
    bool known = false;
    std::array<double, 3> coordinates{};
};

// One taxon's row of landmark data: per character, its landmarks.
using LandmarkRow = std::vector<std::vector<Landmark>>;

int readCount(Cursor& cursor, const char* what) {
    const std::string token = cursor.readToken();
    if (token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos) {
        cursor.fail(std::string("xread: expected the ") + what + ", found \"" + token + "\"");
    }
    return static_cast<int>(std::strtol(token.c_str(), nullptr, 10));
}

bool readNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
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

Landmark readLandmark(Cursor& cursor, const std::string& token, int dimension) {
    Landmark landmark;
    if (token == "?") {
        return landmark;
    }
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = token.find(',', start);
        const std::string part =
            token.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double value = 0.0;
        if (!readNumber(part, value)) {
            cursor.fail("xread: \"" + token + "\" is not a landmark (\"x,y\", \"x,y,z\" or \"?\")");
        }
        if (count < 3) {
            landmark.coordinates[at(count)] = value;
        }
        ++count;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != dimension) {
        cursor.fail("xread: landmark \"" + token + "\" has " + std::to_string(count) +
                    " coordinates, the block is " + std::to_string(dimension) + "d");
    }
    landmark.known = true;
    return landmark;
}

// The rest of the current line: landmarks separated by blanks, "|" between characters.
LandmarkRow readLandmarkRow(Cursor& cursor, int dimension) {
    LandmarkRow row(1);
    while (!cursor.atEnd() && cursor.peek() != '\n' && cursor.peek() != ';') {
        const char c = cursor.peek();
        if (isBlank(c)) {
            cursor.get();
        } else if (c == '|') {
            cursor.get();
            row.emplace_back();
        } else {
            std::string token;
            while (!cursor.atEnd() && !isBlank(cursor.peek()) && cursor.peek() != '|' &&
                   cursor.peek() != ';') {
                token += cursor.get();
            }
            row.back().push_back(readLandmark(cursor, token, dimension));
        }
    }
    return row;
}

void readLandmarkRows(Cursor& cursor, int characterCount, Matrix& matrix) {
    std::vector<LandmarkRow> rows;
    for (;;) {
        cursor.skipBlanks();
        if (cursor.atEnd()) {
            cursor.fail("xread: the matrix is not ended by \";\"");
        }
        if (cursor.peek() == ';') {
            break;
        }
        const std::string name = cursor.readToken();
        LandmarkRow row = readLandmarkRow(cursor, matrix.dimension);
        if (static_cast<int>(row.size()) != characterCount) {
            cursor.fail("xread: taxon " + name + " has " + std::to_string(row.size()) +
                        " landmark characters, the matrix declares " + std::to_string(characterCount));
        }
        for (int c = 0; c < characterCount && !rows.empty(); ++c) {
            if (row[at(c)].size() != rows.front()[at(c)].size()) {
                cursor.fail("xread: taxon " + name + " has " + std::to_string(row[at(c)].size()) +
                            " landmarks in character " + std::to_string(c) + ", the first taxon has " +
                            std::to_string(rows.front()[at(c)].size()));
            }
        }
        matrix.taxonNames.push_back(name);
        rows.push_back(std::move(row));
    }
    // The characters are made from the rows, which each hold all of them: a matrix without rows
    // holds none, whatever count it declares (its count of taxa then refuses it), so a count that
    // the file does not hold never sizes a table.
    if (rows.empty()) {
        return;
    }
    matrix.landmarkCharacters.resize(at(characterCount));
    const int d = matrix.dimension;
    for (int c = 0; c < characterCount && !rows.empty(); ++c) {
        LandmarkCharacter& character = matrix.landmarkCharacters[at(c)];
        character.landmarkCount = static_cast<int>(rows.front()[at(c)].size());
        for (const LandmarkRow& row : rows) {
            for (const Landmark& landmark : row[at(c)]) {
                character.known.push_back(landmark.known);
                for (int k = 0; k < d; ++k) {
                    character.coordinates.push_back(landmark.coordinates[at(k)]);
                }
            }
        }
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
        readLandmarkRows(cursor, characterCount, matrix);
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
