#include "core/interruption.h"

#include <atomic>
#include <csignal>

#include <windows.h>

namespace vorlan {

namespace {

// The only process-wide state of the program: the console calls its handler on a thread of its
// own, which reaches nothing else.
std::atomic<int> noticedSignal{0};
std::atomic<HANDLE> wakeEvent{nullptr};

#ifndef SIGBREAK
constexpr int SIGBREAK = 21;
#endif

int signalOfEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default: // the console closed, the user logging off, the system shutting down
        return SIGTERM;
    }
}

BOOL WINAPI noteConsoleEvent(DWORD event) {
    int none = 0;
    noticedSignal.compare_exchange_strong(none, signalOfEvent(event));
    if (const HANDLE wake = wakeEvent.load(); wake != nullptr) {
        SetEvent(wake);
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return TRUE;
    }
    // Windows ends the process as soon as the handler returns from a close event: the handler
    // waits, and the run's own end (its files taken back, main returning) ends the process first.
    Sleep(INFINITE);
    return TRUE;
}

} // namespace

void installInterruptionHandlers() {
    wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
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
    const HANDLE wake = wakeEvent.load();
    if (wake == nullptr) {
        Sleep(static_cast<DWORD>(milliseconds));
        return;
    }
    WaitForSingleObject(wake, static_cast<DWORD>(milliseconds));
}

std::intptr_t interruptionWakeHandle() {
    return reinterpret_cast<std::intptr_t>(wakeEvent.load());
}

std::string signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGBREAK:
        return "SIGBREAK";
    default:
        return "signal " + std::to_string(signal);
    }
}

int interruptedExitStatus(int signal) {
    return 128 + signal;
}

} // namespace vorlan
