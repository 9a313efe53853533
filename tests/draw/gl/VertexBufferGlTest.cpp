// A vertex buffer of a user format (2D position, colour and a weight the built-in shaders cannot
// draw) drawn on llvmpipe with a game shader compiled by the packer and read from its SHDR
// chunk, against a reference image: unfrozen and frozen give the same picture.
#include "GfxTestSupport.h"
#include "../ShaderTestSupport.h"
#include "ShaderWriter.h"
#include "core/MemoryManager.h"
#include "draw/DrawShapes.h"
#include "draw/LightTable.h"
#include "draw/ShaderAsset.h"
#include "draw/VertexBuffer.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

// Side in pixels of the square target. Both draw helpers read back kSide * kSide pixels of 4 bytes
// each, 64 * 64 * 4 = 16384 bytes.
constexpr int kSide = 64;

// The position stands left of the matrix, so it is multiplied as a row vector; swapping the
// operands would use the transpose. The weight scales only rgb, so a vertex of weight 0 is black
// but keeps its alpha.
constexpr const char* kVertex = R"(#version 330 core
in vec2 in_Position;
in vec4 in_Colour;
in float in_Weight;
out vec4 v_colour;
uniform mat4 tw_Matrices[5];
void main()
{
    gl_Position = vec4(in_Position, 0.0, 1.0) * tw_Matrices[4];
    v_colour = vec4(in_Colour.rgb * in_Weight, in_Colour.a);
}
)";

// A uniform that was never set reads as zero in GL, so a lost u_tint would turn the shapes black
// and fail the reference comparison.
constexpr const char* kFragment = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
uniform vec4 u_tint;
void main()
{
    o_colour = v_colour * u_tint;
}
)";

// Each test starts with a frame open, the vertex hooks installed and sh_weighted loaded as asset
// 0. A test that needs another shader packs its own and loads it over m_image.
class VertexBufferGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        // The hooks are shared state that outlives the fixture, so TearDown puts default ones
        // back. They have to be in place before a test writes its first vertex.
        VertexDirect_Hooks().findTarget = VertexBuffer_FindWriteTarget;
        VertexDirect_Hooks().grow = VertexBuffer_Grow;
        ASSERT_TRUE(GR_BeginFrame());
        std::vector<PackShader> shaders(1);
        shaders[0].name = "sh_weighted";
        Pack_CompileShaderTexts(kVertex, kFragment, &shaders[0]);
        m_image = PackShaders(shaders);
        ASSERT_TRUE(LoadShaders(m_image));
        ASSERT_EQ(Shader_AssetCount(), 1);
        // LoadShaders can succeed although the driver refused a shader; the refusal is only kept
        // in the asset's errorText, hence this separate check.
        ASSERT_TRUE(Shader_GetAsset(0)->source.errorText.empty()) << Shader_GetAsset(0)->source.errorText;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT stopped SetUp halfway. Buffers, shaders,
        // formats and surfaces are released while the frame is still open, before the base class
        // tears down its part.
        VertexBuffer_FreeAll();
        VertexDirect_Hooks() = VertexDirectHooks{};
        Shader_FreeAssets();
        Shader_FreeAll();
        VertexFormat_Reset();
        Surface_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }

    // The buffer drawn with the shader into a fresh surface, read back.
    std::vector<Rgba> Draw(VertexBuffer* buffer)
    {
        // The checks in this helper are EXPECTs because GoogleTest's ASSERT macros need a function
        // returning void; after a failure it carries on.
        const int32_t surface = Surface_Create(kSide, kSide, -1);
        EXPECT_GE(surface, 0);
        EXPECT_TRUE(Surface_PushTarget(0, surface));
        GR_SetView2D(0, 0, float(kSide), float(kSide), 0);
        GR_Draw_Clear(0xFF000000);
        // The pending shader becomes current only in Shader_ApplyCurrent, and the uniform is
        // looked up through the current index, so the lookup has to follow both calls.
        Shader_SetPending(Shader_GetAsset(0));
        Shader_ApplyCurrent();
        const int tint = Shader_GetUniform(Shader_GetCurrentIndex(), "u_tint");
        // Halves green and leaves the other channels alone, so the picture also shows whether the
        // uniform arrived.
        const double values[4] = {1.0, 0.5, 1.0, 1.0};
        Shader_SetUniformF(tint, 4, values);
        VertexBuffer_SubmitCore(buffer, ePrimTriangleList, nullptr, true);
        Shader_SetPending(nullptr);
        Shader_ApplyCurrent();
        // The flush comes before the target is popped, so that everything drawn has landed in this
        // surface when it is read.
        GR_VB_Flush();
        EXPECT_TRUE(Surface_PopTarget());
        uint8_t* pixels = Surface_GetPixels(surface, 0, 0, kSide, kSide);
        std::vector<Rgba> out(size_t(kSide) * kSide);
        // The pixels belong to the caller and are freed below. Without them the result stays all
        // zero, which differs from the opaque black of the clear.
        if (pixels) std::memcpy(out.data(), pixels, out.size() * 4);
        MemoryManager::Free(pixels);
        Surface_Free(surface, true);
        return out;
    }

    std::vector<uint8_t> m_image;
};

// Appends one vertex. The three writes must follow the order of the format's elements; the weight
// has no writer of its own here, so it goes in as the 4 raw bytes of a float.
void Vertex(double vb, double x, double y, double colour, double weight)
{
    twl::VertexFast_Position(vb, x, y);
    twl::VertexFast_Colour(vb, colour, 1);
    const float w = float(weight);
    VertexDirect_Store(vb, &w, 4);
}

TEST_F(VertexBufferGl, AUserFormatDrawnWithAGameShaderFrozenAndUnfrozenAlike)
{
    VertexFormat_Begin("test");
    VertexFormat_Add("test", eVET_Float2, eVU_Position);
    VertexFormat_Add("test", eVET_Colour, eVU_Colour);
    // The weight is declared with a texture coordinate usage, though the shader reads it as
    // in_Weight.
    VertexFormat_Add("test", eVET_Float1, eVU_TexCoord);
    const double format = VertexFormat_End();
    const double vb = VertexBuffer_Create(256);
    VertexFast_Begin(vb, format);
    // A weighted triangle over a corner, and a square in two triangles of full weight.
    Vertex(vb, 2, 2, 0xFFFFFF, 1);
    // Green at this corner is 255 * 0.5 for the weight * 0.5 for the tint, about 64. The next
    // corner has weight 0, so the triangle fades to black towards it.
    Vertex(vb, 40, 2, 0x00FFFF, 0.5);
    Vertex(vb, 2, 40, 0xFF00FF, 0);
    Vertex(vb, 30, 30, 0x0000FF, 1);
    Vertex(vb, 62, 30, 0x0000FF, 1);
    Vertex(vb, 30, 62, 0x00FF00, 1);
    // A triangle list shares no vertices, so the two ends of the diagonal are written again, with
    // the same colours to keep the gradient unbroken across it.
    Vertex(vb, 62, 30, 0x0000FF, 1);
    Vertex(vb, 62, 62, 0xFF0000, 1);
    Vertex(vb, 30, 62, 0x00FF00, 1);
    VertexFast_End(vb);
    VertexBuffer* buffer = VertexBuffer_Get(int32_t(vb));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->vertexCount, 9);
    EXPECT_TRUE(GfxTest_CompareReference("vertex-buffer-shader", Draw(buffer), kSide, kSide, 2));
    // Freeze answers 0.0 on success; asserting it keeps the second comparison from merely
    // repeating the unfrozen draw.
    ASSERT_EQ(VertexBuffer_Freeze(buffer), 0.0);
    EXPECT_TRUE(GfxTest_CompareReference("vertex-buffer-shader", Draw(buffer), kSide, kSide, 2));
}

} // namespace

namespace {

// Ambient is added after the vertex colour is multiplied in, so a face no light reaches still
// shows the plain ambient colour. The loop sums all eight slots, so unused ones have to contribute
// nothing.
constexpr const char* kLitVertex = R"(#version 330 core
in vec3 in_Position;
in vec3 in_Normal;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
uniform mat4 tw_Matrices[5];
uniform vec4 tw_Lights_Direction[8];
uniform vec4 tw_Lights_Colour[8];
uniform vec4 tw_AmbientColour;
uniform int tw_LightingEnabled;
void main()
{
    vec4 p = vec4(in_Position, 1.0);
    gl_Position = p * tw_Matrices[4];
    v_colour = in_Colour;
    if (tw_LightingEnabled != 0) {
        vec3 n = normalize(in_Normal * mat3(tw_Matrices[2]));
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 8; ++i)
            sum += max(dot(n, tw_Lights_Direction[i].xyz), 0.0) * tw_Lights_Colour[i];
        v_colour.rgb = min(sum.rgb * in_Colour.rgb + tw_AmbientColour.rgb, vec3(1.0));
    }
}
)";

constexpr const char* kLitFragment = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
void main()
{
    o_colour = v_colour;
}
)";

// The three faces of a unit cube that face a camera on the -z side, above and to the right.
void CubeFaces(double vb)
{
    // Corners run around the face, so 0, 1, 2 and 0, 2, 3 split it along one diagonal. All three
    // faces are wound the same way relative to their normals.
    struct Face {
        float normal[3];
        float corners[4][3];
    };
    const Face faces[] = {
        {{0, 0, -1}, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
        {{0, 1, 0}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
        {{1, 0, 0}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}},
    };
    // Three faces of six vertices give the 18 that the test asserts.
    for (const Face& face : faces) {
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            const float* c = face.corners[corner];
            twl::VertexFast_Position3D(vb, c[0], c[1], c[2]);
            twl::VertexFast_Normal(vb, face.normal[0], face.normal[1], face.normal[2]);
            twl::VertexFast_Colour(vb, 0xC0E0FF, 1);
            twl::VertexFast_Texcoord(vb, 0.5, 0.5);
        }
    }
}

} // namespace

TEST_F(VertexBufferGl, ALitCubeDrawsAlikeWithTheBuiltInLitShaderAndAGameShaderOfTheLights)
{
    std::vector<PackShader> shaders(1);
    shaders[0].name = "sh_lit";
    Pack_CompileShaderTexts(kLitVertex, kLitFragment, &shaders[0]);
    ASSERT_FALSE(shaders[0].vertexFailure) << *shaders[0].vertexFailure;
    m_image = PackShaders(shaders);
    ASSERT_TRUE(LoadShaders(m_image));
    ASSERT_TRUE(Shader_GetAsset(0)->source.errorText.empty()) << Shader_GetAsset(0)->source.errorText;

    VertexFormat_Begin("test");
    VertexFormat_Add("test", eVET_Float3, eVU_Position);
    VertexFormat_Add("test", eVET_Float3, eVU_Normal);
    VertexFormat_Add("test", eVET_Colour, eVU_Colour);
    VertexFormat_Add("test", eVET_Float2, eVU_TexCoord);
    const double format = VertexFormat_End();
    const double vb = VertexBuffer_Create(1024);
    VertexFast_Begin(vb, format);
    CubeFaces(vb);
    VertexFast_End(vb);
    VertexBuffer* buffer = VertexBuffer_Get(int32_t(vb));
    ASSERT_EQ(buffer->vertexCount, 18);

    // The lights are set once, outside the lambda, so both renders see the same state.
    Lights_DefineDirection(0, 0.3f, -1.0f, 0.6f, 0xFFFFFF);
    Lights_Enable(0, true);
    Lights_DefineDirection(1, -1.0f, 0.0f, 0.2f, 0x4080FF);
    Lights_Enable(1, true);
    Lights_SetAmbient(0x202020);
    Lights_SetLighting(true);

    // Renders the cube into a surface of its own; only the choice of shader differs between the
    // two calls.
    const auto draw = [&](bool gameShader) {
        const int32_t surface = Surface_Create(kSide, kSide, -1);
        EXPECT_TRUE(Surface_PushTarget(0, surface));
        GR_Draw_Clear(0xFF000000);
        Matrix world, view, projection;
        Matrix_BuildLookAt(&view, {3, 3, -5}, {0, 0, 0}, {0, 1, 0});
        Matrix_BuildPerspectiveFov(&projection, 1.0f, 1.0f, 0.1f, 100.0f);
        world = Matrix_Identity();
        GR_SetMatrices(&world, &view, &projection);
        if (gameShader) {
            Shader_SetPending(Shader_GetAsset(0));
            Shader_ApplyCurrent();
        }
        // The game shader samples no texture, so white is bound to keep the built-in shader's
        // texture from altering its colours.
        VertexBuffer_SubmitCore(buffer, ePrimTriangleList, GR_D3D_GetWhiteTexture(), true);
        Shader_SetPending(nullptr);
        Shader_ApplyCurrent();
        GR_VB_Flush();
        EXPECT_TRUE(Surface_PopTarget());
        uint8_t* pixels = Surface_GetPixels(surface, 0, 0, kSide, kSide);
        std::vector<Rgba> out(size_t(kSide) * kSide);
        if (pixels) std::memcpy(out.data(), pixels, out.size() * 4);
        MemoryManager::Free(pixels);
        Surface_Free(surface, true);
        return out;
    };
    const std::vector<Rgba> builtin = draw(false);
    const std::vector<Rgba> game = draw(true);
    Lights_Reset();
    size_t lit = 0;
    // Two black pictures would compare equal, so more than 64 * 64 / 8 = 512 pixels must have some
    // colour first.
    for (const Rgba& p : builtin) lit += (p.r | p.g | p.b) != 0 ? 1 : 0;
    EXPECT_GT(lit, size_t(kSide * kSide / 8)) << "the cube covers part of the picture";
    EXPECT_TRUE(GfxTest_ComparePixels(
        "lit-cube", game, kSide, kSide, [&](uint32_t x, uint32_t y) { return builtin[size_t(y) * kSide + x]; }, 2));
}

TEST_F(VertexBufferGl, AShaderTheDriverRefusesKeepsTheDriversMessage)
{
    // Each stage passes on its own; the pair does not link (the varying's types differ).
    std::vector<PackShader> shaders(1);
    shaders[0].name = "sh_mismatched";
    Pack_CompileShaderTexts("#version 330 core\nin vec2 in_Position;\nout vec4 v_value;\nvoid main()\n{\n"
                            "    gl_Position = vec4(in_Position, 0.0, 1.0);\n    v_value = vec4(1.0);\n}\n",
                            "#version 330 core\nin vec3 v_value;\nout vec4 o_colour;\nvoid main()\n{\n"
                            "    o_colour = vec4(v_value, 1.0);\n}\n",
                            &shaders[0]);
    ASSERT_FALSE(shaders[0].vertexFailure || shaders[0].pixelFailure);
    m_image = PackShaders(shaders);
    // Loading succeeds even though the pair does not link; the failure shows only in the asset's
    // errorText.
    ASSERT_TRUE(LoadShaders(m_image));
    const std::string& text = Shader_GetAsset(0)->source.errorText;
    const std::string lead = "Pixel shader not compatible with this device\n";
    EXPECT_EQ(text.substr(0, lead.size()), lead);
    // The driver's wording varies, so only its presence after the fixed first line is checked.
    EXPECT_GT(text.size(), lead.size()) << "the driver's message follows";
}
