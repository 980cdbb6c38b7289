#include "core/child_process.h"

#include "core/interruption.h"

#include <cerrno>
#include <climits>
#include <csignal>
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

// Owns the spawn file actions: the child's folder, standard input and output on /dev/null, every
// descriptor beyond standard error closed, so the child inherits no open file of ours.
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

ChildEnd endOf(int status) {
    if (WIFEXITED(status)) {
        return ChildEnd{WEXITSTATUS(status), 0};
    }
    if (WIFSIGNALED(status)) {
        return ChildEnd{128 + WTERMSIG(status), WTERMSIG(status)};
    }
    return ChildEnd{255, 0};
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
    pollfd watched[2] = {{static_cast<int>(interruptionWakeHandle()), POLLIN, 0}, {childWatch, POLLIN, 0}};
    ::poll(watched, 2, childWatch >= 0 ? -1 : kCheckMilliseconds);
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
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
        return;
    }
    started_ = true;
    process_ = pid;
    watch_ = watchChild(pid);
}

int ChildProcess::processId() const {
    return static_cast<int>(process_);
}

ChildProcess::~ChildProcess() {
    if (started_ && !ended_) {
        stop();
    }
    if (watch_ >= 0) {
        ::close(static_cast<int>(watch_));
    }
}

// The process group is asked to stop, then killed if the child has not ended within a few
// seconds.
void ChildProcess::stop() {
    constexpr int kGraceMilliseconds = 3000;
    constexpr int kStepMilliseconds = 50;
    const auto pid = static_cast<pid_t>(process_);
    int status = 0;
    ended_ = true;
    ::kill(-pid, SIGTERM);
    for (int waited = 0; waited < kGraceMilliseconds; waited += kStepMilliseconds) {
        if (childEnded(pid, status)) {
            return;
        }
        pollfd watched{static_cast<int>(watch_), POLLIN, 0};
        ::poll(&watched, 1, kStepMilliseconds);
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
}

ChildEnd ChildProcess::wait() {
    const auto pid = static_cast<pid_t>(process_);
    int status = 0;
    for (;;) {
        if (interruptionSignal() != 0) {
            stop();
            throwIfInterrupted();
        }
        if (childEnded(pid, status)) {
            break;
        }
        sleepUntilChildOrSignal(static_cast<int>(watch_));
    }
    ended_ = true;
    throwIfInterrupted();
    return endOf(status);
}

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string runningProgramFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return "";
    }
    const std::string self(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string executableName(const std::string& name) {
    return name;
}

char searchPathSeparator() {
    return ':';
}

} // namespace vorlan
