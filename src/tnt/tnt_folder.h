// Where TNT works during a run: the run's private folder beside its results, so that nobody can
// plant a link at a name TNT writes, and a TNT that outlives the run writes nowhere else. The
// files TNT reads are written there; what it writes is read there, or moved out into place as a
// result of the run. The names in the scripts and on TNT's command line are those of the folder.
#pragma once

#include "core/output_files.h"
#include "tnt/tnt_runner.h"

#include <string>

namespace vorlan {

struct TntFolder {
    std::string path;

    // The path of `name` (a plain file name) inside the folder.
    std::string inside(const std::string& name) const;
};

// The run's private folder in the folder of its results (made at the first call).
TntFolder tntFolderOf(RunFiles& files, const std::string& outputPrefix);

// TNT at work in `folder`, its process group recorded in the run's journal once it runs.
TntWork tntWorkIn(RunFiles& files, const TntFolder& folder);

} // namespace vorlan
