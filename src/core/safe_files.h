// Creating and replacing files in a folder that others may write to: new files are made without
// following links and without reusing what stands at their name, temporary names are unique, and
// a file is known by its device and inode, so that two spellings of one file are seen as one.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vorlan {

// Creates `path` for writing, failing when anything (a file, a link, a folder) stands at the name;
// the descriptor, or -1 with errno set.
int createNewFile(const std::string& path);

// `nearPath` followed by "." and six random letters or digits and `suffix`: a name in the same
// folder that no earlier run used.
std::string uniqueNameBeside(const std::string& nearPath, const std::string& suffix);

// Removes the name `path`: a link is removed itself, never what it points to; a name that is
// already gone is no error. False when something else stops the removal (a folder stands there).
bool removeName(const std::string& path);

// Whether anything (a file, a link, a folder) stands at `path`, without following a link.
bool nameExists(const std::string& path);

// Whether `path` names a folder, without following a link.
bool isFolder(const std::string& path);

// Moves what stands at `from` to `to`, which must be free; false when it cannot.
bool renameToFreeName(const std::string& from, const std::string& to);

// The file a path reaches, links followed.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// False when nothing can be reached at `path`.
bool identifyFile(const std::string& path, FileIdentity& identity);

// What stands at the name `path` itself, a link not followed; false when nothing does.
bool identifyName(const std::string& path, FileIdentity& identity);

// The file open at `descriptor`; false when it cannot be asked.
bool identifyDescriptor(int descriptor, FileIdentity& identity);

// Whether what stands at the name `path` (a link not followed) belongs to the user running us.
bool ownedByUser(const std::string& path);

// Writes the whole buffer to a descriptor, going on after a short write or a signal; false on an
// error.
bool writeAll(int descriptor, const char* data, std::size_t size);

// An output buffer over a file descriptor that it owns; close() reports whether every byte
// reached the file.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    bool close();
    bool isOpen() const { return descriptor_ >= 0; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool flushBuffer();

    int descriptor_;
    bool failed_ = false;
    std::vector<char> buffer_;
};

} // namespace vorlan
