// The render-state manager, its stack and the device-side state block.
#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// Gives each test its own manager with nothing pending, while g_StateBlock, g_DeviceDirty and
// g_RenderStateManager are shared by all tests. Messages to the debug console land in m_debug.
// m_redirect is declared after m_debug because members are destroyed in reverse order, so the
// redirect ends before the console it points to.
class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flush has to come first: it writes the manager's defaults to the block and marks
        // device state, which the next two lines then replace with a known start.
        m_manager.FlushAll();
        g_StateBlock = GR_D3D_InitialStateBlock();
        g_DeviceDirty = 0;
    }

    RenderStateManager m_manager;
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

} // namespace

TEST_F(RenderStateTest, DefaultsAreDirtyUntilFlushed)
{
    RenderStateManager fresh;
    EXPECT_NE(fresh.AnyDirty(), 0u);
    EXPECT_EQ(fresh.GetRenderState(eRS_SrcBlend), 5u);
    // Real-valued states are stored as the bit pattern of a float in a 32-bit word, so a caller
    // has to convert with bit_cast and not with a numeric cast.
    EXPECT_EQ(fresh.GetRenderState(eRS_FogEnd), std::bit_cast<uint32_t>(1.0f));
    EXPECT_EQ(fresh.GetSamplerState(7, eSS_MaxMip), std::bit_cast<uint32_t>(16.0f));
    EXPECT_EQ(fresh.GetSamplerState(3, eSS_MipEnable), 2u);
    fresh.Flush();
    EXPECT_EQ(fresh.AnyDirty(), 0u);
    // Reads with an unknown state id, stage or sampler state give 0 and do not fail.
    EXPECT_EQ(fresh.GetRenderState(36), 0u);
    EXPECT_EQ(fresh.GetSamplerState(8, 0), 0u);
    EXPECT_EQ(fresh.GetSamplerState(0, 10), 0u);
}

TEST_F(RenderStateTest, SettingBackToTheCommittedValueCancelsThePendingChange)
{
    // Blend mode 1 then 0 before any draw: nothing left to send.
    GR_SetBlendMode(1);
    // GR_SetBlendMode acts on the shared manager. The cancelling is then followed on m_manager,
    // where the committed destination factor is 6: setting 2 makes it pending, setting 6 again
    // clears it.
    EXPECT_NE(g_RenderStateManager.AnyDirty(), 0u);
    m_manager.SetRenderState(eRS_DestBlend, 2);
    EXPECT_NE(m_manager.AnyDirty(), 0u);
    m_manager.SetRenderState(eRS_DestBlend, 6);
    EXPECT_EQ(m_manager.AnyDirty(), 0u);

    m_manager.SetSamplerState(7, eSS_MaxAniso, 4);
    EXPECT_NE(m_manager.AnyDirty(), 0u) << "a sampler bit shows in the any-dirty word";
    m_manager.SetSamplerState(7, eSS_MaxAniso, 16);
    EXPECT_EQ(m_manager.AnyDirty(), 0u);
    m_manager.SetSamplerState(8, eSS_MaxAniso, 4);
    m_manager.SetSamplerState(0, 10, 4);
    EXPECT_EQ(m_manager.AnyDirty(), 0u) << "out-of-range samplers are ignored";
}

TEST_F(RenderStateTest, FlushSendsChangedStatesToTheBlock)
{
    m_manager.SetRenderState(eRS_CullMode, 2);
    m_manager.SetRenderState(eRS_FogStart, std::bit_cast<uint32_t>(100.0f));
    m_manager.SetRenderState(eRS_FogEnable, 1);
    m_manager.Flush();
    EXPECT_EQ(g_StateBlock.cullMode, 2u);
    EXPECT_EQ(g_StateBlock.fogStart, 100.0f);
    EXPECT_EQ(g_StateBlock.fogEnable, 1);
    // Cull mode feeds the rasterizer description and fog start the vertex constants. The
    // comparison is exact, so marking an unrelated group, such as the samplers, fails here too.
    EXPECT_EQ(g_DeviceDirty, kDirtyRasterizer | kDirtyVertexMaterial | kDirtyPixelMaterial);
    EXPECT_EQ(m_manager.AnyDirty(), 0u);
}

// Push number i saves the value i, so each level can be recognised when it comes back. A push on a
// full stack reports and leaves the 31 saved levels as they were; a pop on an empty one reports
// and still restores slot 0.
TEST_F(RenderStateTest, StackOverflowAndUnderflowKeepTheDepthInRange)
{
    for (int i = 1; i <= 31; ++i) {
        m_manager.SetRenderState(eRS_AlphaRef, uint32_t(i));
        m_manager.PushStates();
    }
    EXPECT_EQ(m_manager.StackDepth(), 31);
    EXPECT_EQ(m_debug.GetText(), "");
    m_manager.SetRenderState(eRS_AlphaRef, 32);
    m_manager.PushStates();
    EXPECT_EQ(m_debug.GetText(), "GPU state stack has run out of space\n");
    EXPECT_EQ(m_manager.StackDepth(), 31);
    m_manager.PopStates();
    EXPECT_EQ(m_manager.GetRenderState(eRS_AlphaRef), 31u) << "the thirty-first push comes back";
    // The pop left a depth of 30, and the peek reads the topmost saved level, that of push 30,
    // without removing it.
    EXPECT_EQ(m_manager.PeekPrevState(eRS_AlphaRef), 30u);

    while (m_manager.StackDepth() > 0) m_manager.PopStates();
    EXPECT_EQ(m_manager.GetRenderState(eRS_AlphaRef), 1u);
    m_debug.Clear();
    // 99 is never pushed, so its replacement by 1 shows that the pop below the bottom restores
    // slot 0 and does more than report.
    m_manager.SetRenderState(eRS_AlphaRef, 99);
    m_manager.PopStates();
    EXPECT_EQ(m_debug.GetText(), "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(m_manager.StackDepth(), 0);
    EXPECT_EQ(m_manager.GetRenderState(eRS_AlphaRef), 1u) << "slot 0 is restored";
}

TEST_F(RenderStateTest, PopMarksOnlyTheStatesThatChange)
{
    m_manager.PushStates();
    m_manager.SetRenderState(eRS_ZEnable, 1);
    // This flush commits the value 1. Without it the pop would return to the committed 0, cancel
    // the pending change and leave nothing to send.
    m_manager.Flush();
    m_manager.PopStates();
    m_manager.Flush();
    EXPECT_EQ(g_StateBlock.depthEnable, 0);
    // With no change between push and pop, the restored values equal the committed ones and no
    // state is marked.
    m_manager.PushStates();
    m_manager.PopStates();
    EXPECT_EQ(m_manager.AnyDirty(), 0u);
}

TEST_F(RenderStateTest, PeekingAnEmptyStackReportsAndGivesZero)
{
    EXPECT_EQ(m_manager.PeekPrevState(eRS_SrcBlend), 0u);
    EXPECT_EQ(m_debug.GetText(), "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    m_manager.PushStates();
    // 5 is the default source factor saved by the push, so the 0 read before came from the empty
    // stack and not from a stored value.
    EXPECT_EQ(m_manager.PeekPrevState(eRS_SrcBlend), 5u);
    EXPECT_EQ(m_manager.PeekPrevState(36), 0u);
    EXPECT_EQ(m_manager.PeekPrevState(-1), 0u);
}

TEST_F(RenderStateTest, DepthTestTurnsDepthWritingOnOnlyForOlderDataFiles)
{
    struct Case {
        bool newFormat;
        uint8_t depthWrite;
    };
    for (Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.newFormat);
        g_GraphicsDevice.newDataFormat = c.newFormat;
        // Cleared in each pass, because the first case leaves depth writing on and would hide what
        // the second one does.
        g_StateBlock.depthWrite = 0;
        GR_D3D_SetRenderState(eRS_ZEnable, 1);
        EXPECT_EQ(g_StateBlock.depthEnable, 1);
        EXPECT_EQ(g_StateBlock.depthWrite, c.depthWrite);
    }
    // The last case already leaves this global flag true; setting it here keeps that so if the
    // cases are reordered.
    g_GraphicsDevice.newDataFormat = true;
}

TEST_F(RenderStateTest, DeviceSettersIgnoreWhatTheyDoNotKnow)
{
    GR_D3D_StateBlock before = g_StateBlock;
    // Ids the device setter has no use for must change neither the block nor the dirty word,
    // whether they lie inside the range or, like -1, outside it.
    for (int id : {0, 3, 11, 14, 33, 36, -1}) GR_D3D_SetRenderState(id, 7);
    GR_D3D_SetSamplerState(8, eSS_MagFilter, 0);
    GR_D3D_SetSamplerState(0, eSS_MipEnable, 0);
    EXPECT_EQ(std::memcmp(&before, &g_StateBlock, sizeof before), 0);
    EXPECT_EQ(g_DeviceDirty, 0u);
    // Stage 3 has no texture: the value is kept but the sampler is not marked.
    GR_D3D_SetSamplerState(3, eSS_AddressU, 0);
    EXPECT_EQ(g_StateBlock.addressU[3], 0u);
    EXPECT_EQ(g_DeviceDirty, 0u);
}

TEST_F(RenderStateTest, SaveAndRestoreTheBlock)
{
    GR_D3D_SaveStateBlock();
    // The block held the initial cull mode 2 when it was saved, so reading 2 after this change
    // proves the copy came back.
    g_StateBlock.cullMode = 1;
    GR_D3D_RestoreStateBlock();
    EXPECT_EQ(g_StateBlock.cullMode, 2u);
    // 0x3FFE is bits 1 to 13. The restore marks all of them although only the cull mode differed,
    // so the next commit does not depend on a comparison of old and new values.
    EXPECT_EQ(g_DeviceDirty, 0x3FFEu);
}

TEST_F(RenderStateTest, KeysNameEveryScriptVisibleState)
{
    EXPECT_STREQ(RenderState_GetKey(eRS_ZEnable), "ztestenable");
    EXPECT_STREQ(RenderState_GetKey(eRS_DestBlendAlpha), "destblendalpha");
    // A state without a key gives a null pointer, so callers have to test the result before they
    // use it as a string.
    EXPECT_EQ(RenderState_GetKey(eRS_Lighting), nullptr);
    EXPECT_TRUE(RenderState_IsFloat(eRS_FogStart));
    // Sampler keys carry the stage: stage 3's lowest mip is a real, its mip mode an integer.
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", RenderState_GetSamplerKey(eSS_MinMip), 3);
    EXPECT_STREQ(key, "mipmip3");
    EXPECT_TRUE(RenderState_IsSamplerFloat(eSS_MinMip));
    std::snprintf(key, sizeof key, "%s%d", RenderState_GetSamplerKey(eSS_MipEnable), 3);
    EXPECT_STREQ(key, "mipenable3");
    EXPECT_FALSE(RenderState_IsSamplerFloat(eSS_MipEnable));
}

TEST_F(RenderStateTest, BlendModesAndInterpolation)
{
    struct Case {
        int mode;
        uint32_t source, dest;
    };
    // One pair of factors serves both colour and alpha. Mode 9 is unknown and falls back to the
    // pair of mode 0, which also leaves the shared manager on that pair after the loop.
    for (Case c : {Case{0, 5, 6}, Case{1, 5, 2}, Case{2, 5, 4}, Case{3, 1, 4}, Case{9, 5, 6}}) {
        SCOPED_TRACE(c.mode);
        GR_SetBlendMode(c.mode);
        EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_SrcBlend), c.source);
        EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_SrcBlendAlpha), c.source);
        EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_DestBlend), c.dest);
        EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_DestBlendAlpha), c.dest);
    }
    GR_SetTextureInterpolation(false);
    EXPECT_FALSE(GR_GetTextureInterpolation());
    // Stage 7 is the highest stage, so a filter of 0 there shows that the switch reaches the end
    // of the range.
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(7, eSS_MinFilter), 0u);
    GR_SetTextureInterpolation(true);
    EXPECT_TRUE(GR_GetTextureInterpolation());
}
