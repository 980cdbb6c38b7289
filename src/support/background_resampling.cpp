#include "support/background_resampling.h"

#include "support/resampling.h"

#include <system_error>
#include <utility>

namespace vorlan {

BackgroundResampling::BackgroundResampling(const DataBackup& backup, const Tree& tree,
                                           const RunSettings& settings, BranchChanges mainChanges,
                                           int rootSideNode, RandomGenerator& random, int threadCount,
                                           std::ostream* terminal)
    : backup_(backup), tree_(tree), settings_(settings), mainChanges_(std::move(mainChanges)),
      rootSideNode_(rootSideNode), random_(random), threadCount_(threadCount) {
    progress_.emplace(terminal, "Performing resampling... replicate", settings.replicates);
    progress_->hold();
    try {
        result_ = std::async(std::launch::async, [this] { return run(); });
    } catch (const std::system_error&) {
        // No thread to be had: wait() runs the replicates itself.
    }
}

BackgroundResampling::~BackgroundResampling() {
    stop_ = true;
    if (result_.valid()) {
        result_.wait();
    }
}

SupportValues BackgroundResampling::run() {
    return runResampling(backup_, tree_, settings_, mainChanges_, rootSideNode_, random_, threadCount_,
                         *progress_, &stop_);
}

SupportValues BackgroundResampling::wait() {
    progress_->show();
    SupportValues support = result_.valid() ? result_.get() : run();
    progress_.reset(); // blanks the line before the console output that follows
    return support;
}

} // namespace vorlan
