// The native cursor family's pixels on llvmpipe: a sprite's frames drawn onto the working surface
// (blending off, alpha kept) and read back into the staging buffer reach the fake extension as the
// very bytes of the sprite's images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GfxTestSupport.h"
#include "game/NativeCursorInternal.h"
#include "gfx/GraphicsDevice.h"

namespace {

using namespace twl;
using namespace game;

// Draws a two-frame sprite through the native cursor script and compares what arrives at the fake
// extension with the sprite's own pixels. The fixture starts a device of playfield size; the test
// primes the fake's answer, runs the script, then filters the recorded calls and checks each
// frame's arguments and bytes. The fake is shared state, so it is reset before its answer is set.
TWL_FUNCTION(asset_get_index);

class NativeCursorPixels : public GameTest {
protected:
    NativeCursorPixels() : GameTest(GameDevice::own) {}
    void StartOwnDevice() override
    {
        IWindow& window = GfxTest_Window();
        window.SetSize(int(kPlayfieldWidth), int(kPlayfieldHeight));
        GfxTest_ResetGraphicsState(int(kPlayfieldWidth), int(kPlayfieldHeight));
        ASSERT_TRUE(GR_D3D_Init(&window, int(kPlayfieldWidth), int(kPlayfieldHeight), 0));
    }
};

// The index of the first byte that differs, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // The loop stops at the shorter vector, so neither side is read past its end.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return long(i);
    // When one vector is a prefix of the other, the shorter length is the answer: {1, 2} against
    // {1, 2, 3} gives 2.
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

TEST_F(NativeCursorPixels, ATwoFrameSpriteReachesTheExtensionAsItsFramesAlphaKept)
{
    ASSERT_TRUE(FakeCursor().Loaded());
    FakeCursor().Reset();
    FakeCursor().Answer("native_cursor_create_empty_raw", 1, 42);
    const Value sprite = Call(f_asset_get_index, nullptr, nullptr, String("spr_cursor_two"));
    const Value cursor = Call(twl_Script_native_cursor_create_from_sprite, nullptr, nullptr, sprite);
    ASSERT_FALSE(cursor.IsUndefined());
    std::vector<CursorCall> added;
    for (const CursorCall& call : FakeCursor().Calls())
        if (call.function == "native_cursor_add_from_buffer_raw") added.push_back(call);
    ASSERT_EQ(added.size(), 2u);
    // Four bytes a pixel. The first operand is widened to size_t, so the whole product is computed
    // in that type.
    const size_t frameBytes = size_t(kCursorSpriteWidth) * kCursorSpriteHeight * 4;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const CursorCall& call = added[size_t(frame)];
        EXPECT_EQ(call.I32(24), kCursorSpriteWidth);
        EXPECT_EQ(call.I32(28), kCursorSpriteHeight);
        EXPECT_EQ(call.I32(20), int32_t(frameBytes)) << "the staging buffer's position: after the pixels";
        // Fatal, because the copy below would read past the end of a shorter source.
        ASSERT_GE(call.source.size(), frameBytes);
        const std::vector<uint8_t> staged(call.source.begin(), call.source.begin() + long(frameBytes));
        const std::vector<uint8_t> expected = CursorSpriteFrame(frame);
        const long at = FirstDifference(staged, expected);
        // The byte index splits into pixel and channel: byte 10 is pixel 2, channel 2.
        EXPECT_EQ(at, -1) << "pixel " << at / 4 << ", channel " << at % 4 << ": "
                          << (at >= 0 ? int(staged[size_t(at)]) : 0) << " staged, "
                          << (at >= 0 ? int(expected[size_t(at)]) : 0) << " in the sprite";
    }
}

} // namespace
