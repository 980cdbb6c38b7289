// Vectors and square matrices of fixed dimension (2 or 3) for the per-node and per-branch blocks of the
// landmark optimisation; matrices are stored row by row.
#pragma once

#include <array>

namespace tntlite {

template <int D>
using Vec = std::array<double, D>;
// Entry (i, j) sits at i * D + j, so row 1, column 2 of a 3 by 3 matrix is element 5.
template <int D>
using Mat = std::array<double, D * D>;

template <int D>
Vec<D> minus(const Vec<D>& a, const Vec<D>& b) {
    Vec<D> r;
    for (int i = 0; i < D; ++i) {
        r[i] = a[i] - b[i];
    }
    return r;
}

template <int D>
double dot(const Vec<D>& a, const Vec<D>& b) {
    double s = 0.0;
    for (int i = 0; i < D; ++i) {
        s += a[i] * b[i];
    }
    return s;
}

template <int D>
void addTo(Vec<D>& a, const Vec<D>& b, double factor = 1.0) {
    for (int i = 0; i < D; ++i) {
        a[i] += factor * b[i];
    }
}

// D cannot be deduced from an array length of D * D, so callers write times<D>; the second
// argument's length then selects this overload or the matrix one.
template <int D>
Vec<D> times(const Mat<D>& m, const Vec<D>& v) {
    // The braces zero the sums, which the loop only adds to.
    Vec<D> r{};
    for (int i = 0; i < D; ++i) {
        for (int j = 0; j < D; ++j) {
            r[i] += m[i * D + j] * v[j];
        }
    }
    return r;
}

template <int D>
Mat<D> times(const Mat<D>& a, const Mat<D>& b) {
    Mat<D> r{};
    for (int i = 0; i < D; ++i) {
        for (int k = 0; k < D; ++k) {
            for (int j = 0; j < D; ++j) {
                r[i * D + j] += a[i * D + k] * b[k * D + j];
            }
        }
    }
    return r;
}

// The determinant must be nonzero, since nothing here tests it; solveStep adds a small shift to
// the diagonal with damp first. For {2, 1, 1, 1} f is 1 and the result {1, -1, -1, 2}.
inline Mat<2> inverse(const Mat<2>& m) {
    const double f = 1.0 / (m[0] * m[3] - m[1] * m[2]);
    return {m[3] * f, -m[1] * f, -m[2] * f, m[0] * f};
}

inline Mat<3> inverse(const Mat<3>& m) {
    // Cofactors of the first row, signs included: they give the determinant and, divided by it,
    // the first column of the inverse.
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    return {c00 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            c01 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            c02 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

} // namespace tntlite
