/*
 * Opens the files named in the settings and passes their streams to the format readers, turning a
 * file that does not open into a RunError with its path. The data must be read first, because the
 * tree and links functions take the Dataset. Trees come by one of two routes, chosen by
 * readsTreeSet: a single tree with its resolutions, or a set read one tree at a time.
 */
#include "driver/input_files.h"

#include "core/errors.h"
#include "core/safe_files.h"
#include "core/text_format.h"
#include "data/missing_marks.h"
#include "data/tps_reader.h"
#include "data/tree_file.h"
#include "driver/specimen_file_input.h"
#include "shapes/outlying_landmarks.h"

#include <fstream>

namespace vorlan {

// Input files are read in binary mode: carriage returns reach the readers as they are.
Dataset readInputData(const RunSettings& settings, std::ostream& notes, ResultWarnings& warnings) {
    Dataset data;
    if (settings.dataFormat == DataFormat::SpecimenTable) {
        data = readSpecimenFiles(settings); // missing landmarks marked, curves resampled
    } else {
        std::ifstream file(streamPath(settings.inputPath), std::ios::binary);
        if (!file.is_open()) {
            throw RunError(formatText("\nError. \" Input file \"%s\" not found", settings.inputPath.c_str()));
        }
        data = readDataFile(file, settings.inputPath, settings, warnings);
    }
    // With --missing, the landmarks it marks are filled in first (specimen_preparation).
    if (settings.missingMark == MissingMark::None) {
        // However many landmarks are flagged, the results get one warning, which carries their
        // number.
        if (const int flagged = warnOfOutlyingLandmarks(data, notes); flagged > 0) {
            warnings.push_back({missingCodeWarning(flagged)});
        }
    }
    return data;
}

TreeResolutions readInputTree(const RunSettings& settings, const Dataset& data, std::ostream& notes) {
    std::ifstream file(streamPath(settings.treePath), std::ios::binary);
    if (!file.is_open()) {
        throw RunError(formatText("\nError. \"%s\" not found in vorlan folder", settings.treePath.c_str()));
    }
    const TreeReading reading{.pruneLeaves = settings.pruneLeaves,
                              .resolutionLimit = settings.resolutionLimit};
    return readTreeResolutions(file, settings.treePath, data, notes, reading);
}

// A limit of 1 with a burnin of 100 still counts as a set, since trees must be skipped; a limit of
// 1 without burnin takes the single-tree route, where polytomies are resolved.
bool readsTreeSet(const RunSettings& settings) {
    return settings.allTrees || settings.treeLimit > 1 || settings.burnin > 0;
}

std::shared_ptr<TreeSetReader> openInputTreeSet(const RunSettings& settings, const Dataset& data) {
    // The stream is on the heap and handed over to the reader, which goes on reading from it after
    // this function returns.
    auto file = std::make_unique<std::ifstream>(streamPath(settings.treePath), std::ios::binary);
    if (!file->is_open()) {
        throw RunError(formatText("\nError. \"%s\" not found in vorlan folder", settings.treePath.c_str()));
    }
    const TreeReading reading{.pruneLeaves = settings.pruneLeaves};
    const TreeSetChoice choice{
        .burnin = settings.burnin, .limit = settings.treeLimit, .all = settings.allTrees};
    return std::make_shared<TreeSetReader>(std::move(file), settings.treePath, data, reading, choice);
}

void readEveryTree(TreeSetReader& trees, std::ostream& notes) {
    Tree tree;
    // Each tree replaces the one before; an error thrown by next ends the loop at the first faulty
    // tree.
    while (trees.next(tree, notes)) {
    }
}

std::vector<LandmarkLink> readInputLinks(const RunSettings& settings, const Dataset& data) {
    // An empty path means no links were asked for, which is not an error.
    if (settings.linksPath.empty()) {
        return {};
    }
    std::ifstream file(streamPath(settings.linksPath), std::ios::binary);
    if (!file.is_open()) {
        throw RunError(formatText("\nError. The links file %s cannot be read", settings.linksPath.c_str()));
    }
    // The landmark count gives the reader the bound to check the links against.
    return readLandmarkLinks(file, settings.linksPath, data.landmarkCount);
}

} // namespace vorlan
