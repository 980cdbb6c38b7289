/*
 * The journal is a text of lines that each start with a letter for their kind; RunJournal appends
 * them and readRunJournal turns them back into a RunRecord. The free functions work on such a
 * record: recordSeenFrom moves its relative paths under another folder, rollBackRecord undoes the
 * run, and finishRecord clears up after a complete one. Those last two remove and rename whatever
 * the record names without checking it. A record read from a file therefore has to pass
 * firstForeignName and firstNameOfAnotherUser first, which return the first name that does not
 * fit, or "".
 */
#include "core/run_journal.h"

#include "core/errors.h"
#include "core/path_names.h"
#include "core/private_folders.h"
#include "core/safe_files.h"
#include "core/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace vorlan {

namespace {

// readRunJournal refuses a text that does not begin with exactly these bytes, so a change to the
// line format needs a change here.
constexpr const char* kJournalHeader = "VORLAN run journal 2\n";

// The length in front lets a name hold spaces or colons without escaping: "a b" becomes "3:a b".
std::string encodeName(const std::string& name) {
    return std::to_string(name.size()) + ":" + name;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the decimal number at `at` (at most 20 digits); false when none starts there.
bool decodeNumber(const std::string& text, std::size_t& at, unsigned long long& number) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]) && end - at < 20) {
        ++end;
    }
    // A twenty-first digit makes the number invalid instead of being left over for the next field.
    // Twenty digits are enough for the largest 64-bit value, and a larger number of that length is
    // caught through errno below.
    if (end == at || (end < text.size() && isDigit(text[end]))) {
        return false;
    }
    errno = 0;
    number = std::strtoull(text.substr(at, end - at).c_str(), nullptr, 10);
    at = end;
    return errno == 0;
}

// Reads "LENGTH:BYTES" at `at`; false when the text ends first or is not of that form.
bool decodeName(const std::string& text, std::size_t& at, std::string& name) {
    const std::size_t colon = text.find(':', at);
    // Nine digits at most keep the length within range of strtoul. In "3:a/b" read from 0 the
    // colon is at 1, the name is the three bytes after it, and the position ends at 5.
    if (colon == std::string::npos || colon == at || colon - at > 9) {
        return false;
    }
    for (std::size_t i = at; i < colon; ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    const auto length =
        static_cast<std::size_t>(std::strtoul(text.substr(at, colon - at).c_str(), nullptr, 10));
    // Comparing with what is left of the text, rather than adding the length to the position,
    // leaves no sum that could wrap.
    if (text.size() - (colon + 1) < length) {
        return false;
    }
    name = text.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

// Steps over one expected character; the position stays put when something else, or nothing,
// stands there.
bool expect(const std::string& text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

bool readPlacedFile(const std::string& text, std::size_t& at, RunRecord& record) {
    std::string path;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (!expect(text, at, ' ') || !decodeName(text, at, path) || !expect(text, at, ' ') ||
        !decodeNumber(text, at, device) || !expect(text, at, ' ') || !decodeNumber(text, at, inode)) {
        return false;
    }
    // The file placed is that of the latest claim of the name.
    const auto claim = std::find_if(record.results.rbegin(), record.results.rend(),
                                    [&](const ResultClaim& taken) { return taken.path == path; });
    // A placed file needs an earlier R or S line for the same name; without one the journal is
    // refused.
    if (claim == record.results.rend()) {
        return false;
    }
    claim->placed = true;
    claim->placedFile = FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
    return expect(text, at, '\n');
}

bool readProcessGroup(const std::string& text, std::size_t& at, RunRecord& record) {
    unsigned long long group = 0;
    // The limit is the largest int, so the cast below keeps the value.
    if (!expect(text, at, ' ') || !decodeNumber(text, at, group) || group > 0x7fffffffULL) {
        return false;
    }
    record.processGroups.push_back(static_cast<int>(group));
    return expect(text, at, '\n');
}

// One line at `at`; false when it is cut short or not a journal line.
bool readLine(const std::string& text, std::size_t& at, RunRecord& record) {
    if (at >= text.size()) {
        return false;
    }
    const char kind = text[at++];
    if (kind == 'C') {
        record.committed = true;
        return expect(text, at, '\n');
    }
    if (kind == 'I') {
        return readPlacedFile(text, at, record);
    }
    if (kind == 'G') {
        return readProcessGroup(text, at, record);
    }
    std::string path;
    if (!expect(text, at, ' ') || !decodeName(text, at, path)) {
        return false;
    }
    if (kind == 'P' || kind == 'F' || kind == 'W') {
        if (kind == 'P') {
            record.outputPrefix = path;
        } else {
            (kind == 'F' ? record.privateFolders : record.workNames).push_back(path);
        }
        return expect(text, at, '\n');
    }
    ResultClaim claim{path, ""};
    // Only an S line goes on with a second name. An unknown letter also gets this far and is
    // refused by the next test.
    if (kind == 'S' && (!expect(text, at, ' ') || !decodeName(text, at, claim.setAside))) {
        return false;
    }
    if ((kind != 'R' && kind != 'S') || !expect(text, at, '\n')) {
        return false;
    }
    record.results.push_back(claim);
    return true;
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `name` is `stem`, "." and six letters or digits, then `suffix`: a unique name made
// beside `stem`.
bool isUniqueNameBeside(const std::string& name, const std::string& stem, const std::string& suffix) {
    constexpr std::size_t kUniquePart = 7; // "." and six letters or digits
    // The length is tested first, so the positions used afterwards lie within the name. For the
    // stem "a.txt" and the suffix ".part", "a.txt.x7Kq2Z.part" has 5 + 7 + 5 = 17 characters, and
    // those at 6 to 11 are the unique ones.
    if (name.size() != stem.size() + kUniquePart + suffix.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || name[stem.size()] != '.') {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size() + 1),
                       name.begin() + static_cast<std::ptrdiff_t>(stem.size() + kUniquePart),
                       isLetterOrDigit);
}

bool isRunFolder(const RunRecord& record, const std::string& folder) {
    // Private folders are accepted in two places only: the current folder and the one the output
    // prefix lies in.
    return folder == "." || folder == folderOf(record.outputPrefix);
}

bool isPrivateFolderOf(const RunRecord& record, const std::string& path) {
    // The stem is rebuilt from the path's own folder, so the comparison covers the whole path and
    // a different spelling of it fails.
    return isRunFolder(record, folderOf(path)) &&
           isUniqueNameBeside(path, pathInFolder(folderOf(path), kPrivateFolderStem), "");
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), isPathSeparator);
}

// A temporary result ("NAME.XXXXXX.part") or a file in one of the record's private folders.
bool isWorkNameOf(const RunRecord& record, const std::string& path, const ResultNameTest& isResultName) {
    const std::string folder = folderOf(path);
    const bool inPrivateFolder = std::find(record.privateFolders.begin(), record.privateFolders.end(),
                                           folder) != record.privateFolders.end();
    // A plain name cannot be "..", which would lead out of the folder, and joining the parts again
    // must give the same text, which refuses doubled separators.
    if (inPrivateFolder && isPlainName(fileNameOf(path)) && path == pathInFolder(folder, fileNameOf(path))) {
        return true;
    }
    constexpr std::size_t kTemporaryTail = 7 + 5; // ".XXXXXX.part"
    // Cutting the 12 characters of the tail leaves the result name: "run.svg.a1B2c3.part" is
    // tested as "run.svg". The size test keeps the subtraction from wrapping.
    return path.size() > kTemporaryTail &&
           isResultName(record.outputPrefix, path.substr(0, path.size() - kTemporaryTail)) &&
           isUniqueNameBeside(path, path.substr(0, path.size() - kTemporaryTail), ".part");
}

std::string relativeTo(const std::string& folder, const std::string& path) {
    // An empty path must stay empty, because an empty setAside means that nothing was set aside;
    // joined, it would become the name of the folder.
    return path.empty() || isAbsolutePath(path) ? path : pathInFolder(folder, path);
}

} // namespace

bool rollBackRecord(const RunRecord& record) {
    bool whole = true;
    // The newest claim is undone first. When a name was claimed twice, the second file goes, the
    // first comes back from its set-aside name and is then recognised and removed in its turn, and
    // the result from before the run returns last.
    for (auto claim = record.results.rbegin(); claim != record.results.rend(); ++claim) {
        FileIdentity standing;
        // The name is removed only while it holds the very file that was placed there, compared by
        // identity; whatever else stands there is left.
        const bool ours =
            claim->placed && identifyName(claim->path, standing) && standing == claim->placedFile;
        if (ours && !removeName(claim->path)) {
            whole = false;
            // The set-aside result must be skipped here: the step below would take the file that
            // could not be removed for a later run's and delete the earlier result.
            continue;
        }
        // The claim is recorded before the move is made, so the set-aside name may not exist yet;
        // then there is nothing to put back.
        if (claim->setAside.empty() || !nameExists(claim->setAside)) {
            continue;
        }
        // A later run's result at the name supersedes the earlier one set aside here.
        if (nameExists(claim->path) ? !removeName(claim->setAside)
                                    : !renameToFreeName(claim->setAside, claim->path)) {
            whole = false;
        }
    }
    for (const std::string& path : record.workNames) {
        // Failures with work names and private folders do not change the return value, which
        // speaks of the results alone.
        removeName(path);
    }
    for (const std::string& folder : record.privateFolders) {
        removePrivateFolder(folder);
    }
    return whole;
}

// The placed results are not touched; what was set aside, the work names and the private folders
// go. Removals that fail are not reported.
void finishRecord(const RunRecord& record) {
    for (const ResultClaim& claim : record.results) {
        if (!claim.setAside.empty()) {
            removeName(claim.setAside);
        }
    }
    for (const std::string& path : record.workNames) {
        removeName(path);
    }
    for (const std::string& folder : record.privateFolders) {
        removePrivateFolder(folder);
    }
}

std::string firstForeignName(const RunRecord& record, const ResultNameTest& isResultName) {
    // The private folders have to be checked before the work names, since isWorkNameOf accepts any
    // plain name inside a listed folder.
    for (const std::string& folder : record.privateFolders) {
        if (!isPrivateFolderOf(record, folder)) {
            return folder;
        }
    }
    for (const std::string& path : record.workNames) {
        if (!isWorkNameOf(record, path, isResultName)) {
            return path;
        }
    }
    for (const ResultClaim& claim : record.results) {
        if (!isResultName(record.outputPrefix, claim.path)) {
            return claim.path;
        }
        if (!claim.setAside.empty() && !isUniqueNameBeside(claim.setAside, claim.path, ".earlier")) {
            return claim.setAside;
        }
    }
    return "";
}

std::string firstNameOfAnotherUser(const RunRecord& record) {
    std::vector<std::string> names = record.privateFolders;
    names.insert(names.end(), record.workNames.begin(), record.workNames.end());
    for (const ResultClaim& claim : record.results) {
        names.push_back(claim.path);
        names.push_back(claim.setAside);
    }
    for (const std::string& name : names) {
        // Empty entries come from claims that set nothing aside, and a name where nothing stands
        // has no owner to compare.
        if (!name.empty() && nameExists(name) && !ownedByUser(name)) {
            return name;
        }
    }
    return "";
}

RunRecord recordSeenFrom(const RunRecord& record, const std::string& folder) {
    // The copy carries over the commit mark, the process groups and the identities of placed
    // files; only paths change. Seen from "out", "run.svg" becomes "out/run.svg", while an
    // absolute path stays as it is.
    RunRecord seen = record;
    seen.outputPrefix = relativeTo(folder, record.outputPrefix);
    for (std::string& path : seen.privateFolders) {
        path = relativeTo(folder, path);
    }
    for (std::string& path : seen.workNames) {
        path = relativeTo(folder, path);
    }
    for (ResultClaim& claim : seen.results) {
        claim.path = relativeTo(folder, claim.path);
        claim.setAside = relativeTo(folder, claim.setAside);
    }
    return seen;
}

void RunJournal::append(const std::string& fileName, const std::string& line) const {
    // With a negative descriptor no journal is kept and the call does nothing, so the record
    // methods can be called either way. A failed write throws, which keeps the caller from going
    // on to a change that is not recorded.
    if (descriptor_ >= 0 && !writeAll(descriptor_, line.data(), line.size())) {
        throw RunError(formatText("\nError. File \"%s\" could not be written", fileName.c_str()));
    }
}

void RunJournal::start(const std::string& fileName) const {
    append(fileName, kJournalHeader);
}

void RunJournal::recordOutputPrefix(const std::string& fileName, const std::string& prefix) const {
    append(fileName, "P " + encodeName(prefix) + "\n");
}

void RunJournal::recordPrivateFolder(const std::string& fileName, const std::string& path) const {
    append(fileName, "F " + encodeName(path) + "\n");
}

void RunJournal::recordProcessGroup(const std::string& fileName, int group) const {
    append(fileName, "G " + std::to_string(group) + "\n");
}

void RunJournal::recordWorkName(const std::string& fileName, const std::string& path) const {
    append(fileName, "W " + encodeName(path) + "\n");
}

void RunJournal::recordClaim(const std::string& fileName, const ResultClaim& claim) const {
    // The letter tells readLine whether a second name follows the first.
    if (claim.setAside.empty()) {
        append(fileName, "R " + encodeName(claim.path) + "\n");
    } else {
        append(fileName, "S " + encodeName(claim.path) + " " + encodeName(claim.setAside) + "\n");
    }
}

// readPlacedFile looks the claim up by its path, so recordClaim must have written that path
// earlier in the journal.
void RunJournal::recordPlacedFile(const std::string& fileName, const ResultClaim& claim) const {
    append(fileName, "I " + encodeName(claim.path) + " " +
                         std::to_string(static_cast<unsigned long long>(claim.placedFile.device)) + " " +
                         std::to_string(static_cast<unsigned long long>(claim.placedFile.inode)) + "\n");
}

void RunJournal::recordCommit(const std::string& fileName) const {
    append(fileName, "C\n");
}

// Entries are added to the record as they are read, so after a false return it may be partly
// filled.
bool readRunJournal(const std::string& text, RunRecord& record) {
    const std::string header = kJournalHeader;
    if (text.compare(0, header.size(), header) != 0) {
        return false;
    }
    std::size_t at = header.size();
    while (at < text.size()) {
        // The search only tells whether a line break is still to come; readLine itself moves the
        // position to the next line.
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos) {
            break; // cut short by the kill
        }
        if (!readLine(text, at, record)) {
            return false;
        }
    }
    return true;
}

} // namespace vorlan
