// A configuration table that borrows its first configurations from another: reads reach the
// lender's, appended ones are the table's own, and truncating or resizing ends the borrowing.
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

} // namespace
} // namespace vorlan
