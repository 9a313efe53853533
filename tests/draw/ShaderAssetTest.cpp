// Shader assets on the recording back end: GLSL stages compiled by the packer and read back from
// its SHDR chunk (an absent entry takes no slot, a failing stage keeps glslang's message), the
// selection and its single apply, the engine uniforms, the uniform setters' counts and arrays,
// the texture stages, and a malformed chunk refused.
#include "draw/ShaderAsset.h"

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "RecordTestSupport.h"
#include "ShaderTestSupport.h"
#include "ShaderWriter.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "draw/LightTable.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "runner/data/Container.h"
#include "runner/data/DataReader.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

using R = TestValue;

// All four inputs feed an output, and the chunk test expects them back in this order. in_Extra is
// not one of the usual inputs, so it is the one that falls to the next free texture coordinate.
constexpr const char* kVertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
in float in_Extra;
out vec4 v_colour;
uniform mat4 tw_Matrices[5];
void main()
{
    gl_Position = vec4(in_Position, 1.0) * tw_Matrices[4];
    v_colour = in_Colour * in_Extra + vec4(in_TextureCoord, 0.0, 0.0);
}
)";

// The setter tests write u_tint, u_levels and u_matrix. No light colours are declared here, which
// is why the chunk test expects -1 for that engine handle.
constexpr const char* kFragment = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform vec4 tw_AmbientColour;
uniform vec4 u_tint;
uniform float u_levels[3];
uniform mat4 u_matrix;
void main()
{
    o_colour = v_colour * u_tint * tw_AmbientColour + texture(tw_BaseTexture, vec2(0.5)) * u_levels[2]
             + u_matrix[0];
}
)";

// Two assets are left after loading: index 0 is sh_tint, which compiles, and index 1 is sh_broken,
// which doesn't. The tests use these numbers directly, so a change to the list built in SetUp
// shifts them.
class ShaderAssetTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        Code_Function_Free();
        Shader_RegisterFunctions();
        size_t count = 0;
        const BuiltinFunctionRow* rows = Lights_BuiltinRows(&count);
        Function_AddTable(rows, count);
        Lights_Reset();
        std::vector<PackShader> shaders(3);
        shaders[0].name = "sh_tint";
        Pack_CompileShaderTexts(kVertex, kFragment, &shaders[0]);
        // An absent entry in the middle makes packed position and loaded index differ: sh_broken
        // is packed third but becomes asset 1.
        shaders[1].present = false;
        shaders[2].name = "sh_broken";
        // The vertex stage assigns an undeclared name, so compiling fails, and the failure test
        // looks for that name in the message.
        Pack_CompileShaderTexts("#version 330 core\nvoid main() { gl_Position = nothing; }\n", kFragment, &shaders[2]);
        // Held in a member because the loaded assets keep reading from the image until TearDown
        // frees them.
        m_image = PackShaders(shaders);
        ASSERT_TRUE(LoadShaders(m_image));
    }
    void TearDown() override
    {
        Shader_FreeAssets();
        Shader_FreeAll();
        Lights_Reset();
        Code_Function_Free();
        RecordedDeviceFixture::TearDown();
    }

    TestValue Call(const char* name, std::vector<TestValue> args = {}) { return CallBuiltinByName(name, args); }
    double Real(const char* name, std::vector<TestValue> args = {})
    {
        return Call(name, std::move(args)).get()->AsReal();
    }
    // Gives the message of a RuntimeError, or an empty string when the call goes through.
    std::string Raised(const char* name, std::vector<TestValue> args = {})
    {
        try {
            Call(name, std::move(args));
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }

    // The floats a uniform of the current shader holds.
    std::vector<float> Uniform(const char* name, size_t count)
    {
        // Asking for the current shader carries out a pending shader_reset, which counts as an
        // apply. Called after a reset, this helper would therefore find no shader and record a
        // failure.
        NativeShader* shader = Shader_GetCurrent();
        EXPECT_NE(shader, nullptr);
        if (!shader) return {};
        const int handle = Shader_GetUniform(Shader_GetCurrentIndex(), name);
        EXPECT_GE(handle, 0) << name;
        if (handle < 0) return {};
        const NativeShader::Uniform& u = shader->uniforms[size_t(handle)];
        std::vector<float> values(count);
        // The values come from the buffer's CPU copy at a byte offset. count is in floats, isn't
        // checked against the buffer, and must take in the padding between array elements.
        std::memcpy(values.data(), shader->buffers[size_t(u.buffer)].cpu.data() + u.offset, count * 4);
        return values;
    }

    std::vector<uint8_t> m_image;
};

} // namespace

TEST_F(ShaderAssetTest, TheChunkRoundTripsAndAnAbsentEntryTakesNoSlot)
{
    ASSERT_EQ(Shader_AssetCount(), 2);
    EXPECT_EQ(Shader_FindByName("sh_tint"), 0);
    EXPECT_EQ(Shader_FindByName("sh_broken"), 1);
    EXPECT_EQ(Call("shader_get_name", {R::Real(1)}).get()->Kind(), VALUE_STRING);
    const ShaderAsset* tint = Shader_GetAsset(0);
    EXPECT_EQ(tint->attributes, (std::vector<std::string>{"in_Position", "in_Colour", "in_TextureCoord", "in_Extra"}));
    EXPECT_GE(tint->source.nativeIndex, 0);
    EXPECT_GE(tint->source.engineHandles[eShaderMatrices], 0);
    EXPECT_GE(tint->source.engineHandles[eShaderAmbientColour], 0);
    EXPECT_EQ(tint->source.engineHandles[eShaderLightsColour], -1);
    EXPECT_EQ(tint->source.engineHandles[eShaderBaseTexture], 0);
    // The inputs map to position, colour, texture coordinate 0 and the next free coordinate.
    const NativeShader* native = Shader_Get(tint->source.nativeIndex);
    ASSERT_EQ(native->inputs.size(), 4u);
    EXPECT_EQ(native->inputs[3].usage, 4u);
    EXPECT_EQ(native->inputs[3].semanticIndex, 1u);
    EXPECT_EQ(Real("shader_is_compiled", {R::Real(0)}), 1);
    EXPECT_EQ(Real("shader_is_compiled", {R::Real(1)}), 0);
    EXPECT_EQ(Raised("shader_is_compiled", {R::Real(2)}), "Illegal shader handle");
    EXPECT_EQ(Raised("shader_get_name", {R::Real(5)}), "Illegal shader index 5");
}

TEST_F(ShaderAssetTest, AFailedShaderRaisesGlslangsMessageAndDrawsWithTheBuiltInShaders)
{
    const std::string message = Raised("shader_set", {R::Real(1)});
    EXPECT_NE(message.find("ERROR"), std::string::npos) << message;
    EXPECT_NE(message.find("nothing"), std::string::npos) << message;
    // The selection stays on the failed shader even though the call raised, while no native shader
    // is current.
    EXPECT_EQ(Real("shader_current"), 1);
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
}

TEST_F(ShaderAssetTest, SetTwiceAppliesOnceAndTheEngineUniformsArrive)
{
    // The colour is set before the shader, so it has to arrive with the apply. Red is the lowest
    // byte: 0x80402010 gives 0x10, 0x20 and 0x40 for red, green and blue and 0x80 for alpha, each
    // divided by 255.
    Lights_SetAmbient(0x80402010);
    const uint64_t before = Shader_ApplyCount();
    Call("shader_set", {R::Real(0)});
    Call("shader_set", {R::Real(0)});
    EXPECT_EQ(Shader_ApplyCount(), before + 1);
    EXPECT_EQ(Real("shader_current"), 0);
    const std::vector<float> ambient = Uniform("tw_AmbientColour", 4);
    EXPECT_FLOAT_EQ(ambient[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[1], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[2], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[3], 0x80 / 255.0f);
    Call("shader_set", {R::Real(-1)});
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    EXPECT_EQ(Shader_ApplyCount(), before + 2);
    Call("shader_set", {R::Real(-1)});
    EXPECT_EQ(Shader_ApplyCount(), before + 2);
    EXPECT_EQ(Raised("shader_set", {R::Real(7)}), "Illegal shader handle");
}

// shader_reset with no shader set or pending changes nothing: the open batch stays open (a game
// that resets after each of its draws keeps them in one batch); with a shader set it draws the
// batch and goes back to the built-in shaders.
TEST_F(ShaderAssetTest, AResetWithNoShaderLeavesTheBatchOpen)
{
    const uint64_t applied = Shader_ApplyCount();
    GR_VB_AllocVerts(4, nullptr, 1, 3);
    Call("shader_reset");
    EXPECT_NE(g_VertexBatch.count, 0u) << "the batch was drawn";
    EXPECT_EQ(Shader_ApplyCount(), applied);
    Call("shader_set", {R::Real(0)});
    GR_VB_AllocVerts(4, nullptr, 1, 3);
    Call("shader_reset");
    EXPECT_EQ(g_VertexBatch.count, 0u) << "drawn under the shader it was queued with";
    EXPECT_EQ(Shader_GetCurrentAsset(), nullptr);
    // One apply is the set, the other the return to the built-in shaders. That second one is put
    // off until something needs it, here the question for the current asset on the line above, so
    // the order of these checks matters.
    EXPECT_EQ(Shader_ApplyCount(), applied + 2);
}

// A reset leaves the shader bound until something draws or asks for the current shader: a set
// of the same shader before then takes it back with no apply (a text element sets, resets and
// sets the text shader for each draw), and the shader still holds the matrices and lights that
// changed meanwhile, as an apply would have sent them.
TEST_F(ShaderAssetTest, ASetRightAfterAResetKeepsTheShaderWithWhatChangedMeanwhile)
{
    Call("shader_set", {R::Real(0)});
    const uint64_t applied = Shader_ApplyCount();
    GR_VB_AllocVerts(4, nullptr, 1, 3);
    Call("shader_reset");
    EXPECT_EQ(g_VertexBatch.count, 0u) << "drawn under the shader it was queued with";
    // shader_current already answers -1, yet asking it doesn't carry out the pending reset: the
    // apply count is still unchanged further down. Shader_GetCurrent in its place would carry it
    // out and spoil the test.
    EXPECT_EQ(Real("shader_current"), -1);
    // The world matrix and the ambient light change while the reset is pending. The bound shader
    // has to pick up both, since the next set makes no apply that would send them.
    Matrix world = Matrix_Identity();
    world.m[12] = 40;
    GR_SetMatrix(eMatrixWorld, &world);
    Lights_SetAmbient(0x80402010);
    Call("shader_set", {R::Real(0)});
    EXPECT_EQ(Shader_ApplyCount(), applied);
    EXPECT_EQ(Shader_GetCurrentAsset(), Shader_GetAsset(0));
    const std::vector<float> kept = Uniform("tw_Matrices", 80);
    const std::vector<float> ambient = Uniform("tw_AmbientColour", 4);
    EXPECT_FLOAT_EQ(ambient[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[3], 0x80 / 255.0f);
    // Going through -1 forces a true apply of the same shader, which gives the values to compare
    // the kept ones with.
    Call("shader_set", {R::Real(-1)});
    Call("shader_set", {R::Real(0)});
    EXPECT_EQ(Shader_ApplyCount(), applied + 2);
    EXPECT_EQ(Uniform("tw_Matrices", 80), kept) << "as an apply sends them";
    EXPECT_EQ(Uniform("tw_AmbientColour", 4), ambient);
}

// What comes after a reset before any set sees the built-in shaders, as if the reset had been
// applied at once: a draw, a uniform write, another shader (a failed one raising as ever).
TEST_F(ShaderAssetTest, WhatFollowsAResetSeesTheBuiltInShaders)
{
    // Leaves shader 0 bound with a reset pending and returns the apply count at that point, so
    // each case below counts only what its own action adds.
    const auto reset = [&] {
        Call("shader_set", {R::Real(0)});
        Call("shader_reset");
        return Shader_ApplyCount();
    };
    uint64_t applied = reset();
    // Shader_GetBound looks without carrying out the reset, unlike Shader_GetCurrent.
    EXPECT_NE(Shader_GetBound(), nullptr) << "left bound until it is needed";
    GR_VB_AllocVerts(4, nullptr, 1, 3);
    EXPECT_EQ(Shader_GetBound(), nullptr);
    EXPECT_EQ(Shader_ApplyCount(), applied + 1);
    GR_VB_Flush();

    applied = reset();
    // The write has to act as if no shader were set, so it completes the reset first. Lookup and
    // write together add one apply.
    const double tint = Real("shader_get_uniform", {R::Real(0), R::String("u_tint")});
    Call("shader_set_uniform_f", {R::Real(tint), R::Real(1)});
    EXPECT_EQ(Shader_GetBound(), nullptr);
    EXPECT_EQ(Shader_ApplyCount(), applied + 1);

    applied = reset();
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    EXPECT_EQ(Shader_ApplyCount(), applied + 1);

    // Two applies are counted instead of one, as shader 1 gets selected besides the reset being
    // completed. It stays selected with nothing bound.
    applied = reset();
    EXPECT_NE(Raised("shader_set", {R::Real(1)}).find("ERROR"), std::string::npos);
    EXPECT_EQ(Shader_GetBound(), nullptr);
    EXPECT_EQ(Real("shader_current"), 1);
    EXPECT_EQ(Shader_ApplyCount(), applied + 2);
}

TEST_F(ShaderAssetTest, UniformSettersReadAtMostFourNumbers)
{
    Call("shader_set", {R::Real(0)});
    const double tint = Real("shader_get_uniform", {R::Real(0), R::String("u_tint")});
    ASSERT_GE(tint, 0);
    EXPECT_EQ(Real("shader_get_uniform", {R::Real(0), R::String("u_missing")}), -1);
    for (int n = 0; n <= 5; ++n) {
        // Refilling with nines shows which components the next call leaves alone. With n = 2 the
        // result is 1, 2, 9, 9; with n = 5 it is 1, 2, 3, 4 and the fifth number is dropped; with
        // n = 0 all four nines stay.
        Call("shader_set_uniform_f", {R::Real(tint), R::Real(9), R::Real(9), R::Real(9), R::Real(9)});
        std::vector<TestValue> args{R::Real(tint)};
        for (int i = 0; i < n; ++i) args.push_back(R::Real(i + 1));
        Call("shader_set_uniform_f", std::move(args));
        const std::vector<float> got = Uniform("u_tint", 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[size_t(i)], n == 0 ? 9.0f : (i < n ? float(i + 1) : 9.0f)) << n;
    }
}

TEST_F(ShaderAssetTest, ArraysAndMatrixArrays)
{
    Call("shader_set", {R::Real(0)});
    TestArrays arrays;
    const double levels = Real("shader_get_uniform", {R::Real(0), R::String("u_levels")});
    const R a = R::Real(0.25), b = R::Real(0.5), c = R::Real(0.75);
    Call("shader_set_uniform_f_array", {R::Real(levels), arrays.Make({&a, &b, &c})});
    // Each float of the array takes a slot of four floats, so the elements lie at 0, 4 and 8, and
    // nine floats reach just far enough for the last.
    const std::vector<float> got = Uniform("u_levels", 9);
    EXPECT_EQ(got[0], 0.25f);
    EXPECT_EQ(got[4], 0.5f);
    EXPECT_EQ(got[8], 0.75f);
    EXPECT_EQ(Raised("shader_set_uniform_f_array", {R::Real(levels), R::Real(3)}), "Illegal argument type");
    EXPECT_EQ(Raised("shader_set_uniform_f_array", {R::Real(levels), arrays.Make({})}), "Illegal array count");

    const double matrix = Real("shader_get_uniform", {R::Real(0), R::String("u_matrix")});
    const auto counting = [&](int n) {
        TestValue array = arrays.Make({});
        for (int i = 0; i < n; ++i) {
            const R value = R::Real(i);
            ArrayValue_Push(array.get(), value.get());
        }
        return array;
    };
    // Fifteen numbers fall one short of a matrix and are refused. Twenty hold one whole matrix;
    // the four left over are ignored, and the first sixteen arrive in the order given, not
    // transposed.
    EXPECT_EQ(Raised("shader_set_uniform_matrix_array", {R::Real(matrix), counting(15)}), "Illegal array count");
    Call("shader_set_uniform_matrix_array", {R::Real(matrix), counting(20)});
    const std::vector<float> m = Uniform("u_matrix", 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[size_t(i)], float(i));
}

TEST_F(ShaderAssetTest, UniformValuesSurviveADeviceReset)
{
    Call("shader_set", {R::Real(0)});
    const double tint = Real("shader_get_uniform", {R::Real(0), R::String("u_tint")});
    Call("shader_set_uniform_f", {R::Real(tint), R::Real(1), R::Real(2), R::Real(3), R::Real(4)});
    // Uniform reads the CPU copy, so this checks that releasing and recreating the device objects
    // leaves those values as they were.
    Shader_ReleaseAllGPU();
    Shader_RecreateAllGPU();
    EXPECT_EQ(Uniform("u_tint", 4), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ShaderAssetTest, AMalformedChunkFailsTheLoad)
{
    // A copy is damaged, as the assets loaded in SetUp still read from m_image.
    std::vector<uint8_t> image = m_image;
    // Make the first stage block's length run past the file.
    const DataImage data{image.data(), image.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    ASSERT_TRUE(Container_List(data, &chunks, &error));
    for (const ChunkHeader& header : chunks) {
        if (header.tag != Chunk_Tag("SHDR")) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        // The first word is skipped and the second is the offset of the first entry. The ninth
        // word of that entry, 32 bytes in, gives the offset of the vertex stage block, which
        // starts with its length.
        chunk.U32();
        const uint32_t entry = chunk.U32();
        const uint32_t vertex = chunk.U32At(entry + 4 * 8);
        // Overwriting the length in place leaves the chunk list and the other offsets as they
        // were, so the stage block is the only thing wrong with the image.
        const uint32_t huge = 0x7FFFFFFF;
        std::memcpy(image.data() + vertex, &huge, 4);
    }
    EXPECT_FALSE(LoadShaders(image));
    EXPECT_EQ(Shader_AssetCount(), 0);
}

TEST_F(ShaderAssetTest, TextureStagesBindPagesAndMinusOneUnbinds)
{
    GfxTest_WirePages();
    const uint32_t texels[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
    const int page = TexturePage_CreateFromRGBA(2, 2, reinterpret_cast<const uint8_t*>(texels), sizeof texels);
    ASSERT_GE(page, 0);
    Call("texture_set_stage", {R::Real(1), R::Real(page)});
    ASSERT_NE(GR_D3D_GetTexture(1), nullptr);
    // Texel size is one over the page's size, so 1 / 2 here. -1 names no page and gives 1.
    EXPECT_EQ(Real("texture_get_texel_width", {R::Real(page)}), 0.5);
    EXPECT_EQ(Real("texture_get_texel_height", {R::Real(-1)}), 1.0);
    // A stage outside 0..7 does nothing.
    Call("texture_set_stage", {R::Real(8), R::Real(page)});
    Call("texture_set_stage", {R::Real(-3), R::Real(page)});
    Call("texture_set_stage", {R::Real(1), R::Real(-1)});
    EXPECT_EQ(GR_D3D_GetTexture(1), nullptr);
    // A value that names neither a page nor a known entry binds nothing and reads nothing.
    Call("texture_set_stage", {R::Real(2), R::Ptr(reinterpret_cast<void*>(uintptr_t(0x1234560)))});
    EXPECT_EQ(GR_D3D_GetTexture(2), nullptr);
    TexturePage_FreeAll();
}
