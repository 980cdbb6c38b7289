/*
 * Checks the text of an HTML results page by plain string search, without parsing the HTML.
 * Payloads of data links are stripped before the search for outside references, since a base-64
 * text may hold "//" by chance. The figure check works the other way: it decodes each payload back
 * to the SVG file a reader would save and tests that. Both checks stop at the first fault and
 * return it as the assertion's message.
 */
#include "common/page_check.h"

#include "common/xml_check.h"

#include <set>

namespace vorlan::testing {

std::string withoutDataLinks(std::string_view html) {
    std::string kept;
    std::size_t at = 0;
    for (std::size_t found = html.find("\"data:", at); found != std::string_view::npos;
         found = html.find("\"data:", at)) {
        kept.append(html.substr(at, found + 6 - at)); // up to and with "data:"
        const std::size_t end = html.find('"', found + 1);
        // Resuming on the closing quote, not after it, keeps that quote: src="data:AB" becomes
        // src="data:". A link with no closing quote loses the rest of the page.
        at = end == std::string_view::npos ? html.size() : end;
    }
    kept.append(html.substr(at));
    return kept;
}

std::string fromBase64(std::string_view text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned int group = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t value = digits.find(c);
        if (value == std::string::npos) {
            continue; // "=" padding
        }
        // Older bits shift out of the top of the unsigned group harmlessly, as just the low bits +
        // 6 matter. For "TW" the values 19 and 22 give 1238 with 12 bits held; shifting right by 4
        // yields 77, the byte 'M', and 4 bits wait for the next digit.
        group = (group << 6U) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> static_cast<unsigned int>(bits)) & 0xFFU);
        }
    }
    return bytes;
}

::testing::AssertionResult refersToNothingOutside(std::string_view html) {
    // The search is literal and case-sensitive, so even an xmlns attribute with an http address,
    // written in the page's own markup, counts as a reference.
    const std::string page = withoutDataLinks(html);
    for (const char* reference : {"http", "//", "src=", "<link"}) {
        std::size_t at = page.find(reference);
        // A picture carried in the page itself is no reference.
        while (at != std::string::npos && page.compare(at, 11, "src=\"data:\"") == 0) {
            at = page.find(reference, at + 1);
        }
        if (at != std::string::npos) {
            return ::testing::AssertionFailure() << "the page holds \"" << reference << "\": ..."
                                                 << page.substr(at < 80 ? 0 : at - 80, 160);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult everyFigureCanBeSaved(std::string_view html) {
    const std::string_view linkStart = "<p class=\"svg-download\"><a download=\"";
    const std::string_view dataStart = "\" href=\"data:image/svg+xml;base64,";
    std::set<std::string> names;
    int figures = 0;
    for (std::size_t at = html.find("<figure"); at != std::string_view::npos;
         at = html.find("<figure", at + 1)) {
        ++figures;
        const std::size_t end = html.find("</figure>", at);
        // Limiting the search to this figure keeps a download link of the next one from being
        // counted here. Without a closing tag the slice runs to the end of the page.
        const std::string_view figure = html.substr(at, end - at);
        const std::size_t link = figure.find(linkStart);
        if (link == std::string_view::npos || figure.find(linkStart, link + 1) != std::string_view::npos) {
            return ::testing::AssertionFailure()
                   << "figure " << figures << " has not one SVG download: " << figure.substr(0, 200);
        }
        const std::size_t nameFrom = link + linkStart.size();
        const std::size_t data = figure.find(dataStart, nameFrom);
        const std::string name(figure.substr(nameFrom, data - nameFrom));
        const std::size_t dataFrom = data + dataStart.size();
        const std::string file = fromBase64(figure.substr(dataFrom, figure.find('"', dataFrom) - dataFrom));
        // insert() reports false in second for a name already in the set.
        if (!names.insert(name).second) {
            return ::testing::AssertionFailure() << "two figures are saved as " << name;
        }
        // The trajectory drawing is saved as the run wrote it; the page's own figures name its font.
        const bool runsDrawing = name.find("_traj.svg") != std::string::npos;
        // The length test comes first: it demands a character before ".svg" and keeps size() - 4
        // from wrapping below zero on a shorter name.
        if (name.size() < 5 || name.substr(name.size() - 4) != ".svg" ||
            file.find("xmlns=\"http://www.w3.org/2000/svg\"") == std::string::npos ||
            (!runsDrawing && file.find("font-family: \"DejaVu Sans\"") == std::string::npos)) {
            return ::testing::AssertionFailure()
                   << name << " is not a standalone SVG: " << file.substr(0, 300);
        }
        if (const ::testing::AssertionResult xml = isWellFormedXml(file); !xml) {
            return ::testing::AssertionFailure() << name << ": " << xml.message();
        }
    }
    // Without this, a page that lost its figures would pass, as the loop would have had nothing to
    // refuse.
    if (figures == 0) {
        return ::testing::AssertionFailure() << "the page has no figure";
    }
    return ::testing::AssertionSuccess() << figures << " figures";
}

} // namespace vorlan::testing
