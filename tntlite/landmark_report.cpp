#include "landmark_report.h"

#include "landmark_optimiser.h"
#include "table_index.h"
#include "text_format.h"

namespace tntlite {

std::vector<LandmarkReportProblem> writeLandmarkReport(std::ostream& out, const Tree& tree,
                                                       const Matrix& matrix, bool showPositions) {
    const int d = matrix.dimension;
    const int taxa = tree.taxonCount;
    const int internal = tree.nodeCount() - taxa;
    LandmarkOptimiser optimiser(tree, d);
    LandmarkOptimum optimum;
    std::vector<double> coordinates(at(taxa * d));
    std::vector<char> known(at(taxa));
    std::vector<std::string> nodeLines;
    std::vector<LandmarkReportProblem> problems;
    double treeLength = 0.0;

    out << formatText("Landmark optimisation of tree 0: %d characters, %d internal nodes\n",
                      static_cast<int>(matrix.landmarkCharacters.size()), internal);
    for (std::size_t c = 0; c < matrix.landmarkCharacters.size(); ++c) {
        const LandmarkCharacter& character = matrix.landmarkCharacters[c];
        const int landmarks = character.landmarkCount;
        nodeLines.assign(at(internal), std::string());
        for (int n = 0; n < internal; ++n) {
            nodeLines[at(n)] = std::to_string(taxa + n);
        }
        double characterLength = 0.0;
        for (int l = 0; l < landmarks; ++l) {
            for (int t = 0; t < taxa; ++t) {
                known[at(t)] = character.known[at(t * landmarks + l)];
                for (int k = 0; k < d; ++k) {
                    coordinates[at(t * d + k)] = character.coordinates[at((t * landmarks + l) * d + k)];
                }
            }
            optimiser.optimise(coordinates.data(), known.data(), optimum);
            characterLength += optimum.length;
            if (!optimum.certified) {
                problems.push_back(
                    {static_cast<int>(c), l, (optimum.length - optimum.lowerBound) / optimum.length});
            }
            for (int n = 0; n < internal && showPositions; ++n) {
                const double* p = optimum.positions.data() + at((taxa + n) * d);
                nodeLines[at(n)] += d == 2 ? formatText(" %.10f,%.10f", p[0], p[1])
                                           : formatText(" %.10f,%.10f,%.10f", p[0], p[1], p[2]);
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
