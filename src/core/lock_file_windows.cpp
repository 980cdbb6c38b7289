#include "core/lock_file.h"

#include "core/safe_files.h"
#include "core/wide_text_windows.h"

#include <io.h>

namespace vorlan {

namespace {

constexpr DWORD kLockFileSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows locks byte ranges and keeps other handles from reading a locked range: the lock is taken
// on one byte far beyond any journal, so the file itself stays readable.
constexpr DWORD kLockedByteHigh = 0x7fffffff;

// A lock file removed by the run that let go stays at its name, unopenable, until every handle to
// it is closed: for a short while the name is retried rather than reported.
constexpr int kPendingRemovalTries = 200;
constexpr DWORD kPendingRemovalWait = 10;

HANDLE handleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool informationOf(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) {
    return GetFileInformationByHandle(file, &information) != 0;
}

} // namespace

int openLockFile(const std::string& name) {
    const std::wstring wide = wideText(name);
    for (int attempt = 0; attempt < kPendingRemovalTries; ++attempt) {
        const HANDLE file =
            CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kLockFileSharing, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_ACCESS_DENIED) {
                return -1;
            }
            Sleep(kPendingRemovalWait);
            continue;
        }
        BY_HANDLE_FILE_INFORMATION information{};
        if (!informationOf(file, information)) {
            CloseHandle(file);
            return -1;
        }
        // A link planted at the name (a symbolic link, a junction) is removed, never followed.
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            CloseHandle(file);
            if (!removeName(name)) {
                return -1;
            }
            continue;
        }
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            CloseHandle(file);
            return -1;
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
        if (descriptor < 0) {
            CloseHandle(file);
        }
        return descriptor;
    }
    return -1;
}

LockAttempt tryExclusiveLock(int descriptor) {
    OVERLAPPED where{};
    where.OffsetHigh = kLockedByteHigh;
    if (LockFileEx(handleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &where) != 0) {
        return LockAttempt::Taken;
    }
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockAttempt::Busy
                                                                      : LockAttempt::Failed;
}

std::string readWholeFile(int descriptor) {
    const HANDLE file = handleOf(descriptor);
    std::string text;
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == 0) {
        return text;
    }
    char block[4096];
    DWORD count = 0;
    while (ReadFile(file, block, sizeof(block), &count, nullptr) != 0 && count > 0) {
        text.append(block, count);
    }
    return text;
}

bool emptyFile(int descriptor) {
    const HANDLE file = handleOf(descriptor);
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0;
}

} // namespace vorlan
