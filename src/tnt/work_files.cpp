/*
 * Opens, writes and removes the files exchanged with TNT, turning stream failures into errors that
 * name the file. Work files are written in place, while results grow in a ".part" file that is
 * renamed on commit.
 */
#include "tnt/work_files.h"

#include "data/errors.h"
#include "data/text_format.h"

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

std::ifstream openTntLog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RunError(formatText("\nError. TNT log \"%s\" not found", path.c_str()));
    }
    return in;
}

WorkFile::WorkFile(std::string path) : path_(std::move(path)), out_(path_) {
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

ResultFile::ResultFile(std::string path)
    : path_(std::move(path)), partialPath_(path_ + ".part"), out_(partialPath_) {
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
    // commit() calls this again after an explicit close; closing a closed stream would set its
    // fail bit and be reported as a failed write.
    if (out_.is_open()) {
        out_.close();
    }
    if (!out_) {
        throw notWritten(path_);
    }
}

void ResultFile::commit() {
    close();
    if (std::rename(partialPath_.c_str(), path_.c_str()) != 0) {
        throw notCreated(path_);
    }
    // Set only after the rename succeeds, so that a failed one still leaves the destructor to
    // delete the partial file.
    committed_ = true;
}

void removeWorkFile(const std::string& path) {
    std::remove(path.c_str());
}

} // namespace vorlan
