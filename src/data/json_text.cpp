/*
 * Builds a tree of values from JSON text by recursive descent. One cursor is shared by all the
 * parsing steps: a value's first character picks the step that reads it, and that step leaves the
 * cursor just past what it read. Objects and arrays call back into the value step for their
 * contents, one level deeper. Any fault throws from the cursor's position, so a caller gets a
 * whole tree or none.
 */
#include "data/json_text.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/number_text.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

// Bounds the recursion, and with it the call stack that a run of opening brackets can use. The
// outermost value has depth 0; one at depth 100 is still read, one at 101 is refused.
constexpr int kDeepestNesting = 100;

// Serves one parse, since the cursor is not set back. It holds a view of the text and a reference
// to the source name, so both must outlive it.
class JsonParser {
  public:
    JsonParser(std::string_view text, const std::string& sourceName) : text_(text), sourceName_(sourceName) {}

    JsonValue parseDocument() {
        JsonValue value = parseValue(0);
        // parseValue skips the whitespace before a value but not after it; without this a final
        // line feed would count as stray text.
        skipWhitespace();
        if (at_ != text_.size()) {
            fail("text after the end of the JSON value");
        }
        return value;
    }

  private:
    [[noreturn]] void fail(const char* what) const {
        int line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
            line += text_[i] == '\n' ? 1 : 0;
        }
        throw RunError(formatText("\nError! Line %i of %s: %s", line, sourceName_.c_str(), what));
    }

    void skipWhitespace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Moves the cursor only on a match. At the end of the text the view is empty and nothing
    // matches. What follows the word is not checked here: in "truex" the "x" is left for the
    // caller, which refuses it.
    bool takeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    JsonValue parseValue(int depth) {
        if (depth > kDeepestNesting) {
            fail("values nested too deeply");
        }
        skipWhitespace();
        if (at_ >= text_.size()) {
            fail("the JSON text ends where a value should come");
        }
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') {
            parseObject(value, depth);
        } else if (c == '[') {
            parseArray(value, depth);
        } else if (c == '"') {
            value.kind = JsonValue::Kind::Text;
            value.text = parseString();
        } else if (takeWord("true")) {
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = true;
        } else if (takeWord("false")) {
            value.kind = JsonValue::Kind::Boolean;
        } else if (takeWord("null")) {
            value.kind = JsonValue::Kind::Null;
        } else {
            // Whatever matched nothing above is tried as a number, which is why parseNumber's
            // message lists every kind of value.
            value.kind = JsonValue::Kind::Number;
            value.number = parseNumber();
        }
        return value;
    }

    // Called with the cursor on the opening brace. The empty object is handled before the loop,
    // because after a comma the loop insists on another name: {"a":1,} is refused.
    void parseObject(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at_;
        skipWhitespace();
        if (takeWord("}")) {
            return;
        }
        while (true) {
            skipWhitespace();
            if (at_ >= text_.size() || text_[at_] != '"') {
                fail("an object's member must begin with its name in double quotes");
            }
            std::string name = parseString();
            skipWhitespace();
            if (!takeWord(":")) {
                fail("a colon must follow a member's name");
            }
            value.members[name] = parseValue(depth + 1);
            skipWhitespace();
            if (takeWord("}")) {
                return;
            }
            if (!takeWord(",")) {
                fail("a comma or a closing brace must follow an object's member");
            }
        }
    }

    // Works as parseObject does, with the cursor on the opening bracket. After a comma an item
    // must follow, so in [1,] parseValue meets the bracket and fails.
    void parseArray(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at_;
        skipWhitespace();
        if (takeWord("]")) {
            return;
        }
        while (true) {
            value.items.push_back(parseValue(depth + 1));
            skipWhitespace();
            if (takeWord("]")) {
                return;
            }
            if (!takeWord(",")) {
                fail("a comma or a closing bracket must follow an array's item");
            }
        }
    }

    // Escapes are read as JSON writes them; a \u escape keeps only characters below 128 as they
    // are and stands for any other by "?", which no name or number the readers use holds.
    std::string parseString() {
        // Steps over the opening quote, which the callers have checked.
        ++at_;
        std::string result;
        while (true) {
            if (at_ >= text_.size()) {
                fail("a string is not closed");
            }
            const char c = text_[at_++];
            if (c == '"') {
                return result;
            }
            if (c != '\\') {
                // Bytes are copied unchanged, so UTF-8 text passes through as it is.
                result += c;
                continue;
            }
            // A backslash may be the last character of the text, so the end is checked again
            // before the next read.
            if (at_ >= text_.size()) {
                fail("a string is not closed");
            }
            const char escaped = text_[at_++];
            switch (escaped) {
            case 'n':
                result += '\n';
                break;
            case 't':
                result += '\t';
                break;
            case 'r':
                result += '\r';
                break;
            case 'b':
                result += '\b';
                break;
            case 'f':
                result += '\f';
                break;
            case 'u':
                result += unicodeEscape();
                break;
            // An escaped quote, backslash or slash stands for itself.
            default:
                result += escaped;
                break;
            }
        }
    }

    // The length is checked once, up front, so the loop can read four characters without further
    // checks. 0041 gives 65, "A"; 00e9 gives 233, which becomes "?".
    char unicodeEscape() {
        if (at_ + 4 > text_.size()) {
            fail("a \\u escape needs four hexadecimal digits");
        }
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            // 16 lies outside the range of a hexadecimal digit and marks a character that is not
            // one.
            const unsigned digit = h >= '0' && h <= '9'   ? static_cast<unsigned>(h - '0')
                                   : h >= 'a' && h <= 'f' ? static_cast<unsigned>(h - 'a' + 10)
                                   : h >= 'A' && h <= 'F' ? static_cast<unsigned>(h - 'A' + 10)
                                                          : 16U;
            if (digit == 16U) {
                fail("a \\u escape needs four hexadecimal digits");
            }
            code = code * 16U + digit;
        }
        return code < 128U ? static_cast<char>(code) : '?';
    }

    double parseNumber() {
        double number = 0.0;
        const std::size_t used = readDecimal(text_.substr(at_), number);
        // No characters used means no number starts here.
        if (used == 0) {
            fail("a value must be an object, an array, a string, a number, true, false or null");
        }
        // Keeps infinities and NaN out of the tree, so the readers can count on finite numbers.
        if (!std::isfinite(number)) {
            fail("a number beyond the range of a double");
        }
        at_ += used;
        return number;
    }

    std::string_view text_;
    const std::string& sourceName_;
    std::size_t at_ = 0;
};

} // namespace

// The pointer leads into this value's own map, so it holds only while this value lives and the
// member stays in place.
const JsonValue* JsonValue::member(const std::string& name) const {
    if (kind != Kind::Object) {
        return nullptr;
    }
    const auto found = members.find(name);
    return found == members.end() ? nullptr : &found->second;
}

// The parser lasts for this call alone; the tree owns its strings, so the text may go afterwards.
JsonValue parseJson(std::string_view text, const std::string& sourceName) {
    return JsonParser(text, sourceName).parseDocument();
}

} // namespace vorlan
