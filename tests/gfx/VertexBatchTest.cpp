// The vertex batch on the recording back end: the exact vertices and states each flush sends.
#include "RecordTestSupport.h"

#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"

#include <cstring>

namespace {

// Vertex i of a 16-byte stream, told apart by position and colour.
std::vector<uint8_t> Vertex(int i)
{
    std::vector<uint8_t> bytes(16);
    GfxTest_Vertex16(bytes.data(), float(i), float(i * i), 0.5f, 0xFF000000u | uint32_t(i));
    return bytes;
}

std::vector<uint8_t> Vertices(std::initializer_list<int> indices)
{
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
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(primitive, nullptr, 16, count));
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < count; ++i) std::memcpy(out + 16 * i, Vertex(first + i).data(), 16);
}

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
    Request(ePrimTriangleFan, 0, 5);
    GR_VB_Flush();
    EXPECT_EQ(Log().Texts({"IASetVertexBuffers", "IASetPrimitiveTopology", "Draw"}),
              (std::vector<std::string>{"IASetVertexBuffers(0, 1, buffer#1 stride=16 offset=0)", "IASetPrimitiveTopology(4)",
                                        "Draw(9, 0)"}));
    EXPECT_EQ(DrawnVertices(Log()), (std::vector<std::vector<uint8_t>>{Vertices({0, 1, 2, 0, 2, 3, 0, 3, 4})}));

    Log().Clear();
    Request(ePrimTriangleFan, 0, 2);
    GR_VB_Flush();
    EXPECT_TRUE(Log().Find("Draw").empty()) << "a fan of two vertices has no triangle";
}

TEST_F(VertexBatchTest, RequestsJoinUntilSomethingTheDrawUsesChanges)
{
    struct Case {
        const char* name;
        int first, second;     // primitives of the two requests of three vertices
        bool stateBetween;     // a blend mode set between them
        std::vector<std::vector<uint8_t>> draws;
    };
    const Case cases[] = {
        {"lists join", ePrimTriangleList, ePrimTriangleList, false, {Vertices({0, 1, 2, 3, 4, 5})}},
        {"strips stand alone", ePrimTriangleStrip, ePrimTriangleStrip, false, {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
        {"another primitive", ePrimTriangleList, ePrimLineList, false, {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
        {"a pending state", ePrimTriangleList, ePrimTriangleList, true, {Vertices({0, 1, 2}), Vertices({3, 4, 5})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_SetBlendMode(0);
        GR_VB_Flush();
        Log().Clear();
        Request(c.first, 0, 3);
        if (c.stateBetween) GR_SetBlendMode(1);
        Request(c.second, 3, 3);
        GR_VB_Flush();
        EXPECT_EQ(DrawnVertices(Log()), c.draws);
    }
}

TEST_F(VertexBatchTest, APendingBlendModeReachesTheDeviceBetweenTheTwoDraws)
{
    Request(ePrimTriangleList, 0, 3);
    GR_VB_Flush();
    Request(ePrimTriangleList, 0, 3);
    GR_SetBlendMode(1);
    Request(ePrimTriangleList, 3, 3);
    GR_VB_Flush();
    // The third batch follows the second in the same ring buffer, with a no-overwrite map; stage
    // 0 already holds no texture, so nothing is bound there.
    EXPECT_TRUE(GfxTest_CallsMatch(TextsFromLast("Map"), {
        "Map(buffer#1, 5) -> ok",
        "Unmap(buffer#1)",
        "IASetVertexBuffers(0, 1, buffer#1 stride=16 offset=96)",
        "IASetPrimitiveTopology(4)",
        "IASetInputLayout(layout#2)",
        "VSSetShader(vs#3)",
        "PSSetShader(ps#3)",
        // Additive blending: the destination factor is one; the old state object goes first.
        "Release(blend#1)",
        "CreateBlendState(alphaToCoverage=0 independent=0 target0=(enable=1 src=5 dest=2 op=1 srcAlpha=5 destAlpha=2 "
        "opAlpha=1 mask=0xf)) -> blend#1",
        "OMSetBlendState(blend#1, 0,0,0,0, 0xFFFFFFFF)",
        "Draw(3, 0)",
    }));
    EXPECT_EQ(Log().Find("Draw").back()->data, Vertices({3, 4, 5}));
}
