// The vorlan executable: runs one analysis from the command line and turns its end into the
// exit status.
#include "core/huge_pages.h"
#include "driver/run.h"

int main(int argc, char** argv) {
    vorlan::keepFreedBlocksForReuse();
    return vorlan::runFromCommandLine(argc, argv);
}
