// Ending a run on SIGINT, SIGTERM or SIGHUP (on Windows: Ctrl-C, Ctrl-Break, or the console
// window closed) without losing data. The handler only notes the signal and wakes whoever waits on
// the wake handle; the run looks at the note at points where
// it can stop cleanly (between its steps, before each parallel task, while it waits for a child
// or for another run's lock) and then unwinds like a failure, taking its files back.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vorlan {

// What unwinds a run once a signal has asked it to end.
class RunInterrupted : public std::exception {
  public:
    explicit RunInterrupted(int signal) : signal_(signal) {}
    const char* what() const noexcept override { return "run interrupted"; }
    int signal() const { return signal_; }

  private:
    int signal_;
};

// Catches SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE, so that a closed standard output is
// an error on a write rather than the end of the process; on Windows, catches the console's
// Ctrl-C, Ctrl-Break and close events as SIGINT, SIGBREAK and SIGTERM. Called once, by the
// program's entry.
void installInterruptionHandlers();

// The first of those signals that came, 0 while none has.
int interruptionSignal();

// Throws RunInterrupted once a signal has come.
void throwIfInterrupted();

// Sleeps until a signal comes or `milliseconds` have passed.
void waitForInterruption(int milliseconds);

// What a wait beside other things watches to wake when a signal comes: a descriptor that becomes
// readable, for poll(), or on Windows an event that is set. -1 (or 0 on Windows) when the handlers
// are not installed (a run inside the test program), where nothing will ever interrupt.
std::intptr_t interruptionWakeHandle();

// "SIGINT", "SIGTERM" or "SIGHUP" (on Windows also "SIGBREAK"); the number for any other signal.
std::string signalName(int signal);

// The exit status of a run ended by `signal`: 128 plus its number (130, 143, 129; 149 for
// SIGBREAK).
int interruptedExitStatus(int signal);

} // namespace vorlan
