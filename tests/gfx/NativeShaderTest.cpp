// Native shaders on the recording back end: blobs written by the packer's writer, the uniform
// table and writes into the constant buffers' copies, lookups, input signatures, and the
// parser's refusal of blobs whose tables leave them.
#include "RecordTestSupport.h"

#include "ShaderBlobWriter.h"
#include "core/Console.h"
#include "gfx/Frame.h"
#include "gfx/NativeShader.h"
#include "gfx/VertexBatch.h"

#include <cstring>
#include <limits>

namespace {

// A vertex stage with one 96-byte buffer: a float4 array of 4 at 0 (52 bytes), a float2 array
// of 2 at 64 (24 bytes, the last register half used), a matrix that would pass the buffer's end.
ShaderBlobInfo VertexStage()
{
    ShaderBlobInfo info;
    info.buffers = {{"VSBuffer", 0, 96}};
    // An array element starts on a 16-byte register and the last one takes just its own bytes: 3 *
    // 16 + 4 = 52 for four floats, 16 + 8 = 24 for two pairs. The third variable would end at 64 +
    // 64 = 128, past the buffer's 96.
    info.variables = {
        {"gm_Floats", 0, 0, 52, 0, 1, 1, 4},
        {"_gm_Pairs", 0, 64, 24, 0, 2, 1, 2},
        {"gm_TooFar", 0, 64, 64, 5, 4, 4, 0},
    };
    // The lower-case name and the unknown one are deliberate: the first must still be recognised,
    // and the second is taken as a texture coordinate that keeps its index 3.
    info.inputs = {{"POSITION", 0}, {"texcoord", 0}, {"COLOR", 0}, {"WHATEVER", 3}};
    const char* code = "vertex stage";
    info.code.assign(code, code + std::strlen(code));
    return info;
}

// A pixel stage whose single buffer sits at register 1. A variable names its buffer by position in
// the stage's list, not by register, so 0 is right for two of them and 3 names a buffer that isn't
// there. The matrix fills bytes 16 to 80, exactly to the buffer's end.
ShaderBlobInfo PixelStage()
{
    ShaderBlobInfo info;
    info.buffers = {{"PSBuffer", 1, 80}};
    info.variables = {{"gm_Tint", 0, 0, 16, 0, 4, 1, 0},
                      {"gm_OutOfRange", 3, 0, 4, 0, 1, 1, 0},
                      {"gm_Matrix", 0, 16, 64, 5, 4, 4, 0}};
    // One sampler carries the prefix and one doesn't, so that the lookups meet both forms.
    info.samplers = {{"sampler__gm_Base", 2}, {"gm_Other", 5}};
    const char* code = "pixel stage";
    info.code.assign(code, code + std::strlen(code));
    return info;
}

class NativeShaderTest : public RecordedDeviceFixture {
protected:
    // The device has to be up before the shader is made. The uniform setters take no shader
    // argument and write to the current shader, hence the last call.
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        std::vector<uint8_t> vs = ShaderBlob_Write(VertexStage()), ps = ShaderBlob_Write(PixelStage());
        m_index = Shader_Create(vs.data(), vs.size(), ps.data(), ps.size(), 0);
        ASSERT_GE(m_index, 0);
        // Held for the whole test; no test on this fixture makes a second shader or frees this one
        // early.
        m_shader = Shader_Get(m_index);
        Shader_SetCurrent(m_index, 0, -1);
    }
    void TearDown() override
    {
        // Shaders go first, before the base fixture takes down what they were made on.
        Shader_FreeAll();
        RecordedDeviceFixture::TearDown();
    }

    // Reads floats from the CPU copy of the uniform's buffer, not from anything uploaded. The
    // uniform's number is its place in the table: 0 gm_Floats, 1 _gm_Pairs, 2 gm_Tint, 3
    // gm_Matrix. Padding between array elements is read too, and nothing checks the count, so
    // offset + count * 4 must stay within the buffer.
    std::vector<float> Floats(int uniform, uint32_t count)
    {
        const NativeShader::Uniform& u = m_shader->uniforms[size_t(uniform)];
        std::vector<float> values(count);
        std::memcpy(values.data(), m_shader->buffers[size_t(u.buffer)].cpu.data() + u.offset, count * 4);
        return values;
    }

    int m_index = -1;
    NativeShader* m_shader = nullptr;
};

} // namespace

// Uniform numbers are positions in this merged table, so a dropped variable leaves no gap: gm_Tint
// is 2, right after the two vertex uniforms that were kept.
TEST_F(NativeShaderTest, TheTablesComeFromBothStagesVertexFirst)
{
    ASSERT_EQ(m_shader->buffers.size(), 2u);
    EXPECT_EQ(m_shader->buffers[1].stage, kShaderStagePixel);
    EXPECT_EQ(m_shader->buffers[1].reg, 1);
    std::vector<std::string> names;
    for (const NativeShader::Uniform& uniform : m_shader->uniforms) names.push_back(uniform.name);
    // The matrix reaching past its buffer and the variable of a buffer the stage lacks are dropped.
    EXPECT_EQ(names, (std::vector<std::string>{"gm_Floats", "_gm_Pairs", "gm_Tint", "gm_Matrix"}));
    EXPECT_EQ(m_shader->uniforms[2].buffer, 1) << "a pixel variable's buffer follows the vertex buffers";
    struct Input {
        uint32_t usage, index;
    };
    ASSERT_EQ(m_shader->inputs.size(), 4u);
    // Usage and index in the order of the stage's inputs: position 1, texture coordinate 4, colour
    // 2, and the unknown name as 4 with its own index.
    const Input inputs[] = {{1, 0}, {4, 0}, {2, 0}, {4, 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m_shader->inputs[i].usage, inputs[i].usage) << i;
        EXPECT_EQ(m_shader->inputs[i].semanticIndex, inputs[i].index) << i;
    }
    EXPECT_EQ(Log().Texts({"LinkShaders"}).size(), 1u) << "the pair is linked when it is made";
}

// A uniform is found with or without its leading underscore and a sampler with or without its
// prefix, but a shorter part such as "Floats" matches nothing. Each lookup searches its own kind,
// so a sampler's name gives -1 as a uniform.
TEST_F(NativeShaderTest, LookupsTakeTheNameAloneOrWithItsPrefix)
{
    struct Case {
        const char* name;
        int uniform, sampler;
    };
    const Case cases[] = {
        {"gm_Floats", 0, -1}, {"gm_Pairs", 1, -1}, {"_gm_Pairs", 1, -1}, {"gm_Base", -1, 2},
        {"gm_Other", -1, 5},  {"Floats", -1, -1},  {"", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shader_GetUniform(m_index, c.name), c.uniform);
        EXPECT_EQ(Shader_GetSamplerIndex(m_index, c.name), c.sampler);
    }
    std::string longName(5000, 'x');
    EXPECT_EQ(Shader_GetUniform(m_index, longName.c_str()), -1) << "a long name is compared, never copied";
    // An index past the last shader is answered with -1 as well.
    EXPECT_EQ(Shader_GetUniform(m_index + 1, "gm_Floats"), -1);
}

TEST_F(NativeShaderTest, ArraysTakeOneRegisterPerElement)
{
    // Catches the error text. It is compared as a whole further down, so a message from one of the
    // accepted writes would fail the test too.
    TErrStreamConsole errors;
    ConsoleRedirect redirect(g_ErrorConsole, &errors);
    const float four[] = {1, 2, 3, 4};
    ASSERT_TRUE(Shader_SetUniformFArray(0, 4, four));
    // Four elements at 16 bytes apart are floats 0, 4, 8 and 12; 13 floats are the uniform's full
    // 52 bytes.
    std::vector<float> registers = Floats(0, 13);
    EXPECT_EQ(registers[0], 1);
    EXPECT_EQ(registers[4], 2);
    EXPECT_EQ(registers[8], 3);
    EXPECT_EQ(registers[12], 4);
    // Fewer values than the array holds are accepted and touch just their own registers.
    const float three[] = {5, 6, 7};
    ASSERT_TRUE(Shader_SetUniformFArray(0, 3, three));
    EXPECT_EQ(Floats(0, 13)[12], 4) << "the fourth register keeps its value";
    // One value too many refuses the whole write instead of cutting it to four, so the 5 from the
    // previous write is still there.
    const float five[] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(Shader_SetUniformFArray(0, 5, five));
    EXPECT_EQ(errors.GetText(), "Trying to set too much data for shader uniform gm_Floats...\n");
    EXPECT_EQ(Floats(0, 1)[0], 5) << "nothing was written";

    // Three floats are one and a half elements: 10 and 11 fill the first pair, then the write
    // skips to the next register, float 4, for the 12.
    const float pairs[] = {10, 11, 12};
    ASSERT_TRUE(Shader_SetUniformFArray(1, 3, pairs));
    std::vector<float> written = Floats(1, 5);
    EXPECT_EQ(written[0], 10);
    EXPECT_EQ(written[1], 11);
    EXPECT_EQ(written[4], 12) << "the odd float starts the second element's register";
}

// Uniform 2 has four components, so counts of 0 and 5 are refused, and uniform 4 is one past the
// end of the table.
TEST_F(NativeShaderTest, WritesStayInsideTheUniform)
{
    const double values[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Shader_SetUniformF(2, 0, values));
    EXPECT_FALSE(Shader_SetUniformF(2, 5, values));
    EXPECT_FALSE(Shader_SetUniformF(4, 1, values)) << "no such handle";
    EXPECT_FALSE(Shader_SetUniformF(-1, 1, values));
    ASSERT_TRUE(Shader_SetUniformF(2, 4, values));
    EXPECT_EQ(Floats(2, 4), (std::vector<float>{1, 2, 3, 4}));
    // Four matrices into a 16-byte uniform write 16 bytes.
    std::vector<float> matrices(64, 8.0f);
    // The input is 4 * 64 = 256 bytes. Unlike a float count that is too high, a matrix write is
    // cut to the uniform's size and still succeeds.
    ASSERT_TRUE(Shader_SetUniformMatrix(2, 4, matrices.data()));
    EXPECT_EQ(Floats(2, 4), (std::vector<float>{8, 8, 8, 8}));
    // Truncation is toward zero, so -2.5 becomes -2 and not -3. The integers are stored as integer
    // bits, which is why they are copied out as int32_t; gm_Tint starts at byte 0 of the pixel
    // buffer.
    const double integers[4] = {7.9, -2.5, 0, 0};
    ASSERT_TRUE(Shader_SetUniformI(2, 2, integers));
    int32_t stored[2];
    std::memcpy(stored, m_shader->buffers[1].cpu.data(), 8);
    EXPECT_EQ(stored[0], 7);
    EXPECT_EQ(stored[1], -2);
    // A matrix of a kind-1 asset is stored transposed, and two matrices into one write one.
    Shader_SetCurrent(m_index, 1, -1);
    // Source floats 0 to 31 make the transposition visible: place 1 holds source 4 and place 4
    // holds source 1. Both matrices would reach byte 16 + 128 = 144 of an 80-byte buffer, so the
    // second is left out.
    std::vector<float> two(32);
    for (int i = 0; i < 32; ++i) two[size_t(i)] = float(i);
    ASSERT_TRUE(Shader_SetUniformMatrix(3, 2, two.data()));
    std::vector<float> stored16 = Floats(3, 16);
    EXPECT_EQ(stored16[1], 4.0f);
    EXPECT_EQ(stored16[4], 1.0f);
    EXPECT_EQ(m_shader->buffers[1].cpu.size(), 80u) << "nothing was written past the buffer";
    // Index -1 leaves no shader current, and a setter then has nothing to write to and returns
    // false.
    Shader_SetCurrent(-1, 0, -1);
    EXPECT_FALSE(Shader_SetUniformF(2, 1, values)) << "no current shader";
}

// A script's integers may be any number: truncated inside the int range, held to its ends past it,
// NaN as 0 (the test build traps a conversion past the range).
TEST_F(NativeShaderTest, IntegersPastTheIntRangeAreHeldToItsEnds)
{
    // The last two rows are the edges. 2^31 is one more than INT32_MAX and is held to it, while
    // -2^31 - 0.5 lies below the range as a double but truncates to a value that fits.
    const struct {
        const char* what;
        double value;
        int32_t stored;
    } cases[] = {
        {"1e300", 1e300, INT32_MAX},
        {"-1e300", -1e300, INT32_MIN},
        {"infinity", std::numeric_limits<double>::infinity(), INT32_MAX},
        {"minus infinity", -std::numeric_limits<double>::infinity(), INT32_MIN},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
        {"2^31 exactly", 2147483648.0, INT32_MAX},
        {"-2^31 - 0.5: truncated to -2^31", -2147483648.5, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The ordinary second value shows that holding the first one to the range doesn't disturb
        // its neighbour.
        const double values[4] = {c.value, -7.9, 0, 0};
        ASSERT_TRUE(Shader_SetUniformI(2, 2, values));
        int32_t stored[2];
        std::memcpy(stored, m_shader->buffers[1].cpu.data(), 8);
        EXPECT_EQ(stored[0], c.stored);
        EXPECT_EQ(stored[1], -7);
    }
}

// The values live in the buffers' CPU copies, which outlast the device. The reset makes the shader
// and its buffers again and marks the buffers dirty, so the next draw uploads them without the
// script setting anything.
TEST_F(NativeShaderTest, AValueSetBeforeADeviceResetReachesTheShaderAfterIt)
{
    const double values[4] = {0.25, 0.5, 0.75, 1};
    ASSERT_TRUE(Shader_SetUniformF(2, 4, values));
    GR_D3D_ResetDevice();
    ASSERT_NE(Shader_GetCurrent()->vertexShader.id, 0u);
    // Cleared after the reset, so that what is found below was sent by the draw alone.
    Log().Clear();
    // A draw with a format the shader's inputs take.
    ASSERT_NE(GR_VB_AllocVerts(ePrimTriangleList, nullptr, 24, 3), nullptr);
    GR_VB_Flush();
    std::vector<const GpuRecordedCall*> uploads = Log().Find("UpdateSubresource");
    // The vertex stage's buffer goes up first, so entry 1 is the pixel stage's, as its 80 bytes
    // confirm. The whole buffer is sent, and gm_Tint is its first 16 bytes.
    ASSERT_EQ(uploads.size(), 2u) << "both buffers are dirty after the reset";
    std::vector<uint8_t> expected(16);
    const float floats[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(expected.data(), floats, 16);
    ASSERT_EQ(uploads[1]->data.size(), 80u);
    EXPECT_EQ(std::vector<uint8_t>(uploads[1]->data.begin(), uploads[1]->data.begin() + 16), expected);
    EXPECT_TRUE(GfxTest_CallsMatch(
        Log().Texts({"VSSetConstantBuffers", "PSSetConstantBuffers", "Draw"}),
        {"VSSetConstantBuffers(0, 1, buffer#...", "PSSetConstantBuffers(1, 1, buffer#...", "Draw(3, 0)"}));
}

// Each case spoils one thing in a good blob and names part of the message expected for it, so a
// refusal for another reason fails the test.
TEST(ShaderBlobParser, RefusesBlobsWhoseTablesOrNamesLeaveThem)
{
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>& blob);
        const char* error;
    };
    const Case cases[] = {
        {"too short for its header", [](std::vector<uint8_t>& b) { b.resize(40); },
         "a word at 40 lies outside the blob"},
        {"a variable count past the end",
         [](std::vector<uint8_t>& b) {
             uint32_t count = 100000;
             std::memcpy(b.data() + 8, &count, 4);
         },
         "the variable table runs past the blob"},
        {"a huge input count",
         [](std::vector<uint8_t>& b) {
             // The largest count tests for wrap-around: times an entry of E bytes it is -E in 32
             // bits, and added to the table's offset that lands just before the table, which a
             // plain end check would let through.
             uint32_t count = 0xFFFFFFFF;
             std::memcpy(b.data() + 20, &count, 4);
         },
         "the vertex-input table runs past the blob"},
        {"a name outside",
         [](std::vector<uint8_t>& b) {
             // The word at 28 is the offset of the constant-buffer table, whose entries begin with
             // the offset of their name. The name is moved to 10 bytes past the end.
             uint32_t table = 0, offset = uint32_t(b.size() + 10);
             std::memcpy(&table, b.data() + 28, 4);
             std::memcpy(b.data() + table, &offset, 4);
         },
         "lies outside the blob"},
        {"a name without its end",
         [](std::vector<uint8_t>& b) {
             // Cuts off the code and four more bytes, so that the blob ends among its names, and
             // overwrites the last byte so that no zero closes the last one. The code's size is
             // cleared because the missing code would otherwise be a second fault.
             b.resize(b.size() - 4 - std::strlen("vertex stage"));
             uint32_t zero = 0;
             std::memcpy(b.data() + 24, &zero, 4); // no code
             std::memcpy(b.data() + 48, &zero, 4);
             b.back() = 'x';
         },
         "not terminated"},
        {"code outside",
         [](std::vector<uint8_t>& b) {
             // The code is really 12 bytes long, so 1000 runs past the end.
             uint32_t size = 1000;
             std::memcpy(b.data() + 24, &size, 4);
         },
         "the code (1000 bytes) lies outside the blob"},
        {"a constant buffer too large",
         [](std::vector<uint8_t>& b) {
             // The size is at byte 16 of the table's first entry; 0x10000000 is the 268435456 of
             // the message.
             uint32_t table = 0, size = 0x10000000;
             std::memcpy(&table, b.data() + 28, 4);
             std::memcpy(b.data() + table + 16, &size, 4);
         },
         "a constant buffer of 268435456 bytes is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, so that the damage doesn't add up.
        std::vector<uint8_t> blob = ShaderBlob_Write(VertexStage());
        c.damage(blob);
        ShaderBlobInfo info;
        std::string error;
        EXPECT_FALSE(Shader_ParseBytecode(blob.data(), blob.size(), &info, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The undamaged blob must pass, or the refusals above would prove nothing. All three variables
    // are still listed, even the one reaching past its buffer: the parser keeps it, and it is
    // dropped when the shader is made.
    std::vector<uint8_t> good = ShaderBlob_Write(VertexStage());
    ShaderBlobInfo info;
    std::string error;
    ASSERT_TRUE(Shader_ParseBytecode(good.data(), good.size(), &info, &error)) << error;
    EXPECT_EQ(info.variables.size(), 3u);
    EXPECT_EQ(info.variables[1].name, "_gm_Pairs");
    EXPECT_EQ(std::string(info.code.begin(), info.code.end()), "vertex stage");
}

// Runs on the plain device fixture, where no shader exists yet, so the count of 0 shows that
// neither failed attempt left one behind. The result tells the stages apart: -1 for the vertex
// blob, -2 for the pixel blob.
TEST_F(RecordedDeviceFixture, ABadBlobFailsItsStage)
{
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    std::vector<uint8_t> vs = ShaderBlob_Write(VertexStage()), ps = ShaderBlob_Write(PixelStage());
    EXPECT_EQ(Shader_Create(vs.data(), 8, ps.data(), ps.size(), 0), -1);
    EXPECT_EQ(Shader_Create(vs.data(), vs.size(), ps.data(), 8, 0), -2);
    EXPECT_EQ(Shader_Count(), 0);
    // The same pixel failure one level down, where the build reports it through the source's error
    // text and flag instead of a number.
    NativeShaderSource source;
    source.vertexBlob = vs.data();
    source.vertexSize = vs.size();
    source.pixelBlob = ps.data();
    source.pixelSize = 8;
    EXPECT_FALSE(NativeShader_Build(&source));
    EXPECT_EQ(source.errorText, "Pixel shader not compatible with this device");
    EXPECT_TRUE(source.pixelStageFailed);
    // A blob may hold a compiler's message in place of code. Text starting with "error:" is passed
    // on as the error itself, and the size given includes the closing zero, which must not end up
    // in the message.
    const char failure[] = "error: syntax";
    NativeShaderSource text;
    text.vertexBlob = reinterpret_cast<const uint8_t*>(failure);
    text.vertexSize = sizeof failure;
    EXPECT_FALSE(NativeShader_Build(&text));
    EXPECT_EQ(text.errorText, "error: syntax");
    EXPECT_FALSE(text.pixelStageFailed);
}
