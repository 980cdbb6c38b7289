#include "core/output_files.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vorlan {

namespace {

RunError notCreated(const std::string& path) {
    return RunError(formatText("\nError. File \"%s\" could not be created", path.c_str()));
}

RunError notWritten(const std::string& path) {
    return RunError(formatText("\nError. File \"%s\" could not be written", path.c_str()));
}

} // namespace

void recordRunFile(RunFiles& files, const std::string& path) {
    if (std::find(files.paths.begin(), files.paths.end(), path) == files.paths.end()) {
        files.paths.push_back(path);
    }
}

void removeRunFiles(RunFiles& files) {
    for (const std::string& path : files.paths) {
        removeWorkFile(path);
    }
    files.paths.clear();
}

WorkFile::WorkFile(RunFiles& files, std::string path) : path_(std::move(path)) {
    recordRunFile(files, path_);
    out_.open(path_);
    if (!out_) {
        throw notCreated(path_);
    }
}

void WorkFile::close() {
    out_.close();
    if (!out_) {
        throw notWritten(path_);
    }
}

ResultFile::ResultFile(RunFiles& files, std::string path)
    : files_(files), path_(std::move(path)), partialPath_(path_ + ".part"), out_(partialPath_) {
    if (!out_) {
        throw notCreated(path_);
    }
}

ResultFile::~ResultFile() {
    if (!committed_) {
        out_.close();
        std::remove(partialPath_.c_str());
    }
}

void ResultFile::close() {
    if (out_.is_open()) {
        out_.close();
    }
    if (!out_) {
        throw notWritten(path_);
    }
}

// The name joins the ledger only once the file holds it: what holds the name when the rename fails
// (a folder, say) is not this run's to remove.
void ResultFile::commit() {
    close();
    if (std::rename(partialPath_.c_str(), path_.c_str()) != 0) {
        throw notCreated(path_);
    }
    recordRunFile(files_, path_);
    committed_ = true;
}

void removeWorkFile(const std::string& path) {
    std::remove(path.c_str());
}

} // namespace vorlan
