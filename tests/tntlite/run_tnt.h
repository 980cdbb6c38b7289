// Test helper: runs the real tnt program in a fresh temporary folder on files written there, and
// reads back what it left behind.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tntlite::testing {

// Owns one temporary folder from construction to destruction. Tests write the input files, call
// run(), then read what tnt left; errors() holds the standard error of the latest run.
class TntFolder {
  public:
    TntFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tntlite_XXXXXX").string();
        // mkdtemp() replaces the six X characters in place, hence the writable buffer.
        const char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TntFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Not copyable, since the first copy destroyed would delete the folder under the other.
    TntFolder(const TntFolder&) = delete;
    TntFolder& operator=(const TntFolder&) = delete;

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    // A missing file reads as empty text; exists() tells the two apart.
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

    // Runs tnt with these arguments in the folder (no shell); returns its exit status and keeps its
    // standard error.
    int run(const std::vector<std::string>& arguments) {
        const std::string errorFile = (path_ / "stderr.txt").string();
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(path_.c_str()) != 0) {
                // _exit() leaves without running the exit handlers or flushing the buffers the
                // child inherited from the test program.
                _exit(126);
            }
            const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int quiet = open("/dev/null", O_WRONLY);
            if (fd < 0 || quiet < 0) {
                _exit(126);
            }
            dup2(fd, 2);
            dup2(quiet, 1);
            std::vector<char*> argv;
            std::string program = TNT_EXECUTABLE;
            argv.push_back(program.data());
            // execv() wants writable strings, so the arguments are copied; the copies must not be
            // resized once argv points into them.
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv() fails, so 127 means tnt was not started.
            _exit(127);
        }
        int status = 0;
        // A signal can interrupt the wait; it is then simply taken up again.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        errors_ = read("stderr.txt");
        // Removed so that the folder holds only the test's files and tnt's own.
        std::filesystem::remove(path_ / "stderr.txt");
        // A tnt ended by a signal has no exit status and gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& errors() const { return errors_; }

  private:
    std::filesystem::path path_;
    std::string errors_;
};

} // namespace tntlite::testing
