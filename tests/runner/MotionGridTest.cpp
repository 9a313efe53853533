// Motion-planning grids as tables of cases: ids and the lowest free slot, refused sizes,
// rectangles in either corner order and partly outside, instances' boxes (inset, precise,
// endless), the breadth-first route with and without diagonals (exact ends, cell centres, speed
// 100, straight and open), failed searches leaving the path, the cells after a search, positions
// past 32 bits, the export to a data-structure grid and its errors, and drawing.
#include "sim/MotionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "RecordTestSupport.h"
#include "core/Error.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "lib/DsGrid.h"
#include "lib/DsTable.h"
#include "runner/world/CPath.h"

namespace {

// The blocked cells as "column,row" texts, column by column.
std::vector<std::string> Blocked(int32_t id)
{
    // A negative cell is a blocked one. The id must name an existing grid, since the pointer is
    // used unchecked, and the column-first order is the one the expected lists are written in.
    std::vector<std::string> cells;
    const CGrid* grid = MPGrid_Get(id);
    for (int32_t c = 0; c < grid->horizontal; ++c)
        for (int32_t r = 0; r < grid->vertical; ++r)
            if (grid->Cell(c, r) < 0) cells.push_back(std::to_string(c) + "," + std::to_string(r));
    return cells;
}

// The path's points as "x,y" texts; every point's speed must be 100.
std::vector<std::string> Points(const CPath& path)
{
    // Coordinates are cut to whole numbers for the text, so expected points have to be whole as
    // well. The speed is checked here, which covers every test that compares a route.
    std::vector<std::string> points;
    for (int32_t i = 0; i < path.GetNumPoints(); ++i) {
        const PathPoint& p = path.GetPoint(i);
        EXPECT_EQ(p.speed, 100.0f);
        points.push_back(std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    return points;
}

// Motion grids and data-structure grids live in tables shared by the whole program. Emptying both
// after each test makes ids start from 0 again, and it also cleans up when a test leaves grids
// behind, as several here do.
class MotionGrid : public CollisionTest {
protected:
    void TearDown() override
    {
        MPGrid_FreeAll();
        DS_FreeAll();
        CollisionTest::TearDown();
    }

    // Counts up across the cases of a test, because instances from earlier cases still exist and
    // each needs an id of its own.
    int32_t m_nextId = 100001;
};

TEST_F(MotionGrid, IdsTakeTheLowestFreeSlot)
{
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 1);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 2);
    // Freed with the higher id first, so handing slots out in the order they were freed would give
    // 1 before 0. Destroying 7, which does not exist, has no effect.
    MPGrid_Destroy(1);
    MPGrid_Destroy(0);
    MPGrid_Destroy(7);
    int32_t last = 0, slots = 0;
    // One grid is left, in slot 2, but the table keeps its three slots: freed ones stay available
    // for reuse.
    EXPECT_EQ(MPGrid_CountInUse(&last, &slots), 1);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(slots, 3);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 1);
    // Slots 0 and 1 are filled again and 2 was never freed, so the table has to grow to 3.
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 3);
    // Unlike single destroys, this drops the slots too, which leaves a last index of -1 and a slot
    // count of 0.
    MPGrid_FreeAll();
    EXPECT_EQ(MPGrid_CountInUse(&last, &slots), 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(slots, 0);
    EXPECT_EQ(MPGrid_GetCell(0, 0, 0), -1) << "a missing grid";
}

TEST_F(MotionGrid, SizesBelowOneCellPixelNegativeOrTooManyAreRefused)
{
    struct Case {
        const char* name;
        int32_t horizontal, vertical, width, height;
        bool valid;
    };
    // The limit is on the product: 4096 x 4096 is 16777216 cells and passes, and one more column
    // fails. 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and look like an empty grid.
    // Two negative counts multiply to a positive 12, so the signs must be checked separately.
    const Case cases[] = {
        {"an ordinary grid", 4, 3, 16, 16, true},
        {"no cells", 0, 0, 1, 1, true},
        {"the most cells", 4096, 4096, 1, 1, true},
        {"one cell too many", 4097, 4096, 1, 1, false},
        {"a product past 32 bits", 65536, 65536, 1, 1, false},
        {"cells 0 wide", 4, 3, 0, 16, false},
        {"cells 0 high", 4, 3, 16, 0, false},
        {"cells of negative width", 4, 3, -16, 16, false},
        {"a negative count", -4, 3, 16, 16, false},
        {"two negative counts", -4, -3, 16, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MPGrid_ValidSize(c.horizontal, c.vertical, c.width, c.height), c.valid);
        if (!c.valid) {
            EXPECT_EQ(MPGrid_Create(0, 0, c.horizontal, c.vertical, c.width, c.height), -1);
        }
    }
    // Valid sizes were tested but not created, so a count of 0 shows that the refused calls took
    // no slot. Both output pointers may be null.
    EXPECT_EQ(MPGrid_CountInUse(nullptr, nullptr), 0);
}

TEST_F(MotionGrid, RectanglesAndCells)
{
    // 5 x 4 cells of 10 x 10 from (10, 20).
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        std::vector<std::string> blocked;
    };
    // A corner's cell is its offset from the grid's origin divided by the cell size, with both
    // ends included. For the first case x gives (15 - 10) / 10 = 0 and (34 - 10) / 10 = 2, and y
    // gives 0 to 2 likewise. On borders, 20 gives column 1, so that column is blocked too. A
    // rectangle wholly outside must not be pulled onto the last column.
    const Case cases[] = {
        {"corners in order", 15, 25, 34, 44, {"0,0", "0,1", "0,2", "1,0", "1,1", "1,2", "2,0", "2,1", "2,2"}},
        {"corners the other way", 34, 44, 15, 25, {"0,0", "0,1", "0,2", "1,0", "1,1", "1,2", "2,0", "2,1", "2,2"}},
        {"both corners on borders: the far cells too", 10, 20, 20, 30, {"0,0", "0,1", "1,0", "1,1"}},
        {"partly outside to the top left", -100, -100, 14, 24, {"0,0"}},
        {"partly outside to the bottom right", 55, 55, 500, 500, {"4,3"}},
        {"wholly outside", 100, 100, 200, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = MPGrid_Create(10, 20, 5, 4, 10, 10);
        MPGrid_AddRectangle(id, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Blocked(id), c.blocked);
        // Clears with the corners swapped, so clearing has to accept either order just as adding
        // does.
        MPGrid_ClearRectangle(id, c.x2, c.y2, c.x1, c.y1);
        EXPECT_TRUE(Blocked(id).empty());
        MPGrid_Destroy(id);
    }
    const int32_t id = MPGrid_Create(10, 20, 5, 4, 10, 10);
    MPGrid_AddCell(id, 4, 3);
    // Column 5 and row -1 are just outside the 5 x 4 cells and must be ignored, not written to a
    // neighbour.
    MPGrid_AddCell(id, 5, 0);
    MPGrid_AddCell(id, 0, -1);
    EXPECT_EQ(Blocked(id), std::vector<std::string>{"4,3"});
    EXPECT_EQ(MPGrid_GetCell(id, 4, 3), -1);
    EXPECT_EQ(MPGrid_GetCell(id, 3, 3), 0);
    // A cell outside the grid reads the same as a blocked one, so callers cannot tell the two
    // apart by this value.
    EXPECT_EQ(MPGrid_GetCell(id, 5, 3), -1) << "outside the grid";
    MPGrid_ClearCell(id, 4, 3);
    EXPECT_TRUE(Blocked(id).empty());
    MPGrid_AddRectangle(id, 0, 0, 1000, 1000);
    MPGrid_ClearAll(id);
    EXPECT_TRUE(Blocked(id).empty());
}

TEST_F(MotionGrid, PositionsAndProductsRunIn64Bits)
{
    // left + width x cells and (x - left) both pass 2^31.
    const int32_t far = MPGrid_Create(2000000000, 0, 1000, 1, 100, 10);
    // Both x values are in the last column: 99900 / 100 and 99999 / 100 are 999.
    MPGrid_AddRectangle(far, 2000099900, 0, 2000099999, 5);
    EXPECT_EQ(Blocked(far), std::vector<std::string>{"999,0"});
    CPath path;
    EXPECT_TRUE(MPGrid_Path(far, &path, 2000000050, 5, 2000000250, 5, false));
    // Floats near 2000000000 are 128 apart, so the start at +50 rounds to +0, the centre of column
    // 1 at +150 to +128, and the goal at +250 to +256.
    EXPECT_EQ(Points(path), (std::vector<std::string>{"2000000000,5", "2000000128,5", "2000000256,5"}))
        << "the points are floats";
    // Two cells of 2000000000 span 4000000000, more than 32 signed bits hold. The left end of the
    // rectangle is 3500000000 from the origin, which divided by the width gives column 1.
    const int32_t wide = MPGrid_Create(-2000000000, 0, 2, 1, 2000000000, 10);
    MPGrid_AddRectangle(wide, 1500000000, 0, 1900000000, 0);
    EXPECT_EQ(Blocked(wide), std::vector<std::string>{"1,0"});
}

TEST_F(MotionGrid, InstancesBlockTheCellsTheirBoxesCover)
{
    AddObject(0).m_spriteIndex = Square16();
    // Only the top-left 4 x 4 pixels are set.
    AddObject(1).m_spriteIndex = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 0, 0, false,
                                           [](int32_t x, int32_t y) { return x < 4 && y < 4; });
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int32_t object;
        float x, y;
        bool precise;
        std::vector<std::string> blocked;
    };
    // 8 x 8 cells of 8 x 8 from (0, 0); the box of a 16-pixel square at x is x .. x + 16.
    const Case cases[] = {
        {"a box across cell borders", 0, 4, 4, false, {"0,0", "0,1", "0,2", "1,0", "1,1", "1,2", "2,0", "2,1", "2,2"}},
        {"a box on the borders stays inside them", 0, 8, 8, false, {"1,1", "1,2", "2,1", "2,2"}},
        {"partly outside", 0, -12, -12, false, {"0,0"}},
        {"the box decides when not precise", 1, 8, 8, false, {"1,1", "1,2", "2,1", "2,2"}},
        {"precise: only what the pixels touch", 1, 8, 8, true, {"1,1"}},
        {"an endless position", 0, kInf, 8, false, {}},
        {"a position that is no number", 0, 8, std::nanf(""), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = MPGrid_Create(0, 0, 8, 8, 8, 8);
        CInstance* instance = MakeInstance(c.object, m_nextId++, c.x, c.y);
        MPGrid_AddInstance(id, instance, c.precise);
        EXPECT_EQ(Blocked(id), c.blocked);
        MPGrid_Destroy(id);
    }
}

TEST_F(MotionGrid, RoutesRunFromTheExactStartThroughCellCentresToTheExactGoal)
{
    // 5 x 5 cells of 10 x 10 from (0, 0).
    struct Case {
        const char* name;
        std::vector<std::vector<int32_t>> blocked; // column, row
        int32_t sx, sy, gx, gy;
        bool diagonals;
        std::vector<std::string> points;
    };
    // The start's and goal's own centres are replaced by the exact points; only cells between them
    // add centres. The wall leaves row 4 as the one way round, 12 moves without diagonals and 10
    // with them. A diagonal needs both cells beside it open, which is why the route still passes
    // under the wall's end in straight steps. The points are compared exactly, so a change in the
    // order neighbours are tried can fail these cases.
    const Case cases[] = {
        {"start and goal in one cell", {}, 1, 2, 8, 7, false, {"1,2", "8,7"}},
        {"an open row", {}, 3, 5, 47, 6, false, {"3,5", "15,5", "25,5", "35,5", "47,6"}},
        {"around a wall",
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}},
         5,
         5,
         45,
         5,
         false,
         {"5,5", "5,15", "5,25", "5,35", "5,45", "15,45", "25,45", "35,45", "35,35", "35,25", "35,15", "35,5", "45,5"}},
        {"around a wall with diagonals",
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}},
         5,
         5,
         45,
         5,
         true,
         {"5,5", "15,15", "15,25", "15,35", "15,45", "25,45", "35,45", "45,35", "45,25", "45,15", "45,5"}},
        {"a diagonal with both sides open", {}, 5, 5, 15, 15, true, {"5,5", "15,15"}},
        {"no diagonal past one blocked side", {{1, 0}}, 5, 5, 15, 15, true, {"5,5", "5,15", "15,15"}},
        {"no diagonal between two blocked sides", {{1, 0}, {0, 1}}, 5, 5, 15, 15, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = MPGrid_Create(0, 0, 5, 5, 10, 10);
        for (const auto& cell : c.blocked) MPGrid_AddCell(id, cell[0], cell[1]);
        CPath path;
        // Starts from a smooth path with a point of speed 50, so a success must replace kind,
        // points and speed, while a failure must leave the one point there.
        path.SetKind(PATH_KIND_SMOOTH);
        path.AddPoint(1, 1, 50);
        // An empty list of points stands for a search that must fail.
        EXPECT_EQ(MPGrid_Path(id, &path, c.sx, c.sy, c.gx, c.gy, c.diagonals), !c.points.empty());
        if (!c.points.empty()) {
            EXPECT_EQ(Points(path), c.points);
            EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
            EXPECT_FALSE(path.IsClosed());
        } else {
            EXPECT_EQ(path.GetNumPoints(), 1) << "the path as it was";
        }
        for (int32_t col = 0; col < 5; ++col)
            for (int32_t row = 0; row < 5; ++row) {
                // Checked after successes and failures alike: a distance left behind by the search
                // would be read as cell content by the next one.
                const int32_t value = MPGrid_GetCell(id, col, row);
                EXPECT_TRUE(value == 0 || value == -1) << col << "," << row << " holds " << value;
            }
        MPGrid_Destroy(id);
    }
}

TEST_F(MotionGrid, FailedSearchesLeaveThePath)
{
    struct Case {
        const char* name;
        int32_t sx, sy, gx, gy;
    };
    // 4 x 4 cells of 10 from (0, 0); cell (1, 1) blocked, cell (3, 3) walled in.
    const Case cases[] = {
        {"a blocked start", 15, 15, 35, 5},         {"a blocked goal", 5, 5, 15, 15},
        {"an unreachable goal", 5, 5, 35, 35},      {"a start left of the grid", -1, 5, 35, 5},
        {"a start at the right edge", 40, 5, 5, 5}, {"a goal below the grid", 5, 5, 5, 40},
    };
    const int32_t id = MPGrid_Create(0, 0, 4, 4, 10, 10);
    MPGrid_AddCell(id, 1, 1);
    MPGrid_AddCell(id, 2, 3);
    MPGrid_AddCell(id, 3, 2);
    // Closes the diagonal into (3, 3), since the searches below allow diagonals.
    MPGrid_AddCell(id, 2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPath path;
        path.AddPoint(7, 7, 30);
        EXPECT_FALSE(MPGrid_Path(id, &path, c.sx, c.sy, c.gx, c.gy, true));
        EXPECT_EQ(path.GetNumPoints(), 1) << "the path as it was";
    }
    // Row 0 is open from start to goal, so the null path alone makes this fail.
    EXPECT_FALSE(MPGrid_Path(id, nullptr, 5, 5, 35, 5, false));
    EXPECT_FALSE(MPGrid_Path(9, nullptr, 5, 5, 35, 5, false));
}

TEST_F(MotionGrid, TheExportWritesEachCellOrRaises)
{
    const int32_t id = MPGrid_Create(0, 0, 3, 2, 10, 10);
    MPGrid_AddCell(id, 2, 1);
    const int32_t same = CreateDsGrid(3, 2);
    // Has the same 6 cells in another shape, so comparing the totals would not be enough.
    const int32_t other = CreateDsGrid(2, 3);
    MPGrid_ToDSGrid(id, same);
    int32_t length = 0;
    // Read after both grids have been created, so that the table covers both ids.
    CDS_Grid* const* grids = DsGrid_GetTable(&length);
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 2; ++y) {
            const RValue* cell = grids[same]->Cell(x, y);
            ASSERT_EQ(cell->Kind(), VALUE_REAL);
            // The export keeps column as x and row as y, and writes a blocked cell as -1.
            EXPECT_EQ(cell->val, x == 2 && y == 1 ? -1.0 : 0.0);
        }
    struct Case {
        const char* name;
        int32_t grid, dsGrid;
        const char* message;
    };
    const Case cases[] = {
        {"other sizes", id, other, "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {"a missing grid", 5, same, "Invalid source or destination grid"},
        {"a missing data-structure grid", id, 99, "Invalid source or destination grid"},
        {"a negative data-structure grid", id, -1, "Invalid source or destination grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MPGrid_ToDSGrid(c.grid, c.dsGrid);
            // Reached only if the export returned without raising.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(grids[other]->Cell(0, 0)->val, 0.0) << "the other grid is unchanged";
}

class MotionGridDrawing : public RecordedDeviceFixture {
protected:
    void TearDown() override
    {
        // Comes first because the recorder points at a vector local to the test body, which is
        // gone by now; a flush during the remaining steps would write to it.
        GR_VB_SetFlushRecorder(nullptr);
        MPGrid_FreeAll();
        GR_Draw_ResetColourState();
        RecordedDeviceFixture::TearDown();
    }
};

TEST_F(MotionGridDrawing, ARectanglePerCellColumnByColumn)
{
    const Matrix identity = Matrix_Identity();
    // With an identity world matrix the recorded positions are the grid's own coordinates.
    GR_SetMatrix(eMatrixWorld, &identity);
    GR_Draw_SetAlpha(0.5f);
    const int32_t id = MPGrid_Create(4, 6, 2, 2, 10, 8);
    MPGrid_AddCell(id, 0, 1);
    std::vector<VertexBatchFlushRecord> records;
    // Sends off whatever was batched before, so that the recorder sees the grid's vertices alone.
    // The flush after drawing is what hands those over.
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    MPGrid_Draw(id);
    GR_VB_Flush();
    // Each rectangle is a fan drawn as 3 triangles (9 vertices of u, v, colour, x, y, z), its first
    // corner top left.
    std::vector<std::string> corners;
    for (const VertexBatchFlushRecord& record : records)
        for (size_t at = 0; at + 216 <= record.vertices.size(); at += 216) {
            uint32_t colour;
            float x, y;
            std::memcpy(&colour, record.vertices.data() + at + 8, 4);
            std::memcpy(&x, record.vertices.data() + at + 12, 4);
            std::memcpy(&y, record.vertices.data() + at + 16, 4);
            char text[48];
            std::snprintf(text, sizeof(text), "%g,%g %08x", x, y, colour);
            corners.push_back(text);
        }
    // With 10 x 8 cells from (4, 6) the second row starts at 14 and so does the second column. The
    // alpha of 0.5 becomes 7f in the top byte, and the blocked cell (0, 1) is the one in another
    // colour.
    EXPECT_EQ(corners, (std::vector<std::string>{"4,6 7f008000", "4,14 7f0000ff", "14,6 7f008000", "14,14 7f008000"}));
}

} // namespace
