/*
 * Carries out the file operations with POSIX calls. Functions that ask about a name itself use
 * lstat, so a link is seen as a link; those that ask what a path reaches use stat; those given a
 * descriptor use fstat, which stays with the open file even when its name changes. Failure comes
 * back in the return value, and an identity is written only on success.
 */
#include "core/safe_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan {

int createNewFile(const std::string& path) {
    int descriptor = -1;
    do {
        // O_EXCL with O_CREAT fails with EEXIST even on a dangling link. The umask narrows 0666,
        // and O_CLOEXEC keeps the descriptor out of programs started by exec.
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool removeName(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool nameExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A hard link to the new name and the removal of the old one move a file without ever replacing
// what stands at the new name; where the file system has no hard links, the new name is checked
// just before a plain rename.
bool renameToFreeName(const std::string& from, const std::string& to) {
    // Flag 0 links a symbolic link itself, not its target.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        return ::unlink(from.c_str()) == 0;
    }
    if (errno == EEXIST || nameExists(to)) {
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool replaceName(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool reachesFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool mayCreateFilesIn(const std::string& folder) {
    // Adding a name to a folder takes both write and search permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

long longestNameIn(const std::string& folder) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for an error and for no fixed limit; either becomes 0.
    return longest > 0 ? longest : 0;
}

bool identifyFile(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    // Inode numbers repeat across file systems, so the device belongs to the identity.
    identity =
        FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

namespace {

FileIdentity identityOf(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

bool identifyName(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return false;
    }
    identity = identityOf(status);
    return true;
}

bool identifyDescriptor(int descriptor, FileIdentity& identity) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return false;
    }
    identity = identityOf(status);
    return true;
}

long nameCount(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? static_cast<long>(status.st_nlink) : -1;
}

bool ownedByUser(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}

int openExistingFile(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a short write the rest is sent: of 100 bytes with 60 taken, data moves on by 60
        // and size drops to 40.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool closeDescriptor(int descriptor) {
    // Not repeated on EINTR, unlike open and write: Linux has already released the number, and a
    // second close could hit a descriptor opened since.
    return ::close(descriptor) == 0;
}

bool isPathSeparator(char c) {
    return c == '/';
}

bool isAbsolutePath(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::filesystem::path streamPath(const std::string& path) {
    return std::filesystem::path(path);
}

} // namespace vorlan
