// tnt: our stand-in for the outside program TNT. It reads each file named on its command line and
// carries out its commands in order; problems are reported on standard error with a non-zero status.
#include "session.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "tnt: usage: tnt FILE [FILE ...] (each file's commands are carried out in order)\n";
        return 2;
    }
    const std::vector<std::string> files(argv + 1, argv + argc);
    return tntlite::runFiles(files, std::cerr);
}
