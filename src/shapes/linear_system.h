// Small dense square systems of linear equations, solved by LU factorisation with partial pivoting:
// factorised once, then solved for as many right-hand sides as needed (a thin-plate spline's
// system is factorised once per reference shape and solved for every shape mapped from it).
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace vorlan {

class LuFactorisation {
  public:
    // The factorisation of the `size` x `size` matrix `matrix` (row by row), or none when the
    // matrix is singular or too close to it for the solutions to mean anything.
    static std::optional<LuFactorisation> of(std::vector<double> matrix, int size);

    // Solves the system for the `columnCount` right-hand sides held in `values` (`size` rows of
    // `columnCount` values each), replacing them by the solutions.
    void solve(std::span<double> values, int columnCount = 1) const;

    int size() const { return size_; }

  private:
    LuFactorisation(std::vector<double> factors, std::vector<int> rowOrder, int size)
        : factors_(std::move(factors)), rowOrder_(std::move(rowOrder)), size_(size) {}

    std::vector<double> factors_; // L below the diagonal (unit diagonal left out), U on and above it
    std::vector<int> rowOrder_;   // row i of the factors is row rowOrder_[i] of the matrix
    int size_ = 0;
};

} // namespace vorlan
