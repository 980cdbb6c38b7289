// A progress line for the long support analyses ("Performing resampling... replicate 12 of 100,
// 4 s elapsed"), rewritten in place on a terminal. It repeats the console's announcement, since it
// takes the announcement's line on the screen. Scripted runs get no stream and see nothing, so
// their output stays exactly specified.
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>

namespace vorlan {

class ProgressLine {
  public:
    // `terminal` is null when standard error is not a terminal: every call then does nothing.
    ProgressLine(std::ostream* terminal, std::string what, int total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // One more of the total is finished. Safe to call from several threads.
    void advance();

    // For work that starts before its announcement is printed: hold() (before the first advance)
    // keeps the line off the screen while advance() counts; show() prints what is done so far and
    // lets every later advance() print.
    void hold();
    void show();

  private:
    void print(); // with the mutex held
    std::ostream* terminal_;
    std::string what_;
    int total_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    int done_ = 0;
    bool shown_ = true;
    std::size_t lastWidth_ = 0;
};

} // namespace vorlan
