// The shapes' and the primitive builder's vertex streams as the batch draws them, through its
// flush recorder on the recording back end.
#include "draw/DrawShapes.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/Error.h"
#include "draw/PrimitiveBuilder.h"
#include "gfx/DrawState.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Nonzero, while TearDown puts the draw depth back to 0, so a vertex that missed the draw depth
// would show up in the depth checks.
constexpr float kDepth = 7.0f;
// The top byte is left clear because the alpha byte comes from the draw alpha; a shape's expected
// word is the two joined.
constexpr uint32_t kColour = 0x336699;

struct V {
    float x, y;
    uint32_t colour;
    // Positions may differ by a thousandth, since edges such as 11.01 are sums of rounded floats.
    // The colour must match bit for bit, so an alpha byte that is off by one fails.
    bool operator==(const V& o) const
    {
        return std::fabs(x - o.x) <= 1e-3f && std::fabs(y - o.y) <= 1e-3f && colour == o.colour;
    }
};

std::ostream& operator<<(std::ostream& out, const V& v)
{
    return out << "(" << v.x << ", " << v.y << " #" << std::hex << v.colour << std::dec << ")";
}

// One request as it reached the batch: kind, stride and its vertices.
struct Request {
    int kind;
    uint32_t stride;
    std::vector<V> vertices;
    // Runs parallel to the vertices, index for index. It is kept out of V so that comparing
    // vertices says nothing about depth, which has its own checks.
    std::vector<float> depths;
    Texture* texture;
};

class DrawShapes : public RecordedDeviceFixture {
protected:
    // The draw state is process-wide, so it is set here rather than assumed. The base comes first
    // because it brings up the device that the later calls and the flush draw on.
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        GR_Draw_SetColour(kColour);
        GR_Draw_SetAlpha(0.5f);
        GR_Draw_SetCirclePrecision(24);
        GR_Primitive_Reset();
        GR_SetDrawDepth(kDepth);
        GR_VB_Flush();
        // Attached only after the flush above, so vertices still waiting from the setup are not
        // recorded as part of a test's first call.
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture and has to be detached before the
        // fixture is destroyed, or a later flush would write through a dangling pointer.
        GR_VB_SetFlushRecorder(nullptr);
        GR_Primitive_Reset();
        GR_Draw_ResetColourState();
        GR_Draw_SetCirclePrecision(24);
        GR_SetDrawDepth(0);
        RecordedDeviceFixture::TearDown();
    }

    // Every batch drawn by one call, each as one request (the call is flushed on its own).
    std::vector<Request> Draw(const std::function<void()>& call)
    {
        call();
        // Without this flush the call's vertices could stay pending and be counted with the next
        // call's.
        GR_VB_Flush();
        std::vector<Request> out;
        for (const VertexBatchFlushRecord& record : m_records) {
            Request r{record.primitive, record.stride, {}, {}, record.texture};
            // Walks whole vertices only: the loop stops when fewer bytes than one stride remain,
            // so a partial vertex is never read.
            for (size_t at = 0; at + record.stride <= record.vertices.size(); at += record.stride) {
                const uint8_t* p = record.vertices.data() + at;
                // Two layouts are told apart by stride. With 16 bytes the position is at 0 and the
                // colour at 12; otherwise 8 bytes of texture coordinates come first, then the
                // colour at 8 and the position at 12, which makes 24.
                const uint8_t* xyz = record.stride == 16 ? p : p + 12;
                V v{};
                float z = 0;
                std::memcpy(&v.x, xyz, 4);
                std::memcpy(&v.y, xyz + 4, 4);
                std::memcpy(&z, xyz + 8, 4);
                std::memcpy(&v.colour, record.stride == 16 ? p + 12 : p + 8, 4);
                r.vertices.push_back(v);
                r.depths.push_back(z);
            }
            // A fan goes as its triangle list (0, i, i + 1): the fan is the first triangle and
            // then each triangle's last vertex.
            if (record.primitive == ePrimTriangleFan && record.drawnPrimitive == ePrimTriangleList) {
                Request fan{r.kind, r.stride, {}, {}, r.texture};
                for (size_t i = 0; i < r.vertices.size(); ++i) {
                    // A fan of 5 vertices is drawn as 3 triangles, (0,1,2) (0,2,3) (0,3,4), which
                    // is 9 list vertices. Indices 0, 1, 2, 5 and 8 are kept, giving the 5 fan
                    // vertices back in order.
                    if (i < 3 || i % 3 == 2) {
                        fan.vertices.push_back(r.vertices[i]);
                        fan.depths.push_back(r.depths[i]);
                    }
                }
                r = std::move(fan);
            }
            out.push_back(std::move(r));
        }
        // Emptied so that the next Draw in the same test, as in the table loops, starts from no
        // records.
        m_records.clear();
        return out;
    }

    // Filled by the batch through the pointer handed over in SetUp. Draw turns it into requests
    // and empties it; the clear test reads it directly.
    std::vector<VertexBatchFlushRecord> m_records;
};

// The draw colour word at alpha 0.5: 127 on top.
constexpr uint32_t kWord = 0x7F000000 | kColour;

// Runs top left, top right, bottom right, bottom left and back to the top left. The repeated
// corner lets the same five vertices describe both a fan and a closed line strip.
std::vector<V> Rect(float l, float t, float r, float b, uint32_t c)
{
    return {{l, t, c}, {r, t, c}, {r, b, c}, {l, b, c}, {l, t, c}};
}

TEST_F(DrawShapes, ShapesWriteTheirVerticesExactly)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        // Per batch: kind, stride, vertex count; the vertices themselves where listed.
        std::vector<std::tuple<int, uint32_t, size_t>> batches;
        // Compared as a prefix of the first batch, so a long shape can list just its telling
        // vertices; an empty list leaves only the counts to check.
        std::vector<V> firstVertices;
    };
    // The far edge is 10 + 1 + 0.01 = 11.01. The swapped row shows the order: 5 + 1 = 6 is less
    // than 10, so 6 becomes the left edge, and 0.01 then goes onto the right one, 10.01. In the
    // corner colour row 1.5 ends at 2.5, without the 0.01.
    const std::vector<V> square = Rect(0, 0, 11.01f, 11.01f, kWord);
    // The four corners without the closing vertex, which is what the outline's second batch of
    // points should hold.
    const std::vector<V> corners(square.begin(), square.begin() + 4);
    // Points and lines move by one pixel, so (3, 4) lands on (4, 5). The thick line of width 4
    // lies 2 either side of y = 1, at 3 and -1. A filled circle at precision 24 is 24 triangles,
    // 72 vertices, and its outline 24 points plus the closing one. The half health bar filled from
    // the right starts at 10 - 5 = 5.
    const Case cases[] = {
        {"filled rectangle", [] { GR_Draw_Rectangle(0, 0, 10, 10, 0); }, {{6, 24, 5}}, square},
        {"swap after the offset",
         [] { GR_Draw_Rectangle(10, 0, 5, 5, 0); },
         {{6, 24, 5}},
         Rect(6, 0, 10.01f, 6.01f, kWord)},
        {"outline: strip then points", [] { GR_Draw_Rectangle(0, 0, 10, 10, 1); }, {{3, 24, 5}, {1, 24, 4}}, square},
        {"outline flag other than 1 fills", [] { GR_Draw_Rectangle(0, 0, 10, 10, 2); }, {{6, 24, 5}}, square},
        {"corner colours take the draw alpha",
         [] { GR_Draw_RectangleColour(0, 0, 1.5f, 1.5f, 0xFF000001, 2, 3, 4, 0); },
         {{6, 24, 5}},
         {{0, 0, 0x7F000001},
          {2.5f, 0, 0x7F000002},
          {2.5f, 2.5f, 0x7F000003},
          {0, 2.5f, 0x7F000004},
          {0, 0, 0x7F000001}}},
        {"point", [] { GR_Draw_Point(3, 4); }, {{1, 16, 1}}, {{4, 5, kWord}}},
        {"point in a colour", [] { GR_Draw_PointColour(3, 4, 0xAA123456); }, {{1, 16, 1}}, {{4, 5, 0x7F123456}}},
        {"line", [] { GR_Draw_LineColour(0, 0, 5, 6, 1, 2); }, {{2, 16, 2}}, {{1, 1, 0x7F000001}, {6, 7, 0x7F000002}}},
        {"thick line",
         [] { GR_Draw_LineWidthColour(0, 0, 10, 0, 4, 1, 2); },
         {{6, 16, 4}},
         {{1, 3, 0x7F000001}, {11, 3, 0x7F000002}, {11, -1, 0x7F000002}, {1, -1, 0x7F000001}}},
        {"thick line of length 0", [] { GR_Draw_LineWidth(5, 5, 5, 5, 3); }, {}, {}},
        {"arrow of length 0", [] { GR_Draw_Arrow(5, 5, 5, 5, 3); }, {}, {}},
        {"arrow: shaft and head",
         [] { GR_Draw_Arrow(0, 0, 30, 0, 6); },
         {{2, 16, 2}, {4, 24, 3}},
         {{1, 1, kWord}, {31, 1, kWord}}},
        {"filled circle", [] { GR_Draw_Circle(50, 50, 10, 0); }, {{4, 16, 72}}, {{51, 51, kWord}, {61, 51, kWord}}},
        {"outline circle", [] { GR_Draw_Circle(50, 50, 10, 1); }, {{3, 16, 25}}, {{61, 51, kWord}}},
        {"filled triangle",
         [] { GR_Draw_TriangleColour(0, 0, 4, 0, 0, 4, 1, 2, 3, 0); },
         {{4, 24, 3}},
         {{1, 1, 0x7F000001}, {5, 1, 0x7F000002}, {1, 5, 0x7F000003}}},
        {"outline triangle closes on the first colour",
         [] { GR_Draw_TriangleColour(0, 0, 4, 0, 0, 4, 1, 2, 3, 1); },
         {{3, 24, 4}},
         {{1, 1, 0x7F000001}, {5, 1, 0x7F000002}, {1, 5, 0x7F000003}, {1, 1, 0x7F000001}}},
        {"filled round rectangle",
         [] { GR_Draw_RoundRect(0, 0, 40, 20, 10, 10, 0); },
         {{6, 24, 30}},
         {{21.005f, 11.005f, kWord}, {41.01f, 16.01f, kWord}}},
        {"outline round rectangle starts on the border",
         [] { GR_Draw_RoundRect(0, 0, 40, 20, 10, 10, 1); },
         {{3, 24, 30}},
         {{41.01f, 16.01f, kWord}, {41.01f, 16.01f, kWord}}},
        {"health bar at 0: back and border only",
         [] { GR_Draw_Healthbar(0, 0, 10, 10, 0, 0x111111, 0xFF, 0x7F7F00, 0xFF00, 0, 1, 1); },
         {{6, 24, 5}, {3, 24, 5}, {1, 24, 4}},
         Rect(0, 0, 11.01f, 11.01f, 0x7F111111)},
        {"health bar at 150: a full bar in the max colour",
         [] { GR_Draw_Healthbar(0, 0, 10, 10, 150, 0x111111, 0xFF, 0x7F7F00, 0xFF00, 0, 0, 0); },
         {{6, 24, 5}},
         Rect(0, 0, 11.01f, 11.01f, 0x7F00FF00)},
        {"health bar from the right at 50: half, in the middle colour",
         [] { GR_Draw_Healthbar(0, 0, 10, 10, 50, 0, 0xFF, 0x7F7F00, 0xFF00, 1, 0, 0); },
         {{6, 24, 5}},
         Rect(5, 0, 11.01f, 11.01f, 0x7F7F7F00)},
        {"NaN amount is 0", [] { GR_Draw_Healthbar(0, 0, 10, 10, std::nanf(""), 0, 1, 2, 3, 0, 0, 0); }, {}, {}},
        {"huge amount is 100",
         [] { GR_Draw_Healthbar(0, 0, 10, 10, 1e30f, 0, 0xFF, 0x7F7F00, 0xFF00, 7, 0, 0); },
         {{6, 24, 5}},
         Rect(0, 0, 11.01f, 11.01f, 0x7F00FF00)},
        {"button: two triangles joined, then the face",
         [] { GR_Draw_Button(0, 0, 10, 10, 1); },
         {{4, 24, 6}, {6, 24, 5}},
         {{1, 1, 0x7FFFFFFF}, {11, 1, 0x7FFFFFFF}, {1, 11, 0x7FFFFFFF}, {1, 11, 0x7F808080}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Request> drawn = Draw(c.call);
        // Has to stop the test on a mismatch, since the loop below indexes the expected batches by
        // the drawn count. The zero-length rows expect no batch at all.
        ASSERT_EQ(drawn.size(), c.batches.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].kind, std::get<0>(c.batches[i])) << "batch " << i;
            EXPECT_EQ(drawn[i].stride, std::get<1>(c.batches[i])) << "batch " << i;
            EXPECT_EQ(drawn[i].vertices.size(), std::get<2>(c.batches[i])) << "batch " << i;
            // Shapes have no texture of their own and are drawn with the device's white one.
            EXPECT_EQ(drawn[i].texture, GR_D3D_GetWhiteTexture());
            for (float z : drawn[i].depths) EXPECT_EQ(z, kDepth);
        }
        if (drawn.empty()) continue;
        const std::vector<V>& first = drawn[0].vertices;
        ASSERT_GE(first.size(), c.firstVertices.size());
        EXPECT_EQ(std::vector<V>(first.begin(), first.begin() + ptrdiff_t(c.firstVertices.size())), c.firstVertices);
        // A prefix test on the row's name, colon included. It picks the one rectangle row that
        // draws a second batch of points; the other rows starting with "outline" have a single
        // batch, for which drawn[1] would be out of range. Renaming rows can change what is
        // checked.
        if (std::string(c.name).rfind("outline:", 0) == 0) {
            EXPECT_EQ(drawn[1].vertices, corners);
        }
    }
}

TEST_F(DrawShapes, RoundRectangleCornersAreArcsOfHalfTheRadius)
{
    // The shape spans 1 to 41.01 and 1 to 21.01. A corner size of 10 gives arcs of radius 5, so
    // the first centre is (41.01 - 5, 21.01 - 5). Precision 24 puts 6 steps, hence 7 points, on a
    // quarter: 1 centre + 4 * 7 + 1 closing vertex = 30.
    const std::vector<Request> drawn = Draw([] { GR_Draw_RoundRect(0, 0, 40, 20, 10, 10, 0); });
    ASSERT_EQ(drawn.size(), 1u);
    const std::vector<V>& v = drawn[0].vertices;
    // The first arc runs around (36.01, 16.01): vertices 1 to 7 lie 5 from it.
    for (int i = 1; i <= 7; ++i)
        EXPECT_NEAR(std::hypot(v[i].x - 36.01f, v[i].y - 16.01f), 5.0f, 1e-3f) << "vertex " << i;
    EXPECT_EQ(v[8], (V{6, 21.01f, kWord})) << "the next arc starts at the angle the last ended on";
    EXPECT_EQ(v[29], v[1]) << "the fan closes on its first edge vertex";
}

TEST_F(DrawShapes, CirclePrecisionIsAMultipleOfFourFrom4To64)
{
    // Values are rounded down to a multiple of 4 and held within 4 and 64: 30 becomes 28, 63
    // becomes 60, 100 becomes 64, and 3 and -5 both become 4.
    const std::pair<int, int> cases[] = {{3, 4}, {30, 28}, {100, 64}, {-5, 4}, {24, 24}, {64, 64}, {63, 60}};
    for (const auto& [asked, kept] : cases) {
        GR_Draw_SetCirclePrecision(asked);
        EXPECT_EQ(GR_Draw_GetCirclePrecision(), kept) << asked;
        // The table has an entry at the index equal to the precision, a full turn on from entry 0,
        // so an outline can close without wrapping its index. The sine gets a tolerance because a
        // full turn is not exact in floats.
        EXPECT_FLOAT_EQ(GR_Draw_CircleCos(kept), 1.0f);
        EXPECT_NEAR(GR_Draw_CircleSin(kept), 0.0f, 1e-5f);
    }
    GR_Draw_SetCirclePrecision(30);
    // 30 is kept as 28, and the outline adds its closing point: 29.
    EXPECT_EQ(Draw([] { GR_Draw_Circle(0, 0, 5, 1); })[0].vertices.size(), 29u);
}

TEST_F(DrawShapes, AlphaIsClampedInFloatingPoint)
{
    // 0.5 * 255 is 127.5 and is cut to 127. Converting 1e30 or NaN straight to an integer is
    // undefined in C++, so the clamp has to come before the conversion; NaN ends as 0.
    const std::pair<float, int> cases[] = {{2.0f, 255},  {0.5f, 127}, {-1.0f, 0},
                                           {1e30f, 255}, {-1e30f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [alpha, byte] : cases) {
        GR_Draw_SetAlpha(alpha);
        EXPECT_EQ(GR_Draw_GetAlphaByte(), byte) << alpha;
        EXPECT_EQ(GR_Draw_GetColour(), (uint32_t(byte) << 24) | kColour) << "the colour keeps its low bits";
        EXPECT_EQ(GR_Draw_AlphaToByte(alpha), uint32_t(byte == 127 ? 127 : byte)) << alpha;
        // The quad colours take their alpha as an argument but must arrive at the same byte as the
        // draw alpha does.
        EXPECT_EQ(GR_GetQuadColours(0x10, alpha)[0], (uint32_t(byte) << 24) | 0x10) << alpha;
    }
}

TEST_F(DrawShapes, BuilderHandsOverWholePrimitivesOnly)
{
    struct Case {
        int kind;
        int given;
        size_t drawn;
    };
    // Leftover vertices are dropped: 4 vertices of kind 4 make one triangle of 3, and 5 of kind 2
    // make two lines of 2 each. Kinds 3 and 5 have too few vertices here for a single primitive,
    // and kinds 7 and 0 draw nothing however many are given.
    const Case cases[] = {{4, 4, 3}, {2, 5, 4}, {1, 3, 3}, {3, 1, 0}, {5, 2, 0}, {6, 5, 5}, {7, 6, 0}, {0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<Request> drawn = Draw([&] {
            // A failed ASSERT inside the lambda returns from the lambda alone, so the checks after
            // Draw still run.
            ASSERT_TRUE(GR_Draw_PrimitiveBegin(c.kind, kPrimitiveNoTexture));
            for (int i = 0; i < c.given; ++i) GR_Draw_VertexColour(float(i), 2, 0x0000FF, 0.25f);
            GR_Draw_PrimitiveEnd();
        });
        ASSERT_EQ(drawn.size(), c.drawn > 0 ? 1u : 0u);
        if (c.drawn == 0) continue;
        EXPECT_EQ(drawn[0].kind, c.kind);
        ASSERT_EQ(drawn[0].vertices.size(), c.drawn);
        // 0.25 * 255 is 63.75, cut to 63, or 0x3F. The position stays (1, 2), where a shape's
        // point would have moved by one pixel. Reading index 1 is valid because the rows that draw
        // something draw at least three vertices.
        EXPECT_EQ(drawn[0].vertices[1], (V{1, 2, 0x3F0000FF})) << "no pixel offset; the vertex's own alpha";
        EXPECT_EQ(drawn[0].depths[0], kDepth);
    }
}

TEST_F(DrawShapes, BuilderKeepsAtMost1001Vertices)
{
    const std::vector<Request> drawn = Draw([] {
        GR_Draw_PrimitiveBegin(1, kPrimitiveNoTexture);
        // Offers x = 0 to 1001, one more than fits. The surplus vertex is ignored rather than
        // wrapped or flushed early, so the last one kept has x = 1000.
        for (int i = 0; i < 1002; ++i) GR_Draw_Vertex(float(i), 0);
        EXPECT_EQ(GR_Primitive_VertexCount(), 1001);
        GR_Draw_PrimitiveEnd();
    });
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 1001u);
    EXPECT_EQ(drawn[0].vertices.back(), (V{1000, 0, kWord}));
}

TEST_F(DrawShapes, BuilderMapsCoordinatesOntoAnEntrysImage)
{
    static const uint8_t kPixels[8 * 4 * 4] = {};
    const int page = TexturePage_CreateFromRGBA(8, 4, kPixels, sizeof kPixels);
    TexturePageEntry* entry = TexturePageEntry_Create();
    *entry = TexturePageEntry{2, 1, 4, 2, 0, 0, 4, 2, 4, 2, int16_t(page)};
    // The texture argument is a 64-bit number that may carry the address of a page entry, a page
    // id, or the no-texture value.
    ASSERT_TRUE(GR_Draw_PrimitiveBegin(4, int64_t(reinterpret_cast<uintptr_t>(entry))));
    GR_Draw_VertexTexture(0, 0, 0, 0);
    GR_Draw_VertexTexture(1, 0, 1, 0);
    GR_Draw_VertexTextureColour(1, 1, 1, 1, 0x00FF00, 1);
    const uint8_t* v = GR_Primitive_Vertices();
    float uv[2];
    // Takes the third vertex, at 2 * 24 bytes, whose coordinates fill its first 8. The entry
    // covers 4 by 2 pixels from (2, 1) on an 8 by 4 page, so (1, 1) maps to (2 + 4) / 8 and (1 +
    // 2) / 4, both 0.75.
    std::memcpy(uv, v + 48, 8);
    EXPECT_FLOAT_EQ(uv[0], 0.75f);
    EXPECT_FLOAT_EQ(uv[1], 0.75f);
    const std::vector<Request> drawn = Draw([] { GR_Draw_PrimitiveEnd(); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, TexturePage_GetTexture(page));
    // An entry freed after the begin is not read: the coordinates stay as given.
    ASSERT_TRUE(GR_Draw_PrimitiveBegin(4, int64_t(reinterpret_cast<uintptr_t>(entry))));
    TexturePageEntry_Free(entry);
    GR_Draw_VertexTexture(0, 0, 0.5f, 0.25f);
    std::memcpy(uv, GR_Primitive_Vertices(), 8);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 0.25f);
    // A page id is used directly, its coordinates unmapped.
    ASSERT_TRUE(GR_Draw_PrimitiveBegin(4, page));
    GR_Draw_VertexTexture(0, 0, 0.5f, 0.5f);
    std::memcpy(uv, GR_Primitive_Vertices(), 8);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    TexturePage_Free(page);
}

TEST_F(DrawShapes, IllegalTexturesBeginNothing)
{
    TexturePageEntry* freed = TexturePageEntry_Create();
    TexturePageEntry_Free(freed);
    // Covers unused ids, numbers beyond the page ids, a negative number, and the address of a
    // freed entry, which has to be refused like the others.
    const int64_t cases[] = {0, 5, 16384, 20000, -2, int64_t(reinterpret_cast<uintptr_t>(freed))};
    for (int64_t value : cases) {
        SCOPED_TRACE(value);
        // The device's own targets may hold the first page ids; those are real pages.
        if (value >= 0 && value <= 16384 && TexturePage_GetIfUsed(int32_t(value)) != nullptr) continue;
        // A legal primitive with one vertex is opened first, so the count of 1 after the failure
        // shows that the refused begin left it untouched. It is not ended here; the reset in
        // TearDown drops it.
        ASSERT_TRUE(GR_Draw_PrimitiveBegin(4, kPrimitiveNoTexture));
        GR_Draw_Vertex(1, 1);
        try {
            GR_Draw_PrimitiveBegin(3, value);
            ADD_FAILURE() << "no error raised";
        } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), "Illegal texture supplied.");
        }
        EXPECT_EQ(GR_Primitive_VertexCount(), 1) << "nothing was begun";
    }
}

TEST_F(DrawShapes, ClearsFlushAndTakeTheirAlpha)
{
    GR_Draw_Rectangle(0, 0, 1, 1, 0);
    // The rectangle is drawn without Draw(), because the clear itself has to flush it. Emptying
    // the log here keeps earlier calls out of the search for clears.
    Log().Clear();
    GR_Draw_ClearAlpha(0xFF0000FF, 0.5f);
    EXPECT_EQ(m_records.size(), 1u) << "the clear flushed the rectangle first";
    std::vector<std::string> calls = TextsFromLast("ClearRenderTargetView");
    ASSERT_FALSE(calls.empty());
    // Red is the low byte of the colour, so 0xFF0000FF gives 1,0,0. The alpha is the argument's,
    // 127 / 255 = 0.498, and not the FF on top of the colour.
    EXPECT_NE(calls[0].find("1,0,0,0.498"), std::string::npos) << calls[0];
    GR_Draw_Clear(0xFFFF0000);
    calls = TextsFromLast("ClearRenderTargetView");
    ASSERT_FALSE(calls.empty());
    // The closing bracket in the searched text pins the alpha to the end of the call, so it must
    // be printed as exactly 1.
    EXPECT_NE(calls[0].find("0,0,1,1)"), std::string::npos) << "opaque blue: " << calls[0];
}

} // namespace
