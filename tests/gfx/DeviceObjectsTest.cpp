// Device lifetime on the recording back end: what shutdown and a reset release and make again,
// in the order of the device-object table, and a device without a window on the null back end.
#include "RecordTestSupport.h"

#include "gfx/DeviceObjects.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "platform/Gpu.h"

#include <algorithm>

namespace {

class DeviceObjectsTest : public RecordedDeviceFixture {
protected:
    // One draw, so that the vertex buffer and the state objects exist.
    void DrawOnce()
    {
        void* vertices = GR_VB_AllocVerts(ePrimTriangleList, nullptr, 16, 3);
        ASSERT_NE(vertices, nullptr);
        GR_VB_Flush();
    }
};

// The built-in shaders' stages: released (never made on this device, so handle 0) and made,
// each pair without fog and then with it; four pairs of each.
std::vector<std::string> BuiltinStages(const char* vertex, const char* pixel, bool interleaved)
{
    std::vector<std::string> lines;
    for (int variant = 0; variant < 2; ++variant) {
        for (int pair = 0; pair < 4; ++pair) {
            lines.push_back(vertex);
            if (interleaved) lines.push_back(pixel);
        }
        if (!interleaved) lines.insert(lines.end(), 4, pixel);
    }
    return lines;
}

// What start-up and a reset make, once the device and the swap chain's view exist: the screen
// target with its own depth buffer (the white texture is made on its first bind), then the
// built-in shaders and layouts (the vertex builder drops what it had first).
const std::vector<std::string> kRecreated = [] {
    std::vector<std::string> lines = {
        "CreateTexture2D(64x48 mips=1 format=28 samples=1/0 usage=0 bind=0x28 cpu=0x0) -> texture#2",
        "CreateShaderResourceView(texture#2) -> srv#1",
        "CreateRenderTargetView(texture#2) -> rtv#2",
        "CreateTexture2D(64x48 mips=1 format=45 samples=1/0 usage=0 bind=0x40 cpu=0x0) -> texture#3",
        "CreateDepthStencilView(texture#3) -> dsv#1",
    };
    for (const std::string& line : BuiltinStages("Release(vs#0)", "Release(ps#0)", true)) lines.push_back(line);
    lines.insert(lines.end(), 3, "Release(layout#0)");
    for (const std::string& line : BuiltinStages("CreateVertexShader(...", "CreatePixelShader(...", false))
        lines.push_back(line);
    lines.push_back("CreateInputLayout(POSITION0 format=6 slot=0 offset=0, NORMAL0 ...");
    lines.push_back("CreateInputLayout(POSITION0 format=6 slot=0 offset=0, COLOR0 ...");
    lines.push_back("CreateInputLayout(POSITION0 format=6 slot=0 offset=12, COLOR0 ...");
    return lines;
}();

} // namespace

TEST_F(DeviceObjectsTest, TheTableHoldsTheOwnersInTheirOrder)
{
    uint32_t count = 0;
    const DeviceObjectOwner* owners = GR_DeviceObjects_Table(&count);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back(owners[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"screen targets", "vertex builder", "user shaders", "textures",
                                               "state objects"}));
}

TEST_F(DeviceObjectsTest, ShutdownReleasesWhileTheDeviceLivesThenDropsIt)
{
    DrawOnce();
    Log().Clear();
    // Stands for the shell's window, which is destroyed after the device; never called here.
    int window = 0;
    g_GraphicsDevice.window = reinterpret_cast<IWindow*>(&window);
    GR_Shutdown();
    EXPECT_EQ(g_GraphicsDevice.window, nullptr) << "no pointer to the window outlives the device";
    EXPECT_TRUE(GfxTest_CallsMatch(
        Log().Texts(),
        {
            // Screen targets: the screen target with its depth buffer (the white texture was never bound).
            "Release(rtv#2)",
            "Release(srv#1)",
            "Release(texture#2)",
            "Release(dsv#1)",
            "Release(texture#3)",
            // Vertex builder: the ring's vertex buffer, shaders (without fog, then with it), layouts.
            "Release(buffer#1)",
            "Release(vs#1)",
            "Release(ps#1)",
            "Release(vs#2)",
            "Release(ps#2)",
            "Release(vs#3)",
            "Release(ps#3)",
            "Release(vs#4)",
            "Release(ps#4)",
            "Release(vs#5)",
            "Release(ps#5)",
            "Release(vs#6)",
            "Release(ps#6)",
            "Release(vs#7)",
            "Release(ps#7)",
            "Release(vs#8)",
            "Release(ps#8)",
            "Release(layout#2)",
            "Release(layout#3)",
            "Release(layout#1)",
            // State objects and constant buffers.
            "Release(blend#1)",
            "Release(raster#1)",
            "Release(depth#1)",
            "Release(sampler#1)",
            "Release(sampler#2)",
            "Release(sampler#3)",
            "Release(sampler#4)",
            "Release(sampler#5)",
            "Release(sampler#6)",
            "Release(sampler#7)",
            "Release(sampler#8)",
            "Release(buffer#2)",
            "Release(buffer#4)",
            "Release(buffer#5)",
            "Release(buffer#3)",
            // The swap chain and the device; every owner is released again, with no device to reach.
            "Release(rtv#1)",
            "SwapChain.Release()",
            "OMSetRenderTargets(0, none, dsv#0)",
            "Flush()",
            "Device.Release()",
        }));
    EXPECT_EQ(GR_D3D_Device, nullptr);
    EXPECT_FALSE(g_GraphicsDevice.deviceReady);
    EXPECT_EQ(GR_D3D_GetScreenTarget(), nullptr);
}

TEST_F(DeviceObjectsTest, ResetDropsTheLostDeviceAndMakesEveryOwnerAgain)
{
    DrawOnce();
    g_FramePacing.swapInterval = 0;
    Gpu_TestHooks().nextPresentResult = kGpuErrorDeviceReset;
    ASSERT_TRUE(GR_BeginFrame());
    ASSERT_TRUE(GR_EndFrame(true));
    std::vector<std::string> expected = {
        "SwapChain.Present(0, 0x0) -> 0x887A0007",
        // Nothing is released on the lost device but its back buffer's view: the owners find no
        // device and forget their handles.
        "Release(rtv#1)",
        "SwapChain.Release()",
        "OMSetRenderTargets(0, none, dsv#0)",
        "Flush()",
        "Device.Release()",
        "CreateDevice(driver=1, levels=7) -> ok",
        "OMSetRenderTargets(0, none, dsv#0)",
        "Release(rtv#0)",
        "Flush()",
        "Adapter.GetDesc() -> ok",
        "Adapter.EnumOutputs(0) -> 0x887A0002",
        "CreateSwapChain(64x48 ...",
        "SwapChain.GetBuffer(0) -> texture#1",
        "CreateRenderTargetView(texture#1) -> rtv#1",
        "GetTextureDesc(texture#1) -> 64x48 ...",
        "RSSetViewports(1, 0,0 64x48 depth 0..1)",
        "OMSetRenderTargets(1, rtv#1, dsv#0)",
        "ClearRenderTargetView(rtv#1, 0,0,0,1)",
    };
    expected.insert(expected.end(), kRecreated.begin(), kRecreated.end());
    EXPECT_TRUE(GfxTest_CallsMatch(TextsFromLast("SwapChain.Present"), expected));
    EXPECT_EQ(g_DeviceDirty, kDirtyAll) << "the state objects are built again at the next draw";
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
}

TEST_F(DeviceObjectsTest, StartUpMakesTheOwnersInTheSameOrder)
{
    GR_Shutdown();
    GfxTest_ResetGraphicsState(kWidth, kHeight);
    g_GraphicsDevice.backEnd = "record";
    Log().Clear();
    ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
    std::vector<std::string> texts = Log().Texts();
    auto first = std::find(texts.begin(), texts.end(), kRecreated.front());
    ASSERT_NE(first, texts.end());
    ASSERT_GE(size_t(texts.end() - first), kRecreated.size());
    EXPECT_TRUE(GfxTest_CallsMatch(std::vector<std::string>(first, first + ptrdiff_t(kRecreated.size())), kRecreated));
}

// The null back end: no window, no output, frames that draw nothing.
TEST(NullBackEnd, RunsFramesWithoutAWindow)
{
    GfxTest_ResetGraphicsState(64, 48);
    g_GraphicsDevice.backEnd = "null";
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
    g_FramePacing.swapInterval = 0;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(GR_BeginFrame());
        void* vertices = GR_VB_AllocVerts(ePrimTriangleStrip, nullptr, 24, 4);
        ASSERT_NE(vertices, nullptr);
        ASSERT_TRUE(GR_EndFrame(true));
    }
    EXPECT_TRUE(g_GraphicsDevice.deviceReady);
    EXPECT_EQ(g_GraphicsDevice.displayWidth, 0) << "the null device has no output";
    EXPECT_TRUE(Gpu_Recording().Calls().empty()) << "nothing is recorded";
    GR_Shutdown();
    EXPECT_EQ(GR_D3D_Device, nullptr);
}
