/*
 * Exercises a pointer set that builds its next, larger table ahead of time, a few pages per call,
 * and drops that table when rebuilt smaller. The tests fill a set to a chosen count, call
 * PointerSet_PrepareGrowth and watch the spare table.
 */
#include "core/PointerSet.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/VariableMap.h"

namespace {

// Adding 1 keeps index 0 from giving null, which PointerSet_InsertNonNull must not get. The
// addresses are multiples of 64 and are never read.
void* Pointer(uint32_t i)
{
    return reinterpret_cast<void*>(uintptr_t(i + 1) << 6);
}

struct SetScope {
    PointerSet set;
    explicit SetScope(uint32_t capacity) { PointerSet_Init(&set, capacity); }
    ~SetScope() { PointerSet_Destroy(&set); }
    // The count doubles as the next index, so the set must hold exactly Pointer(0) to
    // Pointer(count - 1) when this is called.
    void Fill(uint32_t count)
    {
        while (set.count < count) PointerSet_InsertNonNull(&set, Pointer(set.count));
    }
};

TEST(PointerSetTest, ALargeSetNearItsGrowthHasItsNextTableMadeAndFaultedInAhead)
{
    constexpr uint32_t kCapacity = 65536;
    SetScope scope(kCapacity);
    PointerSet& set = scope.set;
    const uint32_t threshold = set.growThreshold;
    scope.Fill(threshold - threshold / 2 - 1);
    EXPECT_EQ(PointerSet_PrepareGrowth(&set, 8), 0u) << "not near its growth yet";
    EXPECT_EQ(set.spare, nullptr);

    scope.Fill(threshold - threshold / 2);
    EXPECT_EQ(PointerSet_PrepareGrowth(&set, 8), 8u);
    ASSERT_NE(set.spare, nullptr);
    // Starts at the 8 pages already reported above; a result of 0 ends the loop.
    uint32_t pages = 8;
    while (const uint32_t more = PointerSet_PrepareGrowth(&set, 100)) pages += more;
    EXPECT_EQ(pages, (2 * kCapacity * sizeof(PointerSetEntry) + 4095) / 4096) << "every page of the next table";

    const PointerSetEntry* prepared = set.spare;
    scope.Fill(threshold + 2);
    EXPECT_EQ(set.capacity, 2 * kCapacity);
    EXPECT_EQ(set.entries, prepared) << "the growth took the prepared table";
    EXPECT_EQ(set.spare, nullptr);
    for (uint32_t i = 0; i < set.count; ++i) ASSERT_TRUE(PointerSet_Contains(&set, Pointer(i))) << i;
}

TEST(PointerSetTest, OnlyALargeSetIsPreparedAndAShrinkDropsWhatWasPrepared)
{
    {
        SetScope small(1024);
        small.Fill(small.set.growThreshold);
        EXPECT_EQ(PointerSet_PrepareGrowth(&small.set, 8), 0u);
        EXPECT_EQ(small.set.spare, nullptr);
    }
    SetScope scope(65536);
    scope.Fill(scope.set.growThreshold);
    ASSERT_GT(PointerSet_PrepareGrowth(&scope.set, 8), 0u);
    // Emptied and rebuilt smaller, as the collector shrinks a remembered set that emptied out.
    for (uint32_t i = 0; i < scope.set.growThreshold; ++i) PointerSet_Remove(&scope.set, Pointer(i));
    PointerSet_Rebuild(&scope.set, 1024);
    EXPECT_EQ(scope.set.spare, nullptr) << "a table of another capacity is not kept";
    // The count is 0 again after the removals, so this enters Pointer(0) to Pointer(9).
    scope.Fill(10);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_TRUE(PointerSet_Contains(&scope.set, Pointer(i)));
}

} // namespace
