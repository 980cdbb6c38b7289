#include "driver/run.h"

#include "data/errors.h"
#include "data/text_format.h"
#include "data/tps_reader.h"
#include "data/tree_reader.h"
#include "driver/command_line.h"
#include "driver/run_report.h"

#include <fstream>
#include <iostream>

namespace vorlan {

namespace {

constexpr int kStageCount = 8;

bool inputFileOpens(const std::string& path) {
    const std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

// Data files are read in binary mode: carriage returns reach the readers as they are.
void readData(Run& run) {
    std::ifstream file(run.settings.inputPath, std::ios::binary);
    if (!file.is_open()) {
        throw RunError(formatText("\nError. \" Input file \"%s\" not found", run.settings.inputPath.c_str()));
    }
    run.data = readDataFile(file, run.settings.inputPath, run.settings);
}

void readSpeciesTree(Run& run) {
    std::ifstream file(run.settings.treePath, std::ios::binary);
    if (!file.is_open()) {
        throw RunError(
            formatText("\nError. \"%s\" not found in vorlan folder", run.settings.treePath.c_str()));
    }
    run.tree = readTree(file, run.settings.treePath, run.data);
}

} // namespace

int runVorlan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    try {
        const CommandLine commandLine = parseCommandLine(arguments, inputFileOpens);
        if (commandLine.showUsage) {
            printUsage(out);
            out.flush();
            return 0;
        }
        Run run;
        run.settings = commandLine.settings;
        readData(run);
        readSpeciesTree(run);
        printRunReport(out, run.settings, run.data, kStageCount);
        out.flush();
        return 0;
    } catch (const RunError& error) {
        std::ostream& stream = error.stream() == RunError::Stream::Error ? err : out;
        stream << error.what();
        stream.flush();
        return 1;
    }
}

int runFromCommandLine(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runVorlan(arguments, std::cout, std::cerr);
}

} // namespace vorlan
