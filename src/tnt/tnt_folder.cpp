/*
 * Ties TNT's working paths and process group record to the run's own RunFiles.
 */
#include "tnt/tnt_folder.h"

#include "core/path_names.h"

namespace vorlan {

std::string TntFolder::inside(const std::string& name) const {
    return pathInFolder(path, name);
}

TntFolder tntFolderOf(RunFiles& files, const std::string& outputPrefix) {
    return TntFolder{files.privateFolder(folderOf(outputPrefix))};
}

// The callback keeps a reference to `files`, which must therefore outlive the returned TntWork.
TntWork tntWorkIn(RunFiles& files, const TntFolder& folder) {
    return TntWork{folder.path, [&files](int processGroup) { files.recordProcessGroup(processGroup); }};
}

} // namespace vorlan
