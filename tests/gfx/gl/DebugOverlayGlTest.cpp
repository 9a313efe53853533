// The debug overlay on llvmpipe against reference images: the rate line and the bar of fixed
// markers (a fake clock), and the information panel with its switches unlocked.
#include "GfxTestSupport.h"
#include "gfx/DebugOverlay.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "platform/FakeClock.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "sprite/BuiltinImages.h"

namespace {

class DebugOverlayGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        m_previousClock = Clock_SetSource(&m_clock);
        m_savedFlags = g_Switches.debugOverlayFlags;
        DebugOverlay_Reset();
        DebugOverlay_Services() = {};
        DebugOverlay_Services().font = BuiltinImages_DebugFont;
    }
    void TearDown() override
    {
        DebugOverlay_Free();
        DebugOverlay_Services() = {};
        DebugOverlay_Reset();
        g_Switches.debugOverlayFlags = m_savedFlags;
        Clock_SetSource(m_previousClock);
        GraphicsDeviceFixture::TearDown();
    }

    // One frame of fixed markers: "Update" for the first 10 ms, "Draw" from 10 to 30 ms, the frame
    // 33,333 us long (the clock moves only when set); the screen cleared black and the overlay drawn
    // at its end.
    void Frame()
    {
        m_clock.Set(m_now);
        ASSERT_TRUE(GR_BeginFrame());
        GR_D3D_Clear(0xFF000000, 1.0f, 0, kClearTarget);
        Profiler_Begin(0xFF0000FF, "Update");
        m_clock.Set(m_now + 10000);
        Profiler_End();
        Profiler_Begin(0xFF00FFFF, "Draw");
        m_clock.Set(m_now + 30000);
        Profiler_End();
        m_now += 33333;
        m_clock.Set(m_now);
        // The scene's end draws the overlay; no presentation, whose pacing waits on the clock.
        GR_D3D_EndScene();
    }

    FakeClock m_clock{1'000'000, 0};
    IClockSource* m_previousClock = nullptr;
    uint32_t m_savedFlags = 0;
    int64_t m_now = 1'000'000;
};

TEST_F(DebugOverlayGl, TheRateLineAndTheBar)
{
    g_Switches.debugOverlayFlags = kOverlayRate;
    Frame();
    Frame(); // the line shows the first frame's rate, 30
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> pixels = ReadScreen(&width, &height);
    EXPECT_EQ(DebugOverlay_Rates().shown, 30);
    EXPECT_TRUE(GfxTest_CompareReference("overlay_rate_bar", pixels, width, height));
}

TEST_F(DebugOverlayGl, ThePanel)
{
    const GeneralInfo savedInfo = g_GeneralInfo;
    const GameOptions savedOptions = g_Options;
    g_GeneralInfo.displayName = "Lanes";
    g_Options.versionMajor = 1;
    g_Options.versionMinor = 2;
    g_Switches.debugOverlayFlags = kOverlayPanel | kOverlayUnlocked | kOverlayAudio;
    Frame();
    uint32_t width = 0, height = 0;
    const std::vector<Rgba> pixels = ReadScreen(&width, &height);
    g_GeneralInfo = savedInfo;
    g_Options = savedOptions;
    EXPECT_TRUE(GfxTest_CompareReference("overlay_panel", pixels, width, height));
}

} // namespace
