// Creating and replacing files in a folder that others may write to: new files are made without
// following links and without reusing what stands at their name, temporary names are unique, and
// a file is known by its device and inode, so that two spellings of one file are seen as one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <streambuf>
#include <string>
#include <vector>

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

// Moves the file `from` to `to` in one step, replacing what file stood there; false when it cannot.
bool replaceName(const std::string& from, const std::string& to);

// Whether `path` reaches a folder, links followed.
bool reachesFolder(const std::string& path);

// Whether new files may be made in the folder `folder`, as far as can be told before trying.
bool mayCreateFilesIn(const std::string& folder);

// The longest file name the folder's file system takes, in bytes; 0 when it is not known.
long longestNameIn(const std::string& folder);

// The file a path reaches, links followed: its device (volume) and inode (file index).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// False when nothing can be reached at `path`.
bool identifyFile(const std::string& path, FileIdentity& identity);

// What stands at the name `path` itself, a link not followed; false when nothing does.
bool identifyName(const std::string& path, FileIdentity& identity);

// The file open at `descriptor`; false when it cannot be asked.
bool identifyDescriptor(int descriptor, FileIdentity& identity);

// How many names the file open at `descriptor` has (hard links); -1 when it cannot be asked.
long nameCount(int descriptor);

// Whether what stands at the name `path` (a link not followed) belongs to the user running us.
bool ownedByUser(const std::string& path);

// Opens the regular file `path` for reading, a link at the name not followed; the descriptor, or
// -1.
int openExistingFile(const std::string& path);

// What stands at the name `path` itself, a link not followed; false when nothing does.
bool identifyName(const std::string& path, FileIdentity& identity);

// The file open at `descriptor`; false when it cannot be asked.
bool identifyDescriptor(int descriptor, FileIdentity& identity);

// Whether what stands at the name `path` (a link not followed) belongs to the user running us.
bool ownedByUser(const std::string& path);

// Writes the whole buffer to a descriptor, going on after a short write or a signal; false on an
// error.
bool writeAll(int descriptor, const char* data, std::size_t size);

// Closes a descriptor this program opened; false when the last bytes may not have reached the file.
bool closeDescriptor(int descriptor);

// Whether `c` separates the folders of a path: '/', and on Windows the backslash too.
bool isPathSeparator(char c);

// Whether `path` is absolute: it starts at the root ("/"), and on Windows also at a drive ("C:/")
// or a network share.
bool isAbsolutePath(const std::string& path);

// The path a file stream opens for a UTF-8 `path` (on Windows the wide name, so that any name
// opens).
std::filesystem::path streamPath(const std::string& path);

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
