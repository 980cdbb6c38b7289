#include "landmark_report.h"

#include "core/processors.h"
#include "landmark_optimiser.h"
#include "table_index.h"
#include "text_format.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// The node lines of one character from the results of its landmarks, which then free their positions.
void writeNodeLines(const Tree& tree, int dimension, LandmarkResult* landmarks, int landmarkCount,
                    std::string& text) {
    const int taxa = tree.taxonCount;
    const int internal = tree.nodeCount() - taxa;
    for (int n = 0; n < internal; ++n) {
        text += std::to_string(taxa + n);
        for (int l = 0; l < landmarkCount; ++l) {
            appendPosition(text, landmarks[l].internalPositions.data() + at(n * dimension), dimension);
        }
        text += '\n';
        if (n == 0) {
            // Lines differ little in length: room for all at a tenth more than the first.
            text.reserve(text.size() + text.size() * at(internal) * 11 / 10);
        }
    }
    for (int l = 0; l < landmarkCount; ++l) {
        landmarks[l].internalPositions = std::vector<double>();
    }
}

// The report as it is made: each character is written as soon as its landmarks are solved and
// the characters before it are out, by the thread that solved its last landmark, while the others
// go on solving.
struct Report {
    const Tree& tree;
    const Matrix& matrix;
    bool showPositions;
    std::ostream& out;
    std::vector<LandmarkTask> tasks;
    std::vector<std::size_t> firstTask; // per character: its landmarks' tasks are consecutive
    std::vector<LandmarkResult> results;
    std::vector<std::atomic<int>> landmarksLeft;
    std::vector<std::string> nodeLines; // "node x,y x,y ..." of each character, until written
    std::mutex writing;
    std::vector<char> ready;     // under `writing`
    std::size_t nextToWrite = 0; // under `writing`

    Report(const Tree& t, const Matrix& m, bool show, std::ostream& o)
        : tree(t), matrix(m), showPositions(show), out(o), landmarksLeft(m.landmarkCharacters.size()),
          nodeLines(m.landmarkCharacters.size()), ready(m.landmarkCharacters.size(), 0) {
        for (std::size_t c = 0; c < m.landmarkCharacters.size(); ++c) {
            firstTask.push_back(tasks.size());
            const int landmarks = m.landmarkCharacters[c].landmarkCount;
            for (int l = 0; l < landmarks; ++l) {
                tasks.push_back({static_cast<int>(c), l});
            }
            landmarksLeft[c].store(landmarks);
        }
        results.resize(tasks.size());
    }

    int landmarkCount(std::size_t c) const { return matrix.landmarkCharacters[c].landmarkCount; }

    // Summed landmark by landmark in their order.
    double characterLength(std::size_t c) const {
        double length = 0.0;
        for (int l = 0; l < landmarkCount(c); ++l) {
            length += results[firstTask[c] + at(l)].length;
        }
        return length;
    }

    // Called once per character, when all its landmarks are solved.
    void finishCharacter(std::size_t c) {
        if (showPositions) {
            writeNodeLines(tree, matrix.dimension, results.data() + firstTask[c], landmarkCount(c),
                           nodeLines[c]);
        }
        const std::lock_guard<std::mutex> lock(writing);
        ready[c] = 1;
        while (nextToWrite < ready.size() && ready[nextToWrite]) {
            const std::size_t next = nextToWrite++;
            out << formatText("Character %d (%d landmarks) TOTAL %.10f\n", static_cast<int>(next),
                              landmarkCount(next), characterLength(next));
            if (showPositions) {
                out << nodeLines[next];
                nodeLines[next] = std::string();
            }
        }
    }
};

// Solves every task on up to `threadCount` threads, each with its own optimiser. Every landmark's
// optimum depends only on its own data, so the results are those of one thread.
void solveLandmarks(Report& report, int threadCount) {
    const Tree& tree = report.tree;
    const Matrix& matrix = report.matrix;
    const std::vector<LandmarkTask>& tasks = report.tasks;
    const int d = matrix.dimension;
    const int taxa = tree.taxonCount;
    const int internal = tree.nodeCount() - taxa;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        LandmarkOptimiser optimiser(tree, d);
        LandmarkOptimum optimum;
        std::vector<double> coordinates(at(taxa * d));
        std::vector<char> known(at(taxa));
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            const int c = tasks[i].character;
            const LandmarkCharacter& character = matrix.landmarkCharacters[at(c)];
            const int landmarks = character.landmarkCount;
            const int l = tasks[i].landmark;
            for (int t = 0; t < taxa; ++t) {
                known[at(t)] = character.known[at(t * landmarks + l)];
                for (int k = 0; k < d; ++k) {
                    coordinates[at(t * d + k)] = character.coordinates[at((t * landmarks + l) * d + k)];
                }
            }
            optimiser.optimise(coordinates.data(), known.data(), optimum);
            LandmarkResult& result = report.results[i];
            result.length = optimum.length;
            result.certified = optimum.certified;
            result.gap = (optimum.length - optimum.lowerBound) / optimum.length;
            result.internalPositions.assign(optimum.positions.begin() + taxa * d,
                                            optimum.positions.begin() + (taxa + internal) * d);
            // The thread that solves a character's last landmark sees every other one's result: the
            // release and acquire of the count order their writes before its reads.
            if (report.landmarksLeft[at(c)].fetch_sub(1, std::memory_order_acq_rel) == 1) {
                report.finishCharacter(at(c));
            }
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
}

} // namespace

std::vector<LandmarkReportProblem> writeLandmarkReport(std::ostream& out, const Tree& tree,
                                                       const Matrix& matrix, bool showPositions) {
    const int internal = tree.nodeCount() - tree.taxonCount;
    const std::size_t characters = matrix.landmarkCharacters.size();
    Report report(tree, matrix, showPositions, out);
    out << formatText("Landmark optimisation of tree 0: %d characters, %d internal nodes\n",
                      static_cast<int>(characters), internal);
    // Characters without landmarks have nothing to solve: they are finished from the start.
    for (std::size_t c = 0; c < characters; ++c) {
        if (report.landmarkCount(c) == 0) {
            report.finishCharacter(c);
        }
    }
    solveLandmarks(report, vorlan::availableCpuCount());

    std::vector<LandmarkReportProblem> problems;
    double treeLength = 0.0;
    for (std::size_t c = 0; c < characters; ++c) {
        treeLength += report.characterLength(c);
        for (int l = 0; l < report.landmarkCount(c); ++l) {
            const LandmarkResult& result = report.results[report.firstTask[c] + at(l)];
            if (!result.certified) {
                problems.push_back({static_cast<int>(c), l, result.gap});
            }
        }
    }
    out << formatText("Tree 0 TOTAL %.10f\n", treeLength);
    return problems;
}

} // namespace tntlite
