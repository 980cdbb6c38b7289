// Test helper: a small check that a text is well-formed XML (one root element, tags nested and closed,
// attributes quoted, "<" and "&" only as markup or entities).
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace tntlite::testing {

// Each "&" needs a later ";" with one of the five predefined names between them, or "#" and at
// least one more character; what follows the "#" is not examined.
inline bool validEntities(const std::string& text) {
    for (std::size_t i = text.find('&'); i != std::string::npos; i = text.find('&', i + 1)) {
        const std::size_t end = text.find(';', i);
        if (end == std::string::npos) {
            return false;
        }
        const std::string name = text.substr(i + 1, end - i - 1);
        const bool numeric = name.size() > 1 && name[0] == '#';
        if (!numeric && name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
            return false;
        }
    }
    // Text between tags is cut at the next "<" and cannot hold one, so this test matters for
    // attribute values.
    return text.find('<') == std::string::npos;
}

// Walks the text tag by tag, keeping the names of the open elements on a stack. problem is written
// only when the result is false.
inline bool isWellFormedXml(const std::string& xml, std::string& problem) {
    std::size_t p = 0;
    if (xml.compare(0, 5, "<?xml") == 0) {
        // The declaration is skipped without being read, and is recognised only at the very start.
        p = xml.find("?>");
        if (p == std::string::npos) {
            problem = "unterminated declaration";
            return false;
        }
        p += 2;
    }
    std::vector<std::string> open;
    int roots = 0;
    while (p < xml.size()) {
        const std::size_t tag = xml.find('<', p);
        const std::string text = xml.substr(p, tag == std::string::npos ? std::string::npos : tag - p);
        // Outside the root element only white space may stand, so "<a/>x" is refused. The test
        // comes before the break below, so that text after the last tag is checked as well.
        if (!validEntities(text) ||
            (open.empty() && text.find_first_not_of(" \n\r\t") != std::string::npos)) {
            problem = "bad text: " + text.substr(0, 60);
            return false;
        }
        if (tag == std::string::npos) {
            break;
        }
        // A tag ends at the first ">", even inside quotes, so attribute values have to write it as
        // an entity.
        const std::size_t close = xml.find('>', tag);
        if (close == std::string::npos) {
            problem = "unterminated tag";
            return false;
        }
        std::string inside = xml.substr(tag + 1, close - tag - 1);
        p = close + 1;
        if (!inside.empty() && inside[0] == '/') {
            // The closing name must equal the innermost open one exactly; "</a >" does not close
            // "a".
            if (open.empty() || open.back() != inside.substr(1)) {
                problem = "mismatched </" + inside.substr(1) + ">";
                return false;
            }
            open.pop_back();
            continue;
        }
        const bool selfClosing = !inside.empty() && inside.back() == '/';
        // The slash is removed so that the attribute loop does not take it for the start of an
        // attribute.
        if (selfClosing) {
            inside.pop_back();
        }
        std::size_t i = 0;
        while (i < inside.size() &&
               (std::isalnum(static_cast<unsigned char>(inside[i])) || inside[i] == ':')) {
            ++i;
        }
        const std::string name = inside.substr(0, i);
        // Comments, CDATA sections and DOCTYPE begin with "!", which is no name character, so they
        // are refused here.
        if (name.empty()) {
            problem = "tag without a name";
            return false;
        }
        while (i < inside.size()) {
            while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) {
                ++i;
            }
            if (i == inside.size()) {
                break;
            }
            const std::size_t equals = inside.find('=', i);
            // The quote must follow the equals sign directly, and only double quotes count. The
            // size test keeps the index inside the string.
            if (equals == std::string::npos || equals + 1 >= inside.size() || inside[equals + 1] != '"') {
                problem = "unquoted attribute in <" + name + ">";
                return false;
            }
            const std::size_t end = inside.find('"', equals + 2);
            if (end == std::string::npos || !validEntities(inside.substr(equals + 2, end - equals - 2))) {
                problem = "bad attribute value in <" + name + ">";
                return false;
            }
            i = end + 1;
        }
        // An element opened on an empty stack is a root, self-closing or not: "<a/><b/>" counts
        // two and fails at the end.
        if (open.empty()) {
            ++roots;
        }
        if (!selfClosing) {
            open.push_back(name);
        }
    }
    if (!open.empty() || roots != 1) {
        problem = open.empty() ? "not exactly one root element" : "unclosed <" + open.back() + ">";
        return false;
    }
    return true;
}

} // namespace tntlite::testing
