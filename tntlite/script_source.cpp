#include "script_source.h"

#include <cctype>
#include <cstring>

namespace tntlite {

void Cursor::skipBlanks() {
    while (!atEnd() && isBlank(peek())) {
        get();
    }
}

bool Cursor::accept(char c) {
    skipBlanks();
    if (peek() == c && !atEnd()) {
        get();
        return true;
    }
    return false;
}

std::string Cursor::readWord() {
    skipBlanks();
    std::string word;
    while (!atEnd() && std::isalpha(static_cast<unsigned char>(peek()))) {
        word += get();
    }
    return word;
}

namespace {

// strchr finds the terminating NUL of `stops` too: a NUL byte in a file is part of a token, not a
// stop, or a reader looping over tokens would never get past it.
bool isStop(char c, const char* stops) {
    return c != '\0' && std::strchr(stops, c) != nullptr;
}

} // namespace

std::string Cursor::readToken(const char* stops) {
    skipBlanks();
    std::string token;
    while (!atEnd() && !isBlank(peek()) && !isStop(peek(), stops)) {
        token += get();
    }
    return token;
}

std::string Cursor::readUntil(char c) {
    std::string text;
    while (!atEnd() && peek() != c) {
        text += get();
    }
    if (atEnd()) {
        fail(std::string("missing \"") + c + "\"");
    }
    return text;
}

std::string Cursor::readRestOfLine() {
    std::string text;
    while (!atEnd() && peek() != '\n') {
        text += get();
    }
    return text;
}

void Cursor::fail(const std::string& message) const {
    throw ScriptError(file_->name, line_, message);
}

} // namespace tntlite
