/*
 * The CPUs in the affinity mask are counted, and a mask that cannot be read counts as one CPU.
 */
#include "core/processors.h"

#include <sched.h>

#include <algorithm>

namespace vorlan {

int availableCpuCount() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&cpus));
}

} // namespace vorlan
