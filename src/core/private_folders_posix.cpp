/*
 * A private folder is made with mkdir and removed from the inside out: each level is opened as a
 * descriptor and its entries are addressed relative to that descriptor, so a link met on the way
 * is removed or refused, not entered.
 */
#include "core/private_folders.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan {

namespace {

// Empties the folder open at `descriptor` (which it closes), entering subfolders without ever
// following a link.
bool emptyFolder(int descriptor) {
    // On success the stream owns the descriptor and closedir closes it; only on failure must it be
    // closed by hand.
    DIR* folder = ::fdopendir(descriptor);
    if (folder == nullptr) {
        ::close(descriptor);
        return false;
    }
    bool whole = true;
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        // Unlinking comes first: it takes files and links themselves but fails on a folder, which
        // is then opened and emptied below.
        if (::unlinkat(::dirfd(folder), name, 0) == 0 || errno == ENOENT) {
            continue;
        }
        const int inner = ::openat(::dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // An entry that stays does not end the loop, so the rest is still removed before false is
        // returned.
        if (inner < 0 || !emptyFolder(inner) || ::unlinkat(::dirfd(folder), name, AT_REMOVEDIR) != 0) {
            whole = false;
        }
    }
    ::closedir(folder);
    return whole;
}

} // namespace

bool createPrivateFolder(const std::string& path) {
    // mkdir fails on whatever stands at the name, a dangling link included, so an existing folder
    // is never taken over.
    return ::mkdir(path.c_str(), 0700) == 0;
}

bool removePrivateFolder(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT;
    }
    const bool emptied = emptyFolder(descriptor);
    return emptied && (::rmdir(path.c_str()) == 0 || errno == ENOENT);
}

} // namespace vorlan
