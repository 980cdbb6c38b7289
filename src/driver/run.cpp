#include "driver/run.h"

#include "data/errors.h"

#include <iostream>

namespace vorlan {

int runFromCommandLine(int argc, char** argv) {
    (void)argc;
    (void)argv;
    try {
        return 0;
    } catch (const RunError& error) {
        std::ostream& out = error.stream() == RunError::Stream::Error ? std::cerr : std::cout;
        out << error.what();
        out.flush();
        return 1;
    }
}

} // namespace vorlan
