#include "tnt/tnt_checks.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "core/xml_check.h"

#include <fstream>
#include <iterator>

namespace vorlan {

namespace {

// The root element of a drawing, after an optional XML declaration, comments and blanks.
bool opensWithSvgRoot(const std::string& document) {
    std::size_t at = 0;
    while ((at = document.find('<', at)) != std::string::npos) {
        if (document.compare(at, 2, "<?") == 0 || document.compare(at, 2, "<!") == 0) {
            ++at;
            continue;
        }
        return document.compare(at, 4, "<svg") == 0;
    }
    return false;
}

} // namespace

void requireTntSucceeded(const TntOutcome& outcome, const std::string& expectedFile) {
    if (outcome.signal != 0) {
        throw RunError(formatText("\nError. TNT was stopped by signal %i: \"%s\" cannot be used",
                                  outcome.signal, expectedFile.c_str()));
    }
    if (outcome.exitCode != 0) {
        throw RunError(formatText("\nError. TNT ended with exit status %i: \"%s\" cannot be used",
                                  outcome.exitCode, expectedFile.c_str()));
    }
}

void requireCompleteDrawing(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RunError(formatText("\nError. TNT did not write the drawing \"%s\"", name.c_str()));
    }
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !opensWithSvgRoot(document) || !firstXmlError(document).empty()) {
        throw RunError(formatText(
            "\nError. The drawing \"%s\" that TNT wrote is cut short or not well-formed SVG", name.c_str()));
    }
}

} // namespace vorlan
