/*
 * Gets a lock file's descriptor and does everything else through it: flock takes the lock without
 * waiting, and reading and emptying begin at offset 0 wherever an earlier call left the position.
 * Since flock ties the lock to the open file, the descriptor has to stay open as long as the lock
 * is needed.
 */
#include "core/lock_file.h"

#include "core/safe_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan {

int openLockFile(const std::string& name) {
    // Bounded, so a link put back after each removal ends in -1, not an endless loop.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            struct stat status {};
            if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
                return descriptor;
            }
            ::close(descriptor);
            return -1;
        }
        // A link planted at the name is removed, never followed.
        if ((errno != ELOOP && errno != EINTR) || !removeName(name)) {
            break;
        }
    }
    return -1;
}

LockAttempt tryExclusiveLock(int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return LockAttempt::Taken;
    }
    // A call cut short by a signal counts as Busy, so the caller may just try again.
    return errno == EWOULDBLOCK || errno == EINTR ? LockAttempt::Busy : LockAttempt::Failed;
}

std::string readWholeFile(int descriptor) {
    std::string text;
    char block[4096];
    ::lseek(descriptor, 0, SEEK_SET);
    for (;;) {
        const ssize_t count = ::read(descriptor, block, sizeof(block));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(count));
    }
    return text;
}

bool emptyFile(int descriptor) {
    return ::ftruncate(descriptor, 0) == 0 && ::lseek(descriptor, 0, SEEK_SET) == 0;
}

} // namespace vorlan
