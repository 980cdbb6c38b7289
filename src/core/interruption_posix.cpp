#include "core/interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vorlan {

namespace {

// The only process-wide state of the program: a signal handler can reach nothing else. Both are
// lock-free atomics, which a handler may touch.
std::atomic<int> noticedSignal{0};
std::atomic<int> wakeWriteEnd{-1};
std::atomic<int> wakeReadEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void noteSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    noticedSignal.compare_exchange_strong(none, signal);
    const int descriptor = wakeWriteEnd.load();
    if (descriptor >= 0) {
        const char byte = 1;
        // A full pipe already wakes its reader: a failed write loses nothing.
        [[maybe_unused]] const ssize_t ignored = ::write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

void installInterruptionHandlers() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeReadEnd = ends[0];
        wakeWriteEnd = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal go on: the run itself decides where it stops.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

int interruptionSignal() {
    return noticedSignal.load();
}

void throwIfInterrupted() {
    if (const int signal = noticedSignal.load(); signal != 0) {
        throw RunInterrupted(signal);
    }
}

void waitForInterruption(int milliseconds) {
    const int wake = wakeReadEnd.load();
    pollfd watched{wake, POLLIN, 0};
    ::poll(&watched, wake >= 0 ? 1 : 0, milliseconds);
}

std::intptr_t interruptionWakeHandle() {
    return wakeReadEnd.load();
}

std::string signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signal);
    }
}

int interruptedExitStatus(int signal) {
    return 128 + signal;
}

} // namespace vorlan
