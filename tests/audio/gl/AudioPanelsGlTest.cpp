// The overlay's audio panels on llvmpipe against reference images: the source table with a play
// queue of three buffers part-way through its second, and the status of a playing sync group of
// two members, each drawn by the overlay at a frame's end in the debug font.
#include <gtest/gtest.h>

#include "AudioPanelStates.h"
#include "GfxTestSupport.h"
#include "audio/AudioDebugDraw.h"
#include "gfx/DebugOverlay.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "sprite/BuiltinImages.h"

namespace {

// Wide enough for the third bar and the longest status line; the pictures keep only the rows the
// panels use.
constexpr int kWidth = 672;
constexpr int kHeight = 200;
constexpr uint32_t kFirstRow = 96;

class AudioPanelsGl : public AudioPanelStatesTest {
protected:
    void SetUp() override
    {
        AudioPanelStatesTest::SetUp();
        m_glErrorsAtStart = Gpu_GetGLErrorCount();
        IWindow& window = GfxTest_Window();
        window.SetSize(kWidth, kHeight);
        GfxTest_ResetGraphicsState(kWidth, kHeight);
        ASSERT_TRUE(GR_D3D_Init(&window, kWidth, kHeight, 0));
        m_savedFlags = g_Switches.debugOverlayFlags;
        DebugOverlay_Reset();
        DebugOverlay_Services() = {};
        DebugOverlay_Services().font = BuiltinImages_DebugFont;
        DebugOverlay_Services().audioPanel = Audio_DebugPanel;
    }
    void TearDown() override
    {
        DebugOverlay_Free();
        DebugOverlay_Services() = {};
        DebugOverlay_Reset();
        g_Switches.debugOverlayFlags = m_savedFlags;
        GR_Shutdown();
        Gpu_TestHooks() = GpuTestHooks{};
        EXPECT_EQ(Gpu_GetGLErrorCount(), m_glErrorsAtStart) << "GL errors were reported";
        AudioPanelStatesTest::TearDown();
    }

    // A black frame with the overlay's panels of these flags at its end; the screen's rows from
    // kFirstRow down, compared with the reference.
    ::testing::AssertionResult DrawnAs(uint32_t flags, const std::string& reference)
    {
        g_Switches.debugOverlayFlags = flags;
        if (!GR_BeginFrame()) return ::testing::AssertionFailure() << "no frame";
        GR_D3D_Clear(0xFF000000, 1.0f, 0, kClearTarget);
        GR_D3D_EndScene();
        uint32_t width = 0, height = 0;
        GR_VB_Flush();
        Texture* screen = GR_D3D_GetScreenTarget();
        if (screen == nullptr || !GR_Texture_Prepare(screen)) return ::testing::AssertionFailure() << "no screen";
        const std::vector<Rgba> pixels = GfxTest_ReadTexture(*GR_D3D_Device, screen->record->texture, &width, &height);
        if (height <= kFirstRow) return ::testing::AssertionFailure() << "screen of " << height << " rows";
        const std::vector<Rgba> rows(pixels.begin() + ptrdiff_t(kFirstRow) * width, pixels.end());
        return GfxTest_CompareReference(reference, rows, width, height - kFirstRow);
    }

    uint32_t m_glErrorsAtStart = 0;
    uint32_t m_savedFlags = 0;
};

TEST_F(AudioPanelsGl, TheSourceTableAndTheSyncGroupStatus)
{
    ASSERT_GE(PlayThreeQueuedBuffers(), 400000);
    EXPECT_TRUE(DrawnAs(kOverlayAudio, "audio_source_table"));

    Audio_OggPlayer().SetDebugGroup(PlaySyncGroupOfTwo());
    EXPECT_TRUE(DrawnAs(kOverlayAudioStreams, "audio_sync_group"));
}

} // namespace
