// The built-in shader pairs: fog, alpha test and per-vertex lighting, drawn headless.
#include "GfxTestSupport.h"

#include "gfx/BuiltinShaders.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Lights.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/StateObjects.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <bit>
#include <cstring>

namespace {

// Draws full-screen quads through the built-in shader pairs and compares the pixels read back with
// colours worked out by hand or with an earlier picture. The fixture opens a frame on a black
// target with blending off and lights cleared, so each test starts from the same globals and sets
// only the states it is about. The quad helpers fill a vertex batch and flush it, and the
// comparison then reads the screen target. One test binds its shaders and buffers straight on the
// context, and the last needs no device.
class BuiltinShaderTest : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
        // Clip space is world space, except that depth is z / 300.
        Matrix identity = Matrix_Identity();
        Matrix projection = Matrix_Identity();
        // Only depth is scaled, which keeps quads up to z = 300 inside the clip volume while fog
        // and lights still work in world units. A quad at z = 150 lands at depth 0.5 but is fogged
        // as 150 units away.
        projection.m[10] = 1.0f / 300.0f;
        GR_SetMatrices(&identity, &identity, &projection);
        // With blending off, the alpha a shader outputs is what reaches the target, so tests can
        // expect values such as 129 or 128 in the alpha channel.
        g_RenderStateManager.SetRenderState(eRS_AlphaBlendEnable, 0);
        // Lights and ambient colour are globals written directly, so GR_Lights_Changed must follow
        // any such write before the next lit draw.
        for (Light& light : g_Lights) light = Light{};
        std::memset(g_AmbientColour, 0, sizeof g_AmbientColour);
        GR_Lights_Changed();
    }
    void TearDown() override
    {
        // The frame opened in SetUp has to be closed while the device still exists, because the
        // base TearDown shuts it down.
        GR_EndFrame(false);
        for (Light& light : g_Lights) light = Light{};
        GraphicsDeviceFixture::TearDown();
    }

    // A quad over the whole target at depth z, in the 16-byte format.
    void DrawQuad16(float z, uint32_t colour)
    {
        // The strip order is top left, top right, bottom left, bottom right, so vertices 0-1-2 and
        // 1-2-3 form the two triangles that cover the target. This format carries no texture
        // coordinates, hence the null texture.
        auto* v = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, nullptr, 16, 4));
        // A fatal assertion leaves only this helper, not the calling test, which goes on to its
        // pixel check.
        ASSERT_NE(v, nullptr);
        GfxTest_Vertex16(v, -1, 1, z, colour);
        GfxTest_Vertex16(v + 16, 1, 1, z, colour);
        GfxTest_Vertex16(v + 32, -1, -1, z, colour);
        GfxTest_Vertex16(v + 48, 1, -1, z, colour);
        // Flushing here draws the quad under the states set before the call, so a test may change
        // a state straight afterwards.
        GR_VB_Flush();
    }

    // The same in the 36-byte format, facing -z.
    void DrawQuad36(float z, uint32_t colour)
    {
        // The normal points at the side where the point light test places its light, at a smaller
        // z than the quad.
        const float normal[3] = {0, 0, -1};
        auto* v = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, nullptr, 36, 4));
        ASSERT_NE(v, nullptr);
        GfxTest_Vertex36(v, -1, 1, z, normal, colour, 0, 0);
        GfxTest_Vertex36(v + 36, 1, 1, z, normal, colour, 1, 0);
        GfxTest_Vertex36(v + 72, -1, -1, z, normal, colour, 0, 1);
        GfxTest_Vertex36(v + 108, 1, -1, z, normal, colour, 1, 1);
        GR_VB_Flush();
    }

    // A quad over the whole target at depth z with a colour per corner and texture coordinates
    // 0..1, in the 16, 24 or 36-byte format.
    void DrawCornerQuad(int stride, Texture* texture, float z)
    {
        // Each row holds x, y, u, v.
        const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
        // Colours are packed with red in the lowest byte: 0xFF2040F0 is red 0xF0, green 0x40, blue
        // 0x20, alpha 0xFF. Different corners give a gradient, so errors in interpolation show up
        // too.
        const uint32_t colours[4] = {0xFF2040F0, 0xC0F08020, 0xFF10E060, 0x80FFFFFF};
        const float normal[3] = {0, 0, -1};
        auto* v = static_cast<uint8_t*>(
            GR_VB_AllocVerts(ePrimTriangleStrip, stride == 16 ? nullptr : texture, uint32_t(stride), 4));
        ASSERT_NE(v, nullptr);
        // The pointer moves on by the stride for each corner. A stride other than 16, 24 or 36
        // would leave the allocated vertices unwritten.
        for (int i = 0; i < 4; ++i, v += stride) {
            const float* c = corners[i];
            if (stride == 16) GfxTest_Vertex16(v, c[0], c[1], z, colours[i]);
            if (stride == 24) GfxTest_Vertex24(v, c[0], c[1], z, colours[i], c[2], c[3]);
            if (stride == 36) GfxTest_Vertex36(v, c[0], c[1], z, normal, colours[i], c[2], c[3]);
        }
        GR_VB_Flush();
    }

    ::testing::AssertionResult ScreenIs(const char* name, Rgba colour, int tolerance = 2)
    {
        uint32_t w = 0, h = 0;
        std::vector<Rgba> pixels = ReadScreen(&w, &h);
        return GfxTest_ComparePixels(
            name, pixels, w, h, [colour](uint32_t, uint32_t) { return colour; }, tolerance);
    }
};

} // namespace

TEST_F(BuiltinShaderTest, FogIsHalfWayAtTheMiddleOfItsRange)
{
    g_RenderStateManager.SetRenderState(eRS_FogEnable, 1);
    g_RenderStateManager.SetRenderState(eRS_FogColor, 0x00FF0000); // blue
    // Render states hold 32-bit integers, so a float distance is passed as its bit pattern; a
    // plain conversion would store a different value.
    g_RenderStateManager.SetRenderState(eRS_FogStart, std::bit_cast<uint32_t>(100.0f));
    g_RenderStateManager.SetRenderState(eRS_FogEnd, std::bit_cast<uint32_t>(200.0f));
    DrawQuad16(150.0f, 0xFF0000FF);
    // The factor is (150 - 100) / (200 - 100) = 0.5, so red and blue each end at 127.5, within the
    // tolerance of 128. Alpha is not fogged.
    EXPECT_TRUE(ScreenIs("fog-150", Rgba{128, 0, 128, 255}, 2));
    DrawQuad16(50.0f, 0xFF0000FF);
    EXPECT_TRUE(ScreenIs("fog-50", Rgba{255, 0, 0, 255})) << "the factor clamps to 0 before the fog starts";
    g_RenderStateManager.SetRenderState(eRS_FogEnable, 0);
    // Back at 150, where fog would have mixed in half blue, pure green shows that the switch
    // itself took effect.
    DrawQuad16(150.0f, 0xFF00FF00);
    EXPECT_TRUE(ScreenIs("no-fog", Rgba{0, 255, 0, 255}));
}

TEST_F(BuiltinShaderTest, FogOffDrawsExactlyWhatFogThatHasNotStartedDraws)
{
    // With fog off each pair is drawn without its fog term; every pixel must match the pair with
    // fog whose factor is 0 (the fog starts far behind the quad), lit or not, textured or not.
    uint8_t pattern[4 * 4 * 4];
    // The bytes wrap at 256 (90, 127, 164, 201, 238, 19, ...), so neighbouring texels differ in
    // every channel.
    for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = uint8_t(i * 37 + 90);
    Texture* texture = GR_Texture_CreateFromRGBA(pattern, 4, 4, nullptr);
    ASSERT_NE(texture, nullptr);
    // Some ambient light keeps the lit case from being black, which would match with or without
    // fog.
    g_AmbientColour[0] = g_AmbientColour[1] = g_AmbientColour[2] = 0.25f;
    g_Lights[0] = Light{true, eLightDirectional, {0.3f, -0.2f, 0.9f}, 0.0f, {0.8f, 0.6f, 0.4f, 1}};
    GR_Lights_Changed();
    g_RenderStateManager.SetRenderState(eRS_FogColor, 0x00FF0000);
    // For the quad at z = 10 the factor is (10 - 1000) / 1000 = -0.99, which clamps to 0.
    g_RenderStateManager.SetRenderState(eRS_FogStart, std::bit_cast<uint32_t>(1000.0f));
    g_RenderStateManager.SetRenderState(eRS_FogEnd, std::bit_cast<uint32_t>(2000.0f));
    struct Case {
        const char* name;
        int stride;
        bool lit;
        int pair;
    };
    // The pair in each row must be the one that its stride and lighting flag select when drawing,
    // or the handle check below would look at other shaders than the draw uses.
    const Case cases[] = {{"fog-off-16", 16, false, eBuiltin16},
                          {"fog-off-24", 24, false, eBuiltin24},
                          {"fog-off-36", 36, false, eBuiltin36Unlit},
                          {"fog-off-36-lit", 36, true, eBuiltin36Lit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_SetLighting(c.lit);
        GpuVertexShaderHandle withFog, withoutFog;
        GpuPixelShaderHandle pixelWithFog, pixelWithoutFog;
        GR_VB_GetBuiltinStages(c.pair, true, &withFog, &pixelWithFog);
        GR_VB_GetBuiltinStages(c.pair, false, &withoutFog, &pixelWithoutFog);
        // If both requests gave the same shaders, the pixel comparison would pass without proving
        // anything.
        EXPECT_NE(withFog.id, withoutFog.id);
        EXPECT_NE(pixelWithFog.id, pixelWithoutFog.id);
        g_RenderStateManager.SetRenderState(eRS_FogEnable, 1);
        DrawCornerQuad(c.stride, texture, 10.0f);
        uint32_t w = 0, h = 0;
        // The fogged picture must be copied out now, since the second quad covers the whole
        // target.
        const std::vector<Rgba> fogged = ReadScreen(&w, &h);
        ASSERT_EQ(fogged.size(), size_t(w) * h);
        const Rgba first = fogged.front(), last = fogged.back();
        EXPECT_FALSE(first.r == last.r && first.g == last.g && first.b == last.b) << "the picture has no gradient";
        g_RenderStateManager.SetRenderState(eRS_FogEnable, 0);
        DrawCornerQuad(c.stride, texture, 10.0f);
        const std::vector<Rgba> plain = ReadScreen();
        // Tolerance 0: leaving out the fog term may not change even the rounding.
        EXPECT_TRUE(GfxTest_ComparePixels(
            c.name, plain, w, h, [&](uint32_t x, uint32_t y) { return fogged[size_t(y) * w + x]; }, 0));
    }
    GR_SetLighting(false);
    // Nothing batched may still refer to the texture when it is freed.
    GR_VB_Flush();
    GR_Texture_Free(texture);
}

TEST_F(BuiltinShaderTest, AlphaTestThroughTheRenderStates)
{
    // Reference 128 is 128 / 255: a vertex alpha of 128 is discarded, 129 drawn.
    g_RenderStateManager.SetRenderState(eRS_AlphaTestEnable, 1);
    g_RenderStateManager.SetRenderState(eRS_AlphaRef, 128);
    // Alpha 0x80 equals the reference and the test keeps only greater values, so the cleared black
    // with alpha 255 remains.
    DrawQuad16(10.0f, 0x800000FF);
    EXPECT_TRUE(ScreenIs("alpha-128", Rgba{0, 0, 0, 255}));
    DrawQuad16(10.0f, 0x810000FF);
    EXPECT_TRUE(ScreenIs("alpha-129", Rgba{255, 0, 0, 129}));
}

TEST_F(BuiltinShaderTest, AlphaTestDiscardsAtTheReferenceAndKeepsAbove)
{
    // Exact alphas need a float texture and an exact reference: drawn with pair 24 directly.
    GR_VB_Flush();
    Texture* screen = GR_D3D_GetScreenTarget();
    ASSERT_TRUE(GR_Texture_Prepare(screen));
    // An 8-bit alpha cannot hold one half: 127 / 255 is below it and 128 / 255 above. A float
    // texel of 0.5 meets the reference exactly, and 0.51 lies just over it.
    const float texels[] = {1, 1, 1, 0.5f, 1, 1, 1, 0.51f};
    GpuTexture2DDesc desc;
    desc.width = 2;
    desc.height = 1;
    desc.format = GpuFormat::R32G32B32A32Float;
    desc.bindFlags = kGpuBindShaderResource;
    GpuSubresourceData data{texels, sizeof texels};
    GpuTextureHandle texture;
    ASSERT_EQ(GR_D3D_Device->CreateTexture2D(desc, &data, &texture), kGpuOk);
    GpuShaderResourceViewHandle view;
    ASSERT_EQ(GR_D3D_Device->CreateShaderResourceView(texture, &view), kGpuOk);
    GpuSamplerDesc samplerDesc;
    samplerDesc.filter = 0;
    GpuSamplerStateHandle sampler;
    ASSERT_EQ(GR_D3D_Device->CreateSamplerState(samplerDesc, &sampler), kGpuOk);

    MatrixConstants matrices{};
    // With all three matrices identity, the vertex positions are clip coordinates, so z = 0.5
    // below is the depth itself, not divided by 300.
    for (float* m : {matrices.world, matrices.worldView, matrices.worldViewProjection})
        std::memcpy(m, Matrix_Identity().m, 64);
    VertexMaterialConstants vertexMaterial{0, 0, 0, 1};
    PixelMaterialConstants pixelMaterial{};
    pixelMaterial.alphaTestEnable = 1;
    pixelMaterial.alphaRef = 0.5f;
    // The order matters to the bindings further down: the first two go to vertex slots 0 and 1,
    // the third to pixel slot 0.
    GpuBufferHandle buffers[3];
    const void* contents[3] = {&matrices, &vertexMaterial, &pixelMaterial};
    const uint32_t sizes[3] = {sizeof matrices, sizeof vertexMaterial, sizeof pixelMaterial};
    for (int i = 0; i < 3; ++i) {
        GpuBufferDesc bufferDesc;
        bufferDesc.byteWidth = sizes[i];
        bufferDesc.bindFlags = kGpuBindConstantBuffer;
        GpuSubresourceData initial{contents[i], 0};
        ASSERT_EQ(GR_D3D_Device->CreateBuffer(bufferDesc, &initial, &buffers[i]), kGpuOk);
    }
    uint8_t vertices[4 * 24];
    GfxTest_Vertex24(vertices, -1, 1, 0.5f, 0xFFFFFFFF, 0, 0);
    GfxTest_Vertex24(vertices + 24, 1, 1, 0.5f, 0xFFFFFFFF, 1, 0);
    GfxTest_Vertex24(vertices + 48, -1, -1, 0.5f, 0xFFFFFFFF, 0, 1);
    GfxTest_Vertex24(vertices + 72, 1, -1, 0.5f, 0xFFFFFFFF, 1, 1);
    GpuBufferDesc vertexDesc;
    vertexDesc.byteWidth = sizeof vertices;
    vertexDesc.bindFlags = kGpuBindVertexBuffer;
    GpuSubresourceData vertexData{vertices, 0};
    GpuBufferHandle vertexBuffer;
    ASSERT_EQ(GR_D3D_Device->CreateBuffer(vertexDesc, &vertexData, &vertexBuffer), kGpuOk);

    IGpuContext& context = *GR_D3D_Context;
    uint32_t stride = 24, offset = 0;
    context.IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context.IASetInputLayout(g_BuiltinShaders.layout24);
    context.IASetPrimitiveTopology(GpuTopology::TriangleStrip);
    context.VSSetShader(g_BuiltinShaders.vertex[eBuiltin24]);
    context.PSSetShader(g_BuiltinShaders.pixel[eBuiltin24]);
    context.VSSetConstantBuffers(0, 2, buffers);
    context.PSSetConstantBuffers(0, 1, &buffers[2]);
    context.PSSetShaderResources(0, 1, &view);
    context.PSSetSamplers(0, 1, &sampler);
    context.OMSetBlendState({}, nullptr, 0xFFFFFFFF);
    // No render target or viewport is set here; the draw goes to those the open frame left bound,
    // and the read-back of the screen target depends on that.
    context.Draw(4, 0);

    uint32_t w = 0, h = 0;
    std::vector<Rgba> pixels = GfxTest_ReadTexture(*GR_D3D_Device, screen->record->texture, &w, &h);
    // The left half samples alpha 0.5, which is not above the reference, and keeps the clear
    // colour. The right half samples 0.51, and 0.51 * 255 = 130.05 is stored as 130.
    EXPECT_TRUE(GfxTest_ComparePixels("alpha-exact", pixels, w, h, [w](uint32_t x, uint32_t) {
        return x < w / 2 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 130};
    }));

    for (GpuBufferHandle buffer : buffers) GR_D3D_Device->Release(buffer);
    GR_D3D_Device->Release(vertexBuffer);
    GR_D3D_Device->Release(sampler);
    GR_D3D_Device->Release(view);
    GR_D3D_Device->Release(texture);
    g_DeviceDirty = kDirtyAll; // the built-in path's own bindings were replaced
}

TEST_F(BuiltinShaderTest, PointLightReachesJustShortOfItsRange)
{
    GR_SetLighting(true);
    struct Case {
        const char* name;
        float distance;
        Rgba expected;
    };
    const Case cases[] = {
        {"light-99.9", 99.9f, Rgba{255, 255, 255, 255}},
        {"light-100", 100.0f, Rgba{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The light sits straight in front of the quad, at z = -89.9 or -90. At the corners, where
        // lighting is evaluated, the distance is about 99.91 in the first case and 100.01 in the
        // second, on either side of the range of 100. Full white just inside shows that this light
        // does not fade with distance.
        g_Lights[0] = Light{true, eLightPoint, {0, 0, 10.0f - c.distance}, 100.0f, {1, 1, 1, 1}};
        GR_Lights_Changed();
        DrawQuad36(10.0f, 0xFFFFFFFF);
        EXPECT_TRUE(ScreenIs(c.name, c.expected, 2));
    }
}

TEST_F(BuiltinShaderTest, BlackAmbientWithoutLightsDrawsBlackAndKeepsAlpha)
{
    GR_SetLighting(true);
    // SetUp left ambient and lights at zero, so red, green and blue vanish, while alpha 0x80 comes
    // through as 128.
    DrawQuad36(10.0f, 0x80326496);
    EXPECT_TRUE(ScreenIs("lit-black", Rgba{0, 0, 0, 128}));
    // With lighting off the lit shaders are not chosen and the colour passes unchanged.
    GR_SetLighting(false);
    DrawQuad36(10.0f, 0x80326496);
    EXPECT_TRUE(ScreenIs("unlit", Rgba{0x96, 0x64, 0x32, 128}));
}

TEST(BuiltinShaderSelection, ByStrideOrUsageMask)
{
    // A non-zero stride decides by itself here, and with stride 0 the usage mask does. The last
    // argument asks for lighting and picks between the two 36-byte pairs.
    EXPECT_EQ(GR_VB_SelectBuiltinShader(16, 0, false), eBuiltin16);
    EXPECT_EQ(GR_VB_SelectBuiltinShader(0, 0x16, false), eBuiltin24);
    EXPECT_EQ(GR_VB_SelectBuiltinShader(36, 0, true), eBuiltin36Lit);
    // This mask differs from 0x16 only by the bit 0x08, which moves the choice from the 24-byte to
    // the 36-byte format.
    EXPECT_EQ(GR_VB_SelectBuiltinShader(0, 0x1E, false), eBuiltin36Unlit);
    // The result -1 means that no built-in pair fits; it must be checked before the result is used
    // as an index into the shader tables.
    EXPECT_EQ(GR_VB_SelectBuiltinShader(20, 0x7, false), -1);
}
