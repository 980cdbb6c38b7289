// tnt: our stand-in for the outside program TNT. It reads each file named on its command line and
// carries out its commands in order; problems are reported on standard error with a non-zero status.
#include "core/console.h"
#include "session.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    vorlan::prepareStandardStreams();
    const std::vector<std::string> files = vorlan::programArguments(argc, argv);
    if (files.empty()) {
        std::cerr << "tnt: usage: tnt FILE [FILE ...] (each file's commands are carried out in order)\n";
        return 2;
    }
    return tntlite::runFiles(files, std::cerr);
}
