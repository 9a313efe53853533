// Device start-up and shutdown, frames and presentation, resizes, pacing and device loss.
#include "GfxTestSupport.h"

#include <cstring>

#include "core/Console.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "platform/FakeClock.h"

namespace {

// A frame: opaque black, then the top half of the view red and a green square at its
// bottom-left, in room coordinates of the render size.
void DrawTestFrame()
{
    int w = 0, h = 0;
    GR_GetRenderSize(&w, &h);
    // Colours passed as one number keep red in the low byte and alpha in the high one, so
    // 0xFF000000 is opaque black, 0xFF0000FF below is red and 0xFF00FF00 is green.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    // Two triangles that share the diagonal from top right to bottom left, both wound the same
    // way. The six vertices of 16 bytes asked for here must all be filled by the loop.
    auto rect = [](float x0, float y0, float x1, float y1, uint32_t colour) {
        auto* v = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, 16, 6));
        const float xy[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 6; ++i) GfxTest_Vertex16(v + 16 * i, xy[i][0], xy[i][1], 0, colour);
    };
    rect(0, 0, float(w), float(h) / 2, 0xFF0000FF);
    rect(0, float(h) - 8, 8, float(h), 0xFF00FF00);
    // Flushing here leaves no vertices waiting when a caller next moves the viewport, edits the
    // state block or notes the draw count.
    GR_VB_Flush();
}

// The same picture worked out per pixel, with y counted from the top. At a height of 30 the rows 0
// to 14 are red, and rows 22 to 29 are green in columns 0 to 7. The height is unsigned, so h - 8
// needs a height of at least 8. A change to DrawTestFrame has to be made here too.
Rgba ExpectedFrame(uint32_t x, uint32_t y, uint32_t, uint32_t h)
{
    if (y < h / 2) return Rgba{255, 0, 0, 255};
    if (x < 8 && y >= h - 8) return Rgba{0, 255, 0, 255};
    return Rgba{0, 0, 0, 255};
}

// Gives each test a started device and keeps what the device code writes to the debug console, so
// that a test can search it. Tests that need another kind of start call GR_Shutdown first, set
// their hooks, and then call GR_D3D_Init themselves.
class GraphicsDeviceTest : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        // No pacing waits in tests: present at once.
        g_FramePacing.swapInterval = 0;
    }

    // Must be declared before the redirect, which takes its address. Members are destroyed in
    // reverse order, so the redirect also ends while this console still exists.
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

} // namespace

// Makes no start-up call of its own: what is checked is the state that SetUp leaves behind.
TEST_F(GraphicsDeviceTest, StartUpLeavesADrawableDevice)
{
    EXPECT_NE(GR_D3D_Device, nullptr);
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, kWidth);
    EXPECT_NE(GR_D3D_GetScreenTarget(), nullptr);
    EXPECT_NE(g_GraphicsDevice.whiteTexture, nullptr);
    int w = 0, h = 0;
    GR_GetRenderSize(&w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_TRUE(GR_D3D_ShadersSupported());
}

// The picture differs between top and bottom, so a present that flips it would put the red half
// below and the green square above, and fail.
TEST_F(GraphicsDeviceTest, FramePresentsTheScreenTargetTheRightWayUp)
{
    ASSERT_TRUE(GR_BeginFrame());
    DrawTestFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    uint32_t w = 0, h = 0;
    std::vector<Rgba> back = ReadBackBuffer(&w, &h);
    EXPECT_TRUE(GfxTest_ComparePixels("present", back, w, h,
                                      [&](uint32_t x, uint32_t y) { return ExpectedFrame(x, y, w, h); }));
    // The scene opened by GR_BeginFrame has been closed again by GR_EndFrame.
    EXPECT_EQ(g_FramePacing.inScene, 0);
    EXPECT_FALSE(g_FramePacing.firstPresentation);
}

// GR_EndFrame can bring the screen target to the back buffer by a plain copy or by drawing it. The
// draw counter tells the two apart, and any state that would alter drawn pixels must lead to the
// draw.
TEST_F(GraphicsDeviceTest, ScreenIsCopiedWithoutDrawingOnlyWhenADrawnCopyWouldChangeNoPixel)
{
    struct Case {
        const char* name;
        // Changes one field of the state block. The lambdas capture nothing, so they convert to
        // this plain function pointer.
        void (*set)(GR_D3D_StateBlock&);
        // Draw calls that GR_EndFrame itself adds: 0 for a copy, 1 for a drawn screen.
        uint64_t presentDraws;
    };
    const Case cases[] = {
        {"plain", [](GR_D3D_StateBlock&) {}, 0},
        {"fog", [](GR_D3D_StateBlock& b) { b.fogEnable = 1; }, 1},
        {"lighting", [](GR_D3D_StateBlock& b) { b.lighting = 1; }, 1},
        {"wireframe", [](GR_D3D_StateBlock& b) { b.fillMode = 2; }, 1},
    };
    // Put back after each case, so that fog from one case is not still on in the next.
    const GR_D3D_StateBlock initial = g_StateBlock;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(GR_BeginFrame());
        DrawTestFrame();
        // A tiny viewport and blending turned off are deliberately not the values expected after
        // the frame, so the checks below pass only if GR_EndFrame sets both.
        GR_SetViewport(1, 1, 4, 4);
        g_StateBlock.blendEnable = 0;
        entry.set(g_StateBlock);
        // Noted after DrawTestFrame has flushed, so the test picture's own draws are not counted.
        const uint64_t draws = GR_VB_GetDrawCount();
        ASSERT_TRUE(GR_EndFrame(true));
        EXPECT_EQ(GR_VB_GetDrawCount() - draws, entry.presentDraws);
        // Both ways leave blending on and the viewport over the back buffer for what follows.
        EXPECT_EQ(g_StateBlock.blendEnable, 1);
        const int* viewport = g_FramePacing.viewport;
        EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 0, kWidth, kHeight}));
        g_StateBlock = initial;
        // The state block was overwritten directly, so everything is marked dirty to have the
        // device brought back in line with it.
        g_DeviceDirty = kDirtyAll;
    }
}

// Three equal frames: one as the reference, one whose present reports a lost device, and one on
// the rebuilt device. The last must match the first exactly.
TEST_F(GraphicsDeviceTest, DeviceLossRebuildsEverythingAndTheNextFrameMatches)
{
    ASSERT_TRUE(GR_BeginFrame());
    DrawTestFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    uint32_t w = 0, h = 0;
    std::vector<Rgba> before = ReadBackBuffer(&w, &h);
    uint32_t generation = g_GraphicsDevice.generation;

    // Set after the first frame has been presented, so that the second one meets the error.
    // GR_EndFrame still returns true, because the rebuild succeeds within that call.
    Gpu_TestHooks().nextPresentResult = kGpuErrorDeviceReset;
    ASSERT_TRUE(GR_BeginFrame());
    DrawTestFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    EXPECT_EQ(g_GraphicsDevice.generation, generation + 1) << "a new device was made";
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
    // A new device has received none of the current state, so all of it must count as unsent.
    EXPECT_EQ(g_DeviceDirty, kDirtyAll);
    EXPECT_NE(g_SwapChain, nullptr);

    ASSERT_TRUE(GR_BeginFrame());
    DrawTestFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    // The size is not read again: the comparison uses w and h of the first frame, which are also
    // the row length for indexing the earlier pixels.
    std::vector<Rgba> after = ReadBackBuffer();
    EXPECT_TRUE(GfxTest_ComparePixels(
        "after-loss", after, w, h, [&](uint32_t x, uint32_t y) { return before[y * w + x]; }, 0));
}

TEST_F(GraphicsDeviceTest, RenderSizeIsClampedToTheWindow)
{
    GR_Shutdown();
    // Asks for far more than the window holds; the start succeeds with the window's size instead
    // of failing.
    ASSERT_TRUE(GR_D3D_Init(&GfxTest_Window(), 4000, 3000, 0));
    int w = 0, h = 0;
    GR_GetRenderSize(&w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // Width and height are limited separately: 32 fits and is kept, while 9000 is cut to the
    // window's height.
    GR_SetRenderSize(32, 9000);
    GR_GetRenderSize(&w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, kHeight);
    // The viewport follows the new render size without a call to GR_SetViewport.
    EXPECT_EQ(g_FramePacing.viewport[2], 32);
}

// A run's start takes the size of its own window, not the size the last run's window had: the
// second game a test program starts has a window of another size.
TEST_F(GraphicsDeviceTest, AStartAfterAShutdownTakesTheSizeOfItsOwnWindow)
{
    GR_Shutdown();
    GfxTest_Window().SetSize(kWidth * 2, kHeight * 2);
    ASSERT_TRUE(GR_D3D_Init(&GfxTest_Window(), kWidth * 2, kHeight * 2, 0));
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, kWidth * 2);
    EXPECT_EQ(g_GraphicsDevice.backBufferHeight, kHeight * 2);
    // Puts the test window back to the usual size for what runs after this test.
    GfxTest_Window().SetSize(kWidth, kHeight);
}

// A sample count is usable only if the colour and the depth format both offer it. With up to 4 for
// colour and up to 2 for depth, just 2 is left, and the mask holds the sample count itself as its
// bit.
TEST_F(GraphicsDeviceTest, MultisampleMaskNeedsBothFormats)
{
    GR_Shutdown();
    // The limits must be in place before the start, which is when the mask is worked out.
    Gpu_TestHooks().maxColourSamples = 4;
    Gpu_TestHooks().maxDepthSamples = 2;
    ASSERT_TRUE(GR_D3D_Init(&GfxTest_Window(), kWidth, kHeight, 0));
    EXPECT_EQ(g_GraphicsDevice.msaaSupported, 2u);
    // An unsupported count turns multisampling off; it is not lowered to the nearest supported
    // one.
    GR_D3D_SetMSAA(4);
    EXPECT_EQ(g_GraphicsDevice.msaaLevel, 0u);
    GR_D3D_SetMSAA(2);
    EXPECT_EQ(g_GraphicsDevice.msaaLevel, 2u);
    // The level was 2 just before, so the 0 shows that a refused count does not leave the old
    // level standing.
    GR_D3D_SetMSAA(3);
    EXPECT_EQ(g_GraphicsDevice.msaaLevel, 0u);
}

// The size passed to GR_D3D_Init is not used for the fullscreen back buffer. It is stored as the
// start-up windowed size until the first return to a window.
TEST_F(GraphicsDeviceTest, StartingFullscreenTakesTheMonitorSize)
{
    GR_Shutdown();
    int monitorWidth = 0, monitorHeight = 0;
    GetWindowMonitorSize(&monitorWidth, &monitorHeight);
    ASSERT_GT(monitorWidth, 0);
    ASSERT_TRUE(GR_D3D_Init(&GfxTest_Window(), 50, 40, kDisplayStartFullscreen));
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, monitorWidth);
    EXPECT_EQ(g_GraphicsDevice.backBufferHeight, monitorHeight);
    EXPECT_EQ(g_GraphicsDevice.windowWidth, monitorWidth);
    EXPECT_EQ(g_GraphicsDevice.startupWindowedWidth, 50);
    EXPECT_EQ(g_GraphicsDevice.startupWindowedHeight, 40);
    EXPECT_TRUE(g_GraphicsDevice.fullscreenWanted);

    // Leaving fullscreen goes back to the size the game asked for.
    g_GraphicsDevice.fullscreenWanted = false;
    // No pending size is set here, so the resize takes the stored 50 by 40. The stored width then
    // becomes -1, which marks it as used up.
    ASSERT_TRUE(GR_HandleResize());
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 50);
    EXPECT_EQ(g_GraphicsDevice.backBufferHeight, 40);
    EXPECT_EQ(g_GraphicsDevice.startupWindowedWidth, -1);
    EXPECT_FALSE(GfxTest_Window().IsFullscreen());
    GfxTest_Window().SetSize(kWidth, kHeight);
}

TEST_F(GraphicsDeviceTest, WithoutAHardwareDriverTheSoftwareOneIsUsed)
{
    GR_Shutdown();
    // The start in SetUp has already logged its hardware line, which would make the last check
    // fail, so the text is emptied first.
    m_debug.Clear();
    Gpu_TestHooks().failHardwareDevice = true;
    ASSERT_TRUE(GR_D3D_Init(&GfxTest_Window(), kWidth, kHeight, 0));
    EXPECT_NE(m_debug.GetText().find("DirectX11: Using warp device\n"), std::string::npos);
    EXPECT_EQ(m_debug.GetText().find("hardware"), std::string::npos);
}

// The Direct3D-shaped line is kept as it is; the next one names the GL driver really used, so
// that nobody reading the log looks for a Direct3D device.
TEST_F(GraphicsDeviceTest, StartUpNamesTheGlDriverBesideTheDirectXLine)
{
    GR_Shutdown();
    m_debug.Clear();
    ASSERT_TRUE(GR_D3D_Init(&GfxTest_Window(), kWidth, kHeight, 0));
    const std::string text = m_debug.GetText();
    // Spans the line break on purpose: finding it proves that the driver line comes directly after
    // the DirectX line.
    const std::string lead = "DirectX11: Using hardware device\nGraphics device: ";
    const size_t at = text.find(lead);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t from = at + lead.size();
    // Cuts out the rest of the driver line, up to but not including its line break.
    const std::string line = text.substr(from, text.find('\n', from) - from);
    GpuAdapterDesc adapter;
    ASSERT_EQ(GR_D3D_Device->GetAdapter().GetDesc(&adapter), kGpuOk);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(line.rfind("OpenGL ", 0), 0u) << line;
    for (const std::string& part : {"; renderer " + std::string(adapter.description) + "; vendor ",
                                    std::string("llvmpipe"), std::string("; GLSL ")})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    EXPECT_EQ(line, GR_D3D_Device->DescribeDriver());
}

TEST_F(GraphicsDeviceTest, ResizeRebuildsTheScreenTargetAndSwapChain)
{
    // A new size is left here as a request and takes effect in GR_HandleResize, which sets the
    // width back to -1 to show that nothing is pending.
    g_GraphicsDevice.pendingWidth = 40;
    g_GraphicsDevice.pendingHeight = 30;
    ASSERT_TRUE(GR_HandleResize());
    EXPECT_EQ(g_GraphicsDevice.backBufferWidth, 40);
    EXPECT_EQ(g_GraphicsDevice.backBufferHeight, 30);
    EXPECT_EQ(g_GraphicsDevice.pendingWidth, -1);
    Texture* screen = GR_D3D_GetScreenTarget();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->width, 40);
    EXPECT_EQ(screen->height, 30);
    EXPECT_NE(m_debug.GetText().find("Resizing swap chain...\n"), std::string::npos);

    // Draws a whole frame at the new size, so a target or swap chain still at the old size would
    // show in the pixels.
    ASSERT_TRUE(GR_BeginFrame());
    DrawTestFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    uint32_t w = 0, h = 0;
    std::vector<Rgba> back = ReadBackBuffer(&w, &h);
    EXPECT_EQ(w, 40u);
    EXPECT_TRUE(GfxTest_ComparePixels("resized", back, w, h,
                                      [&](uint32_t x, uint32_t y) { return ExpectedFrame(x, y, w, h); }));
}

// Needs no device, because the rates are passed in as arguments. The slower of the composition and
// display rates is the one to pace by.
TEST(RefreshRate, TheLowerRateWinsOnceTheyDiffer)
{
    struct Case {
        const char* name;
        bool known;
        float composition;
        int display;
        float expected;
    };
    const Case cases[] = {
        {"59.94 and 60", true, 59.94f, 60, 59.94f},
        {"144 and 60", true, 144.0f, 60, 60.0f},
        {"60 and 144", true, 60.0f, 144, 60.0f},
        {"composition unknown keeps the last rates", false, 0.0f, 60, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rates are remembered here, so each case starts from a fresh state.
        g_FramePacing = FramePacingState{};
        GR_D3D_UpdateRefreshRate(c.known, c.composition, c.display);
        EXPECT_FLOAT_EQ(g_FramePacing.displayRefreshRate, c.expected);
    }
    g_FramePacing = FramePacingState{};
    // Both remembered rates are 144. With the composition rate unknown, the display's 60 is still
    // compared with the remembered 144 and wins, while the composition rate itself stays as it
    // was.
    g_FramePacing.dwmRefreshRate = g_FramePacing.displayRefreshRate = 144.0f;
    GR_D3D_UpdateRefreshRate(false, 0.0f, 60);
    EXPECT_FLOAT_EQ(g_FramePacing.displayRefreshRate, 60.0f) << "the display settings still apply";
    EXPECT_FLOAT_EQ(g_FramePacing.dwmRefreshRate, 144.0f);
}

TEST(VsyncPacing, SwapIntervalZeroAndLateFramesDoNotWait)
{
    // Time comes from this clock while the scoped source lives, so the test can count the waits
    // asked for instead of measuring them.
    FakeClock clock;
    ScopedClockSource scoped(clock);
    g_FramePacing = FramePacingState{};
    g_FramePacing.swapInterval = 0;
    EXPECT_TRUE(GR_D3D_WaitForVsync());
    EXPECT_TRUE(GR_D3D_WaitForVsync());
    EXPECT_EQ(clock.TimerWaits(), 0);

    // A frame that took longer than its 16,666 us budget goes at once.
    g_FramePacing = FramePacingState{};
    g_FramePacing.swapInterval = 1;
    // Last frame 20,000 us ago: the budget of 16,666 us is already spent, so nothing is left to
    // wait for.
    g_FramePacing.lastFrameTime = Clock_Microseconds() - 20'000;
    EXPECT_TRUE(GR_D3D_WaitForVsync());
    EXPECT_EQ(clock.TimerWaits(), 0);
    // The pacing error never drifts by more than one refresh period.
    for (int i = 0; i < 5; ++i) {
        g_FramePacing.swapInterval = 0;
        GR_D3D_WaitForVsync();
        EXPECT_LE(g_FramePacing.pacingError, 16'666);
        EXPECT_GE(g_FramePacing.pacingError, -16'666);
    }
    // The pacing state is global, so it is reset for the tests that follow.
    g_FramePacing = FramePacingState{};
}

TEST(VsyncPacing, TenLongWaitsSwitchToSleepTiming)
{
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    g_FramePacing = FramePacingState{};
    const uint64_t longWait = 20'000; // above 1.1 x 16,667
    // A long wait that leaves the ring no longer counts.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(GR_D3D_RecordVBlankWait(longWait));
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(GR_D3D_RecordVBlankWait(1000));
    EXPECT_EQ(g_FramePacing.longWaits, 0);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(GR_D3D_RecordVBlankWait(longWait));
    EXPECT_FALSE(g_FramePacing.timingFallback);
    EXPECT_EQ(g_FramePacing.longWaits, 9);
    // The tenth long wait makes the switch: the call returns true, the fallback is set, and the
    // count starts again at 0.
    EXPECT_TRUE(GR_D3D_RecordVBlankWait(longWait));
    EXPECT_TRUE(g_FramePacing.timingFallback);
    EXPECT_EQ(debug.GetText(), "Vsync wait times out of bounds - reverting to sleep based timing\n");
    EXPECT_EQ(g_FramePacing.longWaits, 0);
    g_FramePacing = FramePacingState{};
}

TEST_F(GraphicsDeviceTest, OutputWithoutVblankTimingFallsBackToSleeping)
{
    FakeClock clock;
    ScopedClockSource scoped(clock);
    Gpu_TestHooks().noContainingOutput = true;
    g_FramePacing.swapInterval = 1;
    // The last frame is set to this very moment, so there is time left to wait. A late frame would
    // go at once and never need the output.
    g_FramePacing.lastFrameTime = Clock_Microseconds();
    EXPECT_FALSE(GR_D3D_WaitForVsync());
    EXPECT_TRUE(g_FramePacing.timingFallback);
    EXPECT_NE(m_debug.GetText().find(
                  "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n"),
              std::string::npos);
    // A move to another monitor turns vsync timing back on.
    g_FramePacing.lastMonitor = 99;
    // The hook still hides the output, so a wait in this frame could set the fallback again. With
    // an interval of 0 there is no wait.
    g_FramePacing.swapInterval = 0;
    ASSERT_TRUE(GR_BeginFrame());
    ASSERT_TRUE(GR_EndFrame(true));
    EXPECT_FALSE(g_FramePacing.timingFallback);
}

TEST_F(GraphicsDeviceTest, NothingHappensWithoutADevice)
{
    GR_Shutdown();
    EXPECT_EQ(GR_D3D_Device, nullptr);
    EXPECT_FALSE(GR_BeginFrame());
    EXPECT_FALSE(GR_EndFrame(true));
    // Must be ignored without a device; otherwise the width checked below would be 10.
    GR_SetViewport(0, 0, 10, 10);
    EXPECT_EQ(g_FramePacing.viewport[2], kWidth) << "the viewport set at start-up stays";
}

// A viewport smaller than the target: only its rectangle takes the colour; the clear leaves the
// matrices and the state as they were.
TEST_F(GraphicsDeviceTest, AClearInsideAViewportClearsOnlyItsRectangle)
{
    ASSERT_TRUE(GR_BeginFrame());
    GR_SetViewport(0, 0, kWidth, kHeight);
    // Black over the full viewport first, so that pixels outside the smaller one have a known
    // colour.
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    Matrix view;
    GR_GetMatrix(eMatrixView, &view);
    const uint8_t blend = g_StateBlock.blendEnable;
    GR_SetViewport(10, 10, 20, 12);
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    uint32_t w = 0, h = 0;
    // Read while the frame is still open, before anything is presented.
    std::vector<Rgba> screen = ReadScreen(&w, &h);
    EXPECT_TRUE(GfxTest_ComparePixels("viewport-clear", screen, w, h, [](uint32_t x, uint32_t y) {
        // The viewport starts at 10, 10 and measures 20 by 12, so it covers columns 10 to 29 and
        // rows 10 to 21; the end values are not part of it.
        const bool inside = x >= 10 && x < 30 && y >= 10 && y < 22;
        return inside ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255};
    }));
    Matrix after;
    GR_GetMatrix(eMatrixView, &after);
    EXPECT_EQ(std::memcmp(view.m, after.m, sizeof view.m), 0);
    EXPECT_EQ(g_StateBlock.blendEnable, blend);
    GR_SetViewport(0, 0, kWidth, kHeight);
    ASSERT_TRUE(GR_EndFrame(true));
}
