/*
 * Runs the replicates on a second thread from construction on and turns their signs into support
 * percentages in wait(). The thread works on this object's members, so the destructor asks it to
 * stop and then blocks until it has.
 */
#include "support/background_resampling.h"

#include <system_error>
#include <utility>

namespace vorlan {

BackgroundResampling::BackgroundResampling(const DataBackup& backup, Tree tree, RunSettings settings,
                                           int rootSideNode, RandomGenerator& random, int threadCount,
                                           std::ostream* terminal)
    : backup_(backup), tree_(std::move(tree)), settings_(std::move(settings)), rootSideNode_(rootSideNode),
      random_(random), threadCount_(threadCount) {
    // The line must exist and be held before the thread starts, since run() dereferences it at
    // once.
    progress_.emplace(terminal, "Performing resampling... replicate", settings_.replicates);
    progress_->hold();
    try {
        // The explicit async policy matters: a deferred task would not start until wait().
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

ReplicateSigns BackgroundResampling::run() {
    return runReplicates(backup_, tree_, settings_, rootSideNode_, random_, threadCount_, *progress_, &stop_);
}

SupportValues BackgroundResampling::wait(const BranchChanges& mainChanges) {
    progress_->show();
    // get() also rethrows what the replicates threw.
    const ReplicateSigns signs = result_.valid() ? result_.get() : run();
    progress_.reset(); // blanks the line before the console output that follows
    return supportPercent(mainChanges, signs, settings_.replicates);
}

} // namespace vorlan
