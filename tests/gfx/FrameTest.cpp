// Frames on the recording back end: what the copy of the screen target to the back buffer sends.
#include "RecordTestSupport.h"

#include "gfx/Frame.h"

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
