#include "results/tree_tags.h"

#include "core/text_format.h"

namespace vorlan {

// The two commands differ in their blanks as well as in their captions; both are kept as TNT
// has always been given them.
std::string treeDrawingScript(const std::string& svgName, int side) {
    if (side == kOnsetSide) {
        return formatText(
            "ttag &%s bheight 40   legup 10  txtsep 20  blength 80 color caption In Color Changes at "
            "the Begining of the Ontogeny. Blue= Truncated trajectories, Red= Extended trajectories "
            ";zz;  ",
            svgName.c_str());
    }
    return formatText(
        "ttag &%s bheight 40   legup 10   txtsep 20  blength 80  color caption In Color Changes at "
        "the End of the Ontogeny. Blue= Extended trajectories, Red= Truncated trajectories ;zz;  ",
        svgName.c_str());
}

} // namespace vorlan
