#include "core/process_groups.h"

namespace vorlan {

// A child runs in a job that ends every process in it when the job's last handle closes, and the
// run holds that handle: however the run ends, killed from the Task Manager included, its TNT
// ends with it, and nothing is left to stop.
void endProcessGroupWorkingIn(int /*group*/, const std::string& /*folder*/) {}

} // namespace vorlan
