/*
 * Finds an executable TNT and runs it to its end as a child process. Reading the environment is
 * kept apart from the search: locateTntFromEnvironment gathers the candidate places,
 * findTntExecutable tests them against the file system, and runTnt repeats that search on each
 * call before it launches. A failure to find or start comes back with started false and its texts
 * already printed; a child that ran and failed has started true, so callers must look at the exit
 * code too.
 */
#include "tnt/tnt_runner.h"

#include "core/child_process.h"
#include "core/console.h"
#include "core/safe_files.h"
#include "core/text_format.h"

#include <algorithm>

namespace vorlan {

namespace {

const std::string kTntName = executableName("tnt");

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || isPathSeparator(folder.back())) {
        return folder + name;
    }
    return folder + "/" + name;
}

std::optional<std::string> findInFolder(const std::string& folder, const std::string& name = kTntName) {
    const std::string candidate = joinPath(folder, name);
    if (isExecutableFile(candidate)) {
        return candidate;
    }
    return std::nullopt;
}

// Empty and relative entries of the list are skipped rather than read from the current folder:
// the current folder is the user's data folder, not a place programs are installed.
std::optional<std::string> findOnSearchPath(const std::string& searchPath,
                                            const std::string& name = kTntName) {
    std::size_t begin = 0;
    // The test is <= so that an empty entry after a trailing separator still ends the loop
    // normally. With "/a:/b" and ':' as separator, begin goes 0, 3, 6, and 6 is past the size of
    // 5.
    while (begin <= searchPath.size()) {
        std::size_t end = searchPath.find(searchPathSeparator(), begin);
        if (end == std::string::npos) {
            end = searchPath.size();
        }
        const std::string folder = searchPath.substr(begin, end - begin);
        if (isAbsolutePath(folder)) {
            if (auto found = findInFolder(folder, name)) {
                return found;
            }
        }
        begin = end + 1;
    }
    return std::nullopt;
}

} // namespace

TntLocation locateTntFromEnvironment() {
    TntLocation location;
    if (const auto named = environmentVariable("VORLAN_TNT")) {
        location.namedProgram = *named;
    }
    location.installedFolder = VORLAN_INSTALLED_TNT_FOLDER;
    location.programFolder = runningProgramFolder();
    if (const auto path = environmentVariable("PATH")) {
        location.searchPath = *path;
    }
    return location;
}

std::optional<std::string> findTntExecutable(const TntLocation& location) {
    // Each path through this block returns, so a wrong VORLAN_TNT never falls back to another tnt.
    // "tnt64" goes to the PATH search, while "bin/tnt64" holds a separator and is tested as given.
    if (!location.namedProgram.empty()) {
        if (std::none_of(location.namedProgram.begin(), location.namedProgram.end(), isPathSeparator)) {
            return findOnSearchPath(location.searchPath, location.namedProgram);
        }
        if (isExecutableFile(location.namedProgram)) {
            return location.namedProgram;
        }
        return std::nullopt;
    }
    for (const std::string* folder : {&location.programFolder, &location.installedFolder}) {
        // For an empty folder joinPath returns the bare name, which would then be tested in the
        // current folder.
        if (folder->empty()) {
            continue;
        }
        if (auto found = findInFolder(*folder)) {
            return found;
        }
    }
    return findOnSearchPath(location.searchPath);
}

TntOutcome runTnt(const TntLocation& location, const std::vector<std::string>& arguments,
                  std::ostream& errors, const TntWork& work) {
    std::optional<ChildProcess> child;
    if (const auto program = findTntExecutable(location)) {
        child.emplace(*program, arguments, work.folder);
    }
    // Finding no program and failing to start one share this branch; child is tested first because
    // started() needs a ChildProcess.
    if (!child || !child->started()) {
        printText(errors, "\nTNT could not be started!");
        printText(errors, "\nTNT executable should be is in the same folder than VORLAN");
        if (!location.namedProgram.empty()) {
            printText(errors, "\nNote: VORLAN_TNT names \"%s\", which is not a program that can be run",
                      location.namedProgram.c_str());
            // A program of that name in the working folder is passed over on purpose: say so.
            if (std::none_of(location.namedProgram.begin(), location.namedProgram.end(), isPathSeparator)) {
                printText(errors,
                          "\nA name without a folder is looked for on the PATH only, never in the working "
                          "folder: give VORLAN_TNT the program's whole path");
            }
        }
        errors.flush();
        return TntOutcome{};
    }
    // A failure of `started` ends the child with it, as it unwinds.
    if (work.started) {
        // This has to come before wait(), which returns only once the child has ended.
        work.started(child->processId());
    }
    const ChildEnd end = child->wait();
    return TntOutcome{true, end.exitCode, end.signal};
}

} // namespace vorlan
