// The render-target stack on the recording back end: what each level binds.
#include "RecordTestSupport.h"

#include "core/Console.h"
#include "core/Error.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

namespace {

// Provides two small targets, m_a with a depth buffer and m_b without. The tests compare view
// numbers, which follow the order of creation, so creating another texture in SetUp or swapping
// these two changes the expected texts.
class RenderTargetTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        uint32_t flags = kTextureCreateRenderTarget;
        m_a = GR_Texture_Create(8, 8, 0, flags | kTextureCreateDepth, 6);
        m_b = GR_Texture_Create(8, 8, 0, flags, 6);
        // The GPU objects are made now, so that the views get their numbers here and their
        // creation is gone from the log before a test starts.
        GR_Texture_EnsureGPU(m_a, false, -1);
        GR_Texture_EnsureGPU(m_b, false, -1);
        GR_D3D_SetRenderTarget(0, GR_D3D_GetScreenTarget());
        Log().Clear();
    }
    void TearDown() override
    {
        // The stack is reset first because a texture that is still a target on it cannot be freed,
        // and the device is shut down last because the textures belong to it.
        GR_D3D_ResetRenderTargetStack();
        GR_Texture_Free(m_a);
        GR_Texture_Free(m_b);
        RecordedDeviceFixture::TearDown();
    }

    // Needs at least one OMSetRenderTargets in the log since it was last cleared, as back()
    // requires a non-empty list.
    std::string LastBinding() { return Log().Texts({"OMSetRenderTargets"}).back(); }

    Texture* m_a = nullptr;
    Texture* m_b = nullptr;
};

} // namespace

TEST_F(RenderTargetTest, PopsBringBackTheTargetsOfTheLevelBelow)
{
    // Screen target rtv#2 with depth dsv#1; A is rtv#3 with dsv#2; B is rtv#4.
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, m_a));
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#3 rtv#0 rtv#0 rtv#0, dsv#2)");
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    // Only slot 1 is set on this level, yet slot 0 still shows rtv#3: a push starts the new level
    // with the targets of the one below. Number 0 in these texts is an empty slot.
    ASSERT_TRUE(GR_D3D_SetRenderTarget(1, m_b));
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#3 rtv#4 rtv#0 rtv#0, dsv#2)")
        << "slot 1 leaves the depth entry";
    ASSERT_TRUE(GR_D3D_PopRenderTarget());
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#3 rtv#0 rtv#0 rtv#0, dsv#2)");
    ASSERT_TRUE(GR_D3D_PopRenderTarget());
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#2 rtv#0 rtv#0 rtv#0, dsv#1)");
    // A pop at the base stays there and applies it again.
    ASSERT_TRUE(GR_D3D_PopRenderTarget());
    EXPECT_EQ(GR_D3D_GetRenderTargetTop(), 0);
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#2 rtv#0 rtv#0 rtv#0, dsv#1)");
}

TEST_F(RenderTargetTest, EightLevelsOpenAboveTheBaseAndANinthIsRefused)
{
    for (int level = 1; level <= 8; ++level) ASSERT_TRUE(GR_D3D_PushRenderTarget()) << level;
    EXPECT_FALSE(GR_D3D_PushRenderTarget());
    // The base is level 0, so the top runs from 0 to 8, and the refused push leaves it at 8.
    EXPECT_EQ(GR_D3D_GetRenderTargetTop(), 8);
    EXPECT_FALSE(GR_D3D_SetRenderTarget(4, m_a)) << "slots run 0..3";
}

TEST_F(RenderTargetTest, SettingATargetTakesItOffTheStageThatReadsIt)
{
    GR_D3D_SetTexture(3, m_b);
    ASSERT_EQ(GR_D3D_GetTexture(3), m_b);
    Log().Clear();
    GR_D3D_SetRenderTarget(2, m_b);
    EXPECT_EQ(GR_D3D_GetTexture(3), nullptr);
    // The order counts: the stage gives up the texture before it is bound as a target, since
    // Direct3D does not let one resource be read and written at once. The "..." leaves the number
    // of the stage's new view open.
    EXPECT_TRUE(GfxTest_CallsMatch(
        Log().Texts({"PSSetShaderResources", "OMSetRenderTargets"}),
        {"PSSetShaderResources(3, 1, srv#...", "OMSetRenderTargets(4, rtv#2 rtv#0 rtv#4 rtv#0, dsv#1)"}));
}

TEST_F(RenderTargetTest, ALevelWithoutTargetOrDepthDrawsIntoTheBackBuffer)
{
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    // The new level inherited the screen target rtv#2. Clearing slot 0 falls back to rtv#1, the
    // back buffer, and not to an empty slot.
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, nullptr));
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#1 rtv#0 rtv#0 rtv#0, dsv#0)");
    // A target without a depth buffer binds no depth view.
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, m_b));
    EXPECT_EQ(LastBinding(), "OMSetRenderTargets(4, rtv#4 rtv#0 rtv#0 rtv#0, dsv#0)");
}

TEST_F(RenderTargetTest, ABindIsRefusedWhileTheTextureIsAPushedTarget)
{
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    // Gives stage 1 a texture beforehand, so the refusal below can be seen to keep it.
    GR_D3D_SetTexture(1, m_b);
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, m_a));
    GR_D3D_SetTexture(1, m_a);
    EXPECT_EQ(GR_D3D_GetTexture(1), m_b) << "the stage keeps its texture";
    EXPECT_EQ(debug.GetText(), "Trying to set texture that is also bound as depth buffer - bailing...\n");
    // With m_b in slot 0 the level has no depth buffer, and m_a in slot 1 is a colour target only.
    // The next refusal therefore gives the surface message, where m_a in slot 0 gave the depth
    // one.
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, m_b));
    ASSERT_TRUE(GR_D3D_SetRenderTarget(1, m_a));
    debug.Clear();
    GR_D3D_SetTexture(2, m_a);
    EXPECT_EQ(GR_D3D_GetTexture(2), nullptr);
    EXPECT_EQ(debug.GetText(), "Trying to set texture that is also bound as surface - bailing...\n");
    ASSERT_TRUE(GR_D3D_PopRenderTarget());
    GR_D3D_SetTexture(2, m_a);
    EXPECT_EQ(GR_D3D_GetTexture(2), m_a) << "at the base level the same texture binds";
}

TEST_F(RenderTargetTest, FreeingATargetOnTheStackIsRefused)
{
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, m_a));
    try {
        // The refusal has to leave the texture intact, because TearDown frees it again once it is
        // off the stack.
        GR_Texture_Free(m_a);
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot free this surface - call surface_reset_target before calling surface_free\n");
    }
    ASSERT_TRUE(GR_D3D_PopRenderTarget());
}
