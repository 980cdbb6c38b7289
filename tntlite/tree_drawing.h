// The SVG drawing of a tagged tree (ttag &FILE.svg): a rectangular tree, each branch in the colour of
// its node's tag prefix "(r,g,b)/", the rest of the tag written above the branch, terminal names in
// italics, the caption below.
#pragma once

#include "tree.h"

#include <ostream>
#include <string>
#include <vector>

namespace tntlite {

struct DrawingOptions {
    double branchHeight = 40.0;   // bheight: vertical distance between terminals
    double legendUp = 10.0;       // legup: how far above its branch a tag's text sits
    double textSeparation = 20.0; // txtsep: gap between a terminal's tip and its name
    double branchLength = 80.0;   // blength: horizontal length of one branch level
    bool colour = false;          // color: draw branches in their tags' colours
    std::string caption;
};

struct TagParts {
    bool hasColour = false;
    int red = 0, green = 0, blue = 0;
    std::string text; // the tag after its colour prefix
};

// Splits "(r,g,b)/text" into its colour and text; a tag without that prefix is all text.
TagParts splitTag(const std::string& tag);

void writeTreeDrawing(std::ostream& out, const Tree& tree, const std::vector<std::string>& taxonNames,
                      const DrawingOptions& options);

} // namespace tntlite
