#pragma once
// GfxTestSupport: a headless window with a GL device, read-back and pixel comparison with a
// diff image on failure.

#include "GfxTestCommon.h"
#include "platform/Gpu.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

// The one test window; made on first use, kept for the run (a GL context per test is cheap,
// a window per test is not).
IWindow& GfxTest_Window();

// Pixels of a texture's top level as RGBA rows from the top, whatever its byte order.
std::vector<Rgba> GfxTest_ReadTexture(IGpuDevice& device, GpuTextureHandle texture, uint32_t* width = nullptr,
                                      uint32_t* height = nullptr, uint32_t level = 0);

// Compares every pixel with expected(x, y) within a per-channel tolerance. On failure writes
// <name>.actual.ppm and <name>.diff.ppm (mismatches in red) under gfx-failures/ and reports
// the first mismatch.
::testing::AssertionResult GfxTest_ComparePixels(const std::string& name, const std::vector<Rgba>& actual,
                                                 uint32_t width, uint32_t height,
                                                 const std::function<Rgba(uint32_t, uint32_t)>& expected,
                                                 int tolerance = 2);

// Compares with the reference image tests/gfx/gl/reference/<name>.pam (RGBA) within the
// tolerance, writing the diff images of GfxTest_ComparePixels on failure. With the environment
// variable GFX_UPDATE_REFERENCES set, the image is written instead (and the test fails, so a
// reference is never made by accident).
::testing::AssertionResult GfxTest_CompareReference(const std::string& name, const std::vector<Rgba>& actual,
                                                    uint32_t width, uint32_t height, int tolerance = 2);

// One pixel of a surface, read back.
Rgba GfxTest_SurfacePixel(int32_t surface, int32_t x, int32_t y);

// A colour within tolerance of another, for single-pixel checks.
::testing::AssertionResult GfxTest_Near(Rgba actual, Rgba expected, int tolerance = 2);

// A position + texture-coordinate shader pair sampling unit 0: POSITION float3 at 0, TEXCOORD
// float2 at 12 (20-byte vertices).
extern const char kTexturedVertex[];
extern const char kTexturedPixel[];

// A device on the test window, with a target texture and its view for drawing into.
class GpuDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A width x height RGBA target, bound with a viewport over it.
    void MakeTarget(uint32_t width, uint32_t height, bool withDepth = false);
    // A position + colour shader pair: POSITION float3 at 0, COLOR unorm4 at 12 (16-byte vertices).
    void UseColourShader();
    // Draws vertices of the colour layout with the given topology.
    void DrawColour(GpuTopology topology, const std::vector<float>& xyz, const std::vector<uint32_t>& colours);
    std::vector<Rgba> ReadTarget() { return GfxTest_ReadTexture(*m_device, m_target); }

    std::unique_ptr<IGpuDevice> m_device;
    IGpuContext* m_context = nullptr;
    GpuTextureHandle m_target;
    GpuRenderTargetViewHandle m_targetView;
    GpuTextureHandle m_depth;
    GpuDepthStencilViewHandle m_depthView;
    uint32_t m_width = 0, m_height = 0;
    GpuVertexShaderHandle m_vs;
    GpuPixelShaderHandle m_ps;
    GpuInputLayoutHandle m_layout;
    GpuBufferHandle m_vertices;
    uint32_t m_glErrorsAtStart = 0;
};

// The graphics device started on the test window (GR_D3D_Init) and shut down after the test.
class GraphicsDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads the screen target, after flushing the batch.
    std::vector<Rgba> ReadScreen(uint32_t* width = nullptr, uint32_t* height = nullptr);
    // Reads the swap chain's back buffer.
    std::vector<Rgba> ReadBackBuffer(uint32_t* width = nullptr, uint32_t* height = nullptr);

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    uint32_t m_glErrorsAtStart = 0;
};
