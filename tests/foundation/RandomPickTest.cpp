#include <gtest/gtest.h>

#include <vector>

#include "foundation/RandomPick.h"

namespace {

// Every index below the count comes up, and none beyond it.
TEST(RandomPick, CoversEveryIndexBelowTheCountAndNoOther) {
    EXPECT_EQ(RandomIndex(1), 0);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 600; ++i) {
        const int index = RandomIndex(seen.size());
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        ++seen[index];
    }
    for (int count : seen) EXPECT_GT(count, 100);  // about 200 each
}

}  // namespace
