#include "report/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names from the user's files go into the page's markup: nothing in them may start markup, end an
// attribute, or make the page invalid text.
TEST(EscapeHtml, MakesAnyNameSafeMarkup) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"plain", "Bufo arenarum", "Bufo arenarum"},
        {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"ampersand and quotes", "A&B \"x\" 'y'", "A&amp;B &quot;x&quot; &#39;y&#39;"},
        {"UTF-8 kept",
         "Pe\xC3\xB1"
         "a \xE2\x80\x93 \xF0\x9F\x90\xB8",
         "Pe\xC3\xB1"
         "a \xE2\x80\x93 \xF0\x9F\x90\xB8"},
        {"Windows-1252 byte read as Latin-1",
         "Pe\xF1"
         "a",
         "Pe&#xF1;a"},
        {"lone continuation byte",
         "a\x80"
         "b",
         "a&#x80;b"},
        {"overlong form", "\xC0\xAF", "&#xC0;&#xAF;"},
        {"truncated sequence at the end", "x\xE2\x80", "x&#xE2;&#x80;"},
        {"control characters",
         std::string("a\x01"
                     "b\x7F"
                     "c\0d",
                     7),
         "a&#xFFFD;b&#xFFFD;c&#xFFFD;d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vorlan::escapeHtml(c.text), c.escaped);
    }
}

} // namespace
