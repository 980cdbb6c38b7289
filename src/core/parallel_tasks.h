// Independent tasks (resampling replicates, the compared species of a timing search) spread over
// a pool of threads, and the number of threads a run uses. Tasks share nothing but what their
// caller combines in a way that does not depend on the order in which they finish, so results do
// not depend on the number of threads.
#pragma once

#include "core/processors.h"

#include <functional>
#include <optional>
#include <string>

namespace vorlan {

// The environment variable that sets the number of threads.
inline constexpr const char* kThreadsVariable = "VORLAN_THREADS";

// `setting` when it is a positive whole number (decimal digits only), else `availableCpus`;
// never less than 1.
int chooseThreadCount(const std::optional<std::string>& setting, int availableCpus);

// chooseThreadCount on VORLAN_THREADS and availableCpuCount.
int threadCountFromEnvironment();

// Runs task(0) .. task(taskCount - 1) on up to `threadCount` threads, the calling thread among
// them; tasks are handed out in increasing order. When a task throws, no further task starts and
// the exception of the lowest-numbered failed task is rethrown once every thread has stopped. An
// interruption of the run fails the next task to start, so an interrupted run stops promptly.
// When the system refuses to start more threads, the threads already running do the work.
void runTasksInParallel(int taskCount, int threadCount, const std::function<void(int)>& task);

// The number of threads runTasksOnWorkers starts for `taskCount` tasks: at least 1, at most
// one per task.
int workerCount(int taskCount, int threadCount);

// runTasksInParallel where each task also learns which thread runs it: task(t, w) with w from 0
// (the calling thread) to workerCount(taskCount, threadCount) - 1. Tasks on the same worker run
// one after another, so a worker's own work arrays can be reused from task to task.
void runTasksOnWorkers(int taskCount, int threadCount, const std::function<void(int, int)>& task);

} // namespace vorlan
