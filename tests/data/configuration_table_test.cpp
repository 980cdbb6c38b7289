// A configuration table that borrows its first configurations from another: reads reach the
// lender's, appended ones are the table's own, and truncating or resizing ends the borrowing.
// Its own configurations of two-dimensional data may be stored without z and read the same.
#include "data/configuration.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vorlan {
namespace {

ConfigurationTable numberedTable(int count, int landmarkCount) {
    ConfigurationTable table(count, landmarkCount);
    for (int i = 0; i < count; ++i) {
        for (Landmark& point : table[i]) {
            point = Landmark{static_cast<double>(i), 10.0 + i, 20.0 + i};
        }
    }
    return table;
}

TEST(ConfigurationTable, BorrowedRowsReadTheLenderAndAppendedOnesAreOwn) {
    const ConfigurationTable lender = numberedTable(5, 2);
    ConfigurationTable table(3, 2); // what it held before is dropped
    table.borrow(lender, {4, 1, 3});
    table.reserve(6);
    const std::vector<Landmark> own = {{7.0, 8.0, 9.0}, {7.5, 8.5, 9.5}};
    EXPECT_EQ(table.append(own), 3);
    EXPECT_EQ(table.append(), 4);
    ASSERT_EQ(table.size(), 5);
    const ConfigurationTable& read = std::as_const(table);
    EXPECT_EQ(read[0].data(), lender[4].data()) << "read in place, not copied";
    EXPECT_EQ(read[1][1].y, 11.0);
    EXPECT_EQ(read[2][0].z, 23.0);
    EXPECT_EQ(read[3][1].x, 7.5);
    EXPECT_EQ(read[4][0].x, 0.0);
    table[4][0].x = 1.5; // own rows stay writable
    EXPECT_EQ(read[4][0].x, 1.5);
    EXPECT_THROW((void)table[2], std::logic_error) << "borrowed rows are read-only";

    table.truncate(4);
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(read[3][0].x, 7.0);
    table.truncate(2);
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(read[1][0].x, 1.0);
    EXPECT_EQ(table.append(own), 2);
    EXPECT_EQ(read[2][0].z, 9.0);

    table.resize(2, 2);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(read[0][0].x, 0.0) << "resizing ends the borrowing";
    table[0][0].x = 3.0;
    EXPECT_EQ(lender[0][0].x, 0.0);
}

// Sums and coordinates read from configurations stored without z are those of the same
// configurations stored whole with z = 0, borrowed or own alike.
TEST(ConfigurationTable, ConfigurationsStoredWithoutZReadAsTwoDimensional) {
    ConfigurationTable lender(1, 2);
    lender[0][0] = Landmark{1.0, 2.0, 0.0};
    lender[0][1] = Landmark{3.0, 4.0, 0.0};
    const std::vector<Landmark> own = {{0.1, 0.2, 0.0}, {1e300, -5e-324, 0.0}};
    ConfigurationTable whole(0, 2);
    whole.append(lender[0]);
    whole.append(own);
    ConfigurationTable planar;
    planar.borrow(lender, {0});
    planar.storeOwnWithoutZ(true);
    planar.reserve(3);
    EXPECT_EQ(planar.append(own), 1);
    EXPECT_EQ(planar.append(), 2);
    ASSERT_EQ(planar.size(), 3);

    const ConfigurationTable& read = std::as_const(planar);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ConfigurationTable sums(2, 2);
        sums[0][0].z = 0.5; // the sum's z is left as it is
        sums[1][0].z = 0.5;
        addConfiguration(std::as_const(whole)[i], sums[0]);
        addConfiguration(read[i], sums[1]);
        std::vector<double> a(4, -1.0);
        std::vector<double> b(4, -1.0);
        EXPECT_EQ(copyCoordinates(std::as_const(whole)[i], 2, a.data()), a.data() + 4);
        EXPECT_EQ(copyCoordinates(read[i], 2, b.data()), b.data() + 4);
        EXPECT_EQ(a, b);
        for (std::size_t l = 0; l < 2; ++l) {
            EXPECT_EQ(sums[0][l].x, sums[1][l].x);
            EXPECT_EQ(sums[0][l].y, sums[1][l].y);
            EXPECT_EQ(sums[0][l].z, sums[1][l].z);
            EXPECT_EQ(read[i].z(l), 0.0);
        }
    }
    EXPECT_EQ(read[2].x(1), 0.0);
    EXPECT_FALSE(isMissing(read[1]));
    EXPECT_THROW((void)read[1].whole(), std::logic_error) << "no whole landmarks to give";
    EXPECT_THROW((void)planar[1], std::logic_error) << "stored without z: read-only";

    planar.truncate(2);
    EXPECT_EQ(planar.size(), 2);
    planar.resize(1, 2);
    EXPECT_EQ(std::as_const(planar)[0][0].x, 0.0) << "resized tables store whole landmarks again";
}

} // namespace
} // namespace vorlan
