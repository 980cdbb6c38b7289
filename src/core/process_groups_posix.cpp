/*
 * A process group is killed only after /proc shows one of its processes working in the given
 * folder. The numbered entries of /proc are scanned, and the group and current folder of each
 * process are compared with the group asked for and the resolved folder. After the kill the same
 * test is repeated until no such process is found or the time is up. A process that vanishes
 * during a scan simply does not match.
 */
#include "core/process_groups.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vorlan {

namespace {

// The process group of process `pid`, from its stat line (the field after the state, which
// follows the command name in parentheses); -1 when it cannot be read.
long processGroupOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // A command name may hold spaces and parentheses itself, so the last ')' ends it: "42 (a) b) S
    // 1 40" leaves " S 1 40", which gives group 40.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    long parent = 0;
    long group = -1;
    fields >> state >> parent >> group;
    return fields ? group : -1;
}

std::string realFolder(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        // A folder that does not resolve gives an empty text, and endProcessGroupWorkingIn then
        // kills nothing.
        return "";
    }
    std::string folder(resolved);
    std::free(resolved);
    return folder;
}

std::string workingFolderOf(const std::string& pid) {
    std::vector<char> buffer(PATH_MAX + 1);
    const std::string link = "/proc/" + pid + "/cwd";
    // readlink writes no terminating zero, so the returned length alone bounds the text.
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// Whether a live process of `group` works in the folder `folder` (resolved).
bool groupWorksIn(long group, const std::string& folder) {
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // The cwd link holds a resolved path, so the comparison works only with a resolved folder.
        if (processGroupOf(pid) == group && workingFolderOf(pid) == folder) {
            found = true;
            break;
        }
    }
    ::closedir(processes);
    return found;
}

} // namespace

void endProcessGroupWorkingIn(int group, const std::string& folder) {
    const std::string resolved = realFolder(folder);
    // Negated below, 1 would signal every process the user may signal and 0 the caller's own
    // group, so both are refused along with negative numbers.
    if (group <= 1 || resolved.empty() || !groupWorksIn(group, resolved)) {
        return;
    }
    constexpr auto kStep = std::chrono::milliseconds(20);
    // 250 steps of 20 ms make about 5 seconds of sleep at most.
    constexpr int kSteps = 250;
    ::kill(-group, SIGKILL);
    for (int step = 0; step < kSteps && groupWorksIn(group, resolved); ++step) {
        std::this_thread::sleep_for(kStep);
    }
}

} // namespace vorlan
