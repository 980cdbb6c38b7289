#include "core/safe_files.h"

#include "core/wide_text_windows.h"

#include <cctype>
#include <cerrno>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <vector>

namespace vorlan {

namespace {

// Every file the program opens may be renamed or removed by it while open (the lock file is
// removed before it is let go), and read by others.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesW(wideText(path).c_str());
}

bool isGone(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

// CREATE_NEW fails on whatever stands at the name, a link (dangling or not) among them, so nothing
// is ever written through one.
int createNewFile(const std::string& path) {
    const HANDLE file = CreateFileW(wideText(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno =
            GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (descriptor < 0) {
        CloseHandle(file);
    }
    return descriptor;
}

// A link to a file is removed as a file, a link to a folder (or a junction) as a folder, never
// what either points to. A read-only file is removed as Linux removes one in a folder it may
// write to.
bool removeName(const std::string& path) {
    const std::wstring wide = wideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return isGone(GetLastError());
    }
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return link && RemoveDirectoryW(wide.c_str()) != 0;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    return DeleteFileW(wide.c_str()) != 0 || isGone(GetLastError());
}

bool nameExists(const std::string& path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when anything stands at the new name.
bool renameToFreeName(const std::string& from, const std::string& to) {
    return MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), 0) != 0;
}

bool replaceName(const std::string& from, const std::string& to) {
    return MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool reachesFolder(const std::string& path) {
    const HANDLE folder = CreateFileW(wideText(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool found = GetFileInformationByHandle(folder, &information) != 0 &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(folder);
    return found;
}

// Access rights on Windows are decided when a file is made; a folder marked read-only still takes
// new files.
bool mayCreateFilesIn(const std::string& folder) {
    return reachesFolder(folder);
}

// NTFS, FAT32 and exFAT all take names of 255 characters.
long longestNameIn(const std::string& /*folder*/) {
    return 255;
}

bool identifyFile(const std::string& path, FileIdentity& identity) {
    const HANDLE file = CreateFileW(wideText(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (known) {
        identity =
            FileIdentity{information.dwVolumeSerialNumber,
                         (std::uint64_t{information.nFileIndexHigh} << 32U) | information.nFileIndexLow};
    }
    return known;
}

namespace {

bool identityOfHandle(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) == 0) {
        return false;
    }
    identity = FileIdentity{information.dwVolumeSerialNumber,
                            (std::uint64_t{information.nFileIndexHigh} << 32U) | information.nFileIndexLow};
    return true;
}

HANDLE fileOfDescriptor(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

} // namespace

bool identifyName(const std::string& path, FileIdentity& identity) {
    const HANDLE file = CreateFileW(wideText(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = identityOfHandle(file, identity);
    CloseHandle(file);
    return known;
}

bool identifyDescriptor(int descriptor, FileIdentity& identity) {
    const HANDLE file = fileOfDescriptor(descriptor);
    return file != INVALID_HANDLE_VALUE && identityOfHandle(file, identity);
}

long nameCount(int descriptor) {
    BY_HANDLE_FILE_INFORMATION information{};
    const HANDLE file = fileOfDescriptor(descriptor);
    if (file == INVALID_HANDLE_VALUE || GetFileInformationByHandle(file, &information) == 0) {
        return -1;
    }
    return static_cast<long>(information.nNumberOfLinks);
}

// The owner of the file against the user of the process's token. A file of the Administrators
// group, which Windows makes the owner of what an administrator creates, counts as the user's
// when the user belongs to that group.
bool ownedByUser(const std::string& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring wide = wideText(path);
    const HANDLE file = CreateFileW(wide.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD found = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                        nullptr, nullptr, &descriptor);
    CloseHandle(file);
    if (found != ERROR_SUCCESS) {
        return false;
    }
    bool ours = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != 0) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<char> user(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0) {
            ours = EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner) != 0;
        }
        BOOL member = FALSE;
        if (!ours && IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != 0 &&
            CheckTokenMembership(nullptr, owner, &member) != 0) {
            ours = member != 0;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return ours;
}

int openExistingFile(const std::string& path) {
    const HANDLE file = CreateFileW(wideText(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) == 0 ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(file);
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (descriptor < 0) {
        CloseHandle(file);
    }
    return descriptor;
}

// Straight to the file's handle: the C runtime's text mode would add a "\r" before every "\n".
bool writeAll(int descriptor, const char* data, std::size_t size) {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    constexpr std::size_t kLargestWrite = 1U << 30U;
    while (size > 0) {
        DWORD written = 0;
        const auto part = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
        if (WriteFile(file, data, part, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool closeDescriptor(int descriptor) {
    return _close(descriptor) == 0;
}

bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

bool isAbsolutePath(const std::string& path) {
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
                       path[1] == ':' && isPathSeparator(path[2]);
    const bool share = path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]);
    return drive || share;
}

std::filesystem::path streamPath(const std::string& path) {
    return std::filesystem::path(wideText(path));
}

} // namespace vorlan
