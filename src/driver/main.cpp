// The vorlan executable: runs one analysis from the command line and turns its end into the
// exit status.
#include "driver/run.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Resampling replicates build and free tables of megabytes again and again. By default the C
// library hands such blocks back to the system at every free and takes them anew, page by page;
// keeping them in the process's heap lets the next replicate reuse them without fresh page
// faults (a third of a replicate's time). The peak memory of a run hardly changes.
void keepFreedBlocksForReuse() {
#if defined(__GLIBC__)
    constexpr int kLargeBlock = 1 << 30;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kLargeBlock);
#endif
}

} // namespace

int main(int argc, char** argv) {
    keepFreedBlocksForReuse();
    return vorlan::runFromCommandLine(argc, argv);
}
