// Surfaces and the surface stack on the recording back end.
#include "RecordTestSupport.h"

#include "core/Console.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "sprite/TexturePage.h"

namespace {

// Tests the surface table and the two stacks behind it by calling the real functions and reading
// back ids, sizes, stack depths and bound targets. Surface ids, the surface stack and the
// render-target stack are global, so the fixture clears them before and after a test; this is why
// the tests may count on a first id of 0 and a depth of 0. A push saves what slot 0 held and a pop
// restores it, so slot 0 is given the screen target up front as the value the last pop must bring
// back.
class SurfaceTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the later calls work on the device state that it
        // prepares.
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        Surface_Reset();
        GR_D3D_ResetRenderTargetStack();
        // Must follow the stack reset. Tests compare slot 0 with this same screen target after
        // their last pop.
        GR_D3D_SetRenderTarget(0, GR_D3D_GetScreenTarget());
    }
    void TearDown() override
    {
        // Surfaces and target levels are dropped while the recorded device is still up; the
        // texture pages go after it.
        Surface_Reset();
        GR_D3D_ResetRenderTargetStack();
        RecordedDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }

    // The message a call raises, or "" when none.
    template <class F>
    std::string Raised(F call)
    {
        // Only RuntimeError is caught, so another kind of exception still fails the test instead
        // of passing for a message.
        try {
            call();
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }

    // Looks the texture up again on each call, from surface id to page to texture, so after a
    // resize it gives the new texture and not a stale pointer.
    Texture* TextureOf(int32_t id) { return TexturePage_GetTexture(Surface_GetTexture(id)); }
};

} // namespace

TEST_F(SurfaceTest, NewIdsComeFromTheCounterAndAreNotReused)
{
    // An id of -1 asks for a new surface, and the results run from 0 to 4.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Surface_Create(8, 8, -1), i);
    Surface_Free(2, false);
    EXPECT_FALSE(Surface_Exists(2));
    // Id 2 is free again, yet the next surface gets 5: a script that still holds a freed id can't
    // reach a newer surface by accident.
    EXPECT_EQ(Surface_Create(8, 8, -1), 5);
    EXPECT_EQ(Surface_GetWidth(5), 8);
    EXPECT_EQ(Surface_GetHeight(9), -1);
    EXPECT_EQ(Surface_Create(0, 8, -1), -1) << "a surface whose page cannot be made";
    // 6 would have been the next id, so this shows that the failed creation left no half-made
    // entry behind.
    EXPECT_FALSE(Surface_Exists(6));
    EXPECT_EQ(Surface_Create(4, 4, 9), -1) << "an id of no surface";
}

TEST_F(SurfaceTest, SettingTheSameSurfaceTwiceSavesTwoLevelsAndPushesOne)
{
    int32_t a = Surface_Create(16, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, a));
    // The first push takes both stacks to 1. The second finds the same surface already bound, so
    // only the surface stack grows: depth 2, render-target top 1.
    ASSERT_TRUE(Surface_PushTarget(0, a));
    EXPECT_EQ(Surface_GetStackDepth(), 2);
    EXPECT_EQ(GR_D3D_GetRenderTargetTop(), 1);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), TextureOf(a));
    // Element 2 of the viewport is the width. It follows the target, here 16 for the 16 by 8
    // surface.
    EXPECT_EQ(g_FramePacing.viewport[2], 16);
    // This pop undoes the level that had no render-target push, so the texture must stay bound;
    // the next one brings the screen back.
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), TextureOf(a));
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Raised([] { Surface_PopTarget(); }),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
}

TEST_F(SurfaceTest, SlotOneSavesNoLevelAndTheResetPopsTheSlotZeroLevel)
{
    int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, a));
    // Only a push to slot 0 saves a level, so the depth stays 1 with two surfaces bound.
    ASSERT_TRUE(Surface_PushTarget(1, b));
    EXPECT_EQ(Surface_GetStackDepth(), 1);
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(Surface_GetTargetExt(4), -1);
    // One pop undoes both bindings: slot 0 returns to the screen target and slot 1 is emptied,
    // though slot 1 never had a level of its own.
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
    EXPECT_EQ(GR_D3D_GetRenderTarget(1), nullptr);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTarget());
}

TEST_F(SurfaceTest, TheStacksRefuseWhatTheyCannotHoldAndStayBalanced)
{
    int32_t ids[9];
    for (int32_t& id : ids) id = Surface_Create(4, 4, -1);
    // Eight different surfaces need eight render-target levels, which fills that stack. The ninth
    // surface is there to overflow it.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_PushTarget(0, ids[i])) << i;
    // The two limits raise messages that differ only in their first letter. The lower-case one
    // comes from the render-target stack at 8 levels, the capitalised one from the surface stack
    // at 17.
    EXPECT_EQ(Raised([&] { Surface_PushTarget(0, ids[8]); }),
              "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(Surface_GetStackDepth(), 8) << "the failed push took back its level";
    // The same surface again pushes no render-target level: the surface stack fills to 17.
    for (int i = 8; i < 17; ++i) ASSERT_TRUE(Surface_PushTarget(0, ids[7])) << i;
    EXPECT_EQ(Raised([&] { Surface_PushTarget(0, ids[7]); }),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    // 17 pops match 8 + 9 successful pushes. If a refused push had left a level on either stack,
    // the top would not come back to 0 here.
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(Surface_PopTarget()) << i;
    EXPECT_EQ(GR_D3D_GetRenderTargetTop(), 0);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTarget());
    EXPECT_EQ(Raised([] { Surface_PushTarget(0, 77); }), "Trying to set a surface target that does not exist.");
    // A slot out of range returns false without raising, unlike an unknown id.
    EXPECT_FALSE(Surface_PushTarget(4, ids[0]));
}

TEST_F(SurfaceTest, FreeingTheCurrentTargetPopsTheStackFirst)
{
    int32_t a = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, a));
    EXPECT_TRUE(Surface_IsOnStack(a));
    // While the surface is on the stack its texture is a bound target, so the resize is refused
    // with a message and the surface stays as it was for the free below.
    EXPECT_EQ(Raised([&] { Surface_Resize(a, 4, 4); }), "Surface in use via surface_set_target(). It can not be "
                                                        "resized until it has been removed from the surface stack.");
    // Freeing is allowed where resizing is not: the level is popped first, so slot 0 does not keep
    // a texture that is gone.
    Surface_Free(a, false);
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_EQ(GR_D3D_GetRenderTarget(0), GR_D3D_GetScreenTarget());
}

TEST_F(SurfaceTest, ResizeRemakesThePictureUnderTheSameId)
{
    int32_t a = Surface_Create(8, 8, -1);
    Surface_SetApplicationSurface(a);
    // The id survives with a new texture of the new size, and the application height is read
    // through that id, so it changes to 16 as well.
    ASSERT_TRUE(Surface_Resize(a, 32, 16));
    EXPECT_EQ(Surface_GetWidth(a), 32);
    EXPECT_EQ(Surface_GetApplicationHeight(), 16);
    ASSERT_NE(TextureOf(a), nullptr);
    EXPECT_EQ(TextureOf(a)->width, 32);
    Surface_Free(a, false);
    EXPECT_TRUE(Surface_Exists(a)) << "the application surface goes only when forced";
    Surface_Free(a, true);
    EXPECT_FALSE(Surface_Exists(a));
}

TEST_F(SurfaceTest, AWindowResizeFreesEverySurface)
{
    int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    // The resize takes the application surface's id back to its "none" value too, so later code
    // can't use it to name a freed surface.
    GR_HandleResize();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_GetApplicationSurface(), kNoApplicationSurface);
}

TEST_F(SurfaceTest, ReadingPixelsOutsideTheSurfaceGivesZeroes)
{
    TErrStreamConsole debug;
    // Declared after the console it points to, so it is destroyed first and the global console
    // does not outlive its target.
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    int32_t a = Surface_Create(8, 8, -1);
    // The block flag says whether memory comes back, and the message is the exact debug text. The
    // two vary separately: a rectangle outside the surface still gives a block but with a message,
    // while an empty or too wide one gives null and stays silent.
    struct Case {
        int32_t x, y, w, h;
        bool block;
        const char* message;
    };
    // The second row reaches from -5 to 4 on both axes and so only partly covers the surface; its
    // block is still the full 10 * 10 * 4 = 400 bytes.
    const Case cases[] = {
        {0, 0, 8, 8, true, ""},
        {-5, -5, 10, 10, true, "Trying to grab data from outside surface bounds: x = -5, y = -5, w = 10, h = 10\n"},
        {20, 0, 4, 4, true, "Trying to grab data from outside surface bounds: x = 20, y = 0, w = 4, h = 4\n"},
        {0, 0, 0, 4, false, ""},
        {0, 0, 16385, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        debug.Clear();
        uint8_t* pixels = Surface_GetPixels(a, c.x, c.y, c.w, c.h);
        EXPECT_EQ(pixels != nullptr, c.block);
        EXPECT_EQ(debug.GetText(), c.message);
        if (pixels) {
            for (size_t i = 0; i < size_t(c.w) * size_t(c.h) * 4; ++i) ASSERT_EQ(pixels[i], 0) << i;
            // The block belongs to the caller and comes from MemoryManager, so it must go back
            // there and not to free or delete.
            MemoryManager::Free(pixels);
        }
    }
    EXPECT_EQ(Surface_GetPixels(99, 0, 0, 1, 1), nullptr);
}

TEST_F(SurfaceTest, ADeviceResetFreesSurfacesThatAreStillTargets)
{
    int32_t a = Surface_Create(8, 8, -1);
    // The surface is left on the stack on purpose. The reset has to empty the stack as well as
    // free the surface, and still end with a ready device.
    ASSERT_TRUE(Surface_PushTarget(0, a));
    GR_D3D_ResetDevice();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
}
