/*
 * Builds small trees and data sets in memory and, on disk, a scratch folder and a runnable `tnt`
 * shell script. Constructing the folder object changes the current folder of the whole process, so
 * relative paths used afterwards land there until its destructor restores the earlier one. Nested
 * folders therefore have to end in reverse order, as scoped objects do.
 */
#include "tnt_test_support.h"

#include "core/table_index.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorlan::testing {

Tree caterpillarTree(int terminalCount) {
    // Root S joins species 0 and node S+1; node S+j joins species j and node S+j+1; the last
    // internal node joins the last two species.
    std::vector<int> parents(at(2 * terminalCount - 1), -1);
    const int root = terminalCount;
    const int lastInternal = 2 * terminalCount - 2;
    for (int j = 0; j < terminalCount - 1; ++j) {
        parents[at(j)] = root + j;
    }
    // The loop's formula would give the last species a parent one past the last node. Four species
    // yield {4, 5, 6, 6, -1, 4, 5}.
    parents[at(terminalCount - 1)] = lastInternal;
    for (int node = root + 1; node <= lastInternal; ++node) {
        parents[at(node)] = node - 1;
    }
    return treeFromParents(terminalCount, parents);
}

int addSpecimen(Dataset& data, int s, double age, double relativeAge, double x) {
    Specimen specimen;
    specimen.age = age;
    specimen.relativeAge = relativeAge;
    specimen.speciesIndex = s;
    specimen.speciesName = data.species[at(s)].name;
    specimen.specimenNumber = static_cast<int>(data.specimens.size());
    data.specimens.push_back(specimen);
    // This is the shape's index, which matches the specimen's only while both lists grow together.
    const int index = data.shapes.append();
    for (Landmark& landmark : data.shapes[index]) {
        landmark = Landmark{x, x + 1.0, x + 2.0};
    }
    data.species[at(s)].specimenIndex.push_back(index);
    data.specimensRead = static_cast<int>(data.specimens.size());
    data.configurationCount = data.specimensRead;
    return index;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TemporaryWorkingFolder::TemporaryWorkingFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-tnt-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so `pattern` must be writable and afterwards holds
    // the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TemporaryWorkingFolder::~TemporaryWorkingFolder() {
    // With an error code, filesystem failures are not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFakeTnt(const std::filesystem::path& folder, const std::string& body) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "tnt";
    writeFile(program, "#!/bin/sh\n" + body);
    // A newly written file has no execute right, without which the script could not be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

std::filesystem::path tntFolderIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // rfind from position 0 matches only a leading prefix.
        if (entry.is_directory() && entry.path().filename().string().rfind(".vorlan-tnt.", 0) == 0) {
            return entry.path();
        }
    }
    return {};
}

} // namespace vorlan::testing
