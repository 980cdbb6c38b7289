/*
 * A private folder's name is a unique name made beside the stem inside the given folder, with no
 * suffix.
 */
#include "core/private_folders.h"

#include "core/path_names.h"
#include "core/safe_files.h"

namespace vorlan {

std::string privateFolderName(const std::string& folder) {
    return uniqueNameBeside(pathInFolder(folder, kPrivateFolderStem), "");
}

} // namespace vorlan
