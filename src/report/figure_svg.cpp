/*
 * Puts a finished drawing on the page and, below it, a link that carries the same drawing as a
 * file. The page gets the markup unchanged; a copy goes through standaloneSvg, which rewrites its
 * opening tag and adds a style element, and then through base64Text into the link's data: address.
 * The tag is edited by plain text search, not by an XML parser, so attributes must be in double
 * quotes with a blank before each name. Nothing is kept between calls.
 */
#include "report/figure_svg.h"

#include "report/html_text.h"

#include <array>
#include <cstdint>

namespace vorlan {

namespace {

// ` name="`, the start of the attribute in a tag.
std::string attributeKey(std::string_view name) {
    // The leading blank makes the key match a whole attribute name: looking for "width" must not
    // stop at "stroke-width".
    std::string key(1, ' ');
    key.append(name);
    key.append("=\"");
    return key;
}

// The value of attribute `name` in the tag `tag`, empty when it has none.
std::string_view attributeOf(std::string_view tag, std::string_view name) {
    const std::string key = attributeKey(name);
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t from = at + key.size();
    const std::size_t to = tag.find('"', from);
    return to == std::string_view::npos ? std::string_view() : tag.substr(from, to - from);
}

// The tag without attribute `name`.
std::string withoutAttribute(std::string tag, std::string_view name) {
    const std::string key = attributeKey(name);
    const std::size_t at = tag.find(key);
    if (at != std::string::npos) {
        const std::size_t to = tag.find('"', at + key.size());
        // The closing quote goes too, hence the + 1. A value that is not closed takes the rest of
        // the tag with it.
        tag.erase(at, to == std::string::npos ? std::string::npos : to + 1 - at);
    }
    return tag;
}

} // namespace

std::string figureFileName(const RunSettings& settings, std::string_view figure) {
    const std::string& prefix = settings.outputPrefix;
    const std::size_t slash = prefix.find_last_of("/\\"); // a Windows path may use either
    const std::string base = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    // A prefix that ends in a separator, such as "out/", leaves an empty base and gives
    // "vorlan_tree.svg" for the figure "tree".
    return (base.empty() ? std::string("vorlan") : base) + "_" + std::string(figure) + ".svg";
}

std::string standaloneSvg(std::string_view pageSvg) {
    const std::size_t open = pageSvg.find("<svg");
    // The first ">" is taken as the end of the tag, so no attribute value of the opening tag may
    // hold a bare one. Without an "<svg" this search starts at npos and fails as well, and the
    // text is returned as it came.
    const std::size_t close = pageSvg.find('>', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return std::string(pageSvg);
    }
    std::string tag(pageSvg.substr(open, close - open)); // "<svg ..." without its ">"
    if (attributeOf(tag, "width").find('%') != std::string_view::npos) {
        // A share of the page means nothing in a file of its own: the drawing's own size instead.
        const std::string box(attributeOf(tag, "viewBox"));
        // The view box was copied beforehand because attributeOf returns a view into tag, which is
        // replaced here.
        tag = withoutAttribute(withoutAttribute(withoutAttribute(tag, "width"), "height"), "style");
        // In "0 0 640 480" third is the blank before 640 and fourth the one before 480. With a
        // single blank, third is npos, and third + 1 wraps to 0, so the next search finds that
        // blank again; this is why both are tested.
        const std::size_t third = box.find(' ', box.find(' ') + 1);
        const std::size_t fourth = box.find(' ', third + 1);
        if (third != std::string::npos && fourth != std::string::npos) {
            tag += " width=\"" + box.substr(third + 1, fourth - third - 1) + "\" height=\"" +
                   box.substr(fourth + 1) + "\"";
        }
    }
    if (attributeOf(tag, "xmlns").empty()) {
        // Position 4 is just past "<svg", ahead of the other attributes.
        tag.insert(4, " xmlns=\"http://www.w3.org/2000/svg\"");
    }
    std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    file += tag;
    file += ">\n<style>text { font-family: ";
    file += kPageFont;
    file += "; }</style>";
    file += pageSvg.substr(close + 1);
    if (file.back() != '\n') {
        file += '\n';
    }
    return file;
}

std::string base64Text(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The figures run to megabytes: whole groups of three bytes are written straight into the
    // text, sized at the start, and only the last group is padded.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    // Five bytes give 8 characters of text and whole = 3: the loop writes four digits, the
    // remaining two bytes three more, and the last "=" stays from the initial fill.
    const std::size_t whole = bytes.size() / 3 * 3;
    char* out = text.data();
    for (std::size_t i = 0; i < whole; i += 3, out += 4) {
        // The casts to unsigned char matter: where char is signed, a byte above 0x7F would be
        // sign-extended and spill into the other bytes of the group.
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16U |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]))
                                        << 8U |
                                    static_cast<unsigned char>(bytes[i + 2]);
        out[0] = kDigits[group >> 18U];
        out[1] = kDigits[(group >> 12U) & 0x3FU];
        out[2] = kDigits[(group >> 6U) & 0x3FU];
        out[3] = kDigits[group & 0x3FU];
    }
    const std::size_t count = bytes.size() - whole;
    if (count > 0) {
        // The absent bytes count as zero. The single byte "M" (0x4D) makes the group 0x4D0000,
        // whose first two digits are 19 and 16, so the text is "TQ==".
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[whole])) << 16U;
        if (count == 2) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[whole + 1])) << 8U;
        }
        out[0] = kDigits[group >> 18U];
        out[1] = kDigits[(group >> 12U) & 0x3FU];
        if (count == 2) {
            out[2] = kDigits[(group >> 6U) & 0x3FU];
        }
    }
    return text;
}

void writeSvgDownload(std::ostream& page, std::string_view fileText, const std::string& fileName) {
    page << "<p class=\"svg-download\"><a download=\"" << escapeHtml(fileName)
         << "\" href=\"data:image/svg+xml;base64," << base64Text(fileText) << "\">Save the figure as SVG ("
         << escapeHtml(fileName) << ")</a></p>\n";
}

void writeFigureSvg(std::ostream& page, std::string_view pageSvg, const std::string& fileName) {
    page << "<div class=\"scroll\">" << pageSvg << "</div>\n";
    writeSvgDownload(page, standaloneSvg(pageSvg), fileName);
}

} // namespace vorlan
