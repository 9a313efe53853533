// Frames on the recording back end: what the copy of the screen target to the back buffer sends.
#include "RecordTestSupport.h"

#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"

TEST_F(RecordedDeviceFixture, CopyToTheBackBufferDrawsTheScreenTargetOverIt)
{
    ASSERT_TRUE(GR_BeginFrame());
    Log().Clear();
    GR_D3D_CopyScreenToBackBuffer();
    // The back buffer (rtv#1) bound alone, the screen target (srv#1) sampled, blending, depth
    // and culling off; then the screen target bound again with its depth buffer, after it is
    // taken off the stage it was read from (the white texture, srv#2, goes there).
    EXPECT_TRUE(GfxTest_CallsMatch(
        Log().Texts({"OMSetRenderTargets", "RSSetViewports", "PSSetShaderResources", "IASetPrimitiveTopology",
                     "CreateBlendState", "CreateDepthStencilState", "CreateRasterizerState", "Draw"}),
        {
            "OMSetRenderTargets(4, rtv#1 rtv#0 rtv#0 rtv#0, dsv#0)",
            "OMSetRenderTargets(4, rtv#1 rtv#0 rtv#0 rtv#0, dsv#0)",
            "OMSetRenderTargets(4, rtv#1 rtv#0 rtv#0 rtv#0, dsv#0)",
            "OMSetRenderTargets(4, rtv#1 rtv#0 rtv#0 rtv#0, dsv#0)",
            "RSSetViewports(1, 0,0 64x48 depth 0..1)",
            "PSSetShaderResources(0, 1, srv#1)",
            "IASetPrimitiveTopology(5)",
            "CreateBlendState(alphaToCoverage=0 independent=0 target0=(enable=0 ...",
            "CreateDepthStencilState(depth=0 ...",
            "CreateRasterizerState(fill=3 cull=1 ...",
            "Draw(4, 0)",
            "RSSetViewports(1, 0,0 64x48 depth 0..1)",
            "PSSetShaderResources(0, 1, srv#2)",
            "OMSetRenderTargets(4, rtv#2 rtv#0 rtv#0 rtv#0, dsv#1)",
        }));
    std::vector<uint8_t> expected(4 * 24);
    const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}}; // x, y, u, v
    for (int i = 0; i < 4; ++i)
        GfxTest_Vertex24(expected.data() + 24 * i, corners[i][0], corners[i][1], 0, 0xFFFFFFFF, corners[i][2],
                         corners[i][3]);
    ASSERT_EQ(Log().Find("Draw").size(), 1u);
    EXPECT_EQ(Log().Find("Draw")[0]->data, expected);
    g_FramePacing.swapInterval = 0;
    GR_EndFrame(false);
}

// Into fullscreen and out again, as Alt+Enter twice asks: the window size (which the mouse is
// mapped through) and the back buffer go to the monitor's and then back to the windowed size.
TEST_F(RecordedDeviceFixture, LeavingFullscreenGoesBackToTheWindowedSize)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    g.displayWidth = 1280;
    g.displayHeight = 1024;
    struct Step {
        const char* name;
        bool fullscreen;
        int width, height;
    } steps[] = {
        {"into fullscreen", true, 1280, 1024},
        {"back to the window", false, kWidth, kHeight},
        {"into fullscreen again", true, 1280, 1024},
        {"back again", false, kWidth, kHeight},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.fullscreen) {
            g.savedWindowedWidth = g.backBufferWidth;
            g.savedWindowedHeight = g.backBufferHeight;
        }
        g.fullscreenWanted = s.fullscreen;
        ASSERT_TRUE(GR_HandleResize());
        EXPECT_EQ(g.windowFullscreen, s.fullscreen);
        EXPECT_EQ(g.windowWidth, s.width);
        EXPECT_EQ(g.windowHeight, s.height);
        EXPECT_EQ(g.backBufferWidth, s.width);
        EXPECT_EQ(g.backBufferHeight, s.height);
    }
}
