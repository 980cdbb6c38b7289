#include "shapes/positive_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

constexpr double kCholeskyPivotLimit = 1e-12;

std::size_t at(int row, int column, int size) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column);
}

// The factor R (upper triangular, R'R = matrix) in place of the upper triangle; a row whose pivot
// vanishes is set to zero. The update of the rows below runs along rows, so it needs no sums to be
// reordered to run fast.
void factorise(std::vector<double>& matrix, int size, double pivotLimit) {
    for (int k = 0; k < size; ++k) {
        double* rowK = &matrix[at(k, 0, size)];
        const double pivot = rowK[k];
        if (!(pivot > pivotLimit)) {
            std::fill(rowK + k, rowK + size, 0.0);
            continue;
        }
        const double root = std::sqrt(pivot);
        for (int j = k; j < size; ++j) {
            rowK[j] /= root;
        }
        for (int i = k + 1; i < size; ++i) {
            const double factor = rowK[i];
            if (factor == 0.0) {
                continue;
            }
            double* rowI = &matrix[at(i, 0, size)];
            for (int j = i; j < size; ++j) {
                rowI[j] -= factor * rowK[j];
            }
        }
    }
}

} // namespace

void solvePositiveSystem(std::vector<double>& matrix, int size, std::span<double> values) {
    assert(matrix.size() == static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    assert(values.size() == static_cast<std::size_t>(size));
    double largest = 0.0;
    for (int i = 0; i < size; ++i) {
        largest = std::max(largest, matrix[at(i, i, size)]);
    }
    factorise(matrix, size, kCholeskyPivotLimit * largest);
    // R'y = values, forward; then Rx = y, backward. Rows of R that are zero give zeros.
    for (int k = 0; k < size; ++k) {
        const double* rowK = &matrix[at(k, 0, size)];
        if (rowK[k] == 0.0) {
            values[static_cast<std::size_t>(k)] = 0.0;
            continue;
        }
        const double y = values[static_cast<std::size_t>(k)] / rowK[k];
        values[static_cast<std::size_t>(k)] = y;
        for (int j = k + 1; j < size; ++j) {
            values[static_cast<std::size_t>(j)] -= rowK[j] * y;
        }
    }
    for (int k = size - 1; k >= 0; --k) {
        const double* rowK = &matrix[at(k, 0, size)];
        if (rowK[k] == 0.0) {
            values[static_cast<std::size_t>(k)] = 0.0;
            continue;
        }
        double sum = values[static_cast<std::size_t>(k)];
        for (int j = k + 1; j < size; ++j) {
            sum -= rowK[j] * values[static_cast<std::size_t>(j)];
        }
        values[static_cast<std::size_t>(k)] = sum / rowK[k];
    }
}

} // namespace vorlan
