/*
 * Draws a counter that overwrites itself on one terminal line and blanks it on destruction.
 * Counting and drawing share a mutex, so tasks may advance the line while another thread shows it.
 * Without a terminal nothing is drawn.
 */
#include "support/progress_line.h"

#include "core/text_format.h"

#include <algorithm>
#include <utility>

namespace vorlan {

ProgressLine::ProgressLine(std::ostream* terminal, std::string what, int total)
    : terminal_(terminal), what_(std::move(what)), total_(total), start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
    if (terminal_ == nullptr || lastWidth_ == 0) {
        return;
    }
    // Blank the line so that the console output that follows starts clean.
    *terminal_ << '\r' << std::string(lastWidth_, ' ') << '\r';
    terminal_->flush();
}

void ProgressLine::advance() {
    if (terminal_ == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // Counting goes on while the line is held, so show() can print the current number at once.
    ++done_;
    if (shown_) {
        print();
    }
}

void ProgressLine::hold() {
    const std::lock_guard<std::mutex> lock(mutex_);
    shown_ = false;
}

void ProgressLine::show() {
    if (terminal_ == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    shown_ = true;
    if (done_ > 0) {
        print();
    }
}

// Callers hold mutex_. The time runs from construction and includes any time on hold.
void ProgressLine::print() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    const std::string text =
        formatText("%s %i of %i, %.0f s elapsed", what_.c_str(), done_, total_, elapsed.count());
    *terminal_ << '\r' << text;
    // Spaces cover the rest of a longer earlier text: 38 characters after 40 need two.
    if (text.size() < lastWidth_) {
        *terminal_ << std::string(lastWidth_ - text.size(), ' ');
    }
    lastWidth_ = std::max(lastWidth_, text.size());
    terminal_->flush();
}

} // namespace vorlan
