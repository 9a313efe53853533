// The vertex batch on the recording back end: the exact vertices and states each flush sends.
#include "RecordTestSupport.h"

#include "core/Console.h"
#include "gfx/RenderState.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "gfx/VertexSubmit.h"
#include "gfx/BuiltinShaders.h"
#include "platform/Gpu.h"
#include "platform/MessageBox.h"

#include <cstring>
#include <string>

namespace {

// Vertex i of a 16-byte stream, told apart by position and colour.
std::vector<uint8_t> Vertex(int i)
{
    // Vertex 3, for example, gets 3, 9 and 0.5 and the colour 0xFF000003. As the values differ for
    // each index, a byte compare shows a vertex that is missing, doubled or out of order.
    std::vector<uint8_t> bytes(16);
    GfxTest_Vertex16(bytes.data(), float(i), float(i * i), 0.5f, 0xFF000000u | uint32_t(i));
    return bytes;
}

std::vector<uint8_t> Vertices(std::initializer_list<int> indices)
{
    // Indices may repeat, and each one adds its 16 bytes again: {0, 1, 2, 0, 2, 3} gives 96 bytes,
    // just what a draw of two triangles around vertex 0 sends.
    std::vector<uint8_t> bytes;
    for (int i : indices) {
        std::vector<uint8_t> vertex = Vertex(i);
        bytes.insert(bytes.end(), vertex.begin(), vertex.end());
    }
    return bytes;
}

// Queues vertices first..first+count-1 as one request.
void Request(int primitive, int first, int count)
{
    // The batch hands out room inside its own storage and the caller writes the vertices there.
    // The size 16 stands in the format's place and names a built-in layout by its stride.
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(primitive, nullptr, 16, count));
    ASSERT_NE(out, nullptr);
    // The numbering goes on from first, so requests that are joined later read as one run, such as
    // 0 to 3 and then 4 and 5.
    for (int i = 0; i < count; ++i) std::memcpy(out + 16 * i, Vertex(first + i).data(), 16);
}

// One entry for each Draw call, in call order, holding the vertex bytes that draw read.
// DrawIndexed is logged under its own name and does not appear here.
std::vector<std::vector<uint8_t>> DrawnVertices(const CGpuRecording& log)
{
    std::vector<std::vector<uint8_t>> draws;
    for (const GpuRecordedCall* draw : log.Find("Draw")) draws.push_back(draw->data);
    return draws;
}

class VertexBatchTest : public RecordedDeviceFixture {};

} // namespace

TEST_F(VertexBatchTest, FanIsDrawnAsATriangleListAroundItsFirstVertex)
{
    // A fan of n vertices has n - 2 triangles, and Direct3D 11 has no fan topology, so 5 vertices
    // are rewritten as 3 * 3 = 9 list vertices. Topology 4 is the triangle list.
    Request(ePrimTriangleFan, 0, 5);
    GR_VB_Flush();
    EXPECT_EQ(Log().Texts({"IASetVertexBuffers", "IASetPrimitiveTopology", "Draw"}),
              (std::vector<std::string>{"IASetVertexBuffers(0, 1, buffer#1 stride=16 offset=0)",
                                        "IASetPrimitiveTopology(4)", "Draw(9, 0)"}));
    EXPECT_EQ(DrawnVertices(Log()), (std::vector<std::vector<uint8_t>>{Vertices({0, 1, 2, 0, 2, 3, 0, 3, 4})}));

    Log().Clear();
    Request(ePrimTriangleFan, 0, 2);
    GR_VB_Flush();
    EXPECT_TRUE(Log().Find("Draw").empty()) << "a fan of two vertices has no triangle";
}

TEST_F(VertexBatchTest, ConsecutiveFansJoinAndEachTurnsAroundItsOwnFirstVertex)
{
    Request(ePrimTriangleFan, 0, 4);
    Request(ePrimTriangleFan, 4, 2);
    Request(ePrimTriangleFan, 6, 3);
    Request(ePrimTriangleFan, 9, 5);
    // The rewind takes one vertex from the newest request only: the last fan shrinks from 5 to 4.
    // The four fans then give 6 + 0 + 3 + 6 = 15 vertices.
    GR_VB_Rewind(1);
    GR_VB_Flush();
    // The fan of two vertices has no triangle; the last lost its last vertex to the rewind.
    EXPECT_EQ(DrawnVertices(Log()),
              (std::vector<std::vector<uint8_t>>{Vertices({0, 1, 2, 0, 2, 3, 6, 7, 8, 9, 10, 11, 9, 11, 12})}));
    // Each fan is expanded on its own before the draw, which is what lets fans share one call
    // without a triangle running from one fan to the next.
    EXPECT_EQ(Log().Find("Draw").size(), 1u);
}

TEST_F(VertexBatchTest, QuadsJoinAndAreDrawnAsTheirTrianglesThroughTheSharedIndices)
{
    // Taken before the requests, because the counter may already hold vertices from this frame;
    // the test compares the difference.
    const uint64_t sent = GR_VB_GetStats().vertices;
    Request(ePrimQuadList, 0, 4);
    Request(ePrimQuadList, 4, 4);
    Request(ePrimQuadList, 8, 4);
    // Leaves 11 corners. Only whole quads are drawn, so 11 / 4 gives two quads and the three
    // corners left over are dropped.
    GR_VB_Rewind(1);
    std::vector<VertexBatchFlushRecord> records;
    // The recorder keeps a pointer to this local vector, so it has to be cleared before the vector
    // goes out of scope.
    GR_VB_SetFlushRecorder(&records);
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(nullptr);
    // The third quad lost a corner to the rewind and is not drawn.
    const std::vector<uint8_t> triangles = Vertices({0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4});
    // Two quads use 2 * 6 = 12 indices of format 57, which is 16 bits wide. Asking for Draw as
    // well proves that no plain draw was sent beside the indexed one.
    EXPECT_EQ(Log().Texts({"IASetPrimitiveTopology", "IASetIndexBuffer", "Draw", "DrawIndexed"}),
              (std::vector<std::string>{"IASetPrimitiveTopology(4)", "IASetIndexBuffer(buffer#2, 57, 0)",
                                        "DrawIndexed(12, 0, 0)"}));
    ASSERT_EQ(Log().Find("DrawIndexed").size(), 1u);
    // The data logged for an indexed draw is already resolved through the indices, so it can be
    // compared with a plain triangle list.
    EXPECT_EQ(Log().Find("DrawIndexed")[0]->data, triangles);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].primitive, ePrimQuadList);
    EXPECT_EQ(records[0].drawnPrimitive, ePrimTriangleList);
    EXPECT_EQ(records[0].vertices, triangles) << "the record holds the triangles, as a list would send them";
    // The record shows 12 vertices, but 8 went to the buffer. The saving comes from the index
    // buffer, which names corners 0 and 2 of a quad twice.
    EXPECT_EQ(GR_VB_GetStats().vertices - sent, 8u) << "four corners a quad are sent";

    Log().Clear();
    Request(ePrimQuadList, 0, 4);
    // Both kinds end up as triangle topology, but one is drawn through indices and the other is
    // not, so they can't share a call.
    Request(ePrimTriangleList, 4, 3);
    GR_VB_Flush();
    EXPECT_EQ(Log().Texts({"Draw", "DrawIndexed"}), (std::vector<std::string>{"DrawIndexed(6, 0, 0)", "Draw(3, 0)"}))
        << "a triangle list does not join the quads";
    EXPECT_EQ(Log().Find("CreateBuffer").size(), 0u) << "the index buffer is made once";
}

TEST_F(VertexBatchTest, RequestsJoinUntilSomethingTheDrawUsesChanges)
{
    // The draws field lists the vertices of each expected Draw call: one entry means the two
    // requests joined, two mean the second one forced out the first.
    struct Case {
        const char* name;
        int first, second; // primitives of the two requests of three vertices
        bool stateBetween; // a blend mode set between them
        std::vector<std::vector<uint8_t>> draws;
    };
    // Strips can't be joined by appending. Vertices 0 to 5 as one triangle strip would add the
    // triangles 1 2 3 and 2 3 4, and as one line strip the segment from 2 to 3.
    const Case cases[] = {
        {"lists join", ePrimTriangleList, ePrimTriangleList, false, {Vertices({0, 1, 2, 3, 4, 5})}},
        {"strips stand alone",
         ePrimTriangleStrip,
         ePrimTriangleStrip,
         false,
         {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
        {"line strips stand alone", ePrimLineStrip, ePrimLineStrip, false, {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
        {"another primitive", ePrimTriangleList, ePrimLineList, false, {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
        {"a pending state", ePrimTriangleList, ePrimTriangleList, true, {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the blend mode back and flushes before the log is cleared, so that a state change
        // left by the row before can't split this row's requests.
        GR_SetBlendMode(0);
        GR_VB_Flush();
        Log().Clear();
        Request(c.first, 0, 3);
        // The change is only pending here. It is the next request that notices it and draws the
        // waiting vertices under the old mode.
        if (c.stateBetween) GR_SetBlendMode(1);
        Request(c.second, 3, 3);
        GR_VB_Flush();
        EXPECT_EQ(DrawnVertices(Log()), c.draws);
    }
}

TEST_F(VertexBatchTest, APendingBlendModeReachesTheDeviceBetweenTheTwoDraws)
{
    // This first draw gets the set-up calls of a fresh device out of the way, so the sequence
    // checked below holds only what the third batch causes.
    Request(ePrimTriangleList, 0, 3);
    GR_VB_Flush();
    Request(ePrimTriangleList, 0, 3);
    GR_SetBlendMode(1);
    // Sends the second batch with the old blending, then opens the third. The mode set above must
    // reach the device between those two draws.
    Request(ePrimTriangleList, 3, 3);
    GR_VB_Flush();
    // The third batch follows the second in the same ring buffer, with a no-overwrite map; stage
    // 0 already holds no texture, so nothing is bound there.
    EXPECT_TRUE(GfxTest_CallsMatch(
        TextsFromLast("Map"), {
                                  "Map(buffer#1, 5) -> ok",
                                  "Unmap(buffer#1)",
                                  "IASetVertexBuffers(0, 1, buffer#1 stride=16 offset=96)",
                                  "IASetPrimitiveTopology(4)",
                                  "IASetInputLayout(layout#2)",
                                  "VSSetShader(vs#3)",
                                  "PSSetShader(ps#3)",
                                  // Additive blending: the destination factor is one; the old state object goes first.
                                  "Release(blend#1)",
                                  "CreateBlendState(alphaToCoverage=0 independent=0 target0=(enable=1 src=5 dest=2 "
                                  "op=1 srcAlpha=5 destAlpha=2 "
                                  "opAlpha=1 mask=0xf)) -> blend#1",
                                  "OMSetBlendState(blend#1, 0,0,0,0, 0xFFFFFFFF)",
                                  "Draw(3, 0)",
                              }));
    EXPECT_EQ(Log().Find("Draw").back()->data, Vertices({3, 4, 5}));
}

namespace {

// Flushes with the recorder on; what each flush drew.
class RecordedFlushes {
public:
    // Hands out the address of a member, so the object must stay where it is while it records.
    RecordedFlushes() { GR_VB_SetFlushRecorder(&m_records); }
    // Without this the next flush after the scope would write into a destroyed vector.
    ~RecordedFlushes() { GR_VB_SetFlushRecorder(nullptr); }
    const std::vector<VertexBatchFlushRecord>& Records() const { return m_records; }

private:
    std::vector<VertexBatchFlushRecord> m_records;
};

// Queues count vertices of 16 bytes, each byte its vertex's number (mod 256).
void Fill(int count)
{
    // The bytes are no meaningful positions. These tests look at buffer sizes, offsets and counts,
    // for which any content will do.
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, 16, count));
    ASSERT_NE(out, nullptr);
    // The number wraps, so vertex 256 is filled with 0 again.
    for (int i = 0; i < count; ++i) std::memset(out + 16 * i, i & 0xFF, 16);
}

// Message boxes answered at once, their texts kept.
std::vector<std::string>& Boxes()
{
    // KeepBox is a plain function without a context argument, so the texts need static storage.
    // They outlive a test, and the fixture clears them.
    static std::vector<std::string> boxes;
    return boxes;
}

// Returning at once keeps an error box from holding up the run. The text is copied, as the
// caller's buffer need not last beyond the call.
int KeepBox(MessageBoxKind, const char*, const char* text, const MessageBoxButton*, int)
{
    Boxes().push_back(text);
    return 0;
}

// Adds captured message boxes and debug output to the recorded device, and starts with no user
// formats, so that a test can check what is reported when a draw fails.
class BatchRingTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        Boxes().clear();
        // Installed for the whole process, which is why TearDown has to take it out again.
        MessageBox_SetHandler(KeepBox);
        VertexFormat_Reset();
    }
    void TearDown() override
    {
        MessageBox_SetHandler(nullptr);
        VertexFormat_Reset();
        RecordedDeviceFixture::TearDown();
    }

    // Gives the whole text since the fixture was built. A test that wants only the output of one
    // call notes the length before it and compares the rest.
    std::string Debug() const { return m_debug.GetText(); }

private:
    // Member order matters: the console is built before the redirect that points to it and
    // destroyed after it.
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

} // namespace

TEST_F(BatchRingTest, ABufferFilledThisFrameIsTakenAgainOnlyInTheNextWithADiscardMap)
{
    // 0x90000 bytes hold 36864 vertices of 16 bytes.
    Fill(36000);
    // The batch takes 576000 of the buffer's 589824 bytes, which leaves room for 864 vertices, too
    // few for the next 1000.
    GR_VB_Flush();
    Fill(1000); // does not fit behind the first batch: a second buffer
    GR_VB_Flush();
    // Without the frame's end the first buffer could not be taken again below, because it was
    // filled in this same frame.
    GR_VB_EndFrame();
    Fill(1000); // fits behind the last batch of the second buffer
    GR_VB_Flush();
    // After 2000 vertices the second buffer has room for 34864, so this batch has to move on. The
    // first buffer is from an earlier frame and can be discarded and refilled.
    Fill(36000); // the first buffer again, from its start
    GR_VB_Flush();
    std::vector<std::string> maps;
    // Keeps the maps and the creations of ring-sized buffers. Other buffers made on the way have
    // other sizes and would blur the sequence.
    for (const std::string& text : Log().Texts({"Map", "CreateBuffer"}))
        if (text.rfind("CreateBuffer(byteWidth=589824", 0) == 0 || text.rfind("Map(", 0) == 0) maps.push_back(text);
    // Map type 4 discards the old content and is used when a buffer is started; type 5 appends
    // without overwriting and is used once, for the batch behind an earlier one in buffer#6.
    EXPECT_TRUE(GfxTest_CallsMatch(maps, {
                                             "CreateBuffer(byteWidth=589824 usage=2 bind=0x1 cpu=0x10000) -> buffer#1",
                                             "Map(buffer#1, 4) -> ok",
                                             "CreateBuffer(byteWidth=589824 usage=2 bind=0x1 cpu=0x10000) -> buffer#6",
                                             "Map(buffer#6, 4) -> ok",
                                             "Map(buffer#6, 5) -> ok",
                                             "Map(buffer#1, 4) -> ok",
                                         }));
    EXPECT_EQ(GR_VB_GetStats().buffers, 2u);
    // The third binding belongs to the first batch of the second frame. It starts behind 1000
    // vertices of 16 bytes, at 16000.
    EXPECT_EQ(Log().Texts({"IASetVertexBuffers"})[2], "IASetVertexBuffers(0, 1, buffer#6 stride=16 offset=16000)");
}

TEST_F(BatchRingTest, ABatchLargerThanABufferGetsABufferOfItsOwnSize)
{
    RecordedFlushes flushes;
    // 18000 vertices of 36 bytes are 648000 bytes, more than the usual 589824, so the new buffer
    // is made to the size of the batch.
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, 36, 18000));
    ASSERT_NE(out, nullptr);
    std::memset(out, 7, 36 * 18000);
    GR_VB_Flush();
    EXPECT_EQ(Log().Texts({"CreateBuffer"}).front(),
              "CreateBuffer(byteWidth=648000 usage=2 bind=0x1 cpu=0x10000) -> buffer#1");
    // Also shows that the batch was not cut up: one flush holds all the bytes.
    ASSERT_EQ(flushes.Records().size(), 1u);
    EXPECT_EQ(flushes.Records()[0].vertices.size(), 648000u);
    EXPECT_EQ(flushes.Records()[0].stride, 36u);
}

TEST_F(BatchRingTest, AUserFormatOfPositionAndColourDrawsWithPairSixteenAndItsOwnLayout)
{
    VertexFormat_Begin("test");
    // The colour goes in first, so the position lies at offset 4. The stride of 16 matches the
    // built-in pair, but the order does not have to, because the layout is made from the format's
    // own offsets.
    VertexFormat_Add("test", eVET_Colour, eVU_Colour);
    VertexFormat_Add("test", eVET_Float3, eVU_Position);
    uint32_t format = VertexFormat_End();
    RecordedFlushes flushes;
    for (int draw = 0; draw < 2; ++draw) {
        auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, format, 3));
        ASSERT_NE(out, nullptr);
        // Three vertices of 16 bytes are 48 bytes, 0x11 in the first draw and 0x22 in the second,
        // so the records can be told apart.
        std::memset(out, 0x11 * (draw + 1), 48);
        GR_VB_Flush();
    }
    // The layout is made against pair 16's vertex code.
    const std::string codeBytes = std::to_string(std::strlen(GR_VB_GetBuiltinVertexCode(eBuiltin16, true)));
    EXPECT_TRUE(GfxTest_CallsMatch(Log().Texts({"CreateInputLayout", "IASetInputLayout", "VSSetShader", "PSSetShader"}),
                                   {
                                       "CreateInputLayout(POSITION0 format=6 slot=0 offset=4, COLOR0 format=28 slot=0 "
                                       "offset=0; " +
                                           codeBytes + " bytes of code) -> layout#4",
                                       "IASetInputLayout(layout#4)",
                                       "VSSetShader(vs#3)",
                                       "PSSetShader(ps#3)",
                                       // Made once: the second draw finds it in the pair's cache.
                                       "IASetInputLayout(layout#4)",
                                       "VSSetShader(vs#3)",
                                       "PSSetShader(ps#3)",
                                   }));
    ASSERT_EQ(flushes.Records().size(), 2u);
    EXPECT_EQ(flushes.Records()[1].format, format);
    EXPECT_EQ(flushes.Records()[1].vertices, std::vector<uint8_t>(48, 0x22));
}

TEST_F(BatchRingTest, DrawsThatCannotBeMadeAreSkippedAndReported)
{
    // A row's arrange function picks the format and may arm a failure. A null box means that the
    // row makes no check on message boxes.
    struct Case {
        const char* name;
        void (*arrange)(uint32_t* format);
        const char* debug;
        const char* box;
    };
    const Case cases[] = {
        {"no built-in pair fits the format",
         [](uint32_t* format) {
             // Two pairs of floats also make 16 bytes, the same stride as a built-in layout. The
             // row shows that stride alone is not enough: without a colour no pair fits.
             VertexFormat_Begin("test");
             VertexFormat_Add("test", eVET_Float2, eVU_Position);
             VertexFormat_Add("test", eVET_Float2, eVU_TexCoord);
             *format = VertexFormat_End();
         },
         "Draw failed due to invalid input layout\n", nullptr},
        {"the ring buffer is refused",
         [](uint32_t* format) {
             *format = 16;
             // Fails one creation only, so the batch drawn at the end of the row can get its
             // buffer.
             Gpu_TestHooks().failNextBuffer = true;
         },
         "",
         "Win32 function failed: HRESULT: 0x8007000e\n\nCall: GR_D3D_Device->CreateBuffer at line 284 in file "
         "VertexBuilderM"},
        {"the map is refused",
         [](uint32_t* format) {
             *format = 16;
             // The buffer itself is made here; only writing to it fails. The code 0x8007000e is
             // the system's out-of-memory result.
             Gpu_TestHooks().failNextMap = true;
         },
         "", "Win32 function failed: HRESULT: 0x8007000e\n\nCall: GR_D3D_Context->Map at line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_VB_ReleaseAll(); // no ring buffer left from an earlier case
        // Has to run after the release and before arrange: the batch needs its shaders again, and
        // an armed failure must hit the ring buffer and not something made here.
        GR_VB_CreateBuiltinShaders();
        Log().Clear();
        Boxes().clear();
        uint32_t format = 0;
        c.arrange(&format);
        std::string before = Debug();
        // The request itself succeeds in every row, since vertices are gathered in memory first.
        // The fault shows up at the flush, which has no return value to check and must report it
        // in another way.
        ASSERT_NE(GR_VB_AllocVerts(ePrimTriangleList, nullptr, format, 3), nullptr);
        GR_VB_Flush();
        EXPECT_TRUE(Log().Find("Draw").empty());
        EXPECT_EQ(Debug().substr(before.size()), c.debug);
        if (c.box) {
            ASSERT_EQ(Boxes().size(), 1u);
            // Compares only the start of the text, so what follows the expected part, such as the
            // line number of the failed map, is left open.
            EXPECT_EQ(Boxes()[0].rfind(c.box, 0), 0u) << Boxes()[0];
        }
        // Drawing goes on: the next batch of a drawable format is drawn.
        ASSERT_NE(GR_VB_AllocVerts(ePrimTriangleList, nullptr, 16, 3), nullptr);
        GR_VB_Flush();
        EXPECT_EQ(Log().Find("Draw").size(), 1u);
        // Two flushes may map once each; a higher count would mean that a failed map was tried
        // again.
        EXPECT_TRUE(Log().Find("Map").size() <= 2u);
    }
}

TEST_F(BatchRingTest, AFormatEndedEmptyDrawsNothing)
{
    VertexFormat_Begin("test");
    uint32_t format = VertexFormat_End();
    std::string before = Debug();
    // Without elements a vertex has no size, so the request is refused at once with null, and
    // callers have to check for it. The id in the message is the first one handed out after the
    // reset.
    EXPECT_EQ(GR_VB_AllocVerts(ePrimTriangleList, nullptr, format, 3), nullptr);
    EXPECT_EQ(Debug().substr(before.size()), "Invalid vertex format: 0x1000000\n");
    GR_VB_Flush();
    EXPECT_TRUE(Log().Find("Draw").empty());
}

TEST_F(BatchRingTest, FreeingTheOpenBatchsTextureDrawsTheBatchWithItFirst)
{
    Texture* texture = GR_Texture_Create(4, 4, 0, 0, 6);
    // The open batch now refers to the texture but has drawn nothing yet.
    ASSERT_NE(GR_VB_AllocVerts(ePrimTriangleList, texture, 24, 3), nullptr);
    // Prepared before the log is cleared, so the calls that create it don't show up in the
    // expected list.
    GR_Texture_Prepare(texture);
    Log().Clear();
    // Freeing has to flush first. Otherwise the waiting batch would later draw with a texture that
    // no longer exists. The expected order is bind srv#2, draw, and then srv#3 in its place.
    GR_Texture_Free(texture);
    EXPECT_TRUE(
        GfxTest_CallsMatch(Log().Texts({"PSSetShaderResources", "Draw"}),
                           {"PSSetShaderResources(0, 1, srv#2)", "Draw(3, 0)", "PSSetShaderResources(0, 1, srv#3)"}));
}

TEST_F(BatchRingTest, FrameStatisticsCountRequestsDrawsAndThePeak)
{
    // Starts a new frame, so counts from the set-up don't add to the ones checked here.
    GR_VB_EndFrame();
    Fill(6);
    // Joins the request before it, so the three requests make two draws, of 12 and 3 vertices: 15
    // in all, with 12 as the largest batch.
    Fill(6);
    GR_VB_Flush();
    Fill(3);
    GR_VB_Flush();
    // A reference to the live counters, not a copy, so the check after the frame's end sees the
    // zero without fetching them again.
    const VertexBatchStats& stats = GR_VB_GetStats();
    EXPECT_EQ(g_VertexBatch.requests, 3u);
    EXPECT_EQ(stats.draws, 2u);
    EXPECT_EQ(stats.vertices, 15u);
    // Compared with at least, so a larger figure from earlier drawing does not fail the test. The
    // peak below is treated the same way.
    EXPECT_GE(stats.largestBatch, 12u);
    GR_VB_EndFrame();
    EXPECT_EQ(stats.vertices, 0u);
    EXPECT_GE(stats.peakVertices, 15u);
}

TEST_F(BatchRingTest, AFrozenBufferThatWasNotMadeIsNeverDrawnFrom)
{
    GPUVertexBuffer record;
    Gpu_TestHooks().failNextBuffer = true;
    EXPECT_FALSE(VertexBuffer_CreateGPU(&record, 16, 3, 0));
    EXPECT_FALSE(record.buffer);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("GR_D3D_Device->CreateBuffer at line 296 in file VertexBuilderM"), std::string::npos);
    // Neither a record without a buffer nor a null record may reach the device; both submits
    // return without a draw.
    SubmitFrozenVertexBuffer(ePrimTriangleList, 3, 0, 16, nullptr, &record);
    SubmitFrozenVertexBuffer(ePrimTriangleList, 3, 0, 16, nullptr, nullptr);
    EXPECT_TRUE(Log().Find("Draw").empty());
    // A buffer that was made draws, and its update is cut at its capacity.
    ASSERT_TRUE(VertexBuffer_CreateGPU(&record, 16, 3, 0));
    std::vector<uint8_t> bytes(100, 9);
    // 100 bytes are offered and 48 are sent, so a source that is too long can't write past the end
    // of the buffer.
    VertexBuffer_UpdateGPU(&record, bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(Log().Find("UpdateSubresource").back()->data.size(), 48u);
    SubmitFrozenVertexBuffer(ePrimTriangleList, 3, 0, 16, nullptr, &record);
    EXPECT_EQ(Log().Texts({"Draw"}), (std::vector<std::string>{"Draw(3, 0)"}));
    // Callers can ask beforehand whether a primitive may be drawn from a frozen buffer; a fan may
    // not.
    EXPECT_FALSE(CanSubmitFrozen(ePrimTriangleFan));
    VertexBuffer_ReleaseGPU(&record);
}
