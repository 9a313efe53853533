// Saved games' numbers read back the same whether the buffer hands its bytes over directly (a
// plain buffer) or they go through the element reader (alignment, wrapping), and a read past the
// data gives 0 and marks the read failed either way.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/Buffer.h"
#include "runner/data/SaveValues.h"

namespace {

struct Layout {
    const char* name;
    int32_t kind;
    int32_t alignment;
};

constexpr Layout kLayouts[] = {
    {"fixed", BUFFER_FIXED, 1},
    {"grow", BUFFER_GROW, 1},
    {"aligned to 8", BUFFER_GROW, 8},
    {"wrap", BUFFER_WRAP, 1},
};

} // namespace

TEST(SaveValues, NumbersComeBackAlikeThroughEveryBufferLayout)
{
    const int32_t s32[] = {0, -1, 7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    const uint32_t u32[] = {0u, 1u, 0x80000000u, 0xFFFFFFFFu};
    const float f32[] = {0.0f, -0.5f, 3.25f, 1e30f, std::numeric_limits<float>::denorm_min()};
    const double f64[] = {0.0, -1.0 / 3.0, 1e300, std::numeric_limits<double>::denorm_min()};
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        // The stream takes 92 bytes: in the wrap buffer it starts near the end and goes round
        // without reaching its own start; elsewhere it starts off the block's start, so that
        // alignment has something to do.
        const bool wrap = layout.kind == BUFFER_WRAP;
        const int32_t start = wrap ? 90 : 1;
        Buffer_Standard buffer(wrap ? 101 : 256, layout.kind, layout.alignment);
        buffer.Seek(0, start);
        for (int32_t v : s32) Save_WriteS32(buffer, v);
        for (uint32_t v : u32) Save_WriteU32(buffer, v);
        for (float v : f32) Save_WriteF32(buffer, v);
        for (double v : f64) Save_WriteF64(buffer, v);
        Save_WriteBool(buffer, true);
        buffer.Seek(0, start);
        Save_ClearReadFailure();
        for (int32_t v : s32) EXPECT_EQ(Save_ReadS32(buffer), v);
        for (uint32_t v : u32) EXPECT_EQ(Save_ReadU32(buffer), v);
        for (float v : f32) EXPECT_EQ(Save_ReadF32(buffer), v);
        for (double v : f64) EXPECT_EQ(Save_ReadF64(buffer), v);
        EXPECT_TRUE(Save_ReadBool(buffer));
        EXPECT_FALSE(Save_ReadFailed());
    }
}

TEST(SaveValues, AReadPastTheDataGivesZeroAndFails)
{
    for (const Layout& layout : kLayouts) {
        if (layout.kind == BUFFER_WRAP) continue; // a wrap buffer has no end
        SCOPED_TRACE(layout.name);
        Buffer_Standard buffer(6, layout.kind, layout.alignment);
        Save_WriteS32(buffer, 42);
        buffer.Seek(0, 0);
        Save_ClearReadFailure();
        EXPECT_EQ(Save_ReadS32(buffer), 42);
        EXPECT_EQ(Save_ReadF64(buffer), 0.0);
        EXPECT_TRUE(Save_ReadFailed());
    }
}
