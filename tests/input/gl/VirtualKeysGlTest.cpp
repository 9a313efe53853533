// The virtual keys' overlay drawn by the graphics device on llvmpipe: shown keys as white
// rectangles, placed through a GUI size that is not the window's, against a reference image.

#include "GfxTestSupport.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "input/VirtualKeys.h"

namespace {

class VirtualKeysGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        IO_InitVirtualKeys();
        ASSERT_TRUE(GR_BeginFrame());
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth);
    }
    void TearDown() override
    {
        GR_EndFrame(false);
        IO_InitVirtualKeys();
        GraphicsDeviceFixture::TearDown();
    }
};

TEST_F(VirtualKeysGl, TwoShownKeysDrawWhiteThroughTheGuiSize)
{
    IO_GetVirtualKey(IO_AddVirtualKey(2, 3, 5, 4, 65) - 1)->flags |= kVirtualKeyVisible;
    IO_GetVirtualKey(IO_AddVirtualKey(20, 12, 10, 10, 66) - 1)->flags |= kVirtualKeyVisible;
    IO_AddVirtualKey(10, 0, 4, 4, 67); // hidden
    // A 32 x 24 GUI on the 64 x 48 window: every GUI unit is two pixels.
    IO_DrawVirtualKeys(32, 24, 0, 0);
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> pixels = ReadScreen(&width, &height);
    ASSERT_EQ(width, uint32_t(kWidth));
    const auto at = [&](int x, int y) { return pixels[size_t(y) * width + size_t(x)]; };
    EXPECT_TRUE(GfxTest_Near(at(4, 6), {255, 255, 255, 255}));   // first key's corner
    EXPECT_TRUE(GfxTest_Near(at(13, 13), {255, 255, 255, 255})); // its far corner
    EXPECT_TRUE(GfxTest_Near(at(14, 14), {0, 0, 0, 255}));
    EXPECT_TRUE(GfxTest_Near(at(59, 43), {255, 255, 255, 255}));
    EXPECT_TRUE(GfxTest_Near(at(21, 1), {0, 0, 0, 255})); // the hidden key
    EXPECT_TRUE(GfxTest_CompareReference("virtual_keys", pixels, width, height));
}

} // namespace
