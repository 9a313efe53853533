/*
 * Checks that a reserve grows the buffer to one and a half times the larger of its capacity and
 * the bytes needed, keeps its contents, and refuses a size that does not fit 32 bits.
 */
#include "core/GrowBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(GrowBuffer, GrowsByHalfAgain)
{
    struct Case {
        const char* name;
        uint32_t capacity;
        uint32_t used;
        uint32_t n;
        uint32_t expected;
    };
    // Each result is max(capacity, used + n) * 3 / 2, rounded down: 100 + 1 gives 151, while 10 +
    // 5 already fits in 100 and still gives 150.
    const Case cases[] = {
        {"empty takes n and half", 0, 0, 10, 15},    {"capacity rule", 100, 10, 5, 150},
        {"need rule when larger", 100, 90, 20, 165}, {"need of one past full", 100, 100, 1, 151},
        {"nothing asked of nothing", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrowBuffer buffer;
        if (c.capacity) {
            buffer.data = static_cast<uint8_t*>(std::malloc(c.capacity));
            for (uint32_t i = 0; i < c.capacity; ++i) buffer.data[i] = uint8_t(i);
        }
        buffer.capacity = c.capacity;
        buffer.used = c.used;
        ASSERT_TRUE(GrowBuffer_Reserve(&buffer, c.n));
        EXPECT_EQ(buffer.capacity, c.expected);
        EXPECT_EQ(buffer.used, c.used);
        for (uint32_t i = 0; i < c.capacity; ++i) ASSERT_EQ(buffer.data[i], uint8_t(i)) << "byte " << i;
        std::free(buffer.data);
    }
}

TEST(GrowBuffer, RefusesCapacityPastFourGigabytes)
{
    GrowBuffer buffer;
    buffer.data = static_cast<uint8_t*>(std::malloc(16));
    buffer.capacity = 16;
    buffer.used = 16;
    uint8_t* data = buffer.data;
    // 16 + (UINT32_MAX - 8) would wrap to 7 in 32 bits and look as if it fitted, so the refusal
    // must leave the old block in place.
    EXPECT_FALSE(GrowBuffer_Reserve(&buffer, UINT32_MAX - 8));
    EXPECT_EQ(buffer.data, data);
    EXPECT_EQ(buffer.capacity, 16u);
    std::free(buffer.data);
}

} // namespace
