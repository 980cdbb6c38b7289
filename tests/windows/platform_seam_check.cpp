// The Windows files of the platform seam, checked where they run: built by `make windows` beside
// the two programs and run under wine by scripts/check_windows.sh. Each check prints one line;
// the exit status is the number of failures.
//
// Run with "--echo FILE ARGUMENT..." the program writes its arguments to FILE, one per line, so
// that the first run can start a second and see what arrived.
#include "core/child_process.h"
#include "core/console.h"
#include "core/path_names.h"
#include "core/safe_files.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using namespace vorlan;

int failures = 0;

void check(bool passed, const std::string& what) {
    std::cout << (passed ? "ok: " : "FAIL: ") << what << "\n";
    failures += passed ? 0 : 1;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(streamPath(path), std::ios::binary);
    out << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(streamPath(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Arguments that a naive quoting loses: blanks, empty ones, quotes, backslashes before quotes and
// at the end, letters outside ASCII, and the characters cmd.exe would act on.
void checkArgumentsArriveWhole() {
    const std::vector<std::string> sent = {
        "with blank",       "",         "say \"hi\"",        "folder\\",
        "my folder\\",      "a\\\"b",   "\\\\server\\share", "données é 日本",
        "$(x);&|<>^%PATH%", "tab\there"};
    std::vector<std::string> arguments = {"--echo", "echoed.txt"};
    arguments.insert(arguments.end(), sent.begin(), sent.end());
    ChildProcess child(runningProgramFolder() + executableName("platform_seam_check"), arguments);
    check(child.started(), "a child starts on an argument vector");
    if (!child.started()) {
        return;
    }
    const ChildEnd end = child.wait();
    check(end.exitCode == 0, "the child's exit status comes back");
    std::string expected;
    for (const std::string& argument : sent) {
        expected += argument + "\n";
    }
    check(readFile("echoed.txt") == expected, "every argument arrives as it was sent");
    removeName("echoed.txt");
}

// A child in a folder of its own, named by a relative path, writes there.
void checkChildFolder() {
    CreateDirectoryW(L"seam child folder", nullptr);
    ChildProcess child(runningProgramFolder() + executableName("platform_seam_check"),
                       {"--echo", "here.txt", "inside"}, "seam child folder");
    check(child.started() && child.wait().exitCode == 0 &&
              readFile("seam child folder/here.txt") == "inside\n",
          "a child works in the folder it is given");
    removeName("seam child folder/here.txt");
    RemoveDirectoryW(L"seam child folder");
}

void checkFiles() {
    const std::string name = "seam fichier é.txt";
    removeName(name);
    const int descriptor = createNewFile(name);
    check(descriptor >= 0, "a new file is created under a name with blanks and accents");
    check(descriptor < 0 || (writeAll(descriptor, "a\nb\n", 4) && closeDescriptor(descriptor)),
          "it is written and closed");
    check(readFile(name) == "a\nb\n", "its bytes are as written: no \\r added");
    check(createNewFile(name) < 0 && errno == EEXIST, "a second creation at the name fails as EEXIST");

    FileIdentity forward;
    FileIdentity backward;
    writeFile("seam folder\\inner.txt", ""); // the folder does not exist: nothing is made
    check(!nameExists("seam folder\\inner.txt"), "no file is made in a folder that does not exist");
    check(identifyFile("./" + name, forward) && identifyFile(".\\" + name, backward) && forward == backward,
          "two spellings of one file are one file");

    writeFile("seam other.txt", "other");
    check(!renameToFreeName(name, "seam other.txt") && readFile("seam other.txt") == "other",
          "a move to a name that is taken fails and changes nothing");
    check(replaceName(name, "seam other.txt") && readFile("seam other.txt") == "a\nb\n" && !nameExists(name),
          "a replacement puts the file in place of the other in one step");

    SetFileAttributesW(L"seam other.txt", FILE_ATTRIBUTE_READONLY);
    check(removeName("seam other.txt") && !nameExists("seam other.txt"), "a read-only file is removed");
    check(removeName("seam other.txt"), "a name already gone is no error");

    CreateDirectoryW(L"seam folder", nullptr);
    check(isFolder("seam folder") && reachesFolder("seam folder") && !removeName("seam folder"),
          "a folder is seen as one and not removed as a name");
    RemoveDirectoryW(L"seam folder");

    writeFile("seam linked.txt", "x");
    CreateHardLinkW(L"seam second name.txt", L"seam linked.txt", nullptr);
    const int held = openExistingFile("seam linked.txt");
    check(held >= 0 && nameCount(held) == 2, "a file with a second name says it has two");
    if (held >= 0) {
        closeDescriptor(held);
    }
    removeName("seam linked.txt");
    removeName("seam second name.txt");
    check(ownedByUser("."), "the working folder belongs to the user running us");
}

// Where links can be made (Windows asks for a privilege or developer mode), one planted at a name
// is never written through, and removing the name removes the link alone.
void checkLinks() {
    writeFile("seam target.txt", "kept");
    constexpr DWORD kUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // Wine says yes and makes nothing: the link must be seen at its name.
    const bool made = CreateSymbolicLinkW(L"seam link.txt", L"seam target.txt", kUnprivileged) != 0;
    const DWORD attributes = GetFileAttributesW(L"seam link.txt");
    if (!made || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        std::cout << "skipped: no symbolic link can be made here\n";
        removeName("seam target.txt");
        return;
    }
    check(createNewFile("seam link.txt") < 0 && readFile("seam target.txt") == "kept",
          "a link at a new file's name is not written through");
    check(removeName("seam link.txt") && !nameExists("seam link.txt") &&
              readFile("seam target.txt") == "kept",
          "removing a link's name leaves what it points to");
    removeName("seam target.txt");
}

void checkPaths() {
    check(isAbsolutePath("C:\\data\\x.tps") && isAbsolutePath("c:/data") &&
              isAbsolutePath("\\\\server\\share") && !isAbsolutePath("data\\x.tps") &&
              !isAbsolutePath("C:x.tps") && !isAbsolutePath(""),
          "absolute paths are told from relative ones");
    check(folderOf("results\\run") == "results" && fileNameOf("results\\run") == "run" &&
              folderOf("a/b\\c") == "a/b" && pathInFolder("results\\", "x") == "results\\x",
          "backslashes separate folders");
    check(executableName("tnt") == "tnt.exe" && searchPathSeparator() == ';',
          "programs end in .exe, PATH uses ;");
}

} // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    const std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.size() >= 2 && arguments[0] == "--echo") {
        std::string text;
        for (std::size_t i = 2; i < arguments.size(); ++i) {
            text += arguments[i] + "\n";
        }
        writeFile(arguments[1], text);
        return 0;
    }
    checkArgumentsArriveWhole();
    checkChildFolder();
    checkFiles();
    checkLinks();
    checkPaths();
    return failures;
}
