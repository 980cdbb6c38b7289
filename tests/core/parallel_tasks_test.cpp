/*
 * Checks how the thread count is chosen and how tasks are spread over workers. The tasks count
 * their own runs in atomics, since several threads may update them at once, and the counts are
 * compared after the call has returned. No check depends on the order in which tasks run.
 */
#include "core/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlan {
namespace {

TEST(ThreadCount, FromTheSettingWhenItIsAPositiveWholeNumber) {
    // The fallback is 4, so 4 marks a refused setting. The whole text must be a number: " 2", "2x"
    // and "2.5" are refused, as is 99999999999, which exceeds a 32-bit int.
    const struct {
        std::optional<std::string> setting;
        int expected;
    } cases[] = {
        {std::nullopt, 4}, {"1", 1},   {"3", 3},  {"16", 16}, {"0", 4},           {"-2", 4},
        {"", 4},           {"2.5", 4}, {" 2", 4}, {"2x", 4},  {"99999999999", 4}, {"abc", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(unset)"));
        EXPECT_EQ(chooseThreadCount(c.setting, 4), c.expected);
    }
    // A fallback of 0 is raised to 1, so there is at least one thread.
    EXPECT_EQ(chooseThreadCount(std::nullopt, 0), 1);
    EXPECT_GE(availableCpuCount(), 1);
}

TEST(ParallelTasks, RunEveryTaskOnceWhateverTheThreadCount) {
    // 40 threads are more than the 23 tasks, so some have nothing to do.
    for (const int threads : {1, 2, 5, 40}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(23);
        runTasksInParallel(23, threads, [&](int task) { ++runs[static_cast<std::size_t>(task)]; });
        for (const std::atomic<int>& count : runs) {
            EXPECT_EQ(count.load(), 1);
        }
    }
    runTasksInParallel(0, 3, [](int) { FAIL() << "no task to run"; });
}

TEST(ParallelTasks, WorkersAreNumberedAndRunTheirTasksOneAtATime) {
    const struct {
        int tasks;
        int threads;
        int workers;
    } cases[] = {{23, 1, 1}, {23, 3, 3}, {2, 5, 2}, {0, 3, 1}, {1, 0, 1}};
    // The worker count is the smaller of tasks and threads but at least 1: 2 tasks on 5 threads
    // give 2, and 0 tasks or 0 threads give 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tasks) + " tasks, " + std::to_string(c.threads) + " threads");
        EXPECT_EQ(workerCount(c.tasks, c.threads), c.workers);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.tasks));
        std::vector<std::atomic<int>> busy(static_cast<std::size_t>(c.workers));
        std::atomic<int> overlaps{0};
        std::atomic<int> outOfRange{0};
        runTasksOnWorkers(c.tasks, c.threads, [&](int task, int worker) {
            // Checked before the number is used as an index, so a wrong one is counted instead of
            // reaching past the end of busy.
            if (worker < 0 || worker >= c.workers) {
                ++outOfRange;
                return;
            }
            std::atomic<int>& mine = busy[static_cast<std::size_t>(worker)];
            // The old value is nonzero only while another task is running under the same worker
            // number.
            if (mine++ != 0) {
                ++overlaps;
            }
            ++runs[static_cast<std::size_t>(task)];
            --mine;
        });
        EXPECT_EQ(outOfRange.load(), 0);
        EXPECT_EQ(overlaps.load(), 0);
        for (const std::atomic<int>& count : runs) {
            EXPECT_EQ(count.load(), 1);
        }
    }
}

// Every task below a failed one has already started and runs to its end, so the lowest failure
// is the one reported, however the threads were scheduled.
TEST(ParallelTasks, ReportTheFailureOfTheLowestTask) {
    for (const int threads : {1, 3}) {
        try {
            // Two tasks fail, and the error that comes out must be that of task 17 even if task 30
            // throws first.
            runTasksInParallel(50, threads, [](int task) {
                if (task == 17 || task == 30) {
                    throw std::runtime_error("task " + std::to_string(task));
                }
            });
            ADD_FAILURE() << "no failure reported";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "task 17");
        }
    }
}

} // namespace
} // namespace vorlan
