#include "core/TempValueArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Block {
    unsigned char* p;
    size_t size;
    unsigned char fill;
};

TEST(TempValueArena, PointersStayValidUntilReset)
{
    TempValueArena_Reset();
    std::vector<Block> blocks;
    // Many small requests fill several chunks; a few exceed a chunk; a zero-sized one sits between.
    const size_t sizes[] = {1, 15, 16, 100, 4000, 0, 70000, 65536, 65537, 1 << 20};
    for (int round = 0; round < 40; ++round) {
        for (size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(TempValueArena_Alloc(size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            auto fill = static_cast<unsigned char>(blocks.size());
            std::memset(p, fill, size);
            blocks.push_back({p, size, fill});
        }
    }
    // Every earlier block still holds what was written (ASan also checks the memory is live).
    for (const Block& b : blocks) {
        for (size_t i = 0; i < b.size; i += 97) ASSERT_EQ(b.p[i], b.fill);
        if (b.size) {
            ASSERT_EQ(b.p[b.size - 1], b.fill);
        }
    }
    TempValueArena_Reset();

    // After a reset the space is handed out again from the start.
    void* first = TempValueArena_Alloc(8);
    TempValueArena_Reset();
    EXPECT_EQ(TempValueArena_Alloc(8), first);
    TempValueArena_Reset();
}

} // namespace
