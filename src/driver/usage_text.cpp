/*
 * Prints the help text: a framed banner with the references, then the mandatory and the optional
 * arguments. The pieces open with their own line breaks and leave their last line unfinished, so
 * they join up in the order they are called and the text ends without a line break.
 */
#include "driver/command_line.h"

#include <string>
#include <string_view>

namespace vorlan {

namespace {

// Every row of the frame must fill this width between its edges, or the right edge goes out of
// line.
constexpr std::size_t kFrameWidth = 71; // characters between the frame's two edges

// The two leading blanks take the place of " |" in a framed row, so the dashes start right above
// the text area.
void printDashLine(std::ostream& out) {
    out << "\n  " << std::string(kFrameWidth, '-') << ' ';
}

// One line of the banner's frame with `text` centred in it.
void printFramedLine(std::ostream& out, std::string_view text) {
    // `text` must not be longer than kFrameWidth: the subtraction is unsigned and would wrap round
    // to a huge count of blanks.
    const std::size_t left = (kFrameWidth - text.size()) / 2;
    // Taken from what remains, so an odd blank goes to the right: 60 characters get 5 before and 6
    // after, while the 17 of "VORLAN developers" get 27 on both sides.
    const std::size_t right = kFrameWidth - text.size() - left;
    out << "\n |" << std::string(left, ' ') << text << std::string(right, ' ') << '|';
}

void printBanner(std::ostream& out) {
    printDashLine(out);
    // Spaced by hand: 25 + 19 + 27 makes 71, so a title of another length needs new counts here.
    out << "\n |" << std::string(25, ' ') << "* VORLAN v. alpha *" << std::string(27, ' ') << '|';
    printFramedLine(out, "Ancestral ontogenetic trajectories and heterochrony on a tree");
    printFramedLine(out, "VORLAN developers");
    printDashLine(out);
    out << "\n\n\n";
    out << "\n* References: "
        << "\n   Alberch, Gould, Oster & Wake 1979. Paleobiology 5: 296-317 (onset and offset heterochrony)"
        << "\n   Sankoff 1975. SIAM J. Appl. Math. 28: 35-42 (step-matrix optimisation)"
        << "\n   Farris 1970. Syst. Zool. 19: 83-92 (continuous characters)";
}

} // namespace

void printUsage(std::ostream& out) {
    printBanner(out);
    out << "\n\n* Mandatory arguments"
        << "\n\n -i \"myinputfile\"  Input data file "
        << "\n       Input files can be in \"tps\" or \"txt\" format, with the corresponding extension. If "
           "the data "
           "is in \"txt\" format"
        << "\n       the number of landmarks and dimensions (2-3) should follow the file name. If the file "
           "is not in "
           "the same folder than"
        << "\n       VORLAN, give the full path."
        << "\n\n -t \"mytreefile.tre\"   Input tree file "
        << "\n\n* Optional arguments"
        << "\n\n -c     Color tree branches with violet as intermediate color (Black as default)"
        << "\n\n -m     Color tree branches according to changes in Onsets (changes in Offsets as default)"
        << "\n\n -o     Infer ancestral ontogenetic trajectories in the original frame of comparison  "
        << "\n          i.e. force no change in developmental timing in all branches"
        << "\n\n -p   N Define a penalty factor (0 no penalty, 1 lowest, 5 highest).   Default= 0 "
        << "\n\n -r   N Perform resampling (N replicates)"
        << "\n\n -u  \"myprefix\" Give a prefix for output files"
        << "\n\n -y     Calculate decay support values";
}

} // namespace vorlan
