// Symmetric positive semi-definite systems of linear equations, solved by Cholesky factorisation:
// the systems of semilandmark sliding, one per specimen, of as many unknowns as there are sliding
// points. Half the work of an LU factorisation, and no pivoting to decide.
#pragma once

#include <span>
#include <vector>

namespace vorlan {

// Factorises the `size` x `size` symmetric matrix `matrix` (row by row; only its upper triangle is
// read) and solves it for `values` in place. A direction in which the matrix is singular, to
// rounding (a pivot below 1e-12 of the largest diagonal entry), gets 0 in the solution: the solution
// is then the one that leaves those directions alone.
void solvePositiveSystem(std::vector<double>& matrix, int size, std::span<double> values);

} // namespace vorlan
