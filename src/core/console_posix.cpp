/*
 * Takes arguments, environment and terminal state straight from POSIX calls, passing their bytes
 * on unconverted.
 */
#include "core/console.h"

#include <cstdlib>

#include <unistd.h>

namespace vorlan {

std::vector<std::string> programArguments(int argc, char** argv) {
    // With argc 0 there is no program name to skip.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void prepareStandardStreams() {}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

} // namespace vorlan
