#include "landmark_report.h"

#include "landmark_optimiser.h"
#include "table_index.h"
#include "text_format.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <sched.h>
#include <system_error>
#include <thread>

namespace tntlite {

namespace {

// One landmark of one character: an independent problem.
struct LandmarkTask {
    int character = 0;
    int landmark = 0;
};

struct LandmarkResult {
    double length = 0.0;
    double gap = 0.0;
    bool certified = true;
    std::vector<double> internalPositions; // internal nodes from the root up, d coordinates each
};

int usableCpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&set));
}

// Solves every task on up to `threadCount` threads, each with its own optimiser. Every landmark's
// optimum depends only on its own data, so the results are those of one thread.
std::vector<LandmarkResult> solveLandmarks(const Tree& tree, const Matrix& matrix,
                                           const std::vector<LandmarkTask>& tasks, int threadCount) {
    const int d = matrix.dimension;
    const int taxa = tree.taxonCount;
    const int internal = tree.nodeCount() - taxa;
    std::vector<LandmarkResult> results(tasks.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        LandmarkOptimiser optimiser(tree, d);
        LandmarkOptimum optimum;
        std::vector<double> coordinates(at(taxa * d));
        std::vector<char> known(at(taxa));
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            const LandmarkCharacter& character = matrix.landmarkCharacters[at(tasks[i].character)];
            const int landmarks = character.landmarkCount;
            const int l = tasks[i].landmark;
            for (int t = 0; t < taxa; ++t) {
                known[at(t)] = character.known[at(t * landmarks + l)];
                for (int k = 0; k < d; ++k) {
                    coordinates[at(t * d + k)] = character.coordinates[at((t * landmarks + l) * d + k)];
                }
            }
            optimiser.optimise(coordinates.data(), known.data(), optimum);
            LandmarkResult& result = results[i];
            result.length = optimum.length;
            result.certified = optimum.certified;
            result.gap = (optimum.length - optimum.lowerBound) / optimum.length;
            result.internalPositions.assign(optimum.positions.begin() + taxa * d,
                                            optimum.positions.begin() + (taxa + internal) * d);
        }
    };
    std::vector<std::thread> helpers;
    const int helperCount = std::min(threadCount, static_cast<int>(tasks.size())) - 1;
    for (int h = 0; h < helperCount; ++h) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads already running do the work
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return results;
}

// " x,y" or " x,y,z" with ten decimals, the digits printf's "%.10f" writes (to_chars writes the
// same exact decimal expansion, without parsing a format for each of the many numbers).
void appendPosition(std::string& line, const double* position, int dimensions) {
    char buffer[400]; // the largest double has 309 digits before the point
    for (int i = 0; i < dimensions; ++i) {
        line += i == 0 ? ' ' : ',';
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, position[i], std::chars_format::fixed, 10);
        if (error == std::errc{}) {
            line.append(buffer, end);
        } else {
            line += formatText("%.10f", position[i]);
        }
    }
}

} // namespace

std::vector<LandmarkReportProblem> writeLandmarkReport(std::ostream& out, const Tree& tree,
                                                       const Matrix& matrix, bool showPositions) {
    const int d = matrix.dimension;
    const int taxa = tree.taxonCount;
    const int internal = tree.nodeCount() - taxa;
    std::vector<LandmarkTask> tasks;
    for (std::size_t c = 0; c < matrix.landmarkCharacters.size(); ++c) {
        for (int l = 0; l < matrix.landmarkCharacters[c].landmarkCount; ++l) {
            tasks.push_back({static_cast<int>(c), l});
        }
    }
    const std::vector<LandmarkResult> results = solveLandmarks(tree, matrix, tasks, usableCpuCount());

    std::vector<std::string> nodeLines;
    std::vector<LandmarkReportProblem> problems;
    double treeLength = 0.0;
    out << formatText("Landmark optimisation of tree 0: %d characters, %d internal nodes\n",
                      static_cast<int>(matrix.landmarkCharacters.size()), internal);
    std::size_t task = 0;
    for (std::size_t c = 0; c < matrix.landmarkCharacters.size(); ++c) {
        const int landmarks = matrix.landmarkCharacters[c].landmarkCount;
        nodeLines.assign(at(internal), std::string());
        for (int n = 0; n < internal; ++n) {
            nodeLines[at(n)] = std::to_string(taxa + n);
        }
        double characterLength = 0.0;
        for (int l = 0; l < landmarks; ++l, ++task) {
            const LandmarkResult& result = results[task];
            characterLength += result.length;
            if (!result.certified) {
                problems.push_back({static_cast<int>(c), l, result.gap});
            }
            for (int n = 0; n < internal && showPositions; ++n) {
                appendPosition(nodeLines[at(n)], result.internalPositions.data() + at(n * d), d);
            }
        }
        treeLength += characterLength;
        out << formatText("Character %d (%d landmarks) TOTAL %.10f\n", static_cast<int>(c), landmarks,
                          characterLength);
        for (int n = 0; n < internal && showPositions; ++n) {
            out << nodeLines[at(n)] << '\n';
        }
    }
    out << formatText("Tree 0 TOTAL %.10f\n", treeLength);
    return problems;
}

} // namespace tntlite
