#include "shapes/optimal_rotation.h"

#include "core/portable_math.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

// A symmetric 4x4 matrix, row by row.
using Matrix4 = std::array<double, 16>;
using Vector4 = std::array<double, 4>;

double& at(Matrix4& m, std::size_t row, std::size_t column) {
    return m[row * 4 + column];
}

// In the plane the best angle has a closed form: its cosine and sine are proportional to the
// summed dot and cross products of corresponding landmarks.
Rotation planeRotation(ConstConfiguration moving, ConstConfiguration target) {
    double dot = 0.0;
    double cross = 0.0;
    for (std::size_t l = 0; l < moving.size(); ++l) {
        dot += moving[l].x * target[l].x + moving[l].y * target[l].y;
        cross += moving[l].x * target[l].y - moving[l].y * target[l].x;
    }
    const double length = hypotenuse(dot, cross);
    if (length == 0.0) {
        return kNoRotation;
    }
    const double c = dot / length;
    const double s = cross / length;
    return {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0};
}

// Horn's symmetric matrix: the unit quaternion of the best rotation in space is its eigenvector
// of the largest eigenvalue. `S` holds the sums of products S[a][b] = sum of moving_a * target_b.
Matrix4 hornMatrix(const std::array<std::array<double, 3>, 3>& S) {
    const double xx = S[0][0], xy = S[0][1], xz = S[0][2];
    const double yx = S[1][0], yy = S[1][1], yz = S[1][2];
    const double zx = S[2][0], zy = S[2][1], zz = S[2][2];
    return {xx + yy + zz, yz - zy,      zx - xz,       xy - yx, //
            yz - zy,      xx - yy - zz, xy + yx,       zx + xz, //
            zx - xz,      xy + yx,      -xx + yy - zz, yz + zy, //
            xy - yx,      zx + xz,      yz + zy,       -xx - yy + zz};
}

// One Jacobi rotation in the plane (p, q): zeroes m(p, q) and turns the eigenvector columns of
// `basis` with it.
void jacobiRotate(Matrix4& m, Matrix4& basis, std::size_t p, std::size_t q) {
    const double apq = at(m, p, q);
    const double theta = (at(m, q, q) - at(m, p, p)) / (2.0 * apq);
    // The smaller of the two angles; for a huge theta its square would overflow.
    const double t = std::abs(theta) > 1e150
                         ? 0.5 / theta
                         : (theta >= 0.0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    for (std::size_t k = 0; k < 4; ++k) {
        const double mkp = at(m, k, p);
        const double mkq = at(m, k, q);
        at(m, k, p) = c * mkp - s * mkq;
        at(m, k, q) = s * mkp + c * mkq;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const double mpk = at(m, p, k);
        const double mqk = at(m, q, k);
        at(m, p, k) = c * mpk - s * mqk;
        at(m, q, k) = s * mpk + c * mqk;
    }
    at(m, p, q) = 0.0;
    at(m, q, p) = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        const double bkp = at(basis, k, p);
        const double bkq = at(basis, k, q);
        at(basis, k, p) = c * bkp - s * bkq;
        at(basis, k, q) = s * bkp + c * bkq;
    }
}

// The eigenvector of the largest eigenvalue of a symmetric 4x4 matrix, by cyclic Jacobi sweeps
// until the off-diagonal part has vanished against the diagonal.
Vector4 leadingEigenvector(Matrix4 m) {
    Matrix4 basis{};
    for (std::size_t i = 0; i < 4; ++i) {
        at(basis, i, i) = 1.0;
    }
    for (int sweep = 0; sweep < 50; ++sweep) {
        double offDiagonal = 0.0;
        double diagonal = 0.0;
        for (std::size_t p = 0; p < 4; ++p) {
            diagonal += at(m, p, p) * at(m, p, p);
            for (std::size_t q = p + 1; q < 4; ++q) {
                offDiagonal += at(m, p, q) * at(m, p, q);
            }
        }
        if (offDiagonal <= 1e-32 * diagonal) {
            break;
        }
        for (std::size_t p = 0; p < 4; ++p) {
            for (std::size_t q = p + 1; q < 4; ++q) {
                if (at(m, p, q) != 0.0) {
                    jacobiRotate(m, basis, p, q);
                }
            }
        }
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        if (at(m, i, i) > at(m, largest, largest)) {
            largest = i;
        }
    }
    return {at(basis, 0, largest), at(basis, 1, largest), at(basis, 2, largest), at(basis, 3, largest)};
}

Rotation quaternionRotation(const Vector4& q) {
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double n = w * w + x * x + y * y + z * z;
    return {(w * w + x * x - y * y - z * z) / n, 2.0 * (x * y - w * z) / n,
            2.0 * (x * z + w * y) / n,           2.0 * (y * x + w * z) / n,
            (w * w - x * x + y * y - z * z) / n, 2.0 * (y * z - w * x) / n,
            2.0 * (z * x - w * y) / n,           2.0 * (z * y + w * x) / n,
            (w * w - x * x - y * y + z * z) / n};
}

Rotation spaceRotation(ConstConfiguration moving, ConstConfiguration target) {
    std::array<std::array<double, 3>, 3> sums{};
    bool anyProduct = false;
    for (std::size_t l = 0; l < moving.size(); ++l) {
        const std::array<double, 3> m = {moving[l].x, moving[l].y, moving[l].z};
        const std::array<double, 3> t = {target[l].x, target[l].y, target[l].z};
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 0; b < 3; ++b) {
                sums[a][b] += m[a] * t[b];
                anyProduct = anyProduct || sums[a][b] != 0.0;
            }
        }
    }
    if (!anyProduct) {
        return kNoRotation;
    }
    return quaternionRotation(leadingEigenvector(hornMatrix(sums)));
}

} // namespace

Rotation optimalRotation(ConstConfiguration moving, ConstConfiguration target, int dimensionCount) {
    return dimensionCount == 3 ? spaceRotation(moving, target) : planeRotation(moving, target);
}

void rotateConfiguration(Configuration configuration, const Rotation& r, int dimensionCount) {
    for (Landmark& point : configuration) {
        const double x = point.x;
        const double y = point.y;
        const double z = dimensionCount == 3 ? point.z : 0.0;
        point.x = r[0] * x + r[1] * y + r[2] * z;
        point.y = r[3] * x + r[4] * y + r[5] * z;
        if (dimensionCount == 3) {
            point.z = r[6] * x + r[7] * y + r[8] * z;
        }
    }
}

} // namespace vorlan
