// A folder of the run's own, made anew with access for the user alone, where an outside program
// works: nobody else can plant a link or a file under the names it writes, and whatever it does
// there, late or not, reaches nothing outside it.
#pragma once

#include <string>

namespace vorlan {

// The stem of a private folder's name; a unique part follows it.
inline constexpr const char* kPrivateFolderStem = ".vorlan-tnt";

// A fresh name for a private folder in `folder`: the stem, "." and six random letters or digits.
std::string privateFolderName(const std::string& folder);

// Makes the folder `path` (mode 0700); false, with errno set, when anything stands at the name.
bool createPrivateFolder(const std::string& path);

// Removes the folder `path` with everything in it, links themselves and never what they point
// to; a folder already gone is no error. False when something in it cannot be removed.
bool removePrivateFolder(const std::string& path);

} // namespace vorlan
