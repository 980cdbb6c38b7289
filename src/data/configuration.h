// Landmarks and configurations: one shape is L landmarks, and every table of shapes of a run
// stores its configurations contiguously, L landmarks after L landmarks.
#pragma once

#include "core/huge_pages.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vorlan {

// The x of a configuration's first landmark set to this value marks the configuration missing.
inline constexpr double kMissingConfiguration = -10000001.0;

struct Landmark {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0; // kept at 0 in two-dimensional data
};

using Configuration = std::span<Landmark>;
using ConstConfiguration = std::span<const Landmark>;

// A table of `size()` configurations of `landmarkCount()` landmarks each, zero-filled when sized.
//
// A table may open with configurations borrowed from another table rather than copied: a
// resampling replicate reads the real specimens it keeps where the run's backup holds them, and
// stores only the pseudo-specimens it adds. Borrowed configurations are read-only (only the const
// operator[] may reach them), and the lending table must outlive the borrowing and stay unchanged.
class ConfigurationTable {
  public:
    ConfigurationTable() = default;
    ConfigurationTable(int count, int landmarkCount) { resize(count, landmarkCount); }

    void resize(int count, int landmarkCount) {
        stopBorrowing();
        landmarkCount_ = landmarkCount;
        assignWithHugePages(
            points_, static_cast<std::size_t>(count) * static_cast<std::size_t>(landmarkCount), Landmark{});
    }
    // Makes configuration i of the table lender[rows[i]] for every i, and nothing more: what the
    // table held before is dropped, its room kept for configurations appended after these.
    void borrow(const ConfigurationTable& lender, std::vector<int> rows) {
        landmarkCount_ = lender.landmarkCount();
        lender_ = &lender;
        borrowedRows_ = std::move(rows);
        points_.clear();
    }
    // Room for `count` configurations in all, so that appending up to there never moves the table.
    void reserve(int count) {
        reserveWithHugePages(points_, ownCount(count) * static_cast<std::size_t>(landmarkCount_));
    }
    // The same for a table read from a file of `fileSize` characters. Every landmark takes at least
    // one character of the file, so no more is reserved than the file can hold: a landmark count
    // that a file states but does not hold ("LM=2000000000") gets its message from the reader,
    // not from a failed allocation.
    void reserveForFile(int count, std::size_t fileSize) {
        const std::size_t landmarks = ownCount(count) * static_cast<std::size_t>(landmarkCount_);
        reserveWithHugePages(points_, landmarks < fileSize ? landmarks : fileSize);
    }
    // Keeps the first `count` configurations (count <= size()) and the table's room.
    void truncate(int count) {
        if (count < borrowedCount()) {
            borrowedRows_.resize(static_cast<std::size_t>(count));
        }
        points_.resize(ownCount(count) * static_cast<std::size_t>(landmarkCount_));
    }
    // Adds a copy of `shape` (landmarkCount() landmarks) at the end and returns its index.
    int append(ConstConfiguration shape) {
        points_.insert(points_.end(), shape.begin(), shape.end());
        return size() - 1;
    }
    // Adds one zero-filled configuration at the end and returns its index.
    int append() {
        points_.resize(points_.size() + static_cast<std::size_t>(landmarkCount_));
        return size() - 1;
    }

    int size() const {
        const int own = landmarkCount_ == 0 ? 0 : static_cast<int>(points_.size()) / landmarkCount_;
        return borrowedCount() + own;
    }
    int landmarkCount() const { return landmarkCount_; }

    Configuration operator[](int i) {
        if (i < borrowedCount()) {
            throw std::logic_error("a borrowed configuration is read-only");
        }
        return {points_.data() + offset(i), static_cast<std::size_t>(landmarkCount_)};
    }
    ConstConfiguration operator[](int i) const {
        if (i < borrowedCount()) {
            return (*lender_)[borrowedRows_[static_cast<std::size_t>(i)]];
        }
        return {points_.data() + offset(i), static_cast<std::size_t>(landmarkCount_)};
    }

  private:
    int borrowedCount() const { return static_cast<int>(borrowedRows_.size()); }
    // The configurations of the first `count` that the table stores itself.
    std::size_t ownCount(int count) const {
        return count > borrowedCount() ? static_cast<std::size_t>(count - borrowedCount()) : 0;
    }
    std::size_t offset(int i) const {
        return static_cast<std::size_t>(i - borrowedCount()) * static_cast<std::size_t>(landmarkCount_);
    }
    void stopBorrowing() {
        lender_ = nullptr;
        borrowedRows_.clear();
    }

    int landmarkCount_ = 0;
    std::vector<Landmark> points_;
    const ConfigurationTable* lender_ = nullptr;
    std::vector<int> borrowedRows_;
};

inline void markMissing(Configuration configuration) {
    configuration[0].x = kMissingConfiguration;
}
inline bool isMissing(ConstConfiguration configuration) {
    return configuration[0].x == kMissingConfiguration;
}

// Mean shapes are built by adding configurations landmark by landmark, then dividing by their
// number; a mean of nothing is marked missing.
inline void addConfiguration(ConstConfiguration shape, Configuration sum) {
    for (std::size_t l = 0; l < shape.size(); ++l) {
        sum[l].x += shape[l].x;
        sum[l].y += shape[l].y;
        sum[l].z += shape[l].z;
    }
}
inline void divideIntoMean(Configuration sum, int count) {
    if (count == 0) {
        markMissing(sum);
        return;
    }
    for (Landmark& point : sum) {
        point.x /= count;
        point.y /= count;
        point.z /= count;
    }
}

// Copies x and y of every landmark, and z only for three-dimensional data.
inline void copyConfiguration(ConstConfiguration from, Configuration to, int dimensionCount) {
    for (std::size_t l = 0; l < from.size(); ++l) {
        to[l].x = from[l].x;
        to[l].y = from[l].y;
        if (dimensionCount == 3) {
            to[l].z = from[l].z;
        }
    }
}

} // namespace vorlan
