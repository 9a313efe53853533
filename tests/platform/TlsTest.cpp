/*
 * Checks that a slot holds a separate value for each thread, null until that thread sets one, and
 * that the invalid slot is refused.
 */
#include "platform/Tls.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Tls, ValuesArePerThread)
{
    uint32_t slot = Tls_Alloc();
    ASSERT_NE(slot, kTlsInvalidSlot);
    EXPECT_EQ(Tls_GetValue(slot), nullptr);

    int mine = 0;
    int theirs = 0;
    ASSERT_TRUE(Tls_SetValue(slot, &mine));
    // Non-null at first, so the null seen later must come from the other thread's read.
    void* seenByOther = &mine;
    std::thread other([&] {
        seenByOther = Tls_GetValue(slot);
        Tls_SetValue(slot, &theirs);
    });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(Tls_GetValue(slot), &mine);
}

TEST(Tls, InvalidSlotIsRefused)
{
    EXPECT_FALSE(Tls_SetValue(kTlsInvalidSlot, nullptr));
    EXPECT_EQ(Tls_GetValue(kTlsInvalidSlot), nullptr);
}
