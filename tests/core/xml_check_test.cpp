/*
 * Feeds the checker whole documents and looks only at whether its error text is empty, so the
 * wording of a fault can change freely.
 */
#include "core/xml_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorlan::firstXmlError;

TEST(XmlCheck, AcceptsWellFormedDocuments) {
    // Covers blanks around "=", single quotes, character references, an internal DTD subset, and
    // markup characters inside CDATA.
    const std::vector<std::string> documents = {
        "<svg/>",
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<svg a = \"1\" b='2' >text &amp; &#60; &#x3e;<g/></svg>\n",
        "<!DOCTYPE svg [<!ENTITY x \"y\">]><svg><![CDATA[<&>]]><?pi x?><!-- -->\n</svg >",
        "<a><b><c/></b><b>x</b></a>",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        EXPECT_EQ(firstXmlError(document), "");
    }
}

TEST(XmlCheck, FindsFaults) {
    // Nearly every entry holds one fault, such as a repeated attribute, no blank between
    // attributes, an undeclared entity or a second root element.
    const std::vector<std::string> documents = {
        "",
        "text",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "<a x=1/>",
        "<a x=\"1\"y=\"2\"/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a x=\"<\"/>",
        "<a>fish & chips</a>",
        "<a>&nbsp;</a>",
        "<a>&#;</a>",
        "<a>]]></a>",
        "<a><!-- x </a>",
        "< a/>",
        "<a/>trailing",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        EXPECT_NE(firstXmlError(document), "");
    }
}

} // namespace
