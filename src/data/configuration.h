// Landmarks and configurations: one shape is L landmarks, and every table of shapes of a run
// stores its configurations contiguously, L landmarks after L landmarks.
#pragma once

#include "core/huge_pages.h"

#include <algorithm>
#include <cstddef>
#include <ranges>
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

// A configuration of a table, to be read. Tables store whole landmarks, except that a table may
// store its own configurations of two-dimensional data as x and y only (see storeOwnWithoutZ):
// those are read landmark by landmark through x(), y() and z() (0), or by the helpers below, and
// asking one for whole landmarks is an error of the program.
class ShapeView {
  public:
    ShapeView(ConstConfiguration whole) : whole_(whole) {}
    ShapeView(const double* planar, std::size_t landmarkCount)
        : planar_(planar), planarCount_(landmarkCount) {}

    std::size_t size() const { return planar_ == nullptr ? whole_.size() : planarCount_; }
    bool empty() const { return size() == 0; }
    bool holdsZ() const { return planar_ == nullptr; }
    double x(std::size_t l) const { return planar_ == nullptr ? whole_[l].x : planar_[2 * l]; }
    double y(std::size_t l) const { return planar_ == nullptr ? whole_[l].y : planar_[2 * l + 1]; }
    double z(std::size_t l) const { return planar_ == nullptr ? whole_[l].z : 0.0; }

    // The whole landmarks of a configuration stored with z.
    ConstConfiguration whole() const {
        if (planar_ != nullptr) {
            throw std::logic_error("a configuration stored without z has no whole landmarks");
        }
        return whole_;
    }
    const Landmark& operator[](std::size_t l) const { return whole()[l]; }
    const Landmark* begin() const { return whole().data(); }
    const Landmark* end() const { return whole().data() + whole_.size(); }
    const Landmark* data() const { return whole().data(); }
    const Landmark& front() const { return whole().front(); }
    const Landmark& back() const { return whole().back(); }

  private:
    ConstConfiguration whole_;
    const double* planar_ = nullptr;
    std::size_t planarCount_ = 0;
};

} // namespace vorlan

// A view's landmarks are the table's, so a ConstConfiguration may be taken from a temporary view
// (std::span's constructor from a range reads it through data() and size()).
template <>
inline constexpr bool std::ranges::enable_borrowed_range<vorlan::ShapeView> = true;

namespace vorlan {

// A table of `size()` configurations of `landmarkCount()` landmarks each, zero-filled when sized.
//
// A table may open with configurations borrowed from another table rather than copied: a
// resampling replicate reads the real specimens it keeps where the run's backup holds them, and
// stores only the pseudo-specimens it adds. Borrowed configurations are read-only (only the const
// operator[] may reach them), and the lending table must outlive the borrowing and stay unchanged.
// The configurations a table stores itself may be stored without z (two-dimensional data): a
// third less room, and read-only too.
class ConfigurationTable {
  public:
    ConfigurationTable() = default;
    ConfigurationTable(int count, int landmarkCount) { resize(count, landmarkCount); }

    void resize(int count, int landmarkCount) {
        stopBorrowing();
        ownWithoutZ_ = false;
        planar_.clear();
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
        planar_.clear();
    }
    // From here on the configurations the table stores itself keep x and y only (when `withoutZ`)
    // or whole landmarks; those it stored so far are dropped, their room kept.
    void storeOwnWithoutZ(bool withoutZ) {
        ownWithoutZ_ = withoutZ;
        points_.clear();
        planar_.clear();
    }
    // Room for `count` configurations in all, so that appending up to there never moves the table.
    void reserve(int count) {
        if (ownWithoutZ_) {
            reserveWithHugePages(planar_, ownCount(count) * planarWidth());
            return;
        }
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
        if (ownWithoutZ_) {
            planar_.resize(ownCount(count) * planarWidth());
            return;
        }
        points_.resize(ownCount(count) * static_cast<std::size_t>(landmarkCount_));
    }
    // Removes the first `count` configurations (count <= size()); those after them move down.
    void eraseFirst(int count) {
        const int borrowed = std::min(count, borrowedCount());
        borrowedRows_.erase(borrowedRows_.begin(), borrowedRows_.begin() + borrowed);
        const std::size_t width = ownWithoutZ_ ? planarWidth() : static_cast<std::size_t>(landmarkCount_);
        const auto own = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(count - borrowed) * width);
        if (ownWithoutZ_) {
            planar_.erase(planar_.begin(), planar_.begin() + own);
        } else {
            points_.erase(points_.begin(), points_.begin() + own);
        }
    }
    // Adds a copy of `shape` (landmarkCount() landmarks) at the end and returns its index.
    int append(ConstConfiguration shape) {
        if (ownWithoutZ_) {
            for (const Landmark& point : shape) {
                planar_.push_back(point.x);
                planar_.push_back(point.y);
            }
            return size() - 1;
        }
        points_.insert(points_.end(), shape.begin(), shape.end());
        return size() - 1;
    }
    // Adds one zero-filled configuration at the end and returns its index.
    int append() {
        if (ownWithoutZ_) {
            planar_.resize(planar_.size() + planarWidth());
            return size() - 1;
        }
        points_.resize(points_.size() + static_cast<std::size_t>(landmarkCount_));
        return size() - 1;
    }

    int size() const {
        if (landmarkCount_ == 0) {
            return borrowedCount();
        }
        const std::size_t own = ownWithoutZ_ ? planar_.size() / planarWidth()
                                             : points_.size() / static_cast<std::size_t>(landmarkCount_);
        return borrowedCount() + static_cast<int>(own);
    }
    int landmarkCount() const { return landmarkCount_; }

    Configuration operator[](int i) {
        if (i < borrowedCount() || ownWithoutZ_) {
            throw std::logic_error("a borrowed configuration, or one stored without z, is read-only");
        }
        return {points_.data() + offset(i), static_cast<std::size_t>(landmarkCount_)};
    }
    ShapeView operator[](int i) const {
        if (i < borrowedCount()) {
            return (*lender_)[borrowedRows_[static_cast<std::size_t>(i)]];
        }
        if (ownWithoutZ_) {
            return {planar_.data() + static_cast<std::size_t>(i - borrowedCount()) * planarWidth(),
                    static_cast<std::size_t>(landmarkCount_)};
        }
        return ConstConfiguration{points_.data() + offset(i), static_cast<std::size_t>(landmarkCount_)};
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
    std::size_t planarWidth() const { return 2 * static_cast<std::size_t>(landmarkCount_); }
    void stopBorrowing() {
        lender_ = nullptr;
        borrowedRows_.clear();
    }

    int landmarkCount_ = 0;
    std::vector<Landmark> points_;
    bool ownWithoutZ_ = false;
    std::vector<double> planar_; // x, y of each landmark of the own configurations stored without z
    const ConfigurationTable* lender_ = nullptr;
    std::vector<int> borrowedRows_;
};

inline void markMissing(Configuration configuration) {
    configuration[0].x = kMissingConfiguration;
}
inline bool isMissing(ConstConfiguration configuration) {
    return configuration[0].x == kMissingConfiguration;
}
inline bool isMissing(ShapeView configuration) {
    return configuration.x(0) == kMissingConfiguration;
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
// A configuration stored without z is two-dimensional: its z, 0, would leave the sum's z as it is.
inline void addConfiguration(ShapeView shape, Configuration sum) {
    if (shape.holdsZ()) {
        addConfiguration(shape.whole(), sum);
        return;
    }
    for (std::size_t l = 0; l < shape.size(); ++l) {
        sum[l].x += shape.x(l);
        sum[l].y += shape.y(l);
    }
}

// Writes x and y, and z when `dimensionCount` is 3, of each landmark in turn from `out` on;
// returns the end of what it wrote.
inline double* copyCoordinates(ShapeView shape, int dimensionCount, double* out) {
    if (!shape.holdsZ()) {
        for (std::size_t l = 0; l < shape.size(); ++l) {
            *out++ = shape.x(l);
            *out++ = shape.y(l);
        }
        return out;
    }
    for (const Landmark& point : shape.whole()) {
        *out++ = point.x;
        *out++ = point.y;
        if (dimensionCount == 3) {
            *out++ = point.z;
        }
    }
    return out;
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
