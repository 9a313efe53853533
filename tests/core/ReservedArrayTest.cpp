#include "core/ReservedArray.h"

#include <gtest/gtest.h>

#include <cstdint>

// Grown a step at a time, past what one page holds, with room reserved for all of it or for far
// less: the values kept, the new ones zero, and the run moved only when its room ran out.
TEST(ReservedArray, GrowingKeepsTheValuesAndMovesOnlyPastItsReservation)
{
    struct Case {
        size_t most;
        bool mayMove;
    };
    for (const Case& c : {Case{size_t(1) << 24, false}, Case{16, true}}) {
        ReservedArray<uint64_t> run(c.most);
        run.Commit(8);
        uint64_t* first = run.Data();
        ASSERT_NE(first, nullptr);
        size_t filled = 0;
        for (size_t count : {size_t(8), size_t(100), size_t(5000), size_t(70000)}) {
            run.Commit(count);
            ASSERT_GE(run.Committed(), count);
            if (!c.mayMove) {
                EXPECT_EQ(run.Data(), first) << "grown in place to " << count;
            }
            for (size_t i = 0; i < filled; ++i) ASSERT_EQ(run[i], i * 3 + 1) << i;
            for (size_t i = filled; i < count; ++i) ASSERT_EQ(run[i], 0u) << "a new value is zero: " << i;
            for (size_t i = filled; i < count; ++i) run[i] = i * 3 + 1;
            filled = count;
        }
        run.Commit(10);
        EXPECT_EQ(run.Committed(), 70000u) << "a smaller count gives nothing back";
    }
}
