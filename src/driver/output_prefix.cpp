/*
 * Derives a prefix from the data file's path and prints a note when it comes out empty.
 */
#include "driver/output_prefix.h"

#include "core/text_format.h"

namespace vorlan {

std::string defaultOutputPrefix(const std::string& inputPath) {
    // Without a dot, find returns npos and substr keeps the whole path; "./frogs.tps" gives "".
    return inputPath.substr(0, inputPath.find('.'));
}

void noteEmptyOutputPrefix(const RunSettings& settings, std::ostream& err) {
    if (settings.prefixGiven || !settings.outputPrefix.empty()) {
        return;
    }
    printText(
        err,
        "\nNote: the output prefix, the data file's path up to its first \".\", is empty for %s, so the "
        "result files are named _trajectories.tps and so on; give a prefix with -u",
        settings.inputPath.c_str());
    err.flush();
}

} // namespace vorlan
