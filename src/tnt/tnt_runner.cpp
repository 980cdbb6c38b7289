#include "tnt/tnt_runner.h"

#include "core/text_format.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorlan {

namespace {

constexpr const char* kTntName = "tnt";

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::optional<std::string> findInFolder(const std::string& folder) {
    const std::string candidate = joinPath(folder, kTntName);
    if (isExecutableFile(candidate)) {
        return candidate;
    }
    return std::nullopt;
}

// Empty entries of the list are skipped rather than read as the current folder: the current
// folder is the user's data folder, not a place programs are installed.
std::optional<std::string> findOnSearchPath(const std::string& searchPath) {
    std::size_t begin = 0;
    while (begin <= searchPath.size()) {
        std::size_t end = searchPath.find(':', begin);
        if (end == std::string::npos) {
            end = searchPath.size();
        }
        const std::string folder = searchPath.substr(begin, end - begin);
        if (!folder.empty()) {
            if (auto found = findInFolder(folder)) {
                return found;
            }
        }
        begin = end + 1;
    }
    return std::nullopt;
}

// Owns the spawn file actions: standard input and output on /dev/null, every descriptor
// beyond standard error closed, so the child inherits no open file of ours.
class ChildFileActions {
  public:
    ChildFileActions() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~ChildFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    ChildFileActions(const ChildFileActions&) = delete;
    ChildFileActions& operator=(const ChildFileActions&) = delete;

    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

std::optional<pid_t> spawnChild(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> vector;
    vector.reserve(arguments.size() + 1);
    vector.push_back(program);
    vector.insert(vector.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(vector.size() + 1);
    for (std::string& argument : vector) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const ChildFileActions actions;
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    return pid;
}

TntOutcome waitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) == -1) {
        if (errno != EINTR) {
            return TntOutcome{true, 255, 0};
        }
    }
    if (WIFEXITED(status)) {
        return TntOutcome{true, WEXITSTATUS(status), 0};
    }
    if (WIFSIGNALED(status)) {
        return TntOutcome{true, 128 + WTERMSIG(status), WTERMSIG(status)};
    }
    return TntOutcome{true, 255, 0};
}

} // namespace

TntLocation locateTntFromEnvironment() {
    TntLocation location;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length > 0) {
        const std::string self(buffer.data(), static_cast<std::size_t>(length));
        const std::size_t slash = self.rfind('/');
        location.programFolder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    }
    if (const char* path = std::getenv("PATH")) {
        location.searchPath = path;
    }
    return location;
}

std::optional<std::string> findTntExecutable(const TntLocation& location) {
    if (!location.programFolder.empty()) {
        if (auto found = findInFolder(location.programFolder)) {
            return found;
        }
    }
    return findOnSearchPath(location.searchPath);
}

TntOutcome runTnt(const TntLocation& location, const std::vector<std::string>& arguments,
                  std::ostream& errors) {
    std::optional<pid_t> child;
    if (const auto program = findTntExecutable(location)) {
        child = spawnChild(*program, arguments);
    }
    if (!child) {
        printText(errors, "\nTNT could not be started!");
        printText(errors, "\nTNT executable should be is in the same folder than VORLAN");
        errors.flush();
        return TntOutcome{};
    }
    return waitForChild(*child);
}

} // namespace vorlan
