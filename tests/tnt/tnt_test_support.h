// Small builders for the TNT exchange tests: trees from a parent table, data sets of a few
// specimens, and a temporary folder to run in.
#pragma once

#include "common/program_runner.h"
#include "common/test_data.h"
#include "data/dataset.h"
#include "data/tree.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorlan::testing {

// A caterpillar of S species: the root joins species 0 and the rest, each internal node one more.
Tree caterpillarTree(int terminalCount);

// Adds a specimen of species `s` with its age, relative age and a shape whose every landmark is
// (x, x + 1, x + 2); returns its index.
int addSpecimen(Dataset& data, int s, double age, double relativeAge, double x);

void writeFile(const std::filesystem::path& path, const std::string& text);

// A fresh folder under the system's temporary folder, made the current folder while the object
// lives, then removed with everything in it.
class TemporaryWorkingFolder {
  public:
    TemporaryWorkingFolder();
    ~TemporaryWorkingFolder();
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The private folder where a run's TNT works, inside `folder`; empty when there is none.
std::filesystem::path tntFolderIn(const std::filesystem::path& folder = std::filesystem::current_path());

// Writes an executable shell script named `tnt` into `folder`.
void writeFakeTnt(const std::filesystem::path& folder, const std::string& body);

} // namespace vorlan::testing
