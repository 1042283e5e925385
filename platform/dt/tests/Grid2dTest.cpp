// The row-major grid the pages keep their posts in.
#include "utils/Grid2d.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace utility
{
namespace
{

// Checks that a grid starts zeroed, stores posts row by row, and copies an equally sized grid into
// the buffer it already has.
TEST(Grid2dTest, RowMajorValueInitialisedAndNeverReallocated)
{
    Grid2d<float> grid(3, 2);
    EXPECT_EQ(grid.getNumColumns(), 3u);
    EXPECT_EQ(grid.getNumRows(), 2u);
    for (float v : grid.getValues())
        EXPECT_EQ(v, 0.0f);
    grid(2, 1) = 7.0f;
    EXPECT_EQ(grid.getValues()[1 * 3 + 2], 7.0f);
    const float* storage = grid.getData();
    Grid2d<float> other(3, 2);
    other(0, 0) = 1.0f;
    EXPECT_TRUE(grid.assign(other));
    EXPECT_EQ(grid.getData(), storage);
    EXPECT_EQ(grid(0, 0), 1.0f);
    // Both grids hold six posts, but 2 x 3 is not 3 x 2, so assign refuses by shape.
    EXPECT_FALSE(grid.assign(Grid2d<float>(2, 3)));
    EXPECT_TRUE(grid.contains(2, 1));
    EXPECT_FALSE(grid.contains(3, 0));
    EXPECT_FALSE(grid.contains(-1, 0));
}

} // namespace
} // namespace utility
} // namespace quorvis
