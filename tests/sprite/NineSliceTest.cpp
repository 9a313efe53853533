// The nine-slice grid: where each column and row lies in the frame and in the destination.
#include "sprite/NineSlice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Bounds = std::array<float, 4>;

TEST(NineSliceGrid, ColumnsForEachDestinationWidth)
{
    // A 30-pixel frame with a left inset of 8 and a right one of 6: a middle of 16.
    CNineSliceData slice;
    slice.left = 8;
    slice.right = 6;
    struct Case {
        const char* what;
        int32_t frameWidth;
        float width;
        Bounds src, dst;
    };
    const Case cases[] = {
        {"natural size", 30, 30, {0, 8, 24, 30}, {0, 8, 24, 30}},
        {"middle stretched", 30, 46, {0, 8, 24, 30}, {0, 8, 40, 46}},
        {"mirrored: the size's magnitude", 30, -46, {0, 8, 24, 30}, {0, 8, 40, 46}},
        {"narrower than the left inset: only its left part", 30, 5, {0, 5, 21, 21}, {0, 5, 5, 5}},
        {"narrower than both insets: the right one's first columns", 30, 11, {0, 8, 24, 27}, {0, 8, 8, 11}},
        {"insets meeting: a middle of none", 14, 20, {0, 8, 8, 14}, {0, 8, 8, 14}},
        {"insets crossing: a negative middle, no division", 10, 20, {0, 8, 4, 10}, {0, 8, 8, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NineSliceGrid grid = NineSlice_Grid(slice, c.frameWidth, 4, c.width, 4);
        EXPECT_EQ(grid.srcX, c.src);
        EXPECT_EQ(grid.dstX, c.dst);
        for (float x : grid.dstX) EXPECT_TRUE(std::isfinite(x));
    }
}

TEST(NineSliceGrid, RowsFollowTheTopAndBottomInsets)
{
    CNineSliceData slice;
    slice.top = 2;
    slice.bottom = 3;
    const NineSliceGrid grid = NineSlice_Grid(slice, 4, 10, 4, -15);
    EXPECT_EQ(grid.srcY, (Bounds{0, 2, 7, 10}));
    EXPECT_EQ(grid.dstY, (Bounds{0, 2, 12, 15}));
    EXPECT_EQ(grid.srcX, (Bounds{0, 0, 4, 4}));
}

// One drawn quad of a geometry: its destination rectangle and the source columns and rows at its
// left, right, top and bottom edges (reversed for a mirrored tile).
struct Cell {
    float left, right, top, bottom;
    float uLeft, uRight, vTop, vBottom;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> CellsOf(const NineSliceGeometry& geometry)
{
    std::vector<Cell> cells;
    for (size_t q = 0; q + 6 <= geometry.VertexCount(); q += 6) {
        Cell c{1e30f, -1e30f, 1e30f, -1e30f, 0, 0, 0, 0};
        for (size_t i = q; i < q + 6; ++i) {
            const float x = geometry.positions[2 * i], y = geometry.positions[2 * i + 1];
            const float u = geometry.uvs[2 * i], v = geometry.uvs[2 * i + 1];
            if (x < c.left) c.left = x, c.uLeft = u;
            if (x > c.right) c.right = x, c.uRight = u;
            if (y < c.top) c.top = y, c.vTop = v;
            if (y > c.bottom) c.bottom = y, c.vBottom = v;
        }
        cells.push_back(c);
    }
    return cells;
}

// Twice the signed area of each triangle: its sign is the winding.
std::vector<float> Windings(const NineSliceGeometry& geometry)
{
    std::vector<float> areas;
    const std::vector<float>& p = geometry.positions;
    for (size_t t = 0; t + 3 <= geometry.VertexCount(); t += 3) {
        const float* a = &p[2 * t];
        areas.push_back((a[2] - a[0]) * (a[5] - a[1]) - (a[4] - a[0]) * (a[3] - a[1]));
    }
    return areas;
}

// A 30 x 10 frame whose page holds it whole at (0, 0), one texel a pixel: left and right insets
// of 10 leave a centre 10 wide, and no top or bottom row.
class NineSliceGeometryTest : public ::testing::Test {
protected:
    NineSliceGeometryTest()
    {
        m_slice.left = 10;
        m_slice.right = 10;
        m_frame.width = 30;
        m_frame.height = 10;
        m_frame.cropRight = 30;
        m_frame.cropBottom = 10;
    }
    std::vector<Cell> Build(float width, float height = 10)
    {
        EXPECT_TRUE(NineSlice_BuildGeometry(m_slice, m_frame, width, height, &m_geometry));
        return CellsOf(m_geometry);
    }

    CNineSliceData m_slice;
    NineSliceFrame m_frame;
    NineSliceGeometry m_geometry;
};

TEST_F(NineSliceGeometryTest, CentreTileModes)
{
    const Cell leftEdge{0, 10, 0, 10, 0, 10, 0, 10};
    const Cell rightEdge{35, 45, 0, 10, 20, 30, 0, 10};
    struct Case {
        const char* what;
        uint32_t mode;
        std::vector<Cell> centre;
    };
    const Case cases[] = {
        {"stretched", 0, {{10, 35, 0, 10, 10, 20, 0, 10}}},
        {"repeated: the last of three tiles cut to 5 pixels",
         1,
         {{10, 20, 0, 10, 10, 20, 0, 10}, {20, 30, 0, 10, 10, 20, 0, 10}, {30, 35, 0, 10, 10, 15, 0, 10}}},
        {"mirrored: the second tile reversed",
         2,
         {{10, 20, 0, 10, 10, 20, 0, 10}, {20, 30, 0, 10, 20, 10, 0, 10}, {30, 35, 0, 10, 10, 15, 0, 10}}},
        {"once at its natural size", 3, {{10, 20, 0, 10, 10, 20, 0, 10}}},
        {"hidden", 4, {}},
        {"an unknown mode draws once", 9, {{10, 20, 0, 10, 10, 20, 0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_slice.tileModes[4] = c.mode;
        std::vector<Cell> expected{leftEdge};
        expected.insert(expected.end(), c.centre.begin(), c.centre.end());
        expected.push_back(rightEdge);
        EXPECT_EQ(Build(45), expected);
    }
}

TEST_F(NineSliceGeometryTest, MirroredDestinationsKeepTheirWinding)
{
    m_slice.tileModes[4] = NINE_SLICE_REPEAT;
    m_frame.originX = 15;
    m_frame.originY = 5;
    Build(45);
    const std::vector<float> front = Windings(m_geometry);
    ASSERT_FALSE(front.empty());
    EXPECT_EQ(m_geometry.originX, 22.5f);
    for (const auto& [w, h] : {std::pair{-45.0f, 10.0f}, {45.0f, -10.0f}, {-45.0f, -10.0f}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const std::vector<Cell> cells = Build(w, h);
        for (float area : Windings(m_geometry)) EXPECT_EQ(area > 0, front[0] > 0);
        // The whole grid mirrored about the drawing position, the origin with it.
        EXPECT_EQ(cells.front().right, w < 0 ? 0.0f : 10.0f);
        EXPECT_EQ(cells.front().uRight, w < 0 ? 0.0f : 10.0f);
        EXPECT_EQ(m_geometry.originX, w < 0 ? -22.5f : 22.5f);
        EXPECT_EQ(m_geometry.originY, h < 0 ? -5.0f : 5.0f);
    }
}

TEST_F(NineSliceGeometryTest, CellsOutsideThePagesCropAreClippedOrDropped)
{
    // The page holds frame columns 12 to 25 only, at page x 100.
    m_frame.cropLeft = 12;
    m_frame.cropRight = 25;
    m_frame.pageX = 100;
    m_slice.tileModes[4] = NINE_SLICE_REPEAT;
    EXPECT_EQ(Build(45), (std::vector<Cell>{{12, 20, 0, 10, 100, 108, 0, 10},
                                            {22, 30, 0, 10, 100, 108, 0, 10},
                                            {32, 35, 0, 10, 100, 103, 0, 10},
                                            {35, 40, 0, 10, 108, 113, 0, 10}}));
}

TEST_F(NineSliceGeometryTest, HugeTileCountsAreRefused)
{
    m_slice.tileModes[4] = NINE_SLICE_REPEAT;
    m_frame.width = 21; // a centre one pixel wide
    // Exactly at the limit is built; past it, or counts far beyond 32 bits, give nothing.
    const float ok = 20 + float(kNineSliceMaxVertices / 6 - 2); // two edges and the centre's tiles
    EXPECT_TRUE(NineSlice_BuildGeometry(m_slice, m_frame, ok, 10, &m_geometry));
    EXPECT_EQ(int64_t(m_geometry.VertexCount()), kNineSliceMaxVertices / 6 * 6);
    for (float width : {ok + 1, 1e12f, 3e38f}) {
        EXPECT_FALSE(NineSlice_BuildGeometry(m_slice, m_frame, width, 10, &m_geometry));
        EXPECT_EQ(m_geometry.VertexCount(), 0u);
    }
    EXPECT_FALSE(NineSlice_BuildGeometry(m_slice, m_frame, 45, 3e38f, &m_geometry));
}

} // namespace
