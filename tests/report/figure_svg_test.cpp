/*
 * Checks the steps that turn a drawing in the report page into an SVG file the reader can save:
 * base64 encoding, completing the <svg> element so it stands alone, naming the file and writing
 * the download link. The tests work on short literal strings and compare the resulting text.
 */
#include "report/figure_svg.h"

#include "common/page_check.h"
#include "common/xml_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace vorlan;
using vorlan::testing::fromBase64;
using vorlan::testing::isWellFormedXml;

TEST(FigureSvg, EncodesBase64WithPaddingAndEveryByte) {
    // Lengths of one to four bytes cover both paddings and none. The last case needs its explicit
    // length of 3, or the string would end before the zero byte.
    const struct {
        std::string bytes, text;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\0", 3), "//4A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64Text(c.bytes), c.text) << c.text;
        EXPECT_EQ(fromBase64(base64Text(c.bytes)), c.bytes) << c.text;
    }
}

// A drawing sized as a share of the page gets its own size in the file; one sized in pixels
// keeps it. Both name the SVG namespace and the page's font, and stay well-formed.
TEST(FigureSvg, MakesThePagesDrawingAFileOfItsOwn) {
    const std::string shared =
        standaloneSvg("<svg class=\"tree\" width=\"100%\" viewBox=\"0 0 1132.0 480.5\" "
                      "role=\"img\"><text x=\"1\">a &amp; b</text></svg>\n");
    // The 100% width is removed, not joined by a second one, as XML forbids repeating an
    // attribute; 1132.0 and 480.5 come from the view box.
    EXPECT_NE(shared.find("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"tree\" viewBox=\"0 0 1132.0 "
                          "480.5\" role=\"img\" width=\"1132.0\" height=\"480.5\">"),
              std::string::npos)
        << shared;
    const std::string fixed =
        standaloneSvg("<svg width=\"300\" height=\"200\" viewBox=\"0 0 300 200\"></svg>");
    EXPECT_NE(fixed.find(" width=\"300\" height=\"200\""), std::string::npos);
    for (const std::string& file : {shared, fixed}) {
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
        EXPECT_NE(file.find("<style>text { font-family: \"DejaVu Sans\""), std::string::npos);
        EXPECT_TRUE(isWellFormedXml(file));
    }
}

TEST(FigureSvg, NamesTheFileAfterThePrefixWithoutItsFolders) {
    RunSettings settings;
    settings.outputPrefix = "runs/2024/frogs";
    EXPECT_EQ(figureFileName(settings, "tree"), "frogs_tree.svg");
    settings.outputPrefix = "frogs";
    EXPECT_EQ(figureFileName(settings, "shapes"), "frogs_shapes.svg");
    // Backslashes separate folders too, as in Windows paths.
    settings.outputPrefix = "C:\\runs\\frogs";
    EXPECT_EQ(figureFileName(settings, "tree"), "frogs_tree.svg");
    std::ostringstream page;
    // Unescaped, this quote would end the download attribute early.
    settings.outputPrefix = "a\"b";
    writeSvgDownload(page, "<svg/>", figureFileName(settings, "tree"));
    EXPECT_NE(page.str().find("download=\"a&quot;b_tree.svg\""), std::string::npos) << page.str();
}

} // namespace
