#include "report/principal_components.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The sign rule: the loading of largest magnitude is positive. Loadings that differ only by
// rounding count as equal, and the first of them decides, so mirrored data give one answer.
void fixSign(Eigen::VectorXd& axis) {
    const double largest = axis.cwiseAbs().maxCoeff();
    for (Eigen::Index i = 0; i < axis.size(); ++i) {
        if (std::abs(axis(i)) >= largest * (1.0 - 1e-9)) {
            if (axis(i) < 0.0) {
                axis = -axis;
            }
            return;
        }
    }
}

} // namespace

PrincipalComponents principalComponents(const std::vector<double>& values, int variableCount,
                                        int componentCount) {
    PrincipalComponents result;
    result.variableCount = variableCount;
    const std::size_t width = static_cast<std::size_t>(variableCount);
    const Eigen::Index rows = variableCount == 0 ? 0 : static_cast<Eigen::Index>(values.size() / width);
    result.mean.assign(width, 0.0);
    if (rows == 0) {
        return result;
    }
    RowMatrix data = Eigen::Map<const RowMatrix>(values.data(), rows, variableCount);
    const Eigen::RowVectorXd mean = data.colwise().mean();
    data.rowwise() -= mean;
    for (std::size_t v = 0; v < width; ++v) {
        result.mean[v] = mean(static_cast<Eigen::Index>(v));
    }

    // The singular value decomposition of the centred data gives the axes without forming the
    // covariance matrix, which matters when there are more variables than observations.
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(Eigen::MatrixXd(data), Eigen::ComputeThinV);
    const Eigen::VectorXd& singular = svd.singularValues();
    const double denominator = rows > 1 ? static_cast<double>(rows - 1) : 1.0;
    const double total = singular.squaredNorm();
    const Eigen::Index available = std::min<Eigen::Index>(componentCount, singular.size());
    for (Eigen::Index c = 0; c < available; ++c) {
        if (!(singular(c) * singular(c) > total * 1e-20)) {
            break; // no variance left along this axis: its direction would be arbitrary
        }
        Eigen::VectorXd axis = svd.matrixV().col(c);
        fixSign(axis);
        result.axes.emplace_back(axis.data(), axis.data() + axis.size());
        result.variance.push_back(singular(c) * singular(c) / denominator);
        result.varianceShare.push_back(singular(c) * singular(c) / total);
    }
    result.scores.assign(static_cast<std::size_t>(rows), std::vector<double>(result.axes.size(), 0.0));
    for (std::size_t c = 0; c < result.axes.size(); ++c) {
        const Eigen::Map<const Eigen::VectorXd> axis(result.axes[c].data(), variableCount);
        const Eigen::VectorXd projected = data * axis;
        for (Eigen::Index r = 0; r < rows; ++r) {
            result.scores[static_cast<std::size_t>(r)][c] = projected(r);
        }
    }
    return result;
}

} // namespace vorlan
