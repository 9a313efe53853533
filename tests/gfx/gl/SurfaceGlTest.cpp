// Surfaces, surface copies and user shaders drawn on GL, against reference images.
#include "GfxTestSupport.h"

#include "ShaderBlobWriter.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/ReadBack.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

// Runs each test inside an open frame, so the tests can bind surfaces and draw without starting
// one. What a test creates is released in TearDown, so a test that stops early leaves nothing
// behind.
class SurfaceGlTest : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        ASSERT_TRUE(GR_BeginFrame());
        // Without interpolation a copied texel keeps its exact value, which the reference images
        // depend on.
        GR_SetTextureInterpolation(false);
    }
    void TearDown() override
    {
        // Surfaces and shaders go first, while the device still exists; the base class is torn
        // down after them.
        Surface_Reset();
        Shader_FreeAll();
        GR_EndFrame(false);
        // The multisample level outlives a single test's drawing, so it is set back to none here.
        GR_D3D_SetMSAA(0);
        GraphicsDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }

    static Texture* TextureOf(int32_t surface) { return TexturePage_GetTexture(Surface_GetTexture(surface)); }

    // The surface's pixels through the read-back.
    static std::vector<Rgba> Read(int32_t surface, uint32_t width, uint32_t height)
    {
        // The returned buffer belongs to the caller and must be freed through MemoryManager. On
        // failure the result is an empty list, which callers pass on to the comparison.
        uint8_t* pixels = Surface_GetPixels(surface, 0, 0, int32_t(width), int32_t(height));
        if (!pixels) return {};
        std::vector<Rgba> out(size_t(width) * height);
        std::memcpy(out.data(), pixels, out.size() * 4);
        MemoryManager::Free(pixels);
        return out;
    }

    // A triangle in clip space of the 16-byte format.
    static void Triangle(const float xy[6], uint32_t colour)
    {
        auto* v = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, 16, 3));
        // On failure this leaves only Triangle, not the calling test, which carries on without the
        // drawing.
        ASSERT_NE(v, nullptr);
        // The coordinates are x, y pairs: vertex 2 takes xy[4] and xy[5]. The depth is 0.
        for (int i = 0; i < 3; ++i) GfxTest_Vertex16(v + 16 * i, xy[2 * i], xy[2 * i + 1], 0, colour);
        GR_VB_Flush();
    }
};

} // namespace

TEST_F(SurfaceGlTest, AMultisampledSurfaceIsResolvedIntoItsTexture)
{
    ASSERT_NE(g_GraphicsDevice.msaaSupported & 4, 0u) << "llvmpipe offers 4 samples";
    // Must come before the surface is created and bound, since the texture record is expected to
    // be multisampled once it is the target.
    GR_D3D_SetMSAA(4);
    int32_t surface = Surface_Create(16, 16, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_PushTarget(0, surface));
    ASSERT_NE(TextureOf(surface)->record->flags & kTextureRecordMultisampled, 0u);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget);
    Matrix identity = Matrix_Identity();
    // With three identity matrices the vertex positions are already clip-space positions.
    GR_SetMatrices(&identity, &identity, &identity);
    // Top left, top right and bottom left: the slanted edge cuts through pixels, so the resolved
    // image holds mixed colours along it.
    const float xy[6] = {-1, 1, 1, 1, -1, -1};
    Triangle(xy, 0xFF00FFFFu);
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_TRUE(GfxTest_CompareReference("msaa-resolved", Read(surface, 16, 16), 16, 16, 3));
}

TEST_F(SurfaceGlTest, ASurfaceCopyBlendsIntoTheBoundTarget)
{
    int32_t source = Surface_Create(8, 8, -1), destination = Surface_Create(16, 16, -1);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    // Red grows with x and green with y, so a shifted or flipped copy shows. Alpha runs from 64 in
    // column 0 to 232 in column 7, so each column blends differently with the blue.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = pixels.data() + (y * 8 + x) * 4;
            p[0] = uint8_t(x * 32);
            p[1] = uint8_t(y * 32);
            p[2] = 0;
            p[3] = uint8_t(64 + x * 24);
        }
    GR_Texture_WritePixels(pixels.data(), TextureOf(source), 0, 0, 8, 8);
    ASSERT_TRUE(Surface_PushTarget(0, destination));
    GR_D3D_Clear(0xFFC00000u, 1.0f, 0, kClearTarget); // blue: red is the low byte
    GR_SetBlendMode(0);
    g_RenderStateManager.SetRenderState(eRS_AlphaBlendEnable, 1);
    // Takes the 6 by 8 block from column 2 of the source and places it at 4, 2, covering columns 4
    // to 9 and rows 2 to 9. Source column 2, with alpha 112, lands in column 4.
    GR_D3D_CopySurface(TextureOf(destination), 4, 2, TextureOf(source), 2, 0, 6, 8);
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_TRUE(GfxTest_CompareReference("surface-copy-blended", Read(destination, 16, 16), 16, 16, 2));
}

namespace {

// Adds the offset directly in clip space. The block name, binding and input locations have to
// agree with what Blob describes.
const char kTintVertex[] = R"(#version 330
#extension GL_ARB_shading_language_420pack : require
layout(std140, binding = 0) uniform VSBuffer { vec4 gm_Offset; };
layout(location = 0) in vec3 in_Position;
layout(location = 2) in vec4 in_Colour;
out vec4 v_Colour;
void main() { gl_Position = vec4(in_Position, 1.0) + gm_Offset; v_Colour = in_Colour; }
)";

// The pixel stage's block sits at binding 8, apart from the vertex stage's at 0.
const char kTintPixel[] = R"(#version 330
#extension GL_ARB_shading_language_420pack : require
layout(std140, binding = 8) uniform PSBuffer { vec4 gm_Tint; };
in vec4 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = v_Colour * gm_Tint; }
)";

// Reads as three components what kTintVertex writes as four. Each stage is valid by itself, so the
// error appears only at the link.
const char kMismatchedPixel[] = R"(#version 330
in vec3 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = vec4(v_Colour, 1.0); }
)";

// Wraps GLSL text with the tables that describe it: one 16-byte buffer holding a single vec4 at
// offset 0, which is what Shader_GetUniform later finds by name.
std::vector<uint8_t> Blob(const char* code, bool vertex)
{
    ShaderBlobInfo info;
    if (vertex) {
        info.buffers = {{"VSBuffer", 0, 16}};
        info.variables = {{"gm_Offset", 0, 0, 16, 0, 4, 1, 0}};
        info.inputs = {{"POSITION", 0}, {"COLOR", 0}};
    } else {
        info.buffers = {{"PSBuffer", 0, 16}};
        info.variables = {{"gm_Tint", 0, 0, 16, 0, 4, 1, 0}};
    }
    // The length leaves out the terminating zero, so the blob holds the text alone.
    info.code.assign(code, code + std::strlen(code));
    return ShaderBlob_Write(info);
}

} // namespace

TEST_F(SurfaceGlTest, AGlslPairDrawsWithItsUniforms)
{
    std::vector<uint8_t> vs = Blob(kTintVertex, true), ps = Blob(kTintPixel, false);
    int index = Shader_Create(vs.data(), vs.size(), ps.data(), ps.size(), 0);
    ASSERT_GE(index, 0);
    Shader_SetCurrent(index, 0, -1);
    // An offset of 0.5 moves the triangle from x -1..0 to -0.5..0.5, and the tint turns its white
    // into full red, half green and a quarter blue. A uniform that did not arrive would change the
    // position or the colour.
    const double offset[4] = {0.5, 0, 0, 0}, tint[4] = {1, 0.5, 0.25, 1};
    ASSERT_TRUE(Shader_SetUniformF(Shader_GetUniform(index, "gm_Offset"), 4, offset));
    ASSERT_TRUE(Shader_SetUniformF(Shader_GetUniform(index, "gm_Tint"), 4, tint));
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, kClearTarget);
    const float xy[6] = {-1, 1, 0, 1, -1, -1};
    Triangle(xy, 0xFFFFFFFFu);
    Shader_SetCurrent(-1, 0, -1);
    uint32_t w = 0, h = 0;
    std::vector<Rgba> screen = ReadScreen(&w, &h);
    EXPECT_TRUE(GfxTest_CompareReference("glsl-pair", screen, w, h, 2));
}

TEST_F(SurfaceGlTest, APairThatDoesNotLinkIsAPixelStageFailure)
{
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    std::vector<uint8_t> vs = Blob(kTintVertex, true), ps = Blob(kMismatchedPixel, false);
    // The link failure is reported as -2, the code for the pixel stage, and the count below shows
    // that no half-made shader stays registered.
    EXPECT_EQ(Shader_Create(vs.data(), vs.size(), ps.data(), ps.size(), 0), -2);
    EXPECT_FALSE(debug.GetText().empty()) << "the driver's link log";
    EXPECT_EQ(Shader_Count(), 0);
}
