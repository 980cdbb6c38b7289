#include "report/principal_components.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace vorlan {

namespace {

// A square matrix of doubles, row after row.
struct SquareMatrix {
    std::size_t size = 0;
    std::vector<double> cells;

    explicit SquareMatrix(std::size_t n) : size(n), cells(n * n, 0.0) {}
    double& at(std::size_t row, std::size_t column) { return cells[row * size + column]; }
    double at(std::size_t row, std::size_t column) const { return cells[row * size + column]; }
};

struct Eigenpairs {
    std::vector<double> values;               // largest first
    std::vector<std::vector<double>> vectors; // unit length, in the order of `values`
};

// One plane rotation of the cyclic Jacobi method: it zeroes matrix(p, q) and turns the rows p and
// q of `basis` (the eigenvectors found so far, one per row) with it. The matrix stays symmetric, so
// the rows p and q are computed and copied into the columns.
void rotate(SquareMatrix& matrix, SquareMatrix& basis, std::size_t p, std::size_t q) {
    const double apq = matrix.at(p, q);
    const double theta = (matrix.at(q, q) - matrix.at(p, p)) / (2.0 * apq);
    // The smaller of the two rotation angles; for a huge theta its square would overflow.
    const double t = std::abs(theta) > 1e150
                         ? 0.5 / theta
                         : (theta >= 0.0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    const std::size_t n = matrix.size;
    for (std::size_t k = 0; k < n; ++k) {
        if (k == p || k == q) {
            continue;
        }
        const double pk = matrix.at(p, k);
        const double qk = matrix.at(q, k);
        matrix.at(p, k) = c * pk - s * qk;
        matrix.at(q, k) = s * pk + c * qk;
        matrix.at(k, p) = matrix.at(p, k);
        matrix.at(k, q) = matrix.at(q, k);
    }
    matrix.at(p, p) -= t * apq;
    matrix.at(q, q) += t * apq;
    matrix.at(p, q) = 0.0;
    matrix.at(q, p) = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double pk = basis.at(p, k);
        const double qk = basis.at(q, k);
        basis.at(p, k) = c * pk - s * qk;
        basis.at(q, k) = s * pk + c * qk;
    }
}

// Eigenvalues and eigenvectors of a symmetric matrix by cyclic Jacobi rotations: simple, and
// accurate to rounding for the small matrices of a results page (one row per shape variable or
// per observation, whichever is fewer).
Eigenpairs symmetricEigenpairs(SquareMatrix matrix) {
    const std::size_t n = matrix.size;
    SquareMatrix basis(n);
    for (std::size_t i = 0; i < n; ++i) {
        basis.at(i, i) = 1.0;
    }
    for (int sweep = 0; sweep < 100; ++sweep) {
        bool rotated = false;
        for (std::size_t p = 0; p + 1 < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                const double apq = std::abs(matrix.at(p, q));
                if (apq == 0.0) {
                    continue;
                }
                // An element too small to change either diagonal element is dropped.
                if (std::abs(matrix.at(p, p)) + apq * 1e3 == std::abs(matrix.at(p, p)) &&
                    std::abs(matrix.at(q, q)) + apq * 1e3 == std::abs(matrix.at(q, q))) {
                    matrix.at(p, q) = 0.0;
                    matrix.at(q, p) = 0.0;
                    continue;
                }
                rotate(matrix, basis, p, q);
                rotated = true;
            }
        }
        if (!rotated) {
            break;
        }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return matrix.at(a, a) > matrix.at(b, b); });
    Eigenpairs result;
    for (const std::size_t column : order) {
        result.values.push_back(matrix.at(column, column));
        result.vectors.emplace_back(basis.cells.begin() + static_cast<std::ptrdiff_t>(column * n),
                                    basis.cells.begin() + static_cast<std::ptrdiff_t>((column + 1) * n));
    }
    return result;
}

// The sign rule: the loading of largest magnitude is positive. Loadings that differ only by
// rounding count as equal, and the first of them decides, so mirrored data give one answer.
void fixSign(std::vector<double>& axis) {
    double largest = 0.0;
    for (const double loading : axis) {
        largest = std::max(largest, std::abs(loading));
    }
    for (const double loading : axis) {
        if (std::abs(loading) >= largest * (1.0 - 1e-9)) {
            if (loading < 0.0) {
                for (double& value : axis) {
                    value = -value;
                }
            }
            return;
        }
    }
}

// The cross products of the centred data's columns (variables x variables), or of its rows
// (observations x observations) when there are fewer observations than variables: both have the
// same non-zero eigenvalues, and the smaller one is quicker to take apart.
SquareMatrix crossProducts(const std::vector<double>& centred, std::size_t rows, std::size_t width,
                           bool ofRows) {
    const std::size_t n = ofRows ? rows : width;
    SquareMatrix product(n);
    if (ofRows) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i; j < n; ++j) {
                double sum = 0.0;
                for (std::size_t v = 0; v < width; ++v) {
                    sum += centred[i * width + v] * centred[j * width + v];
                }
                product.at(i, j) = sum;
            }
        }
    } else {
        // The data of a large page run to tens of thousands of rows: they are read once, row by
        // row, each product going to its own sum, which still takes the rows in their order.
        for (std::size_t r = 0; r < rows; ++r) {
            const double* row = centred.data() + r * width;
            for (std::size_t i = 0; i < n; ++i) {
                double* sums = product.cells.data() + i * n;
                const double left = row[i];
                for (std::size_t j = i; j < n; ++j) {
                    sums[j] += left * row[j];
                }
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            product.at(j, i) = product.at(i, j);
        }
    }
    return product;
}

// An axis in variable space from an eigenvector of the observations' cross products: the centred
// data's transpose times it, scaled to unit length.
std::vector<double> axisFromObservations(const std::vector<double>& centred, std::size_t rows,
                                         std::size_t width, const std::vector<double>& weights) {
    std::vector<double> axis(width, 0.0);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t v = 0; v < width; ++v) {
            axis[v] += centred[r * width + v] * weights[r];
        }
    }
    double norm = 0.0;
    for (const double value : axis) {
        norm += value * value;
    }
    norm = std::sqrt(norm);
    for (double& value : axis) {
        value /= norm;
    }
    return axis;
}

} // namespace

PrincipalComponents principalComponents(const std::vector<double>& values, int variableCount,
                                        int componentCount) {
    PrincipalComponents result;
    result.variableCount = variableCount;
    const std::size_t width = static_cast<std::size_t>(variableCount);
    const std::size_t rows = variableCount == 0 ? 0 : values.size() / width;
    result.mean.assign(width, 0.0);
    if (rows == 0) {
        return result;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t v = 0; v < width; ++v) {
            result.mean[v] += values[r * width + v];
        }
    }
    for (double& mean : result.mean) {
        mean /= static_cast<double>(rows);
    }
    std::vector<double> centred(rows * width);
    double total = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t v = 0; v < width; ++v) {
            centred[r * width + v] = values[r * width + v] - result.mean[v];
            total += centred[r * width + v] * centred[r * width + v];
        }
    }

    const bool ofRows = rows < width;
    const Eigenpairs pairs = symmetricEigenpairs(crossProducts(centred, rows, width, ofRows));
    const double denominator = rows > 1 ? static_cast<double>(rows - 1) : 1.0;
    const std::size_t available =
        std::min(static_cast<std::size_t>(std::max(componentCount, 0)), pairs.values.size());
    for (std::size_t c = 0; c < available; ++c) {
        // No variance left along this axis beyond rounding: its direction would be arbitrary.
        if (!(pairs.values[c] > total * 1e-12)) {
            break;
        }
        std::vector<double> axis =
            ofRows ? axisFromObservations(centred, rows, width, pairs.vectors[c]) : pairs.vectors[c];
        fixSign(axis);
        result.axes.push_back(std::move(axis));
        result.variance.push_back(pairs.values[c] / denominator);
        result.varianceShare.push_back(pairs.values[c] / total);
    }
    result.scores.assign(rows, std::vector<double>(result.axes.size(), 0.0));
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < result.axes.size(); ++c) {
            double score = 0.0;
            for (std::size_t v = 0; v < width; ++v) {
                score += centred[r * width + v] * result.axes[c][v];
            }
            result.scores[r][c] = score;
        }
    }
    return result;
}

} // namespace vorlan
