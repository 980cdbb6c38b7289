// The vorlan executable: runs one analysis from the command line and turns its end into the
// exit status.
#include "driver/run.h"

int main(int argc, char** argv) {
    return vorlan::runFromCommandLine(argc, argv);
}
