#include "driver/output_prefix.h"

namespace vorlan {

std::string defaultOutputPrefix(const std::string& inputPath) {
    return inputPath.substr(0, inputPath.find('.'));
}

} // namespace vorlan
