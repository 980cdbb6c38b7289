#include "smoothed_newton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tntlite {

namespace {

// value > 1 ? value : 1, NaN included, computed without a branch (the compiler, seeing a select,
// turns a division by it back into one). maxsd returns its second operand unless the first is
// greater, which is this exactly.
inline double atLeastOne(double value) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(value), _mm_set_sd(1.0)));
#else
    return value > 1.0 ? value : 1.0;
#endif
}

#if defined(__SSE2__)
// Two branches side by side, one in each lane: the same operations in the same order as for one
// branch, so each lane rounds exactly as the one-branch code does.
struct BranchPair {
    __m128d first, second; // coordinate 0 of both branches, coordinate 1 of both
};

inline BranchPair loadPair(const Vec<2>& a, const Vec<2>& b) {
    const __m128d u = _mm_loadu_pd(a.data());
    const __m128d v = _mm_loadu_pd(b.data());
    return {_mm_unpacklo_pd(u, v), _mm_unpackhi_pd(u, v)};
}

inline void storePair(const BranchPair& pair, Vec<2>& a, Vec<2>& b) {
    _mm_storeu_pd(a.data(), _mm_unpacklo_pd(pair.first, pair.second));
    _mm_storeu_pd(b.data(), _mm_unpackhi_pd(pair.first, pair.second));
}

// dot<2>: (0 + a0 b0) + a1 b1.
inline __m128d dotPair(const BranchPair& a, const BranchPair& b) {
    return _mm_add_pd(_mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(a.first, b.first)),
                      _mm_mul_pd(a.second, b.second));
}

// branchStep: (0 + t own) + (-t) parent, per coordinate.
inline BranchPair stepPair(const BranchPair& own, const BranchPair& parent, double t) {
    const __m128d plus = _mm_set1_pd(t);
    const __m128d minus = _mm_set1_pd(-t);
    const __m128d zero = _mm_setzero_pd();
    return {_mm_add_pd(_mm_add_pd(zero, _mm_mul_pd(plus, own.first)), _mm_mul_pd(minus, parent.first)),
            _mm_add_pd(_mm_add_pd(zero, _mm_mul_pd(plus, own.second)), _mm_mul_pd(minus, parent.second))};
}
#endif

} // namespace

template <int D>
void SmoothedNewton<D>::minimise(const LocalTree& tree, std::vector<Vec<D>>& x, double eps, double tolerance,
                                 int maxSteps, bool freshDuals) {
    resize(tree.size());
    lastStep_ = 1.0;
    if (freshDuals) {
        for (int i = 1; i < tree.size(); ++i) {
            const Vec<D> z = minus<D>(x[idx(i)], x[idx(tree.parent[idx(i)])]);
            const double r = std::sqrt(dot<D>(z, z) + eps * eps);
            dual_[idx(i)] = Vec<D>{};
            if (r > 0.0) {
                addTo<D>(dual_[idx(i)], z, 1.0 / r);
            }
        }
    }
    double previousSlope = -1.0;
    for (int stepCount = 0; stepCount < maxSteps; ++stepCount) {
        assemble(tree, x, eps);
        const double slope = solveStep(tree);
        if (!(slope < 0.0)) {
            return;
        }
        if (!takeStep(tree, x, eps, slope) || -slope <= tolerance) {
            return;
        }
        // Near the rounding floor the decrement stops falling quadratically: nothing more to gain.
        if (-slope < 1e-20 && -slope > 0.1 * -previousSlope) {
            return;
        }
        previousSlope = slope;
    }
}

template <int D>
void SmoothedNewton<D>::resize(int n) {
    const auto size = static_cast<std::size_t>(n);
    if (hessian_.size() < size) {
        hessian_.resize(size);
        stiffness_.resize(size);
        inverse_.resize(size);
        gradient_.resize(size);
        load_.resize(size);
        step_.resize(size);
        dual_.resize(size);
        branch_.resize(size);
        length_.resize(size);
    }
}

// The gradient at x and each branch's block of the primal-dual Newton matrix,
// (I - (y z' + z y') / 2r) / r, which is the Hessian of r when y = z / r.
template <int D>
void SmoothedNewton<D>::assemble(const LocalTree& tree, const std::vector<Vec<D>>& x, double eps) {
    const int n = tree.size();
    // A node's own branch is the first to reach its gradient: its children come after it.
    if (n > 0) {
        gradient_[0] = Vec<D>{};
    }
    for (int i = 1; i < n; ++i) {
        gradient_[idx(i)] = Vec<D>{};
        const int p = tree.parent[idx(i)];
        const Vec<D> z = minus<D>(x[idx(i)], x[idx(p)]);
        branch_[idx(i)] = z;
        const double r = std::sqrt(dot<D>(z, z) + eps * eps);
        length_[idx(i)] = r;
        Mat<D>& h = hessian_[idx(i)];
        if (r == 0.0) {
            h = Mat<D>{};
            continue;
        }
        const double inverseR = 1.0 / r;
        addTo<D>(gradient_[idx(i)], z, inverseR);
        addTo<D>(gradient_[idx(p)], z, -inverseR);
        const Vec<D>& y = dual_[idx(i)];
        for (int a = 0; a < D; ++a) {
            for (int b = 0; b < D; ++b) {
                const double cross = 0.5 * (y[idx(a)] * z[idx(b)] + z[idx(a)] * y[idx(b)]) * inverseR;
                h[idx(a * D + b)] = ((a == b ? 1.0 : 0.0) - cross) * inverseR;
            }
        }
    }
}

template <int D>
void SmoothedNewton<D>::damp(Mat<D>& a) {
    double trace = 0.0;
    for (int i = 0; i < D; ++i) {
        trace += a[static_cast<std::size_t>(i * D + i)];
    }
    const double shift = 1e-13 * trace / D + std::numeric_limits<double>::min();
    for (int i = 0; i < D; ++i) {
        a[static_cast<std::size_t>(i * D + i)] += shift;
    }
}

// The Newton step by leaves-to-root elimination. A free node i with parent p passes up the series
// combination H_i (H_i + S_i)^-1 S_i of its branch stiffness H_i and its subtree's stiffness S_i,
// written so that a very stiff branch next to a soft subtree loses no precision. Returns g.d.
template <int D>
double SmoothedNewton<D>::solveStep(const LocalTree& tree) {
    const int n = tree.size();
    for (int i = 0; i < n; ++i) {
        stiffness_[idx(i)] = Mat<D>{};
        load_[idx(i)] = gradient_[idx(i)];
        for (auto& v : load_[idx(i)]) {
            v = -v;
        }
    }
    for (int i = n - 1; i >= 1; --i) {
        const int p = tree.parent[idx(i)];
        const bool parentFree = !tree.fixed[idx(p)];
        if (tree.fixed[idx(i)]) {
            if (parentFree) {
                for (int k = 0; k < D * D; ++k) {
                    stiffness_[idx(p)][idx(k)] += hessian_[idx(i)][idx(k)];
                }
            }
            continue;
        }
        Mat<D> a = stiffness_[idx(i)];
        for (int k = 0; k < D * D; ++k) {
            a[idx(k)] += hessian_[idx(i)][idx(k)];
        }
        damp(a);
        inverse_[idx(i)] = inverse(a);
        if (parentFree) {
            const Mat<D> m = times<D>(hessian_[idx(i)], inverse_[idx(i)]);
            const Mat<D> series = times<D>(m, stiffness_[idx(i)]);
            for (int r = 0; r < D; ++r) {
                for (int c = 0; c < D; ++c) {
                    stiffness_[idx(p)][idx(r * D + c)] +=
                        0.5 * (series[idx(r * D + c)] + series[idx(c * D + r)]);
                }
            }
            addTo<D>(load_[idx(p)], times<D>(m, load_[idx(i)]));
        }
    }
    // The slope g.d is summed node by node from the root as each step is found.
    double slope = 0.0;
    if (tree.fixed[0]) {
        step_[0] = Vec<D>{};
    } else {
        Mat<D> a = stiffness_[0];
        damp(a);
        step_[0] = times<D>(inverse(a), load_[0]);
        slope += dot<D>(gradient_[0], step_[0]);
    }
    for (int i = 1; i < n; ++i) {
        if (tree.fixed[idx(i)]) {
            step_[idx(i)] = Vec<D>{};
            continue;
        }
        Vec<D> rhs = load_[idx(i)];
        const int p = tree.parent[idx(i)];
        if (!tree.fixed[idx(p)]) {
            addTo<D>(rhs, times<D>(hessian_[idx(i)], step_[idx(p)]));
        }
        step_[idx(i)] = times<D>(inverse_[idx(i)], rhs);
        slope += dot<D>(gradient_[idx(i)], step_[idx(i)]);
    }
    return slope;
}

// Backtracking line search along the Newton step (Armijo rule). The change of the length is summed
// branch by branch as (r'^2 - r^2) / (r' + r), which keeps its precision when the change is far
// below the rounding of the length itself.
template <int D>
bool SmoothedNewton<D>::takeStep(const LocalTree& tree, std::vector<Vec<D>>& x, double eps, double slope) {
    const int n = tree.size();
    const double eps2 = eps * eps;
    // Start from four times the last step length taken: steps cut short tend to come in runs.
    double t = std::min(1.0, 4.0 * lastStep_);
    for (int attempt = 0; attempt < 40; ++attempt, t *= 0.5) {
        const double change = lengthChange(tree, t, eps2);
        if (change <= 1e-4 * t * slope) {
            updateDuals(tree, t);
            lastStep_ = t;
            for (int i = 0; i < n; ++i) {
                if (!tree.fixed[idx(i)]) {
                    addTo<D>(x[idx(i)], step_[idx(i)], t);
                }
            }
            return true;
        }
    }
    return false;
}

// The change of the smoothed length for a step of size t, summed branch by branch in order.
template <int D>
double SmoothedNewton<D>::lengthChange(const LocalTree& tree, double t, double eps2) const {
    const int n = tree.size();
    double change = 0.0;
    int i = 1;
#if defined(__SSE2__)
    if constexpr (D == 2) {
        // The square roots and quotients of two branches at once; the sum still takes them one by one.
        const __m128d epsSquared = _mm_set1_pd(eps2);
        for (; i + 1 < n; i += 2) {
            const BranchPair z = loadPair(branch_[idx(i)], branch_[idx(i + 1)]);
            const BranchPair dz =
                stepPair(loadPair(step_[idx(i)], step_[idx(i + 1)]),
                         loadPair(step_[idx(tree.parent[idx(i)])], step_[idx(tree.parent[idx(i + 1)])]), t);
            const BranchPair moved{_mm_add_pd(z.first, dz.first), _mm_add_pd(z.second, dz.second)};
            const __m128d after = _mm_sqrt_pd(_mm_add_pd(dotPair(moved, moved), epsSquared));
            const __m128d denominator = _mm_add_pd(_mm_loadu_pd(&length_[idx(i)]), after);
            const BranchPair sum{_mm_add_pd(z.first, moved.first), _mm_add_pd(z.second, moved.second)};
            alignas(16) double quotient[2];
            alignas(16) double positive[2];
            _mm_store_pd(quotient, _mm_div_pd(dotPair(dz, sum), denominator));
            _mm_store_pd(positive, denominator);
            for (int lane = 0; lane < 2; ++lane) {
                if (positive[lane] > 0.0) {
                    change += quotient[lane];
                }
            }
        }
    }
#endif
    for (; i < n; ++i) {
        const Vec<D>& z = branch_[idx(i)];
        const Vec<D> dz = branchStep(tree, i, t);
        Vec<D> moved = z;
        addTo<D>(moved, dz);
        const double before = length_[idx(i)];
        const double after = std::sqrt(dot<D>(moved, moved) + eps2);
        if (before + after > 0.0) {
            Vec<D> sum = z;
            addTo<D>(sum, moved);
            change += dot<D>(dz, sum) / (before + after);
        }
    }
    return change;
}

// How a step of size t changes branch i (node i minus its parent). Fixed nodes do not move: their
// step is +0 (solveStep), and t * (+0) added to a sum leaves it as it was to the bit, signed zeros
// included, so no node needs a test (a test the processor could not predict).
template <int D>
Vec<D> SmoothedNewton<D>::branchStep(const LocalTree& tree, int i, double t) const {
    const Vec<D>& own = step_[idx(i)];
    const Vec<D>& parent = step_[idx(tree.parent[idx(i)])];
    Vec<D> dz;
    for (std::size_t k = 0; k < D; ++k) {
        dz[k] = (0.0 + t * own[k]) + -t * parent[k];
    }
    return dz;
}

// y + dy with dy from the linearised r y = z at the step taken, kept inside the unit ball.
template <int D>
void SmoothedNewton<D>::updateDuals(const LocalTree& tree, double t) {
    int i = 1;
#if defined(__SSE2__)
    if constexpr (D == 2) {
        // Two branches at once; a branch of length 0 keeps its dual, as below.
        const __m128d one = _mm_set1_pd(1.0);
        for (; i + 1 < tree.size(); i += 2) {
            const __m128d r = _mm_loadu_pd(&length_[idx(i)]);
            const BranchPair z = loadPair(branch_[idx(i)], branch_[idx(i + 1)]);
            const BranchPair dz =
                stepPair(loadPair(step_[idx(i)], step_[idx(i + 1)]),
                         loadPair(step_[idx(tree.parent[idx(i)])], step_[idx(tree.parent[idx(i + 1)])]), t);
            const BranchPair old = loadPair(dual_[idx(i)], dual_[idx(i + 1)]);
            const __m128d along = _mm_div_pd(dotPair(z, dz), r);
            BranchPair y{
                _mm_div_pd(_mm_add_pd(_mm_sub_pd(dz.first, _mm_mul_pd(old.first, along)), z.first), r),
                _mm_div_pd(_mm_add_pd(_mm_sub_pd(dz.second, _mm_mul_pd(old.second, along)), z.second), r)};
            const __m128d divisor = _mm_max_pd(_mm_sqrt_pd(dotPair(y, y)), one);
            y.first = _mm_div_pd(y.first, divisor);
            y.second = _mm_div_pd(y.second, divisor);
            const __m128d keep = _mm_cmpeq_pd(r, _mm_setzero_pd());
            y.first = _mm_or_pd(_mm_and_pd(keep, old.first), _mm_andnot_pd(keep, y.first));
            y.second = _mm_or_pd(_mm_and_pd(keep, old.second), _mm_andnot_pd(keep, y.second));
            storePair(y, dual_[idx(i)], dual_[idx(i + 1)]);
        }
    }
#endif
    for (; i < tree.size(); ++i) {
        const double r = length_[idx(i)];
        if (r == 0.0) {
            continue;
        }
        const Vec<D>& z = branch_[idx(i)];
        const Vec<D> dz = branchStep(tree, i, t);
        Vec<D>& y = dual_[idx(i)];
        const double along = dot<D>(z, dz) / r;
        for (int a = 0; a < D; ++a) {
            y[idx(a)] = (dz[idx(a)] - y[idx(a)] * along + z[idx(a)]) / r;
        }
        // Dividing by 1 changes nothing, and near the optimum the norm falls on either side of 1 at
        // random: dividing always costs less than a mispredicted branch.
        const double divisor = atLeastOne(std::sqrt(dot<D>(y, y)));
        for (auto& value : y) {
            value /= divisor;
        }
    }
}

template class SmoothedNewton<2>;
template class SmoothedNewton<3>;

} // namespace tntlite
