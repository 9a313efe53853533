// The single-player back end: the local input passes through, ORed within a frame.

#include <gtest/gtest.h>

#include <cstring>

#include "CounterGame.h"
#include "net/rollback/SinglePlayerBackend.h"

using namespace rollback;

namespace {

TEST(RollbackSinglePlayer, InputsOfOneFrameCombineAndTheNextFrameStartsEmpty)
{
    CounterGame game;
    SinglePlayerBackend backend(&game, false, false);
    backend.DoPoll();
    // No frame has been advanced yet, hence -1; the first AdvanceFrame makes it 0.
    EXPECT_EQ(backend.GetConfirmedFrame(), -1);
    const uint8_t first[2] = {0x01, 0x10}, second[2] = {0x02, 0x00};
    EXPECT_EQ(backend.AddLocalInput(0, first, 2), kErrorOk);
    // The second call adds to the first instead of replacing it: 0x01 | 0x02 is 0x03, and 0x10 |
    // 0x00 stays 0x10.
    EXPECT_EQ(backend.AddLocalInput(0, second, 2), kErrorOk);
    uint8_t out[2] = {};
    // Starts at a value the back end would not give, so the zero checked below must have been
    // written by SyncInput.
    uint32_t flags = 99;
    EXPECT_EQ(backend.SyncInput(out, 2, &flags), kErrorOk);
    EXPECT_EQ(out[0], 0x03);
    EXPECT_EQ(out[1], 0x10);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(backend.AdvanceFrame(), kErrorOk);
    EXPECT_EQ(backend.GetConfirmedFrame(), 0);
    backend.SyncInput(out, 2, &flags);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(backend.SyncOnFrame(1), kErrorOk);
}

TEST(RollbackSinglePlayer, SizesPastTheThirtyInputBytesTouchNoMore)
{
    CounterGame game;
    SinglePlayerBackend backend(&game, false, false);
    backend.DoPoll();
    uint8_t many[64];
    std::memset(many, 0x0F, sizeof many);
    EXPECT_EQ(backend.AddLocalInput(0, many, 64), kErrorOk);
    // A negative size must leave the stored bytes as they are.
    EXPECT_EQ(backend.AddLocalInput(0, many, -5), kErrorOk);
    uint8_t out[64];
    std::memset(out, 0xEE, sizeof out);
    uint32_t flags = 0;
    backend.SyncInput(out, 64, &flags);
    // Input and output are both cut to 30 bytes, so the 0xEE filler from index 30 on has to
    // survive.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], i < 30 ? 0x0F : 0xEE) << i;
}

} // namespace
