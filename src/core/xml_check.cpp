/*
 * Walks once through an XML text and reports the first place where it breaks a rule. A Checker
 * holds one position, pos_, which its methods share: each expects it at the start of its own piece
 * of syntax and leaves it just behind. Callers look ahead with startsWith before choosing a
 * method, so many methods step over their opening characters unchecked. A fault is thrown as
 * XmlFault, which firstXmlError turns into the returned message. Nothing is built from the
 * document; names are kept only to match tags and find repeated attributes.
 */
#include "core/xml_check.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace vorlan {

namespace {

// The offset goes into the message itself: "<a></b>" gives "end tag does not match <a> at byte 6",
// the position just after the wrong name.
class XmlFault : public std::runtime_error {
  public:
    XmlFault(const std::string& what, std::size_t offset)
        : std::runtime_error(what + " at byte " + std::to_string(offset)) {}
};

// Bytes from 0x80 up are accepted, so UTF-8 names pass without being decoded. The cast is needed
// because char may be signed.
bool isNameStart(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A cursor over the document that checks one production at a time and throws on the first fault.
class Checker {
  public:
    // Both the text and the check are only referred to, so they must outlive the checker.
    Checker(std::string_view text, const AttributeCheck* check) : text_(text), check_(check) {}

    void document() {
        // The declaration is read like any processing instruction; its version and encoding are
        // not examined.
        if (startsWith("<?xml")) {
            processingInstruction();
        }
        misc();
        if (startsWith("<!DOCTYPE")) {
            doctype();
            misc();
        }
        // The end is tested first, so that text_[pos_] is not read past the text; element() relies
        // on the "<" found here.
        if (atEnd() || text_[pos_] != '<') {
            fail("expected the root element");
        }
        element();
        misc();
        if (!atEnd()) {
            fail("content after the root element");
        }
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // pos_ may equal the text's length, which gives an empty view, but must not pass it, or substr
    // throws.
    bool startsWith(std::string_view s) const { return text_.substr(pos_).starts_with(s); }
    [[noreturn]] void fail(const std::string& what) const { throw XmlFault(what, pos_); }

    void expect(std::string_view s) {
        if (!startsWith(s)) {
            fail("expected \"" + std::string(s) + "\"");
        }
        pos_ += s.size();
    }

    // The result tells startTag whether a blank separated two attributes.
    bool skipBlanks() {
        const std::size_t start = pos_;
        while (!atEnd() && isXmlBlank(text_[pos_])) {
            ++pos_;
        }
        return pos_ > start;
    }

    // When `end` is missing, the fault names the place where the search began, not the end of the
    // text.
    void skipPast(std::string_view end, const std::string& what) {
        const std::size_t found = text_.find(end, pos_);
        if (found == std::string_view::npos) {
            fail("unterminated " + what);
        }
        pos_ = found + end.size();
    }

    std::string name() {
        if (atEnd() || !isNameStart(text_[pos_])) {
            fail("expected a name");
        }
        const std::size_t start = pos_;
        while (!atEnd() && isNameChar(text_[pos_])) {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    void misc() {
        for (;;) {
            skipBlanks();
            if (startsWith("<!--")) {
                comment();
            } else if (startsWith("<?")) {
                processingInstruction();
            } else {
                return;
            }
        }
    }

    void comment() {
        // Stepping over "<!--" first keeps its dashes from counting as the closing ones. The next
        // "--" must then belong to "-->", so "<!-- a -- b -->" is refused.
        pos_ += 4;
        const std::size_t found = text_.find("--", pos_);
        if (found == std::string_view::npos) {
            fail("unterminated comment");
        }
        pos_ = found;
        expect("-->");
    }

    void processingInstruction() {
        pos_ += 2;
        name();
        skipPast("?>", "processing instruction");
    }

    void doctype() {
        pos_ += 9;
        for (; !atEnd() && text_[pos_] != '>'; ++pos_) {
            if (text_[pos_] == '[') {
                skipPast("]", "document type subset");
                // skipPast stops behind the "]", and the loop is about to advance again; without
                // this step back, the ">" of "]>" would be jumped over.
                --pos_;
            }
        }
        expect(">");
    }

    // "&name;" with a predefined entity, or a character reference.
    void reference() {
        ++pos_;
        // "#x" has to be tried before "#", since "&#x41;" begins with both.
        if (startsWith("#x")) {
            pos_ += 2;
            digits("0123456789abcdefABCDEF");
        } else if (startsWith("#")) {
            ++pos_;
            digits("0123456789");
        } else {
            static const std::set<std::string> predefined{"amp", "lt", "gt", "quot", "apos"};
            // name() has already moved on, so the offset reported for an undeclared entity is the
            // one just behind its name.
            if (predefined.count(name()) == 0) {
                fail("undeclared entity");
            }
        }
        expect(";");
    }

    void digits(std::string_view allowed) {
        const std::size_t start = pos_;
        while (!atEnd() && allowed.find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
        }
        if (pos_ == start) {
            fail("empty character reference");
        }
    }

    void attributeValue() {
        if (atEnd() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
            fail("attribute value without quotes");
        }
        // Only the same kind of quote ends the value; the other kind may stand inside it.
        const char quote = text_[pos_++];
        while (!atEnd() && text_[pos_] != quote) {
            if (text_[pos_] == '<') {
                fail("\"<\" in an attribute value");
            }
            if (text_[pos_] == '&') {
                reference();
            } else {
                ++pos_;
            }
        }
        if (atEnd()) {
            fail("unterminated attribute value");
        }
        ++pos_;
    }

    // The start tag; true when it closes itself ("/>").
    bool startTag(std::string& tagName) {
        ++pos_;
        tagName = name();
        std::set<std::string> attributes;
        for (;;) {
            // Blanks are optional before ">" and "/>" but required before an attribute, so the
            // answer is kept until both ends are ruled out: in <a b="1"c="2"> the fault is at c.
            const bool blank = skipBlanks();
            if (startsWith("/>")) {
                pos_ += 2;
                return true;
            }
            if (startsWith(">")) {
                ++pos_;
                return false;
            }
            if (!blank) {
                fail("expected a blank before an attribute");
            }
            const std::size_t attributeStart = pos_;
            const std::string attribute = name();
            // insert reports false in `second` when the name is already in the set.
            if (!attributes.insert(attribute).second) {
                fail("repeated attribute");
            }
            skipBlanks();
            expect("=");
            skipBlanks();
            // With the opening quote of "12" at byte 10, the value starts at 11 and attributeValue
            // leaves pos_ at 14, so the length is 14 - 1 - 11 = 2.
            const std::size_t valueStart = pos_ + 1;
            attributeValue();
            checkAttribute(tagName, attribute, text_.substr(valueStart, pos_ - 1 - valueStart),
                           attributeStart);
        }
    }

    void checkAttribute(const std::string& element, const std::string& attribute, std::string_view value,
                        std::size_t offset) const {
        if (check_ == nullptr) {
            return;
        }
        // The value goes to the check as written, with references such as "&amp;" not replaced.
        const std::string fault = (*check_)(element, attribute, value);
        if (!fault.empty()) {
            throw XmlFault(fault, offset);
        }
    }

    void endTag(const std::string& open) {
        pos_ += 2;
        // The name must follow "</" directly; blanks are allowed only after it.
        if (name() != open) {
            fail("end tag does not match <" + open + ">");
        }
        skipBlanks();
        expect(">");
    }

    // element() calls this only before the end of the text and away from a "<", so reading
    // text_[pos_] is valid.
    void textCharacter() {
        if (startsWith("]]>")) {
            fail("\"]]>\" in text");
        }
        if (text_[pos_] == '&') {
            reference();
        } else {
            ++pos_;
        }
    }

    // An element and everything inside it, with a stack of open tags instead of recursion.
    void element() {
        // The one empty string is the slot that startTag fills with the root's name. For
        // "<a><b/></a>" the stack goes from a to a, b, back to a, then empty, which ends the loop.
        std::vector<std::string> open(1);
        if (startTag(open.back())) {
            return;
        }
        while (!open.empty()) {
            if (atEnd()) {
                fail("unclosed element <" + open.back() + ">");
            }
            // The longer openings are tried before the bare "<", which would match them too. Other
            // markup such as "<!DOCTYPE" reaches startTag and fails there for want of a name.
            if (startsWith("</")) {
                endTag(open.back());
                open.pop_back();
            } else if (startsWith("<!--")) {
                comment();
            } else if (startsWith("<![CDATA[")) {
                skipPast("]]>", "CDATA section");
            } else if (startsWith("<?")) {
                processingInstruction();
            } else if (startsWith("<")) {
                open.emplace_back();
                if (startTag(open.back())) {
                    open.pop_back();
                }
            } else {
                textCharacter();
            }
        }
    }

    std::string_view text_;
    const AttributeCheck* check_;
    std::size_t pos_ = 0;
};

} // namespace

std::string firstXmlError(std::string_view document) {
    // The null pointer becomes an empty AttributeCheck, which selects the overload below.
    return firstXmlError(document, nullptr);
}

std::string firstXmlError(std::string_view document, const AttributeCheck& check) {
    try {
        // An empty function is passed on as a null pointer, because calling it would throw. Only
        // XmlFault is caught, so an exception thrown by the check itself reaches the caller.
        Checker(document, check ? &check : nullptr).document();
    } catch (const XmlFault& fault) {
        return fault.what();
    }
    return "";
}

} // namespace vorlan
