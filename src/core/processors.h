// The processors this process may run on: how many threads the parallel parts of both programs
// start by default.
#pragma once

namespace vorlan {

// The CPUs this process may run on (its affinity, so `taskset -c 0` or `start /affinity 1` gives
// 1), at least 1.
int availableCpuCount();

} // namespace vorlan
