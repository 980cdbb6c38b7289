/*
 * A private folder is created with an access list naming only the user who runs the process, and
 * is removed by walking it depth first. Creation turns Windows errors into errno values, so a
 * failure reads as it does after mkdir. Removal clears read-only marks, deletes files, and takes a
 * link to a folder away as an entry without going through it. A name that has vanished in the
 * meantime counts as removed.
 */
#include "core/private_folders.h"

#include "core/wide_text_windows.h"

#include <cerrno>
#include <vector>

#include <sddl.h>

namespace vorlan {

namespace {

// "D:P(A;OICI;FA;;;<user>)": full access for the user alone, inherited by whatever is made inside,
// nothing taken over from the folder around it.
std::wstring ownerOnlyDescriptor() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
        return {};
    }
    DWORD size = 0;
    // The first call passes no buffer and only reports the size needed. If that stays 0, the
    // returned text is empty, which createPrivateFolder takes as a failure.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    std::wstring descriptor;
    LPWSTR sid = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0 &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid) != 0) {
        descriptor = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
        // ConvertSidToStringSidW allocates the text, and LocalFree is its matching release.
        LocalFree(sid);
    }
    CloseHandle(token);
    return descriptor;
}

// Either error means that nothing stands at the path: its last part or a folder on the way is
// missing.
bool isAlreadyGone(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Empties the folder `path`, entering subfolders; a link (a symbolic link, a junction) is removed
// itself, never followed.
bool emptyFolder(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return isAlreadyGone(GetLastError());
    }
    bool whole = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring inner = path + L"\\" + name;
        const DWORD attributes = entry.dwFileAttributes;
        // DeleteFileW refuses a file marked read-only, so the mark has to go first.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            SetFileAttributesW(inner.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        }
        bool removed = false;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            removed = DeleteFileW(inner.c_str()) != 0;
        } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // On a link or junction this removes the entry alone; emptying it first would delete
            // the contents of its target.
            removed = RemoveDirectoryW(inner.c_str()) != 0;
        } else {
            removed = emptyFolder(inner) && RemoveDirectoryW(inner.c_str()) != 0;
        }
        whole = whole && (removed || isAlreadyGone(GetLastError()));
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
    return whole;
}

} // namespace

bool createPrivateFolder(const std::string& path) {
    const std::wstring sddl = ownerOnlyDescriptor();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() || ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                             &descriptor, nullptr) == 0) {
        // Without the descriptor the folder would take over the access rules of its parent, so
        // none is made at all.
        errno = EACCES;
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const bool made = CreateDirectoryW(wideText(path).c_str(), &attributes) != 0;
    if (!made) {
        // The error is read before LocalFree, which could overwrite it. A name already taken gives
        // EEXIST, every other failure EACCES.
        errno = GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    }
    LocalFree(descriptor);
    return made;
}

bool removePrivateFolder(const std::string& path) {
    const std::wstring wide = wideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return isAlreadyGone(GetLastError());
    }
    // A link or a plain file at the name is not a folder that createPrivateFolder made; it is left
    // standing and reported as a failure.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    return emptyFolder(wide) && (RemoveDirectoryW(wide.c_str()) != 0 || isAlreadyGone(GetLastError()));
}

} // namespace vorlan
