// The game window presenting frames and following a resize (also run under Xvfb with the x11
// video driver, where the window is real).
#include "GfxTestSupport.h"

#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"

namespace {

struct ResizeLog {
    int width = 0;
    int height = 0;
    int events = 0;
};

void OnWindowEvent(IWindow&, const WindowEvent& event, void* user)
{
    auto* log = static_cast<ResizeLog*>(user);
    if (event.kind != WindowEventKind::Resized) return;
    log->width = event.data1;
    log->height = event.data2;
    ++log->events;
}

} // namespace

class WindowPresent : public GraphicsDeviceFixture {};

TEST_F(WindowPresent, PresentsAtTheChosenSwapIntervalAndFollowsAResize)
{
    IWindow& window = GfxTest_Window();
    ResizeLog log;
    window.SetEventCallback(OnWindowEvent, &log);
    Window_PumpEvents();
    log = ResizeLog{};

    for (int interval : {0, 1}) {
        SCOPED_TRACE(interval);
        g_FramePacing.swapInterval = interval;
        // Sleep-based timing: the interval reaches the swap chain as the sync interval.
        g_FramePacing.sleepTiming = true;
        g_GraphicsDevice.vsync = interval != 0;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(GR_BeginFrame());
            GR_D3D_Clear(0xFF204060u, 1.0f, 0, kClearTarget);
            ASSERT_TRUE(GR_EndFrame(true));
        }
    }
    EXPECT_TRUE(window.IsVisible()) << "the first presentation shows the window";

    // The window code turns a settled resize into a pending size; the device follows it.
    window.SetSize(80, 60);
    Window_PumpEvents();
    window.SetEventCallback(nullptr, nullptr);
    if (log.events == 0) GTEST_SKIP() << "this video driver reports no resize events";
    EXPECT_EQ(log.width, 80);
    EXPECT_EQ(log.height, 60);
    g_GraphicsDevice.pendingWidth = log.width;
    g_GraphicsDevice.pendingHeight = log.height;
    GR_SetWindowSize(log.width, log.height);
    ASSERT_TRUE(GR_HandleResize());
    Texture* screen = GR_D3D_GetScreenTarget();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->width, 80);
    EXPECT_EQ(screen->height, 60);
    ASSERT_TRUE(GR_BeginFrame());
    ASSERT_TRUE(GR_EndFrame(true));
}
