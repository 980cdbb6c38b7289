/*
 * Turns a tagged tree into an SVG document on a stream. The tags are split and measured first,
 * because the longest one can stretch the length of a branch level; the layout then gives each
 * node its coordinates, and the canvas size follows from those. Output runs background, branches,
 * tags, terminal names, caption, so text is painted over the lines. The tables are indexed by node
 * number, and terminals hold the lowest numbers, so taxon names share that index.
 */
#include "tree_drawing.h"

#include "table_index.h"
#include "text_format.h"

#include <algorithm>
#include <cstdio>

namespace tntlite {
namespace {

constexpr double kMargin = 20.0;
constexpr double kTagFontSize = 12.0;
constexpr double kNameFontSize = 14.0;
constexpr double kCaptionFontSize = 14.0;
// Rough advance of one character of a sans-serif font, per pixel of font size, to size the canvas.
constexpr double kCharacterWidth = 0.6;

// Text for XML: markup characters escaped, control characters dropped, bytes that are not UTF-8 read
// as Latin-1 (names often come from files written in a Windows code page).
std::string escapeXml(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (byte >= 0x20) {
                    out += static_cast<char>(byte);
                }
            }
            continue;
        }
        // Bytes 0x80 to 0xC1 cannot begin a UTF-8 sequence; they get length 0 and go to the
        // Latin-1 branch.
        const int length = byte >= 0xF0 && byte < 0xF8   ? 4
                           : byte >= 0xE0                ? 3
                           : byte >= 0xC2 && byte < 0xE0 ? 2
                                                         : 0;
        // The sequence must fit in the text before the loop looks at its later bytes, which must
        // each have the form 10xxxxxx.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + at(k)]) & 0xC0) == 0x80;
        }
        if (valid) {
            out.append(text, i, at(length));
            // The loop's own increment steps over the last byte of the sequence.
            i += at(length - 1);
        } else {
            // Latin-1 codes equal the Unicode code points, so two UTF-8 bytes are enough: a lone
            // 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string displayName(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// Counts bytes, so a two-byte letter counts twice and the estimate comes out wider. Four ASCII
// characters at size 12 give 28.8.
double textWidth(const std::string& text, double fontSize) {
    return static_cast<double>(text.size()) * fontSize * kCharacterWidth;
}

struct Layout {
    std::vector<double> x, y;
    double tipX = 0.0;
    double bottom = 0.0;
};

// Terminals one below the other in the order the tree gives them, every group half way between its
// first and last member, and each node as far left as its height above the tips: the tips line up.
Layout layOut(const Tree& tree, const DrawingOptions& options, double unit) {
    const int n = tree.nodeCount();
    Layout layout;
    layout.x.assign(at(n), 0.0);
    layout.y.assign(at(n), 0.0);
    std::vector<int> height(at(n), 0);
    const std::vector<int> order = topDownOrder(tree);
    // Going backwards, a node's children already have their final heights when it is reached. For
    // (0 (1 2)) the tips get 0, the inner group 1 and the root 2.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        for (const int child : tree.children[at(*it)]) {
            height[at(*it)] = std::max(height[at(*it)], height[at(child)] + 1);
        }
    }
    // Leaves room above the first row for a tag, which sits legendUp higher than its branch.
    const double top = kMargin + kTagFontSize + options.legendUp;
    // The extra third of a unit holds the short stem drawn to the left of the root.
    const double left = kMargin + unit / 3.0;
    int placed = 0;
    std::vector<int> stack{tree.root()};
    std::vector<int> preorder;
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        preorder.push_back(v);
        const auto& children = tree.children[at(v)];
        // Pushed last to first, so the first child is popped next and the terminals come out in
        // the order of the tree text.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.push_back(*child);
        }
    }
    for (const int v : preorder) {
        if (tree.isTerminal(v)) {
            // Rows depend on the terminals met so far, not on their numbers. With the default
            // options three terminals lie at 42, 82 and 122.
            layout.y[at(v)] = top + placed * options.branchHeight;
            ++placed;
        }
    }
    // Reversed preorder places members before their group. Members between the first and last have
    // no influence: children at 40, 80 and 160 put the group at 100.
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
        const auto& children = tree.children[at(*it)];
        if (!children.empty()) {
            layout.y[at(*it)] = (layout.y[at(children.front())] + layout.y[at(children.back())]) / 2.0;
        }
    }
    const int rootHeight = height[at(tree.root())];
    for (int v = 0; v < n; ++v) {
        // Height 0 lands on tipX whatever the depth of the terminal, so a terminal joined near the
        // root gets a branch several units long.
        layout.x[at(v)] = left + (rootHeight - height[at(v)]) * unit;
    }
    layout.tipX = left + rootHeight * unit;
    layout.bottom = top + (placed - 1) * options.branchHeight;
    return layout;
}

std::string colourOf(const TagParts& parts, const DrawingOptions& options) {
    if (!options.colour || !parts.hasColour) {
        return "rgb(0,0,0)";
    }
    return formatText("rgb(%d,%d,%d)", parts.red, parts.green, parts.blue);
}

} // namespace

TagParts splitTag(const std::string& tag) {
    TagParts parts;
    int red = 0, green = 0, blue = 0, used = 0;
    // sscanf returns 3 even when the slash is absent, but %n is stored only after the slash has
    // matched, hence the test on used. "(255,0,0)/95" sets used to 10 and leaves "95" as text.
    if (std::sscanf(tag.c_str(), "(%d,%d,%d)/%n", &red, &green, &blue, &used) == 3 && used > 0) {
        parts.hasColour = true;
        parts.red = std::clamp(red, 0, 255);
        parts.green = std::clamp(green, 0, 255);
        parts.blue = std::clamp(blue, 0, 255);
        parts.text = tag.substr(static_cast<std::size_t>(used));
    } else {
        parts.text = tag;
    }
    return parts;
}

// Needs a tag entry for each node and a name for each terminal; both are indexed without a check.
void writeTreeDrawing(std::ostream& out, const Tree& tree, const std::vector<std::string>& taxonNames,
                      const DrawingOptions& options) {
    const int n = tree.nodeCount();
    std::vector<TagParts> tags;
    double longestTag = 0.0;
    double longestName = 0.0;
    for (int v = 0; v < n; ++v) {
        tags.push_back(splitTag(tree.tag[at(v)]));
        longestTag = std::max(longestTag, textWidth(tags.back().text, kTagFontSize));
        if (tree.isTerminal(v)) {
            longestName = std::max(longestName, textWidth(displayName(taxonNames[at(v)]), kNameFontSize));
        }
    }
    // A branch is at least as long as the longest tag written along it.
    const double unit = std::max(options.branchLength, longestTag + 12.0);
    const Layout layout = layOut(tree, options, unit);
    // The caption's baseline lies one row plus its font size below the last terminal, 176 when
    // that one is at 122. The space is kept even when there is no caption.
    const double captionY = layout.bottom + options.branchHeight + kCaptionFontSize;
    // The wider of the two wins: the tips with their longest name, or the caption starting at the
    // left margin.
    const double width = std::max(layout.tipX + options.textSeparation + longestName,
                                  kMargin + textWidth(options.caption, kCaptionFontSize)) +
                         kMargin;
    const double height = captionY + kMargin;

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << formatText("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                      "viewBox=\"0 0 %.0f %.0f\">\n",
                      width, height, width, height);
    out << formatText("<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width,
                      height);
    out << "<g fill=\"none\" stroke-width=\"3\" stroke-linecap=\"square\">\n";
    const int root = tree.root();
    // The root has no parent to be joined to, so it gets a black stem of a third of a unit; its
    // own tag is not drawn.
    out << formatText("<path d=\"M %.1f %.1f H %.1f\" stroke=\"rgb(0,0,0)\"/>\n",
                      layout.x[at(root)] - unit / 3.0, layout.y[at(root)], layout.x[at(root)]);
    for (int v = 0; v < n; ++v) {
        const int p = tree.parent[at(v)];
        if (p < 0) {
            continue;
        }
        // Runs from the parent vertically to the child's row, then right to the child. The
        // vertical part takes the child's colour too, so where siblings share a stretch, the
        // higher node number is painted on top.
        out << formatText("<path d=\"M %.1f %.1f V %.1f H %.1f\" stroke=\"%s\"/>\n", layout.x[at(p)],
                          layout.y[at(p)], layout.y[at(v)], layout.x[at(v)],
                          colourOf(tags[at(v)], options).c_str());
    }
    out << "</g>\n";
    out << formatText(
        "<g font-family=\"Helvetica, Arial, sans-serif\" font-size=\"%.0f\" fill=\"rgb(60,60,60)\">\n",
        kTagFontSize);
    for (int v = 0; v < n; ++v) {
        const int p = tree.parent[at(v)];
        if (p < 0 || tags[at(v)].text.empty()) {
            continue;
        }
        // Tags start 6 to the right of the parent; the 12 added to the longest tag in the unit
        // leaves about as much at the far end.
        out << formatText("<text x=\"%.1f\" y=\"%.1f\">", layout.x[at(p)] + 6.0,
                          layout.y[at(v)] - options.legendUp)
            << escapeXml(tags[at(v)].text) << "</text>\n";
    }
    out << "</g>\n";
    out << formatText(
        "<g font-family=\"Helvetica, Arial, sans-serif\" font-size=\"%.0f\" font-style=\"italic\" "
        "fill=\"black\">\n",
        kNameFontSize);
    for (int t = 0; t < tree.taxonCount; ++t) {
        // Text is placed by its baseline, so a third of the font size is added to centre the name
        // on its branch.
        out << formatText("<text x=\"%.1f\" y=\"%.1f\">", layout.tipX + options.textSeparation,
                          layout.y[at(t)] + kNameFontSize / 3.0)
            << escapeXml(displayName(taxonNames[at(t)])) << "</text>\n";
    }
    out << "</g>\n";
    if (!options.caption.empty()) {
        out << formatText("<text x=\"%.1f\" y=\"%.1f\" font-family=\"Helvetica, Arial, sans-serif\" "
                          "font-size=\"%.0f\" fill=\"black\">",
                          kMargin, captionY, kCaptionFontSize)
            << escapeXml(options.caption) << "</text>\n";
    }
    out << "</svg>\n";
}

} // namespace tntlite
