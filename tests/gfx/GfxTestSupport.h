#pragma once
// GfxTestSupport: a headless window with a GL device, read-back and pixel comparison with a
// diff image on failure, and a context that records the calls made through it.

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
CWindow& GfxTest_Window();

// Pixels of a texture's top level as RGBA rows from the top, whatever its byte order.
std::vector<Rgba> GfxTest_ReadTexture(IGpuDevice& device, GpuTextureHandle texture, uint32_t* width = nullptr,
                                      uint32_t* height = nullptr);

// Compares every pixel with expected(x, y) within a per-channel tolerance. On failure writes
// <name>.actual.ppm and <name>.diff.ppm (mismatches in red) under gfx-failures/ and reports
// the first mismatch.
::testing::AssertionResult GfxTest_ComparePixels(const std::string& name, const std::vector<Rgba>& actual, uint32_t width,
                                                 uint32_t height, const std::function<Rgba(uint32_t, uint32_t)>& expected,
                                                 int tolerance = 2);

// A colour within tolerance of another, for single-pixel checks.
::testing::AssertionResult GfxTest_Near(Rgba actual, Rgba expected, int tolerance = 2);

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

// Records the context calls the graphics device makes (for state-object tests) and passes
// each on to the real context.
class CRecordingContext final : public IGpuContext {
public:
    explicit CRecordingContext(IGpuContext& inner) : m_inner(inner) {}

    struct Samplers {
        uint32_t start, count;
    };
    std::vector<Samplers> samplerCalls;
    std::vector<uint32_t> updates; // ids of the buffers updated
    std::vector<uint32_t> vsConstantSlots, psConstantSlots;
    int blendSets = 0, depthSets = 0, rasterSets = 0;

    GpuResult Map(GpuBufferHandle b, GpuMap t, GpuMappedSubresource* m) override { return m_inner.Map(b, t, m); }
    void Unmap(GpuBufferHandle b) override { m_inner.Unmap(b); }
    GpuResult Map(GpuTextureHandle t, uint32_t s, GpuMap type, GpuMappedSubresource* m) override { return m_inner.Map(t, s, type, m); }
    void Unmap(GpuTextureHandle t, uint32_t s) override { m_inner.Unmap(t, s); }
    void UpdateSubresource(GpuBufferHandle b, const GpuBox* box, const void* data) override;
    void UpdateSubresource(GpuTextureHandle t, uint32_t s, const GpuBox* box, const void* d, uint32_t p) override
    {
        m_inner.UpdateSubresource(t, s, box, d, p);
    }
    void CopySubresourceRegion(GpuTextureHandle d, uint32_t ds, uint32_t x, uint32_t y, GpuTextureHandle s, uint32_t ss,
                               const GpuBox* b) override
    {
        m_inner.CopySubresourceRegion(d, ds, x, y, s, ss, b);
    }
    void ResolveSubresource(GpuTextureHandle d, uint32_t ds, GpuTextureHandle s, uint32_t ss, GpuFormat f) override
    {
        m_inner.ResolveSubresource(d, ds, s, ss, f);
    }
    void IASetInputLayout(GpuInputLayoutHandle l) override { m_inner.IASetInputLayout(l); }
    void IASetVertexBuffers(uint32_t s, uint32_t c, const GpuBufferHandle* b, const uint32_t* st, const uint32_t* o) override
    {
        m_inner.IASetVertexBuffers(s, c, b, st, o);
    }
    void IASetPrimitiveTopology(GpuTopology t) override { m_inner.IASetPrimitiveTopology(t); }
    void VSSetShader(GpuVertexShaderHandle s) override { m_inner.VSSetShader(s); }
    void PSSetShader(GpuPixelShaderHandle s) override { m_inner.PSSetShader(s); }
    void VSSetConstantBuffers(uint32_t s, uint32_t c, const GpuBufferHandle* b) override
    {
        vsConstantSlots.push_back(s);
        m_inner.VSSetConstantBuffers(s, c, b);
    }
    void PSSetConstantBuffers(uint32_t s, uint32_t c, const GpuBufferHandle* b) override
    {
        psConstantSlots.push_back(s);
        m_inner.PSSetConstantBuffers(s, c, b);
    }
    void PSSetShaderResources(uint32_t s, uint32_t c, const GpuShaderResourceViewHandle* v) override { m_inner.PSSetShaderResources(s, c, v); }
    void PSSetSamplers(uint32_t s, uint32_t c, const GpuSamplerStateHandle* h) override
    {
        samplerCalls.push_back({s, c});
        m_inner.PSSetSamplers(s, c, h);
    }
    void OMSetRenderTargets(uint32_t c, const GpuRenderTargetViewHandle* v, GpuDepthStencilViewHandle d) override
    {
        m_inner.OMSetRenderTargets(c, v, d);
    }
    void OMSetBlendState(GpuBlendStateHandle s, const float f[4], uint32_t m) override
    {
        ++blendSets;
        m_inner.OMSetBlendState(s, f, m);
    }
    void OMSetDepthStencilState(GpuDepthStencilStateHandle s, uint32_t r) override
    {
        ++depthSets;
        m_inner.OMSetDepthStencilState(s, r);
    }
    void RSSetState(GpuRasterizerStateHandle s) override
    {
        ++rasterSets;
        m_inner.RSSetState(s);
    }
    void RSSetViewports(uint32_t c, const GpuViewport* v) override { m_inner.RSSetViewports(c, v); }
    void RSSetScissorRects(uint32_t c, const GpuRect* r) override { m_inner.RSSetScissorRects(c, r); }
    void ClearRenderTargetView(GpuRenderTargetViewHandle v, const float c[4]) override { m_inner.ClearRenderTargetView(v, c); }
    void ClearDepthStencilView(GpuDepthStencilViewHandle v, uint32_t f, float d, uint8_t s) override
    {
        m_inner.ClearDepthStencilView(v, f, d, s);
    }
    void Draw(uint32_t c, uint32_t s) override { m_inner.Draw(c, s); }
    void Flush() override { m_inner.Flush(); }

    void Clear()
    {
        samplerCalls.clear();
        updates.clear();
        vsConstantSlots.clear();
        psConstantSlots.clear();
        blendSets = depthSets = rasterSets = 0;
    }

private:
    IGpuContext& m_inner;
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

// Vertex writers for the built-in strides.
void GfxTest_Vertex16(uint8_t* out, float x, float y, float z, uint32_t colour);
void GfxTest_Vertex24(uint8_t* out, float x, float y, float z, uint32_t colour, float u, float v);
void GfxTest_Vertex36(uint8_t* out, float x, float y, float z, const float normal[3], uint32_t colour, float u, float v);
