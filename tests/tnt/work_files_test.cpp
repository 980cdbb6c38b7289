/*
 * Checks that a ResultFile shows up under its name only after commit(), and that one destroyed
 * without it leaves no trace and does not touch an earlier file. Inner scopes end the objects'
 * lives before the folder is inspected. The last test checks the messages for files that cannot be
 * created or found.
 */
#include "tnt/work_files.h"

#include "data/errors.h"
#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorlan {
namespace {

using testing::readFile;
using testing::TemporaryWorkingFolder;

TEST(ResultFile, AppearsUnderItsNameOnlyWhenCommitted) {
    TemporaryWorkingFolder folder;
    {
        ResultFile committed("done.svg");
        committed.stream() << "<svg/>";
        EXPECT_FALSE(std::filesystem::exists("done.svg"));
        committed.commit();
        ResultFile abandoned("half.svg");
        abandoned.stream() << "<svg";
    }
    EXPECT_EQ(readFile("done.svg"), "<svg/>");
    EXPECT_FALSE(std::filesystem::exists("half.svg"));
    // Exactly one entry, done.svg: neither the committed nor the abandoned file may leave a
    // temporary behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ResultFile, LeavesAnEarlierCompleteFileAloneWhenAbandoned) {
    TemporaryWorkingFolder folder;
    testing::writeFile("run_info.txt", "earlier run");
    { ResultFile abandoned("run_info.txt"); }
    EXPECT_EQ(readFile("run_info.txt"), "earlier run");
}

TEST(WorkFiles, NameTheFileThatCannotBeCreatedOrFound) {
    TemporaryWorkingFolder folder;
    // The folder "missing" does not exist, so the constructors themselves must throw; wrapping
    // each call in a function delays that until the try block.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { ResultFile("missing/run_traj.svg"); },
         "\nError. File \"missing/run_traj.svg\" could not be created"},
        {[] { WorkFile("missing/ages.tmp"); }, "\nError. File \"missing/ages.tmp\" could not be created"},
        {[] { openTntLog("cont.tmp"); }, "\nError. TNT log \"cont.tmp\" not found"},
    };
    for (const auto& [action, message] : cases) {
        SCOPED_TRACE(message);
        try {
            action();
            // Reached only if nothing was thrown; the failure is recorded and the remaining cases
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

} // namespace
} // namespace vorlan
