// Ending the outside program of a run that was killed: its process group outlives the run, and
// must be stopped before the next run undoes what the killed one did, or it would go on writing.
#pragma once

#include <string>

namespace vorlan {

// Kills the process group `group` and waits (a few seconds at most) until it has ended, but only
// when a process of that group works in `folder` (the killed run's private folder): a number
// that some other program has taken since, or that a journal merely claims, is left alone.
void endProcessGroupWorkingIn(int group, const std::string& folder);

} // namespace vorlan
