// Independent tasks (resampling replicates) spread over a pool of threads, and the number of
// threads a run uses. Tasks share nothing but what their caller combines in a way that does not
// depend on the order in which they finish, so results do not depend on the number of threads.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vorlan {

// The environment variable that sets the number of threads.
inline constexpr const char* kThreadsVariable = "VORLAN_THREADS";

// `setting` when it is a positive whole number (decimal digits only), else `availableCpus`;
// never less than 1.
int chooseThreadCount(const std::optional<std::string>& setting, int availableCpus);

// The CPUs this process may run on (sched_getaffinity, so `taskset -c 0` gives 1), at least 1.
int availableCpuCount();

// chooseThreadCount on VORLAN_THREADS and availableCpuCount.
int threadCountFromEnvironment();

// Runs task(0) .. task(taskCount - 1) on up to `threadCount` threads, the calling thread among
// them; tasks are handed out in increasing order. When a task throws, no further task starts and
// the exception of the lowest-numbered failed task is rethrown once every thread has stopped.
// When the system refuses to start more threads, the threads already running do the work.
void runTasksInParallel(int taskCount, int threadCount, const std::function<void(int)>& task);

} // namespace vorlan
