#include "core/process_groups.h"

#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlan {
namespace {

using testing::TemporaryDirectory;

// A process in a group of its own, working in `folder`, as a killed run's tnt is left.
pid_t startGroupIn(const std::string& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::chdir(folder.c_str()) == 0) {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    ::setpgid(pid, pid); // either side may set it first
    return pid;
}

// The group is ended only when one of its processes works in the folder named: a group number
// that another program holds, or that a journal merely claims, is left alone.
TEST(ProcessGroups, EndsOnlyAGroupThatWorksInTheFolder) {
    const TemporaryDirectory tntFolder;
    const TemporaryDirectory elsewhere;
    const pid_t group = startGroupIn(tntFolder.path().string());
    ASSERT_GT(group, 0);
    // Wait until the child works in its folder.
    for (int step = 0;
         step < 200 &&
         testing::readFile("/proc/" + std::to_string(group) + "/cmdline").rfind("sleep", 0) != 0;
         ++step) {
        ::usleep(10000);
    }
    int status = 0;
    endProcessGroupWorkingIn(group, elsewhere.path().string());
    EXPECT_EQ(::waitpid(group, &status, WNOHANG), 0);
    endProcessGroupWorkingIn(group, tntFolder.path().string());
    ASSERT_EQ(::waitpid(group, &status, 0), group);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

} // namespace
} // namespace vorlan
