// The one way errors reach the user: the code that finds a problem throws a RunError with the
// exact console text; main() prints it and ends the run with exit status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace vorlan {

class RunError : public std::runtime_error {
  public:
    enum class Stream { Output, Error };

    explicit RunError(const std::string& message, Stream stream = Stream::Output)
        : std::runtime_error(message), stream_(stream) {}

    // Standard error only for the wrong-argument message; everything else goes to standard output.
    Stream stream() const { return stream_; }

  private:
    Stream stream_;
};

} // namespace vorlan
