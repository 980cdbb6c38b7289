/*
 * Paths are split at their last separator and joined again as plain text, with isPathSeparator
 * deciding for both what a separator is.
 */
#include "core/path_names.h"

#include "core/safe_files.h"

#include <algorithm>

namespace vorlan {

namespace {

std::size_t lastSeparator(const std::string& path) {
    const auto found = std::find_if(path.rbegin(), path.rend(), isPathSeparator);
    // The distance counts the characters up to and including the separator, so its index is one
    // less: 2 - 1 = 1 in "a/bc".
    return found == path.rend() ? std::string::npos : static_cast<std::size_t>(path.rend() - found) - 1;
}

} // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
    if (folder == ".") {
        return name;
    }
    // The folder must not be empty, since its last character is read; "/" gets no second
    // separator.
    return isPathSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

} // namespace vorlan
