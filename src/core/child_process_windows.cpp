/*
 * Runs a child through the Win32 API inside a job object, so that ending the job ends its
 * descendants too. The constructor opens the standard handles, creates the child suspended, puts
 * it in the job and then lets it run. wait() sleeps on the process and the interruption handle
 * together; it and the destructor use stop() for a child that must end early. process_ and watch_
 * hold the process and job handles as integers, -1 for none, until the destructor closes them.
 */
#include "core/child_process.h"

#include "core/interruption.h"
#include "core/wide_text_windows.h"

namespace vorlan {

namespace {

HANDLE asHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

HANDLE openNullDevice(DWORD access) {
    // TRUE makes the handle inheritable, which the child's standard handles and the handle list
    // both require.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                       nullptr);
}

// Our standard error, as a handle the child may inherit; the null device when we have none.
HANDLE inheritableStandardError() {
    const HANDLE own = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE copy = nullptr;
    // The copy is inheritable whatever the original was, and closing it later leaves our own
    // standard error open.
    if (own != nullptr && own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS) != 0) {
        return copy;
    }
    return openNullDevice(GENERIC_WRITE);
}

// The three standard handles of the child, closed here once it has its own copies.
struct ChildHandles {
    HANDLE input = openNullDevice(GENERIC_READ);
    HANDLE output = openNullDevice(GENERIC_WRITE);
    HANDLE error = inheritableStandardError();
    ChildHandles() = default;
    ChildHandles(const ChildHandles&) = delete;
    ChildHandles& operator=(const ChildHandles&) = delete;
    ~ChildHandles() {
        for (const HANDLE handle : {input, output, error}) {
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
        }
    }
    bool valid() const {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
        return input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
               error != INVALID_HANDLE_VALUE;
    }
};

// Only the three standard handles are passed on: no open file of ours reaches the child.
class InheritedHandleList {
  public:
    explicit InheritedHandleList(ChildHandles& handles)
        : handles_{handles.input, handles.output, handles.error} {
        SIZE_T size = 0;
        // This call is expected to fail: without a buffer it only reports the bytes that a list of
        // one attribute needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (InitializeProcThreadAttributeList(list_, 1, 0, &size) == 0) {
            list_ = nullptr;
            return;
        }
        // The list keeps a pointer to handles_, not a copy, so the array is a member and outlives
        // the list.
        if (UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_, sizeof(handles_),
                                      nullptr, nullptr) == 0) {
            DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritedHandleList() {
        if (list_ != nullptr) {
            DeleteProcThreadAttributeList(list_);
        }
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    HANDLE handles_[3];
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A job that ends every process in it when its last handle closes: the child, and whatever it
// starts, cannot outlive the run.
HANDLE createJob() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return job;
}

// The child starts in its own folder: a program found by a relative path is named from ours.
std::wstring absoluteProgramPath(const std::string& program) {
    const std::wstring wide = wideText(program);
    // Called without a buffer, this counts the closing null, while the second call does not: for
    // "tnt.exe" in C:\run it gives 15, then 14 is written and the text is cut to that.
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return wide;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // A result that no longer fits, as when the current folder changed between the calls, falls
    // back to the name as given.
    if (written == 0 || written >= length) {
        return wide;
    }
    full.resize(written);
    return full;
}

// `commandLine` is not const because CreateProcessW may write into its buffer. On success the
// caller owns both handles in `process` and has to resume the thread.
bool createSuspended(const std::wstring& program, std::wstring& commandLine, const std::string& folder,
                     ChildHandles& handles, PROCESS_INFORMATION& process) {
    const InheritedHandleList inherited(handles);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.input;
    startup.StartupInfo.hStdOutput = handles.output;
    startup.StartupInfo.hStdError = handles.error;
    // Its own process group: Ctrl-C in the console reaches vorlan, which then stops the child.
    DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (inherited.get() != nullptr) {
        startup.lpAttributeList = inherited.get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    const std::wstring workingFolder = wideText(folder);
    // Inheritance must be on for the standard handles to arrive at all; the handle list narrows it
    // to those three. A null folder starts the child in ours.
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          folder == "." ? nullptr : workingFolder.c_str(), &startup.StartupInfo,
                          &process) != 0;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& folder) {
    ChildHandles handles;
    // An early return leaves started_ false and both handles at -1, so the destructor has nothing
    // to stop or close.
    if (!handles.valid()) {
        return;
    }
    std::vector<std::string> vector{program};
    vector.insert(vector.end(), arguments.begin(), arguments.end());
    std::wstring commandLine = wideText(windowsCommandLine(vector));
    PROCESS_INFORMATION process{};
    if (!createSuspended(absoluteProgramPath(program), commandLine, folder, handles, process)) {
        return;
    }
    const HANDLE job = createJob();
    // Still suspended, the child cannot have started anything outside the job. If it cannot be
    // assigned it runs all the same, with watch_ at -1, and stop() then ends that one process.
    if (job != nullptr && AssignProcessToJobObject(job, process.hProcess) == 0) {
        CloseHandle(job);
    } else if (job != nullptr) {
        watch_ = reinterpret_cast<std::intptr_t>(job);
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    started_ = true;
    process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
}

int ChildProcess::processId() const {
    return static_cast<int>(GetProcessId(asHandle(process_)));
}

ChildProcess::~ChildProcess() {
    if (started_ && !ended_) {
        stop();
    }
    // Closing the job also ends whatever the child left running after a normal exit.
    if (watch_ != -1) {
        CloseHandle(asHandle(watch_));
    }
    if (process_ != -1) {
        CloseHandle(asHandle(process_));
    }
}

// The child's group is sent Ctrl-Break, the console's request to stop; what has not ended within a
// few seconds, and at once when there is no console to send it through, is ended with its job.
void ChildProcess::stop() {
    constexpr DWORD kGraceMilliseconds = 3000;
    // Set first, so that the destructor does not stop the child again after wait() throws.
    ended_ = true;
    const HANDLE process = asHandle(process_);
    // The child leads its own process group, so its process id is also the group id this call
    // takes.
    const bool asked = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetProcessId(process)) != 0;
    // A child that left in time is enough only without a job; otherwise the job is still
    // terminated, as processes it started may remain.
    if (asked && WaitForSingleObject(process, kGraceMilliseconds) == WAIT_OBJECT_0 && watch_ == -1) {
        return;
    }
    if (watch_ != -1) {
        TerminateJobObject(asHandle(watch_), 1);
    } else {
        TerminateProcess(process, 1);
    }
    // Termination is only requested above; this returns once the process is really gone.
    WaitForSingleObject(process, INFINITE);
}

// Needs a started child, since process_ is used unchecked.
ChildEnd ChildProcess::wait() {
    const HANDLE process = asHandle(process_);
    const HANDLE wake = asHandle(interruptionWakeHandle());
    for (;;) {
        if (interruptionSignal() != 0) {
            stop();
            throwIfInterrupted();
        }
        const HANDLE watched[2] = {process, wake};
        // The lowest signalled index is returned, so an ended child is seen before a wake. A wake
        // goes round the loop to the interruption check.
        const DWORD woken = WaitForMultipleObjects(wake != nullptr ? 2 : 1, watched, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) {
            break;
        }
        // When the two cannot be waited on together, the child alone is, and an interruption is
        // noticed after it ends.
        if (woken == WAIT_FAILED) {
            WaitForSingleObject(process, INFINITE);
            break;
        }
    }
    ended_ = true;
    // An interruption that came while the child was ending still throws, so its exit status is not
    // returned.
    throwIfInterrupted();
    DWORD code = 255;
    GetExitCodeProcess(process, &code);
    // Codes above the int range turn negative: 0xC0000005, an access violation, becomes
    // -1073741819. No signal is reported here.
    return ChildEnd{static_cast<int>(code), 0};
}

bool isExecutableFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
    // Existing and not being a folder is enough; the name's ending is not looked at.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string runningProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return "";
        }
        // A path that was cut short returns the full buffer size, so only a smaller length is
        // complete; otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : utf8Text(path.substr(0, separator + 1));
}

std::string executableName(const std::string& name) {
    // `name` must come without the ending, which is added unconditionally.
    return name + ".exe";
}

char searchPathSeparator() {
    return ';';
}

} // namespace vorlan
