/*
 * Turns a run's record of changes into lines of text and back, and acts on such a record to undo
 * or finish the run. The record methods of RunJournal build one line each and pass it to append;
 * readRunJournal checks the header, then lets readLine add each whole line to a RunRecord. The
 * rollback and finishing functions work from the record alone, so one kept in memory and one read
 * back from disk are treated alike. Names carry their length because they may hold blanks, colons
 * or line ends.
 */
#include "core/run_journal.h"

#include "core/errors.h"
#include "core/safe_files.h"
#include "core/text_format.h"

#include <cerrno>
#include <cstdlib>

namespace vorlan {

namespace {

constexpr const char* kJournalHeader = "VORLAN run journal 1\n";

// The length counts bytes, so "a:b" becomes "3:a:b" and the second colon is read as part of the
// name.
std::string encodeName(const std::string& name) {
    return std::to_string(name.size()) + ":" + name;
}

// Reads "LENGTH:BYTES" at `at`; false when the text ends first or is not of that form.
bool decodeName(const std::string& text, std::size_t& at, std::string& name) {
    const std::size_t colon = text.find(':', at);
    // At most nine digits are accepted, so the number fits an unsigned long without overflow.
    if (colon == std::string::npos || colon == at || colon - at > 9) {
        return false;
    }
    for (std::size_t i = at; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const auto length =
        static_cast<std::size_t>(std::strtoul(text.substr(at, colon - at).c_str(), nullptr, 10));
    // The subtraction cannot wrap, as the colon lies inside the text; `at` moves only once the
    // whole name is there.
    if (text.size() - (colon + 1) < length) {
        return false;
    }
    name = text.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

bool expect(const std::string& text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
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
    std::string path;
    if (!expect(text, at, ' ') || !decodeName(text, at, path)) {
        return false;
    }
    if (kind == 'W') {
        record.workNames.push_back(path);
        return expect(text, at, '\n');
    }
    ResultClaim claim{path, ""};
    if (kind == 'S' && (!expect(text, at, ' ') || !decodeName(text, at, claim.setAside))) {
        return false;
    }
    // Kinds other than R and S end here, before a claim is added.
    if ((kind != 'R' && kind != 'S') || !expect(text, at, '\n')) {
        return false;
    }
    record.results.push_back(claim);
    return true;
}

} // namespace

bool rollBackRecord(const RunRecord& record) {
    bool whole = true;
    // Latest first matters when one name was taken twice: the second claim's set-aside file
    // returns first, then gives way to the first claim's, which is the original.
    for (auto claim = record.results.rbegin(); claim != record.results.rend(); ++claim) {
        if (!claim->setAside.empty() && !nameExists(claim->setAside)) {
            continue;
        }
        if (!removeName(claim->path)) {
            whole = false;
            continue;
        }
        if (!claim->setAside.empty() && !renameToFreeName(claim->setAside, claim->path)) {
            whole = false;
        }
    }
    // A work file that cannot be removed does not change the result, which speaks of the claims
    // only.
    for (const std::string& path : record.workNames) {
        removeName(path);
    }
    return whole;
}

void finishRecord(const RunRecord& record) {
    for (const ResultClaim& claim : record.results) {
        if (!claim.setAside.empty()) {
            removeName(claim.setAside);
        }
    }
    for (const std::string& path : record.workNames) {
        removeName(path);
    }
}

void RunJournal::append(const std::string& fileName, const std::string& line) const {
    // A negative descriptor makes each record method do nothing.
    if (descriptor_ >= 0 && !writeAll(descriptor_, line.data(), line.size())) {
        throw RunError(formatText("\nError. File \"%s\" could not be written", fileName.c_str()));
    }
}

void RunJournal::start(const std::string& fileName) const {
    append(fileName, kJournalHeader);
}

void RunJournal::recordWorkName(const std::string& fileName, const std::string& path) const {
    append(fileName, "W " + encodeName(path) + "\n");
}

void RunJournal::recordClaim(const std::string& fileName, const ResultClaim& claim) const {
    // A claim on "a.txt" is "R 5:a.txt" when the name was free, and "S 5:a.txt 9:a.txt.old" when
    // the earlier file went to "a.txt.old".
    if (claim.setAside.empty()) {
        append(fileName, "R " + encodeName(claim.path) + "\n");
    } else {
        append(fileName, "S " + encodeName(claim.path) + " " + encodeName(claim.setAside) + "\n");
    }
}

void RunJournal::recordCommit(const std::string& fileName) const {
    append(fileName, "C\n");
}

// Lines are added to `record`, so it should come in empty; on false it may already hold the lines
// read before the bad one.
bool readRunJournal(const std::string& text, RunRecord& record) {
    const std::string header = kJournalHeader;
    if (text.compare(0, header.size(), header) != 0) {
        return false;
    }
    std::size_t at = header.size();
    while (at < text.size()) {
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
