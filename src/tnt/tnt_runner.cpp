#include "tnt/tnt_runner.h"

#include "core/interruption.h"
#include "core/text_format.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

std::optional<std::string> findInFolder(const std::string& folder, const std::string& name = kTntName) {
    const std::string candidate = joinPath(folder, name);
    if (isExecutableFile(candidate)) {
        return candidate;
    }
    return std::nullopt;
}

// Empty and relative entries of the list are skipped rather than read from the current folder:
// the current folder is the user's data folder, not a place programs are installed.
std::optional<std::string> findOnSearchPath(const std::string& searchPath,
                                            const std::string& name = kTntName) {
    std::size_t begin = 0;
    while (begin <= searchPath.size()) {
        std::size_t end = searchPath.find(':', begin);
        if (end == std::string::npos) {
            end = searchPath.size();
        }
        const std::string folder = searchPath.substr(begin, end - begin);
        if (!folder.empty() && folder.front() == '/') {
            if (auto found = findInFolder(folder, name)) {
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
    explicit ChildFileActions(const std::string& folder) {
        ::posix_spawn_file_actions_init(&actions_);
        if (folder != ".") {
            ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
        }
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

// The child starts with the default handling of every signal vorlan catches or ignores, in a
// process group of its own: an interrupted run stops the whole group, so a `tnt` that is a script
// around the real program leaves nothing running either.
class ChildAttributes {
  public:
    ChildAttributes() {
        ::posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            sigaddset(&defaults, signal);
        }
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        ::posix_spawnattr_setpgroup(&attributes_, 0);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~ChildAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    ChildAttributes(const ChildAttributes&) = delete;
    ChildAttributes& operator=(const ChildAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
};

// The child starts in its own folder: a program found by a relative path is named from ours.
std::string absoluteProgramPath(const std::string& program) {
    if (!program.empty() && program.front() == '/') {
        return program;
    }
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return program;
    }
    return std::string(buffer.data()) + "/" + program;
}

std::optional<pid_t> spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& folder) {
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

    const ChildFileActions actions(folder);
    const ChildAttributes attributes;
    pid_t pid = 0;
    const std::string path = absoluteProgramPath(program);
    if (::posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0) {
        return std::nullopt;
    }
    return pid;
}

TntOutcome outcomeOf(int status) {
    if (WIFEXITED(status)) {
        return TntOutcome{true, WEXITSTATUS(status), 0};
    }
    if (WIFSIGNALED(status)) {
        return TntOutcome{true, 128 + WTERMSIG(status), WTERMSIG(status)};
    }
    return TntOutcome{true, 255, 0};
}

// The child's status once it has ended; false while it runs.
bool childEnded(pid_t pid, int& status) {
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return true;
        }
        if (ended == 0) {
            return false;
        }
        if (errno != EINTR) {
            status = 255 << 8; // no child to wait for: read as exit status 255
            return true;
        }
    }
}

// A descriptor that becomes readable when the child ends (Linux 5.3 and later), else -1.
int watchChild(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Sleeps until the child ends or a signal comes; without a way to watch the child, for a short
// while at a time.
void sleepUntilChildOrSignal(int childWatch) {
    constexpr int kCheckMilliseconds = 50;
    pollfd watched[2] = {{interruptionWakeDescriptor(), POLLIN, 0}, {childWatch, POLLIN, 0}};
    ::poll(watched, 2, childWatch >= 0 ? -1 : kCheckMilliseconds);
}

// An interrupted run does not leave TNT working in its folder: its process group is asked to stop,
// then killed if the child has not ended within a few seconds.
void stopChild(pid_t pid, int childWatch) {
    constexpr int kGraceMilliseconds = 3000;
    constexpr int kStepMilliseconds = 50;
    int status = 0;
    ::kill(-pid, SIGTERM);
    for (int waited = 0; waited < kGraceMilliseconds; waited += kStepMilliseconds) {
        if (childEnded(pid, status)) {
            return;
        }
        pollfd watched{childWatch, POLLIN, 0};
        ::poll(&watched, 1, kStepMilliseconds);
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
}

class ChildWatch {
  public:
    explicit ChildWatch(pid_t pid) : descriptor_(watchChild(pid)) {}
    ~ChildWatch() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;
    int get() const { return descriptor_; }

  private:
    int descriptor_;
};

// Waits for the child without a time limit, but not past an interruption of the run: then the
// child is stopped and RunInterrupted thrown.
TntOutcome waitForChild(pid_t pid, const TntWork& work) {
    const ChildWatch watch(pid);
    int status = 0;
    if (work.started) {
        try {
            work.started(static_cast<int>(pid));
        } catch (...) {
            stopChild(pid, watch.get());
            throw;
        }
    }
    for (;;) {
        if (interruptionSignal() != 0) {
            stopChild(pid, watch.get());
            throwIfInterrupted();
        }
        if (childEnded(pid, status)) {
            break;
        }
        sleepUntilChildOrSignal(watch.get());
    }
    throwIfInterrupted();
    return outcomeOf(status);
}

} // namespace

TntLocation locateTntFromEnvironment() {
    TntLocation location;
    if (const char* named = std::getenv("VORLAN_TNT")) {
        location.namedProgram = named;
    }
    location.installedFolder = VORLAN_INSTALLED_TNT_FOLDER;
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
    if (!location.namedProgram.empty()) {
        if (location.namedProgram.find('/') == std::string::npos) {
            return findOnSearchPath(location.searchPath, location.namedProgram);
        }
        if (isExecutableFile(location.namedProgram)) {
            return location.namedProgram;
        }
        return std::nullopt;
    }
    for (const std::string* folder : {&location.programFolder, &location.installedFolder}) {
        if (folder->empty()) {
            continue;
        }
        if (auto found = findInFolder(*folder)) {
            return found;
        }
    }
    return findOnSearchPath(location.searchPath);
}

TntOutcome runTnt(const TntLocation& location, const std::vector<std::string>& arguments,
                  std::ostream& errors, const TntWork& work) {
    std::optional<pid_t> child;
    if (const auto program = findTntExecutable(location)) {
        child = spawnChild(*program, arguments, work.folder);
    }
    if (!child) {
        printText(errors, "\nTNT could not be started!");
        printText(errors, "\nTNT executable should be is in the same folder than VORLAN");
        if (!location.namedProgram.empty()) {
            printText(errors, "\nNote: VORLAN_TNT names \"%s\", which is not a program that can be run",
                      location.namedProgram.c_str());
        }
        errors.flush();
        return TntOutcome{};
    }
    return waitForChild(*child, work);
}

} // namespace vorlan
