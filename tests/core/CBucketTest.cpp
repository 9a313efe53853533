/*
 * Checks the fixed-size element pools: chunk geometry, alignment, counts, refusal of foreign
 * pointers, reset and detection of a damaged free list. A pool takes memory in chunks and hands
 * out elements from a free list, which freed elements rejoin. Pools with a last template argument
 * of 0 test ownership in Free, while those with 1 accept whatever they are given.
 */
#include "core/CBucket.h"

#include "core/Console.h"
#include "core/MemoryManager.h"

#include <gtest/gtest.h>

#include "ConsoleTestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(CBucket, GeometryOfEveryPool)
{
    struct Case {
        const char* name;
        size_t elementSize;
        uint32_t elementsPerChunk;
        uint32_t expectedPerChunk;
    };
    // Every row expects one element fewer than the chunk size divided by the element size: 262144
    // / 16384 is 16, so 15.
    const Case cases[] = {
        {"8", 8, CBucket<8, 131072, 1>::kElementsPerChunk, 16383},
        {"16", 16, CBucket<16, 262144, 1>::kElementsPerChunk, 16383},
        {"32", 32, CBucket<32, 262144, 1>::kElementsPerChunk, 8191},
        {"64", 64, CBucket<64, 524288, 1>::kElementsPerChunk, 8191},
        {"128", 128, CBucket<128, 524288, 1>::kElementsPerChunk, 4095},
        {"256", 256, CBucket<256, 1048576, 1>::kElementsPerChunk, 4095},
        {"512", 512, CBucket<512, 2097152, 1>::kElementsPerChunk, 4095},
        {"16384", 16384, CBucket<16384, 262144, 1>::kElementsPerChunk, 15},
        {"value nodes", 16, CBucket<16, 1048576, 0>::kElementsPerChunk, 65535},
        {"interpreter stacks", 32768, CBucket<32768, 1048576, 0>::kElementsPerChunk, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.elementsPerChunk, c.expectedPerChunk);
    }
    // The extra parentheses keep the macro from splitting its argument at the template's commas.
    EXPECT_EQ((CBucket<512, 2097152, 1>::kChunkAllocation), 2097152u + 16u + 512u);
}

TEST(CBucket, OwnersPoolHandsOutAlignedElements)
{
    CBucket<32768, 1048576, 0> stacks;
    EXPECT_EQ(stacks.GetElementSize(), 32768u);
    // No chunk exists until the first Alloc, so a new pool has nothing free.
    EXPECT_EQ(stacks.FreeBytes(), 0);

    std::vector<uint8_t*> elements;
    // Forty elements exceed the 31 of one chunk and force a second. That leaves 2 * 31 - 40 = 22
    // free.
    for (int i = 0; i < 40; ++i) {
        auto* element = static_cast<uint8_t*>(stacks.Alloc(i % 2 == 0));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % 32768, 0u);
        elements.push_back(element);
    }
    // A cleared element is zero throughout; an uncleared one shows the chunk fill past its link.
    EXPECT_EQ(elements[0][0], 0);
    EXPECT_EQ(elements[0][32767], 0);
    EXPECT_EQ(elements[1][8], 0x78);
    EXPECT_EQ(elements[1][32767], 0x78);

    EXPECT_EQ(stacks.InUseCount(), 40u);
    EXPECT_EQ(stacks.FreeCount(), 2u * 31u - 40u);
    EXPECT_EQ(stacks.FreeBytes(), int64_t(stacks.FreeCount()) * 32768);
    // The total covers other pools of this kind as well, so only a lower bound can be checked.
    EXPECT_GE(CBucketBase::Flag0FreeBytes(), stacks.FreeBytes());

    for (uint8_t* element : elements) EXPECT_TRUE(stacks.Free(element));
    EXPECT_EQ(stacks.InUseCount(), 0u);
    // Freed elements stay with the pool: both chunks remain, giving 2 * 31 = 62.
    EXPECT_EQ(stacks.FreeCount(), 62u);
    stacks.Check();
    EXPECT_FALSE(stacks.HasFault());
}

TEST(CBucket, OwnersPoolRefusesForeignElements)
{
    CBucket<16, 1048576, 0> nodes;
    void* node = nodes.Alloc(false);
    ASSERT_NE(node, nullptr);
    int local = 0;
    void* heap = MemoryManager_Alloc(600);
    struct Case {
        const char* name;
        void* element;
        bool accepted;
    };
    const Case cases[] = {{"stack", &local, false}, {"heap block", heap, false}, {"own element", node, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nodes.Free(c.element), c.accepted);
    }
    // Only the pool's own element lowered the count from 1, so the refused pointers changed
    // nothing.
    EXPECT_EQ(nodes.InUseCount(), 0u);
    MemoryManager::Free(heap);
}

TEST(CBucket, ResetReleasesChunks)
{
    const int64_t total = MemoryManager::TotalBytes();
    CBucket<16, 1048576, 0> nodes;
    ASSERT_NE(nodes.Alloc(true), nullptr);
    EXPECT_GT(MemoryManager::TotalBytes(), total);
    // The element is still in use here, and Reset takes its chunk away regardless, so pointers
    // from before a reset must not be used again.
    EXPECT_EQ(nodes.Reset(), 0);
    EXPECT_EQ(nodes.InUseCount(), 0u);
    EXPECT_EQ(nodes.FreeCount(), 0u);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
    // Usable again after a reset.
    void* node = nodes.Alloc(false);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(nodes.Free(node));
}

TEST(CBucket, CheckStopsOnCorruptFreeList)
{
    // This style runs the test program afresh for the child process instead of continuing from a
    // fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using SmallPool = CBucket<64, 4096, 1>;
    // The statement runs in the child process, so the console pointer set there does not outlive
    // the test. The foreign block joins the free list unnoticed, and Check then finds it outside
    // the chunks.
    EXPECT_DEATH(
        {
            StderrConsole console;
            g_ErrorConsole = &console;
            // A manager pool trusts the manager's ownership test, so it takes anything.
            SmallPool pool;
            pool.Alloc(false);
            alignas(8) static char outside[64];
            pool.Free(outside);
            pool.Check();
        },
        "Pool of 64-byte elements is corrupt: free element 0x[0-9a-f]+ lies outside its chunks");
}

} // namespace
