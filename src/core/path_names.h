// The parts of a path as the run names its files: the folder a name lies in and the name within
// it, taken apart and put together as text, without asking the file system.
#pragma once

#include <string>

namespace vorlan {

// The folder part of a path, "." when it has none, "/" for a name at the root.
std::string folderOf(const std::string& path);

// The last part of a path, after its last separator.
std::string fileNameOf(const std::string& path);

// `name` inside `folder`; `name` itself when the folder is ".".
std::string pathInFolder(const std::string& folder, const std::string& name);

} // namespace vorlan
