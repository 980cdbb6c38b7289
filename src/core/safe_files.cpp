#include "core/safe_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string randomLetters(int count) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string letters;
    for (int i = 0; i < count; ++i) {
        letters += kLetters[pick(source)];
    }
    return letters;
}

} // namespace

int createNewFile(const std::string& path) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::string uniqueNameBeside(const std::string& nearPath, const std::string& suffix) {
    return nearPath + "." + randomLetters(6) + suffix;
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
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        return ::unlink(from.c_str()) == 0;
    }
    if (errno == EEXIST || nameExists(to)) {
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool identifyFile(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    identity = FileIdentity{status.st_dev, status.st_ino};
    return true;
}

bool identifyName(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return false;
    }
    identity = FileIdentity{status.st_dev, status.st_ino};
    return true;
}

bool identifyDescriptor(int descriptor, FileIdentity& identity) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return false;
    }
    identity = FileIdentity{status.st_dev, status.st_ino};
    return true;
}

bool ownedByUser(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid == ::geteuid();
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
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

DescriptorBuffer::DescriptorBuffer(int descriptor) : descriptor_(descriptor), buffer_(kBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool DescriptorBuffer::flushBuffer() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (size > 0 && !failed_ && !writeAll(descriptor_, pbase(), size)) {
        failed_ = true;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!flushBuffer()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
    return flushBuffer() ? 0 : -1;
}

bool DescriptorBuffer::close() {
    if (descriptor_ < 0) {
        return !failed_;
    }
    flushBuffer();
    if (::close(descriptor_) != 0) {
        failed_ = true;
    }
    descriptor_ = -1;
    return !failed_;
}

} // namespace vorlan
