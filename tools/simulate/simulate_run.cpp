/*
 * Takes one set of options through a whole simulation. A sampling design comes first, from a data
 * file or from the leaf names of a Newick tree; then the tree is read against the design's
 * species, the changes are planted, specimens are simulated and three files are written. A
 * species' position in the design is its index in the later steps. A file that cannot be opened or
 * written ends the run with a RunError.
 */
#include "simulate_run.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/newick_reader.h"
#include "data/settings.h"
#include "data/tps_reader.h"
#include "data/tps_writer.h"
#include "data/tree_file.h"
#include "simulation_files.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace vorlan::simulate {

namespace {

std::string fileText(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RunError(formatText("\nError. The %s \"%s\" cannot be read", what, path.c_str()));
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes names and ages from the file and drops its shapes. The landmark and dimension counts go
// back through `settings`, so the caller must not use them before this returns.
std::vector<SampledSpecies> designOfDataFile(const SimulateOptions& options, SimulationSettings& settings,
                                             std::ostream& notes) {
    RunSettings reading;
    reading.inputPath = options.designPath;
    const bool text = options.designPath.find(".txt") != std::string::npos;
    reading.dataFormat = text ? DataFormat::Text : DataFormat::Tps;
    reading.textLandmarkCount = options.designLandmarks;
    reading.textDimensionCount = options.designDimensions;
    std::istringstream in(fileText(options.designPath, "design file"));
    const Dataset data = readDataFile(in, options.designPath, reading, notes);
    if (!options.landmarksGiven) {
        settings.landmarkCount = data.landmarkCount;
        settings.dimensionCount = data.dimensionCount;
    }
    std::vector<SampledSpecies> design;
    for (const Species& species : data.species) {
        SampledSpecies sampled{species.name, {}};
        for (const int i : species.specimenIndex) {
            // An index at or past specimensRead gives no age, and so no simulated specimen.
            if (i < data.specimensRead) {
                sampled.ages.push_back(data.specimens[static_cast<std::size_t>(i)].age);
            }
        }
        design.push_back(sampled);
    }
    return design;
}

void writeFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        write(out);
        // Closing flushes the buffer before the test below, so a disk that fills up on the last
        // bytes is still reported.
        out.close();
    }
    if (!out) {
        throw RunError(formatText("\nError. The file \"%s\" cannot be written", path.c_str()));
    }
}

} // namespace

std::vector<SampledSpecies> samplingDesign(const SimulateOptions& options, SimulationSettings& settings,
                                           std::ostream& notes) {
    if (!options.designPath.empty()) {
        return designOfDataFile(options, settings, notes);
    }
    // Here the tree only supplies names, in leaf order; runSimulation reads the file again for the
    // tree itself.
    const NewickParse parse = parseNewick(fileText(options.treePath, "tree file"));
    if (!parse.complete) {
        throw RunError(
            formatText("\nError. Without --design the tree must be Newick: %s", parse.problem.c_str()));
    }
    std::vector<SampledSpecies> design;
    for (const std::string& name : parse.tree.leafNames) {
        design.push_back({name, evenAges(options.specimens, options.youngest, options.oldest)});
    }
    return design;
}

void runSimulation(const SimulateOptions& options, std::ostream& notes) {
    SimulationSettings settings = options.settings;
    const std::vector<SampledSpecies> design = samplingDesign(options, settings, notes);
    const Dataset species = speciesOnly(design);
    std::istringstream treeText(fileText(options.treePath, "tree file"));
    const Tree tree = readTreeFile(treeText, options.treePath, species, notes);
    const BranchChanges planted = plantChanges(tree, species, options.changes);

    // One generator serves the ontogeny first and the noise after it: a seed repeats a data set
    // only while this order stays.
    NormalDraws draws(settings.seed);
    const AncestralOntogeny ontogeny =
        makeAncestralOntogeny(settings.landmarkCount, settings.dimensionCount, draws);
    const Dataset data = simulateSpecimens(design, ontogenySpans(tree, planted), ontogeny, settings, draws);

    // Writing starts after the changes have been checked, so a refused change leaves no files; a
    // failure from here on leaves those already written.
    writeFile(options.outPrefix + ".tps", [&](std::ostream& out) { writeSpecimenRecords(out, data); });
    writeFile(options.outPrefix + ".nwk", [&](std::ostream& out) { writeNewickTree(out, tree, species); });
    writeFile(options.outPrefix + "_truth.csv",
              [&](std::ostream& out) { writeTruthTable(out, tree, species, planted); });
}

} // namespace vorlan::simulate
