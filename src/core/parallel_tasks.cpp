/*
 * Worker threads share out the tasks through one counter: each takes the next number until the
 * numbers run out or a task has failed. The calling thread is worker 0 and works beside the
 * helpers it starts, then joins them, and only after that looks at the recorded failure.
 * runTasksInParallel is the same loop with the worker number dropped. The thread count comes from
 * a setting or, failing that, from the CPUs available.
 */
#include "core/parallel_tasks.h"

#include "core/interruption.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vorlan {

namespace {

// Nine digits at most, so the largest value, 999999999, fits an int and atoi cannot overflow. "0",
// "-2" and "4 " give nullopt, while "08" gives 8.
std::optional<int> positiveWholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int value = std::atoi(text.c_str());
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// The first failure by task number, so that the error a run reports does not depend on timing.
class FirstFailure {
  public:
    void record(int task, std::exception_ptr error) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // When task 5 fails first and task 3 after it, the error of task 3 replaces that of task
        // 5; the other way round nothing changes.
        if (!error_ || task < task_) {
            task_ = task;
            error_ = std::move(error);
        }
    }
    // Takes no lock, so it may be called only once every thread that could record has been joined.
    void rethrowIfAny() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

  private:
    std::mutex mutex_;
    int task_ = std::numeric_limits<int>::max();
    std::exception_ptr error_;
};

} // namespace

int chooseThreadCount(const std::optional<std::string>& setting, int availableCpus) {
    if (setting) {
        if (const std::optional<int> value = positiveWholeNumber(*setting)) {
            return *value;
        }
    }
    return std::max(1, availableCpus);
}

int threadCountFromEnvironment() {
    const char* setting = std::getenv(kThreadsVariable);
    return chooseThreadCount(setting == nullptr ? std::nullopt : std::optional<std::string>(setting),
                             availableCpuCount());
}

int workerCount(int taskCount, int threadCount) {
    return std::max(1, std::min(threadCount, taskCount));
}

void runTasksOnWorkers(int taskCount, int threadCount, const std::function<void(int, int)>& task) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    FirstFailure failure;
    const auto work = [&](int worker) {
        // The increment is atomic, so no two workers get the same number. Each worker's last draw
        // may take the counter past taskCount, which ends its loop.
        for (int t = next++; t < taskCount && !failed; t = next++) {
            try {
                // Inside the try, so that an interruption is recorded as the failure of task t and
                // stops the other workers too.
                throwIfInterrupted();
                task(t, worker);
            } catch (...) {
                failure.record(t, std::current_exception());
                failed = true;
            }
        }
    };

    std::vector<std::thread> helpers;
    // The calling thread counts as a worker: 3 tasks on 8 threads make 3 workers, hence 2 helpers.
    const int helperCount = workerCount(taskCount, threadCount) - 1;
    for (int h = 1; h <= helperCount; ++h) {
        try {
            helpers.emplace_back(work, h);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the running ones share the tasks
        }
    }
    work(0);
    for (std::thread& helper : helpers) {
        // The helpers use this function's local variables by reference, so they must have ended
        // before it returns or throws.
        helper.join();
    }
    failure.rethrowIfAny();
}

void runTasksInParallel(int taskCount, int threadCount, const std::function<void(int)>& task) {
    runTasksOnWorkers(taskCount, threadCount, [&task](int t, int) { task(t); });
}

} // namespace vorlan
