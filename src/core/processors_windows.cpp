/*
 * The set bits of the process's affinity mask are counted, and a failed query or an empty mask
 * counts as one CPU.
 */
#include "core/processors.h"

#include <windows.h>

#include <algorithm>
#include <bit>

namespace vorlan {

int availableCpuCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return 1;
    }
    return std::max(1, std::popcount(static_cast<unsigned long long>(process)));
}

} // namespace vorlan
