/*
 * Splits a square matrix into triangular factors with row exchanges and then solves from those
 * factors. The constructor is private, so a factorisation comes from the factory, which hands one
 * out after every pivot has passed the size test; the division by the diagonal while solving
 * relies on that. Solving reorders the right-hand sides like the rows, runs forward through the
 * lower factor and back through the upper one, and changes nothing in the object, so it can be
 * repeated.
 */
#include "shapes/linear_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vorlan {

namespace {

// A pivot this small against the largest entry leaves a solution made of rounding errors.
constexpr double kRelativePivotLimit = 1e-14;

std::size_t index(int row, int column, int width) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
}

double largestMagnitude(const std::vector<double>& matrix) {
    double largest = 0.0;
    for (const double value : matrix) {
        largest = std::max(largest, std::abs(value));
    }
    return largest;
}

} // namespace

std::optional<LuFactorisation> LuFactorisation::of(std::vector<double> matrix, int size) {
    assert(matrix.size() == static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double largest = largestMagnitude(matrix);
    // An empty or all-zero matrix gives 0 here and an infinite entry gives infinity; neither can
    // serve as the scale for the pivot limit.
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return std::nullopt;
    }
    // The limit follows the largest entry, so multiplying the whole matrix by a constant does not
    // change the verdict. For size 10 and a largest entry of 1000 it is 1e-14 * 10 * 1000 = 1e-10.
    const double pivotLimit = kRelativePivotLimit * static_cast<double>(size) * largest;
    std::vector<int> rowOrder(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        rowOrder[static_cast<std::size_t>(i)] = i;
    }
    for (int k = 0; k < size; ++k) {
        int pivotRow = k;
        for (int i = k + 1; i < size; ++i) {
            if (std::abs(matrix[index(i, k, size)]) > std::abs(matrix[index(pivotRow, k, size)])) {
                pivotRow = i;
            }
        }
        const double pivot = matrix[index(pivotRow, k, size)];
        // Negated so that a pivot that is not a number is turned away too.
        if (!(std::abs(pivot) > pivotLimit)) {
            return std::nullopt;
        }
        if (pivotRow != k) {
            // The whole rows change places, including the factors already stored left of column k,
            // so that both triangles keep matching rowOrder.
            std::swap_ranges(matrix.begin() + static_cast<std::ptrdiff_t>(index(k, 0, size)),
                             matrix.begin() + static_cast<std::ptrdiff_t>(index(k + 1, 0, size)),
                             matrix.begin() + static_cast<std::ptrdiff_t>(index(pivotRow, 0, size)));
            std::swap(rowOrder[static_cast<std::size_t>(k)], rowOrder[static_cast<std::size_t>(pivotRow)]);
        }
        const double* pivotRowValues = &matrix[index(k, 0, size)];
        for (int i = k + 1; i < size; ++i) {
            double* row = &matrix[index(i, 0, size)];
            const double factor = row[k] / pivot;
            row[k] = factor;
            if (factor == 0.0) {
                continue;
            }
            for (int j = k + 1; j < size; ++j) {
                row[j] -= factor * pivotRowValues[j];
            }
        }
    }
    return LuFactorisation(std::move(matrix), std::move(rowOrder), size);
}

void LuFactorisation::solve(std::span<double> values, int columnCount) const {
    assert(values.size() == static_cast<std::size_t>(size_) * static_cast<std::size_t>(columnCount));
    // The reordering reads from a copy, since a row written in place could be needed later: with
    // the order {2, 0, 1}, row 0 is overwritten by row 2 before row 1 asks for it.
    const std::vector<double> given(values.begin(), values.end());
    for (int i = 0; i < size_; ++i) {
        std::copy_n(given.begin() + static_cast<std::ptrdiff_t>(
                                        index(rowOrder_[static_cast<std::size_t>(i)], 0, columnCount)),
                    columnCount, values.begin() + static_cast<std::ptrdiff_t>(index(i, 0, columnCount)));
    }
    // Rows of the right-hand sides are walked whole, so many columns cost little more than one.
    for (int i = 1; i < size_; ++i) {
        double* row = &values[index(i, 0, columnCount)];
        for (int k = 0; k < i; ++k) {
            const double factor = factors_[index(i, k, size_)];
            if (factor == 0.0) {
                continue;
            }
            const double* solved = &values[index(k, 0, columnCount)];
            for (int c = 0; c < columnCount; ++c) {
                row[c] -= factor * solved[c];
            }
        }
    }
    // The last row holds a single unknown, so the way back starts there. The forward pass had no
    // division because the lower factor's diagonal is 1.
    for (int i = size_ - 1; i >= 0; --i) {
        double* row = &values[index(i, 0, columnCount)];
        for (int k = i + 1; k < size_; ++k) {
            const double factor = factors_[index(i, k, size_)];
            if (factor == 0.0) {
                continue;
            }
            const double* solved = &values[index(k, 0, columnCount)];
            for (int c = 0; c < columnCount; ++c) {
                row[c] -= factor * solved[c];
            }
        }
        const double diagonal = factors_[index(i, i, size_)];
        for (int c = 0; c < columnCount; ++c) {
            row[c] /= diagonal;
        }
    }
}

} // namespace vorlan
