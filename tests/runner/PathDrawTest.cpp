// Paths drawn through the recording back end, read back from the vertex batch's flush recorder:
// one line strip of 16-byte vertices at one vertex per 4 pixels (closed paths one more), placed
// by its start or absolutely, the last vertex one step short of the end, nothing for a short or
// endless path, long strips in joined pieces.
#include "sim/PathDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RecordTestSupport.h"
#include "draw/DrawBuiltins.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/world/CPath.h"
#include "runner/world/PathTable.h"

namespace {

// Matches the batch's vertex byte for byte: three floats and a 32-bit colour make 16 bytes. Strips
// copies raw bytes into it, so the order and size of the fields must stay as they are.
struct V {
    float x, y, z;
    uint32_t colour;
};

// Sets a known draw state, then records each flush of the vertex batch. The recorder and the draw
// state are global, so the teardown undoes both.
class PathDrawing : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GR_Draw_ResetColourState();
        const Matrix identity = Matrix_Identity();
        GR_SetMatrix(eMatrixWorld, &identity);
        // The draw depth comes back as z in each vertex, which is the 7 in the expected values
        // below.
        GR_SetDrawDepth(7);
        GR_Draw_SetColour(0x3366CC);
        GR_Draw_SetAlpha(0.5f);
        // Anything still waiting in the batch goes out before the recorder is attached, so the
        // records start with the test's own drawing.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&records);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is detached before that member
        // can go away.
        GR_VB_SetFlushRecorder(nullptr);
        Path_FreeAll();
        GR_Draw_ResetColourState();
        GR_SetDrawDepth(0);
        RecordedDeviceFixture::TearDown();
    }

    // The vertices of each request drawn since the last call.
    std::vector<std::vector<V>> Strips()
    {
        // Vertices wait in the batch until a flush. Without this one the last strip would be
        // missing from the records.
        GR_VB_Flush();
        std::vector<std::vector<V>> strips;
        for (const VertexBatchFlushRecord& record : records) {
            EXPECT_EQ(record.primitive, ePrimLineStrip);
            EXPECT_EQ(record.stride, 16u);
            // The record holds bytes: 160 of them make 160 / 16 = 10 vertices.
            std::vector<V> strip(record.vertices.size() / sizeof(V));
            std::memcpy(strip.data(), record.vertices.data(), strip.size() * sizeof(V));
            strips.push_back(strip);
        }
        records.clear();
        return strips;
    }

    std::vector<VertexBatchFlushRecord> records;
};

// The closed flag is set in both cases, because a new path starts out closed.
CPath Straight(std::vector<PathPoint> points, bool closed)
{
    CPath path;
    path.SetClosed(closed);
    for (const PathPoint& p : points) path.AddPoint(p.x, p.y, p.speed);
    return path;
}

TEST_F(PathDrawing, OneStripOfAVertexPerFourPixels)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> points;
        bool closed;
        float x, y;
        bool absolute;
        size_t count;
        V first, last;
    };
    // Taken from the draw state, so the table does not depend on how colour and alpha are packed
    // together.
    const uint32_t c = GR_Draw_GetColour();
    // In the first row 40 pixels / 4 give 10 vertices at 0/10 to 9/10 of the way. The last is at x
    // = 10 + 36 = 46, and the shift of 90 that brings 10 to 100 makes it 136. The absolute row
    // adds (5, 6) instead: 46 + 5 = 51. For 6 pixels 1.5 rounds to 2, and for 10 pixels 2.5 also
    // rounds to 2.
    const Case cases[] = {
        {"open, its start moved onto (100, 50)",
         {{10, 20, 100}, {50, 20, 100}},
         false,
         100,
         50,
         false,
         10,
         {100, 50, 7, c},
         {136, 50, 7, c}},
        {"absolute, moved by (5, 6)",
         {{10, 20, 100}, {50, 20, 100}},
         false,
         5,
         6,
         true,
         10,
         {15, 26, 7, c},
         {51, 26, 7, c}},
        // A, B, A: 40 pixels, 10 + 1 vertices, the last at 10/11 of the way.
        {"closed, one vertex more",
         {{0, 0, 100}, {20, 0, 100}},
         true,
         0,
         0,
         true,
         11,
         {0, 0, 7, c},
         {40.0f - 40.0f * 10 / 11, 0, 7, c}},
        {"6 pixels round to 2 vertices", {{0, 0, 100}, {0, 6, 100}}, false, 0, 0, true, 2, {0, 0, 7, c}, {0, 3, 7, c}},
        {"10 pixels round half to even: 2",
         {{0, 0, 100}, {0, 10, 100}},
         false,
         0,
         0,
         true,
         2,
         {0, 0, 7, c},
         {0, 5, 7, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CPath path = Straight(k.points, k.closed);
        Path_Draw(path, k.x, k.y, k.absolute);
        const std::vector<std::vector<V>> strips = Strips();
        // These two must stop the test on failure, since the code below indexes the first strip
        // and reads its ends.
        ASSERT_EQ(strips.size(), 1u);
        ASSERT_EQ(strips[0].size(), k.count);
        for (const auto& [got, want] : {std::pair{strips[0].front(), k.first}, std::pair{strips[0].back(), k.last}}) {
            EXPECT_FLOAT_EQ(got.x, want.x);
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_EQ(got.z, want.z);
            EXPECT_EQ(got.colour, want.colour);
        }
    }
}

TEST_F(PathDrawing, ShortEmptyAndEndlessPathsDrawNothing)
{
    struct Case {
        const char* name;
        std::vector<PathPoint> points;
        bool closed;
    };
    // A length of 2 gives 2 / 4 = 0.5, which rounds to the even 0. The closed path is 1 pixel long
    // there and back, and its extra vertex does not make it drawable. From -3e38 to 3e38 the
    // difference exceeds the float range and becomes infinite, while 3e38 alone stays finite but
    // gives far more vertices than an integer can count.
    const Case cases[] = {
        {"no points", {}, false},
        {"1.9 pixels", {{0, 0, 100}, {1.9f, 0, 100}}, false},
        {"2 pixels round to 0", {{0, 0, 100}, {2, 0, 100}}, false},
        {"closed and under 2 pixels", {{0, 0, 100}, {0.5f, 0, 100}}, true},
        {"an endless length", {{-3e38f, 0, 100}, {3e38f, 0, 100}}, false},
        {"a length past any count", {{0, 0, 100}, {3e38f, 0, 100}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Path_Draw(Straight(k.points, k.closed), 0, 0, false);
        EXPECT_TRUE(Strips().empty());
    }
}

TEST_F(PathDrawing, AStripLongerThanABatchGoesInJoinedPieces)
{
    const int max = GR_VB_GetMaxBatchVertices();
    const float length = 4.0f * float(2 * max + 3);
    Path_Draw(Straight({{0, 0, 100}, {length, 0, 100}}, false), 0, 0, true);
    const std::vector<std::vector<V>> strips = Strips();
    // With a maximum of 100 there are 203 vertices, 0 to 202. The pieces hold 0 to 99, 99 to 198
    // and 198 to 202, so the last has 5. Each piece repeats the vertex before it, or the line
    // would have a gap at the joint.
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_EQ(strips[0].size(), size_t(max));
    EXPECT_EQ(strips[1].size(), size_t(max));
    EXPECT_EQ(strips[2].size(), 5u) << "2 * max + 3 vertices, two of them drawn twice";
    EXPECT_EQ(strips[1].front().x, strips[0].back().x);
    EXPECT_EQ(strips[2].front().x, strips[1].back().x);
    EXPECT_FLOAT_EQ(strips[2].back().x, length - 4.0f);
}

TEST_F(PathDrawing, DrawPathsHookFindsOnlyLivePaths)
{
    // As the runner wires it.
    const auto& drawPath = Draw_PathServices().drawPath;
    const int32_t index = Path_Add();
    Path_Get(index)->AddPoint(0, 0, 100);
    Path_Get(index)->AddPoint(0, 40, 100);
    EXPECT_TRUE(drawPath(index, 0, 0, false));
    EXPECT_EQ(Strips().size(), 1u);
    // The index is kept after the deletion, so the hook has to look the path up on each call.
    Path_Delete(index);
    EXPECT_FALSE(drawPath(index, 0, 0, false));
    EXPECT_FALSE(drawPath(-1, 0, 0, false));
    // The strip of the live path was already taken out above, so anything found here would come
    // from the refused calls.
    EXPECT_TRUE(Strips().empty());
}

} // namespace
