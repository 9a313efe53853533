// Vertex buffers through their built-ins on the recording back end: the edge cases run with the
// validating and with the plain writers, bytes read back through a byte buffer, whole-primitive
// submission, frozen buffers drawn without a copy, and the checked creation from byte buffers.
#include "draw/VertexBuffer.h"

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "RecordTestSupport.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "lib/Buffer.h"
#include "lib/BufferBuiltins.h"
#include "lib/BufferDevice.h"
#include "lib/BufferTable.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using R = TestValue;

// The parameter picks the writer set behind the vertex built-ins: true for the validating writers,
// false for the plain ones. A test body calls built-ins by name and so runs unchanged on both,
// branching on Checked() where the two sets are meant to differ.
class VertexBufferTest : public RecordedDeviceFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        Code_Function_Free();
        VertexFormat_RegisterFunctions();
        RegisterBufferFunctions();
        VertexBuffer_RegisterFunctions();
        // The byte buffer built-ins reach vertex buffers through these hooks, and the direct
        // writers find, grow, begin and end their target through the ones below. Both sets are
        // global, so TearDown puts back empty ones.
        Buffer_DeviceHooks().vertexBuffer = VertexBuffer_Describe;
        Buffer_DeviceHooks().vertexFormatSize = VertexBuffer_FormatSize;
        VertexDirectHooks& direct = VertexDirect_Hooks();
        direct.begin = VertexFast_Begin;
        direct.end = VertexFast_End;
        direct.findTarget = VertexBuffer_FindWriteTarget;
        direct.grow = VertexBuffer_Grow;
        // The set the release-mode switch would install.
        size_t count = 0;
        // Replacement goes by name, so it has to follow the registrations above.
        const VertexBuiltinPair* pairs = VertexBuffer_ReleaseModePairs(&count);
        for (size_t i = 0; i < count; ++i)
            Function_Replace(pairs[i].name, Checked() ? pairs[i].checked : pairs[i].plain);
        // Empties the batch before the recorder goes in, so vertices left from earlier drawing do
        // not end up in this test's records.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is taken out before anything else
        // can flush into it.
        GR_VB_SetFlushRecorder(nullptr);
        VertexBuffer_FreeAll();
        BufferTable_Reset();
        VertexFormat_Reset();
        Buffer_DeviceHooks() = BufferDeviceHooks{};
        VertexDirect_Hooks() = VertexDirectHooks{};
        Code_Function_Free();
        RecordedDeviceFixture::TearDown();
    }

    static bool Checked() { return GetParam(); }

    // Goes through the function table, which is how the writer set chosen in SetUp takes effect.
    TestValue Call(const char* name, std::vector<TestValue> args = {}) { return CallBuiltinByName(name, args); }
    double Real(const char* name, std::vector<TestValue> args = {})
    {
        return Call(name, std::move(args)).get()->AsReal();
    }
    // Gives the message of the error raised, or an empty string when the call went through.
    // Comparing with "" is thus the check that a call is accepted.
    std::string Raised(const char* name, std::vector<TestValue> args = {})
    {
        try {
            Call(name, std::move(args));
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }

    // position (float2) then colour: 12 bytes.
    double Format2D()
    {
        // The format is built up between begin and end, so the order of the add calls is the order
        // of the elements in a vertex: position at byte 0, colour at byte 8.
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        return Real("vertex_format_end");
    }
    // 3D position, colour, texture coordinate: 24 bytes.
    double Format24()
    {
        // 12 bytes of position, 4 of colour and 8 of texture coordinate make the 24.
        Call("vertex_format_begin");
        Call("vertex_format_add_position_3d");
        Call("vertex_format_add_colour");
        Call("vertex_format_add_texcoord");
        return Real("vertex_format_end");
    }

    // Writes the elements in the order Format2D declares them, which completes one vertex and
    // keeps the validating writers from warning.
    void Vertex2D(double vb, double x, double y, double colour)
    {
        Call("vertex_position", {R::Real(vb), R::Real(x), R::Real(y)});
        Call("vertex_colour", {R::Real(vb), R::Real(colour), R::Real(1)});
    }

    // A buffer of n 24-byte vertices, ended.
    double Build24(int n, double format)
    {
        const double vb = Real("vertex_create_buffer");
        Call("vertex_begin", {R::Real(vb), R::Real(format)});
        for (int i = 0; i < n; ++i) {
            Call("vertex_position_3d", {R::Real(vb), R::Real(i), R::Real(1), R::Real(2)});
            Call("vertex_colour", {R::Real(vb), R::Real(0xFF), R::Real(1)});
            Call("vertex_texcoord", {R::Real(vb), R::Real(0.5), R::Real(0.25)});
        }
        Call("vertex_end", {R::Real(vb)});
        return vb;
    }

    // Runs call and returns the vertex count of each batch flush it led to. The closing flush
    // pushes out what the batch still holds, and the recorded bytes divided by the stride give the
    // count. An empty result means that nothing went through the batch, not that nothing was
    // drawn.
    std::vector<uint32_t> Submitted(const std::function<void()>& call)
    {
        m_records.clear();
        call();
        GR_VB_Flush();
        std::vector<uint32_t> counts;
        for (const VertexBatchFlushRecord& record : m_records)
            counts.push_back(uint32_t(record.vertices.size() / record.stride));
        return counts;
    }

    std::vector<VertexBatchFlushRecord> m_records;
    // Declared before the redirect that points at it: members are destroyed in reverse order, so
    // the redirect is gone before the console it writes to.
    TErrStreamConsole m_debug;
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
};

} // namespace

TEST_P(VertexBufferTest, GrowsByHalfPlusOneStridePastItsCapacity)
{
    const double format = Format2D();
    const double vb = Real("vertex_create_buffer_ext", {R::Real(10)});
    // The request for 10 bytes is raised to 256.
    EXPECT_EQ(Real("vertex_get_buffer_size", {R::Real(vb)}), 256);
    Call("vertex_begin", {R::Real(vb), R::Real(format)});
    // 21 vertices take 252 of the 256 bytes. The 22nd would end at 264, so the buffer grows once,
    // to 256 + 128 + 12 = 396.
    for (int i = 0; i < 22; ++i) Vertex2D(vb, i, i, 0x123456);
    EXPECT_EQ(Real("vertex_get_buffer_size", {R::Real(vb)}), 256 + 128 + 12);
    // The count is right although vertex_end has not been called.
    EXPECT_EQ(Real("vertex_get_number", {R::Real(vb)}), 22);
}

// A new buffer takes the lowest free slot, whatever the order buffers were deleted in (the slot
// search starts past the slots known to be taken).
TEST_P(VertexBufferTest, ANewBufferTakesTheLowestFreeSlot)
{
    std::vector<double> made;
    for (int i = 0; i < 40; ++i) made.push_back(Real("vertex_create_buffer"));
    // Deletes the slots in the order given, makes as many buffers again and returns their ids in
    // the order they were made. Each expected list is ascending, whatever the order of deletion.
    const auto remake = [&](std::initializer_list<int> deleted) {
        for (int k : deleted) Call("vertex_delete_buffer", {R::Real(made[size_t(k)])});
        std::vector<double> again;
        for (size_t n = 0; n < deleted.size(); ++n) again.push_back(Real("vertex_create_buffer"));
        return again;
    };
    EXPECT_EQ(remake({30, 3, 17}), (std::vector<double>{made[3], made[17], made[30]}));
    // Slot 0 is the lower edge, and the next call frees the two highest slots, 38 and 39, before a
    // low one.
    EXPECT_EQ(remake({0}), (std::vector<double>{made[0]}));
    EXPECT_EQ(remake({39, 38, 5}), (std::vector<double>{made[5], made[38], made[39]}));
    // Each slot was filled again with the same id, so the ids from the first loop are all valid
    // here.
    for (double buffer : made) Call("vertex_delete_buffer", {R::Real(buffer)});
}

TEST_P(VertexBufferTest, BytesReadBackThroughAByteBufferAsWritten)
{
    const double format = Format2D();
    const double vb = Real("vertex_create_buffer");
    Call("vertex_begin", {R::Real(vb), R::Real(format)});
    // vertex_colour takes the colour and the alpha apart, so alpha 1 should put 0xFF on top of
    // 0x00FF80. vertex_argb, used for the second vertex, takes all four bytes in one value and
    // stores them as they are.
    Vertex2D(vb, 1.5, -2, 0x00FF80);
    Call("vertex_position", {R::Real(vb), R::Real(3), R::Real(4)});
    Call("vertex_argb", {R::Real(vb), R::Real(0x80112233)});
    Call("vertex_end", {R::Real(vb)});
    const double bytes = Real("buffer_create_from_vertex_buffer", {R::Real(vb), R::Real(1), R::Real(1)});
    ASSERT_GE(bytes, 0);
    Buffer_Standard* buffer = GetIBuffer(int32_t(bytes));
    ASSERT_NE(buffer, nullptr);
    // Two vertices of 12 bytes: the size in use is copied, not the vertex buffer's larger
    // capacity.
    ASSERT_EQ(buffer->m_usedSize, 24);
    float f[2];
    uint32_t colour;
    std::memcpy(f, buffer->m_data, 8);
    std::memcpy(&colour, buffer->m_data + 8, 4);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], -2.0f);
    EXPECT_EQ(colour, 0xFF00FF80u);
    // The second vertex starts at 12 and its colour follows 8 bytes of position, hence 20.
    std::memcpy(&colour, buffer->m_data + 20, 4);
    EXPECT_EQ(colour, 0x80112233u);
}

TEST_P(VertexBufferTest, ColourAlphaIsTruncatedAndHeldToAByte)
{
    const double format = Format2D();
    // 0.5 * 255 is 127.5, which is cut to 127 and not rounded to 128. Alphas outside 0 to 1 are
    // held to the ends, so 2 gives 255 and not the low byte of 510.
    const std::pair<double, uint32_t> cases[] = {{0.5, 127}, {2.0, 255}, {-1.0, 0}, {1.0, 255}};
    for (const auto& [alpha, expected] : cases) {
        const double vb = Real("vertex_create_buffer");
        Call("vertex_begin", {R::Real(vb), R::Real(format)});
        Call("vertex_position", {R::Real(vb), R::Real(0), R::Real(0)});
        // The bit above the 24 colour bits must be masked off. The alpha -1 case shows it: the
        // result has to be 0x00ABCDEF, where a leaked bit would give 0x01ABCDEF.
        Call("vertex_colour", {R::Real(vb), R::Real(0x1000000 | 0xABCDEF), R::Real(alpha)});
        BufferVertexBufferInfo info;
        // Looks at the bytes while the buffer is still being written, as no vertex_end has run.
        ASSERT_TRUE(VertexBuffer_Describe(int32_t(vb), &info));
        uint32_t colour;
        std::memcpy(&colour, info.data + 8, 4);
        EXPECT_EQ(colour, (expected << 24) | 0xABCDEF) << alpha;
    }
}

TEST_P(VertexBufferTest, ListsGoInWholePrimitivesAndLongStripsAreRefused)
{
    const double format = Format24();
    // 20,000 is not a multiple of 3. The first request takes 16,383 vertices, 3,617 remain, and
    // 3,615 of those make whole triangles, so the last two vertices are dropped.
    const double vb = Build24(20000, format);
    // Two requests of whole triangles (16,384 rounded down to 16,383, then the 3,615 whole
    // triangles' vertices left), which the batch draws together.
    const uint32_t requests = g_VertexBatch.requests;
    EXPECT_EQ(Submitted([&] {
                  Call("vertex_submit", {R::Real(vb), R::Real(ePrimTriangleList), R::Real(-1)});
              }),
              std::vector<uint32_t>{16383 + 3615});
    // The counter keeps running across draws, so the test takes the difference. It is what shows
    // the split into two, since the batch joined both requests into a single flush.
    EXPECT_EQ(g_VertexBatch.requests - requests, 2u);
    // The same 20,000 vertices as a strip are not split up: nothing is drawn and the debug console
    // says why.
    EXPECT_EQ(Submitted([&] {
                  Call("vertex_submit", {R::Real(vb), R::Real(ePrimTriangleStrip), R::Real(-1)});
              }),
              std::vector<uint32_t>{});
    EXPECT_NE(m_debug.GetText().find("vertex_submit()::size exceeds maximum allowable size\n"), std::string::npos);
    // Seven vertices hold two whole triangles, so a list draws 6. A line strip has no such unit
    // and draws all 7.
    const double small = Build24(7, format);
    EXPECT_EQ(Submitted([&] {
                  Call("vertex_submit", {R::Real(small), R::Real(ePrimTriangleList), R::Real(-1)});
              }),
              std::vector<uint32_t>{6});
    EXPECT_EQ(Submitted([&] {
                  Call("vertex_submit", {R::Real(small), R::Real(ePrimLineStrip), R::Real(-1)});
              }),
              std::vector<uint32_t>{7});
}

TEST_P(VertexBufferTest, AFrozenBufferDrawsFromItsOwnBufferWithoutACopy)
{
    const double format = Format24();
    const double vb = Build24(30, format);
    // Taken before the freeze to show that freezing changes neither the reported size nor the
    // count.
    const double capacity = Real("vertex_get_buffer_size", {R::Real(vb)});
    EXPECT_EQ(Real("vertex_freeze", {R::Real(vb)}), 0);
    EXPECT_EQ(Real("vertex_get_buffer_size", {R::Real(vb)}), capacity);
    EXPECT_EQ(Real("vertex_get_number", {R::Real(vb)}), 30);
    // Clears what the freeze itself may have logged, so the count below covers the submit alone.
    Log().Clear();
    // No batch flush, yet one draw in the device log: the vertices did not pass through the batch.
    EXPECT_EQ(Submitted([&] {
                  Call("vertex_submit", {R::Real(vb), R::Real(ePrimTriangleList), R::Real(-1)});
              }),
              std::vector<uint32_t>{});
    EXPECT_EQ(Log().Texts({"Draw"}).size(), 1u);
    // A fan cannot be drawn from a frozen buffer.
    Log().Clear();
    // Both sets draw nothing for a fan. The validating set raises, the plain one returns silently.
    const std::string fan = Raised("vertex_submit", {R::Real(vb), R::Real(ePrimTriangleFan), R::Real(-1)});
    EXPECT_EQ(fan, Checked() ? "vertex_submit: Primitive type error." : "");
    EXPECT_EQ(Log().Texts({"Draw"}).size(), 0u);
    // Nothing writes a frozen buffer; a second freeze fails.
    EXPECT_EQ(Raised("vertex_position", {R::Real(vb), R::Real(1), R::Real(1)}),
              Checked() ? "VERTEX BUILDER: Illegal vertex buffer specified." : "");
    // vertex_begin raises in both sets, unlike vertex_position above it.
    EXPECT_EQ(Raised("vertex_begin", {R::Real(vb), R::Real(format)}), "Illegal vertex buffer specified");
    if (!Checked()) {
        EXPECT_EQ(Real("vertex_freeze", {R::Real(vb)}), -1);
    }
}

// A process that ends with the device up and a frozen buffer alive (std::exit after a fatal
// error, a program that never shuts the device down) destroys the device and the buffer table in
// an order no file sets: the buffer's release at exit finds no device rather than the freed one.
TEST_P(VertexBufferTest, AnExitWithTheDeviceUpAndAFrozenBufferAliveEndsCleanly)
{
    // The body runs in a child process. A failed freeze leaves through _Exit with code 2, which
    // skips the destructors and cannot pass for success; std::exit runs the static destructors,
    // which is the step under test.
    EXPECT_EXIT(
        {
            const double vb = Build24(3, Format24());
            if (Real("vertex_freeze", {R::Real(vb)}) != 0) std::_Exit(2);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_P(VertexBufferTest, AFreezeThatCannotMakeItsBufferKeepsTheCpuData)
{
    const double format = Format24();
    const double vb = Real("vertex_create_buffer");
    // Begun and ended with nothing written, so there are no bytes to make a device buffer from.
    // The freeze answers -1, and the buffer must stay usable from the CPU side.
    Call("vertex_begin", {R::Real(vb), R::Real(format)});
    Call("vertex_end", {R::Real(vb)});
    EXPECT_EQ(Real("vertex_freeze", {R::Real(vb)}), -1);
    BufferVertexBufferInfo info;
    ASSERT_TRUE(VertexBuffer_Describe(int32_t(vb), &info));
    EXPECT_FALSE(info.frozen);
    EXPECT_NE(info.data, nullptr);
}

TEST_P(VertexBufferTest, PlainWritersIgnoreBuffersTheyCannotWrite)
{
    const double format = Format2D();
    const double vb = Real("vertex_create_buffer");
    // The validating set raises for the same misuse, with one message for a buffer that was not
    // begun and another for a slot that holds none.
    if (Checked()) {
        EXPECT_EQ(Raised("vertex_position", {R::Real(vb), R::Real(1), R::Real(1)}),
                  "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        EXPECT_EQ(Raised("vertex_position", {R::Real(99), R::Real(1), R::Real(1)}),
                  "VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    // A buffer not yet begun, an empty slot, a negative index and a number too large for any
    // integer index. Each write has to be dropped without an error.
    for (double index : {vb, 99.0, -1.0, 1e300})
        EXPECT_EQ(Raised("vertex_position", {R::Real(index), R::Real(1), R::Real(1)}), "");
    EXPECT_EQ(Real("vertex_get_number", {R::Real(vb)}), 0);
    VertexFast_Begin(vb, format);
    twl::VertexFast_Position(vb, 1, 2);
    twl::VertexFast_Colour(vb, 0xFF, 1);
    // A write to a buffer that does not exist, in the middle of another one's writing, must
    // neither raise nor disturb the vertex just completed.
    twl::VertexFast_Position(99, 1, 2);
    VertexFast_End(vb);
    EXPECT_EQ(Real("vertex_get_number", {R::Real(vb)}), 1);
}

// The direct writers keep the buffer they last wrote: whatever ends, freezes or frees it must
// drop it, or a write would land in a finished buffer or in freed memory; a buffer begun while
// another is the target is still written.
TEST_P(VertexBufferTest, DirectWritersFollowWhateverEndsTheirBuffer)
{
    // These tests call the direct writers themselves, not through the function table, so they run
    // with the plain set alone.
    if (Checked()) return;
    const double format = Format2D();
    struct Case {
        const char* name;
        // Runs after one vertex went into the first buffer; the buffer to write next.
        std::function<double(double vb)> between;
        int firstVertices;   // the first buffer's count at the end (-1: it is gone)
        int writtenVertices; // the count of the buffer written next, when it is another
    };
    const Case cases[] = {
        {"ended", [&](double vb) { return Call("vertex_end", {R::Real(vb)}), vb; }, 1, 0},
        {"frozen",
         [&](double vb) {
             // The end has to come first, because a buffer still being written cannot be frozen.
             Call("vertex_end", {R::Real(vb)});
             Call("vertex_freeze", {R::Real(vb)});
             return vb;
         },
         1, 0},
        {"deleted, its slot made again",
         [&](double vb) {
             // The lowest free slot is taken, so the new buffer gets the id of the deleted one. A
             // writer that recognised its target by id alone would go on into freed memory.
             Call("vertex_delete_buffer", {R::Real(vb)});
             return Real("vertex_create_buffer");
         },
         -1, 0},
        {"every buffer freed, a slot made again",
         [&](double) {
             VertexBuffer_FreeAll();
             return Real("vertex_create_buffer");
         },
         -1, 0},
        {"another begun, the first written again",
         [&](double vb) {
             // Moves the writers to a second buffer and back. The first was not ended, so it still
             // takes the next vertex and finishes with 2.
             const double other = Real("vertex_create_buffer");
             Call("vertex_begin", {R::Real(other), R::Real(format)});
             twl::VertexFast_Position(other, 5, 6);
             twl::VertexFast_Colour(other, 0xFF, 1);
             return vb;
         },
         2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double vb = Real("vertex_create_buffer");
        twl::VertexFast_Begin(vb, format);
        twl::VertexFast_Position(vb, 1, 2);
        twl::VertexFast_Colour(vb, 0xFF, 1);
        const double next = c.between(vb);
        // A whole vertex is tried each time, so that a write which wrongly landed would raise a
        // count.
        twl::VertexFast_Position(next, 3, 4);
        twl::VertexFast_Colour(next, 0xFF, 1);
        // When the first buffer is gone, the count of its replacement is checked. That one was not
        // begun, so it must stay at 0. In the other cases writtenVertices is not read.
        if (c.firstVertices >= 0)
            EXPECT_EQ(Real("vertex_get_number", {R::Real(vb)}), c.firstVertices);
        else
            EXPECT_EQ(Real("vertex_get_number", {R::Real(next)}), c.writtenVertices);
        // Frees the buffers so that the next case starts with slot 0 free again.
        VertexBuffer_FreeAll();
    }
}

// The direct writers move a cursor of their own while they write a buffer: whatever reads the
// buffer between writes, or switches the writers to another buffer, must see every element
// written so far, each counted once, and the next write must go on where the last one stopped.
TEST_P(VertexBufferTest, DirectWritesAreSeenBetweenWritesAndAcrossBuffers)
{
    if (Checked()) return;
    const double format = Format2D();
    const double a = Real("vertex_create_buffer");
    const double b = Real("vertex_create_buffer");
    // Both buffers are open at the same time, which the switches below depend on.
    Call("vertex_begin", {R::Real(a), R::Real(format)});
    Call("vertex_begin", {R::Real(b), R::Real(format)});
    const auto count = [&](double vb) { return Real("vertex_get_number", {R::Real(vb)}); };
    twl::VertexFast_Position(a, 1, 2);
    // A position alone is half a vertex, so the count stays at 0 until the colour completes it.
    EXPECT_EQ(count(a), 0);
    twl::VertexFast_Colour(a, 0x0000FF, 1);
    EXPECT_EQ(count(a), 1);
    // Asked twice on purpose: reading the count takes in what the cursor has written, and a second
    // read must not add the same vertex again.
    EXPECT_EQ(count(a), 1);
    twl::VertexFast_Position(b, 3, 4);
    twl::VertexFast_Colour(b, 0x00FF00, 1);
    // Back to the first buffer, where writing must go on at byte 12, after its first vertex.
    twl::VertexFast_Position(a, 5, 6);
    twl::VertexFast_Colour(a, 0xFF0000, 1);
    EXPECT_EQ(count(b), 1);
    Call("vertex_end", {R::Real(a)});
    Call("vertex_end", {R::Real(b)});
    EXPECT_EQ(count(a), 2);
    EXPECT_EQ(count(b), 1);
    // Matches Format2D byte for byte: two floats and a 32-bit colour, 12 bytes without padding, so
    // a vertex can be copied out whole.
    struct Vertex {
        float x, y;
        uint32_t colour;
    };
    // In the order of buffers and offsets below: both vertices of a, then the one of b. Alpha 1
    // puts 0xFF on top of each colour, so 0x0000FF is stored as 0xFF0000FF.
    const Vertex expected[] = {{1, 2, 0xFF0000FFu}, {5, 6, 0xFFFF0000u}, {3, 4, 0xFF00FF00u}};
    const VertexBuffer* buffers[] = {VertexBuffer_Get(int32_t(a)), VertexBuffer_Get(int32_t(a)),
                                     VertexBuffer_Get(int32_t(b))};
    const uint32_t offsets[] = {0, 12, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        Vertex written;
        std::memcpy(&written, buffers[i]->data.data() + offsets[i], sizeof written);
        EXPECT_EQ(written.x, expected[i].x);
        EXPECT_EQ(written.y, expected[i].y);
        EXPECT_EQ(written.colour, expected[i].colour);
    }
}

// Runs each test of the suite twice, with "Checked" or "Plain" in its name. GoogleTest expands the
// suite when it starts, so the tests defined below this line are included too.
INSTANTIATE_TEST_SUITE_P(BothWriterSets, VertexBufferTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Checked" : "Plain"; });

// The validating writers' own messages and warnings (the plain ones have none).
TEST_P(VertexBufferTest, ValidatingWritersFindTheirElementAndReportOrder)
{
    if (!Checked()) return;
    const double format = Format2D();
    const double vb = Real("vertex_create_buffer");
    Call("vertex_begin", {R::Real(vb), R::Real(format)});
    // The colour comes before the position. The writer finds its element by kind, not by order, so
    // the write is accepted and just draws a warning.
    EXPECT_EQ(Raised("vertex_colour", {R::Real(vb), R::Real(0xFF), R::Real(1)}), "");
    const std::string warning = "warning - vertex_colour - vertex buffer is being filled out of order, should be "
                                "filled in same order as format declaration\n";
    EXPECT_TRUE(m_debug.GetText().ends_with(warning)) << m_debug.GetText();
    EXPECT_EQ(Raised("vertex_position", {R::Real(vb), R::Real(1), R::Real(2)}), "");
    // The position fills the remaining element, which completes the vertex despite the order.
    EXPECT_EQ(Real("vertex_get_number", {R::Real(vb)}), 1);
    EXPECT_EQ(Raised("vertex_position", {R::Real(vb), R::Real(1), R::Real(2)}), "");
    // The second vertex already has its position. Writing it again would overwrite it, so the
    // colour has to come first.
    EXPECT_EQ(Raised("vertex_position", {R::Real(vb), R::Real(1), R::Real(2)}),
              "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    EXPECT_EQ(Raised("vertex_normal", {R::Real(vb), R::Real(1), R::Real(2), R::Real(3)}),
              "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    // The y argument is missing.
    EXPECT_EQ(Raised("vertex_position", {R::Real(vb), R::Real(1)}), "VERTEX BUILDER: Illegal argument count");
    // The vertex still lacks its colour. The refusal does not end the buffer: the colour can be
    // added afterwards, and the end then succeeds.
    EXPECT_EQ(Raised("vertex_end", {R::Real(vb)}), "Must finish writing vertex before end.");
    Call("vertex_colour", {R::Real(vb), R::Real(0xFF), R::Real(1)});
    EXPECT_EQ(Raised("vertex_end", {R::Real(vb)}), "");
    EXPECT_EQ(Raised("vertex_end", {R::Real(vb)}), "");
    EXPECT_EQ(Raised("vertex_submit", {R::Real(vb), R::Real(4), R::Real(-1)}),
              "vertex_submit: Must finish with vertex_end() before submitting.");
    EXPECT_EQ(Raised("vertex_freeze", {R::Real(99)}), "vertex_freeze: Illegal vertex buffer specified.");
    // Puts the buffer back into writing, the state in which a freeze is refused.
    Call("vertex_begin", {R::Real(vb), R::Real(format)});
    EXPECT_EQ(Raised("vertex_freeze", {R::Real(vb)}), "vertex_freeze: must end the vertex builder first");
    EXPECT_EQ(Raised("vertex_begin", {R::Real(vb), R::Real(12345)}), "Illegal vertex format specified");
    EXPECT_EQ(Raised("vertex_delete_buffer", {R::Real(vb)}), "");
    EXPECT_EQ(Raised("vertex_delete_buffer", {R::Real(vb)}), "vertex_delete_buffer: Invalid vertex buffer specified");
    // The deleted slot is the lowest free one, so the same id comes back.
    EXPECT_EQ(Real("vertex_create_buffer"), vb);
    EXPECT_EQ(Raised("vertex_get_buffer_size", {R::Real(50)}), "Vertex Buffer index is out of range");
}

TEST_P(VertexBufferTest, CreationFromAByteBufferChecksCountOffsetAndSpan)
{
    if (!Checked()) return;
    const double format = Format2D();
    // 48 bytes are exactly four vertices of 12.
    const double bytes = Real("buffer_create", {R::Real(48), R::Real(1), R::Real(1)});
    const double wrap = Real("buffer_create", {R::Real(48), R::Real(2), R::Real(1)});
    // The plain call goes by the size in use: 30 bytes hold two whole vertices and the last 6
    // bytes are left out. The _ext calls below can still read all 48 bytes.
    GetIBuffer(int32_t(bytes))->m_usedSize = 30;
    const double whole = Real("vertex_create_buffer_from_buffer", {R::Real(bytes), R::Real(format)});
    EXPECT_EQ(Real("vertex_get_number", {R::Real(whole)}), 2);
    // Two vertices need just 24 bytes, but the capacity is 256 here as well.
    EXPECT_EQ(Real("vertex_get_buffer_size", {R::Real(whole)}), 256);
    const std::string refused = "vertex_create_buffer_from_buffer_ext: could not create vertex buffer";
    struct Case {
        double buffer, offset, count;
        bool made;
    };
    // From offset 12, three vertices end exactly at 48 and fit, while four would end at 60 and are
    // refused. An offset of 48 leaves nothing to read. The wrapping buffer may run past its end,
    // so 40 + 48 is accepted. 4e9 vertices come to 48e9 bytes, beyond 32 bits, and must not wrap
    // round to a size that seems to fit.
    const Case cases[] = {
        {bytes, 0, 4, true},   {bytes, 12, 3, true},  {bytes, 12, 4, false}, {bytes, 0, -1, false},
        {bytes, -1, 1, false}, {bytes, 48, 1, false}, {wrap, 40, 4, true},   {bytes, 0, 4e9, false},
    };
    for (const Case& c : cases) {
        std::string raised;
        double made = -1;
        // Caught here and not through Raised, because the id of the new buffer is needed as well
        // as the message.
        try {
            made = Real("vertex_create_buffer_from_buffer_ext",
                        {R::Real(c.buffer), R::Real(format), R::Real(c.offset), R::Real(c.count)});
        } catch (const RuntimeError& error) {
            raised = error.what();
        }
        EXPECT_EQ(raised, c.made ? "" : refused) << c.offset << " " << c.count;
        if (c.made) {
            EXPECT_EQ(Real("vertex_get_number", {R::Real(made)}), c.count);
        }
    }
    EXPECT_EQ(Raised("vertex_create_buffer_from_buffer", {R::Real(99), R::Real(format)}),
              "vertex_create_buffer_from_buffer: specified buffer doesn't exists");
}
