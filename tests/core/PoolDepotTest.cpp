#include "core/PoolDepot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The depot never reads an element: made-up addresses in made-up chunks serve.
constexpr size_t kElement = 256;
constexpr uintptr_t kChunkBytes = 64 * kElement;

struct FakeChunks {
    std::vector<uintptr_t> starts;
    int asked = 0;

    PoolDepot::ChunkRange operator()(const void* element)
    {
        ++asked;
        const auto address = reinterpret_cast<uintptr_t>(element);
        for (uintptr_t start : starts)
            if (address >= start && address < start + kChunkBytes) return {start, start + kChunkBytes - 1};
        return {};
    }
};

void* At(uintptr_t address)
{
    return reinterpret_cast<void*>(address);
}

std::vector<uintptr_t> TakeAll(PoolDepot& depot, int32_t batch)
{
    std::vector<uintptr_t> taken;
    std::vector<void*> out(static_cast<size_t>(batch));
    for (int32_t n; (n = depot.Take(out.data(), batch)) > 0;)
        for (int32_t i = 0; i < n; ++i) taken.push_back(reinterpret_cast<uintptr_t>(out[size_t(i)]));
    return taken;
}

} // namespace

TEST(PoolDepotTest, ElementsPutInAnyOrderComeBackLowestAddressFirst)
{
    // Three chunks met in descending order (as the system maps them), elements put shuffled.
    FakeChunks chunks{{0x30000000, 0x20000000, 0x10000000}};
    std::vector<uintptr_t> elements;
    for (uintptr_t start : chunks.starts)
        for (uintptr_t i = 0; i < 64; i += 3) elements.push_back(start + i * kElement);
    std::vector<uintptr_t> shuffled = elements;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    PoolDepot depot(kElement);
    for (uintptr_t element : shuffled) ASSERT_TRUE(depot.Put(At(element), chunks));
    EXPECT_EQ(depot.Count(), int64_t(elements.size()));
    EXPECT_EQ(depot.ChunkCount(), 3u);
    EXPECT_EQ(chunks.asked, 3) << "each chunk is looked up once";

    for (int32_t batch : {1, 5, 32, 1000}) {
        SCOPED_TRACE(::testing::Message() << "taken " << batch << " at a time");
        for (uintptr_t element : shuffled) depot.Put(At(element), chunks);
        std::vector<uintptr_t> sorted = elements;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(TakeAll(depot, batch), sorted);
        EXPECT_EQ(depot.Count(), 0);
    }
}

TEST(PoolDepotTest, WhatComesBackBetweenTakesIsTakenInItsPlace)
{
    FakeChunks chunks{{0x10000000, 0x20000000}};
    PoolDepot depot(kElement);
    for (uintptr_t i = 10; i < 20; ++i) depot.Put(At(0x10000000 + i * kElement), chunks);
    depot.Put(At(0x20000000), chunks);
    void* out[4];
    ASSERT_EQ(depot.Take(out, 4), 4);
    EXPECT_EQ(out[0], At(0x10000000 + 10 * kElement));
    // Lower than anything left, in the first chunk's first word; then one in the second chunk.
    depot.Put(At(0x10000000 + 2 * kElement), chunks);
    ASSERT_EQ(depot.Take(out, 2), 2);
    EXPECT_EQ(out[0], At(0x10000000 + 2 * kElement));
    EXPECT_EQ(out[1], At(0x10000000 + 14 * kElement));
    const std::vector<uintptr_t> rest = TakeAll(depot, 32);
    ASSERT_EQ(rest.size(), 6u);
    EXPECT_EQ(rest.front(), 0x10000000 + 15 * kElement);
    EXPECT_EQ(rest.back(), 0x20000000u);
}

TEST(PoolDepotTest, AnElementPutTwiceIsHandedOutOnce)
{
    FakeChunks chunks{{0x10000000}};
    PoolDepot depot(kElement);
    EXPECT_TRUE(depot.Put(At(0x10000000 + kElement), chunks));
    EXPECT_TRUE(depot.Put(At(0x10000000 + kElement), chunks));
    EXPECT_EQ(depot.Count(), 1);
    EXPECT_EQ(TakeAll(depot, 8), std::vector<uintptr_t>{0x10000000 + kElement});
}

TEST(PoolDepotTest, AnElementOfNoKnownChunkIsRefused)
{
    FakeChunks chunks{{0x10000000}};
    PoolDepot depot(kElement);
    EXPECT_FALSE(depot.Put(At(0x50000000), chunks));
    // A chunk that does not hold the element it was looked up for is not believed.
    EXPECT_FALSE(depot.Put(At(0x10000000 + kChunkBytes), [](const void*) {
        return PoolDepot::ChunkRange{0x10000000, 0x10000000 + kChunkBytes - 1};
    }));
    EXPECT_EQ(depot.Count(), 0);
    EXPECT_EQ(depot.ChunkCount(), 0u);
    void* out[1];
    EXPECT_EQ(depot.Take(out, 1), 0);
}

TEST(PoolDepotTest, AChunkWhoseStartIsNotAlignedCountsFromTheElementBelowIt)
{
    // A pool chunk is a heap block with a header: its elements start at the first multiple of
    // the element size after the header.
    const uintptr_t start = 0x10000000 + 48;
    PoolDepot depot(kElement);
    const auto chunkOf = [&](const void*) { return PoolDepot::ChunkRange{start, start + kChunkBytes + kElement}; };
    const uintptr_t last = 0x10000000 + kChunkBytes; // the element the chunk's tail holds
    EXPECT_TRUE(depot.Put(At(last), chunkOf));
    EXPECT_TRUE(depot.Put(At(0x10000000 + kElement), chunkOf));
    EXPECT_EQ(TakeAll(depot, 4), (std::vector<uintptr_t>{0x10000000 + kElement, last}));
}

TEST(PoolDepotTest, ChunksSideBySideWhoseElementsAlignBelowTheirStartAreKeptApart)
{
    // Two heap blocks one after the other, neither aligned: the element-aligned address below the
    // second's start, from which its elements are counted, lies inside the first.
    const uintptr_t firstStart = 0x10000000 + 48;
    const uintptr_t firstEnd = firstStart + kChunkBytes + kElement - 1;
    const uintptr_t secondStart = firstEnd + 1;
    const uintptr_t secondEnd = secondStart + kChunkBytes + kElement - 1;
    const auto chunkOf = [&](const void* element) {
        const auto address = reinterpret_cast<uintptr_t>(element);
        return address <= firstEnd ? PoolDepot::ChunkRange{firstStart, firstEnd}
                                   : PoolDepot::ChunkRange{secondStart, secondEnd};
    };
    const uintptr_t firstLast = 0x10000000 + kChunkBytes; // the first chunk's last element
    const uintptr_t secondFirst = (secondStart + kElement - 1) & ~uintptr_t(kElement - 1);
    PoolDepot depot(kElement);
    for (uintptr_t element : {secondFirst + kElement, firstLast, secondFirst, 0x10000000 + kElement})
        ASSERT_TRUE(depot.Put(At(element), chunkOf));
    EXPECT_EQ(depot.ChunkCount(), 2u);
    EXPECT_EQ(TakeAll(depot, 3),
              (std::vector<uintptr_t>{0x10000000 + kElement, firstLast, secondFirst, secondFirst + kElement}));
}
