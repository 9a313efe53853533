// Grids: cells and their bounds (with and without error checking, through the built-ins and the
// fast paths), sizes, cell operations, regions, disks, grid-to-grid regions, statistics,
// searches, sorting, shuffling, resizing and copying.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "DsTestSupport.h"
#include "core/Error.h"
#include "core/Random.h"
#include "lib/DsTableInternal.h"

namespace {

using DsGrid = DsFixture;
using Cells = std::set<std::pair<int, int>>;

// Reads go through the built-in by name, so with error checking on, a cell outside the grid leaves
// its report in Output() and the caller gets undefined.
TV Get(double grid, double x, double y)
{
    return DsFixture::Call("ds_grid_get", {TV::Real(grid), TV::Real(x), TV::Real(y)});
}

// Takes any value kind, so tests can store strings, undefined or int32 values as they are;
// coordinates outside the grid reach the built-in unfiltered.
void Set(double grid, double x, double y, const TV& value)
{
    DsFixture::Call("ds_grid_set", {TV::Real(grid), TV::Real(x), TV::Real(y), value});
}

// The cells that hold the real 1.
Cells Ones(double grid)
{
    Cells ones;
    // The size is asked of the grid on each call, so the walk stays inside after a resize or copy
    // and adds no out-of-bounds line to Output().
    const int w = int(DsFixture::Number(DsFixture::Call("ds_grid_width", {TV::Real(grid)})));
    const int h = int(DsFixture::Number(DsFixture::Call("ds_grid_height", {TV::Real(grid)})));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const TV cell = Get(grid, x, y);
            // The kind is compared before the number, so a string "1" or an int32 1 does not count
            // as a one.
            if (cell.get()->kind == VALUE_REAL && cell.get()->val == 1) ones.insert({x, y});
        }
    return ones;
}

// Builds the exact report text, final newline included, because the tests compare Output() as a
// whole. The 200 bytes hold the fixed text plus five ints of up to 11 characters each.
std::string Message(const char* direction, double grid, int x, int y, int w, int h)
{
    char text[200];
    std::snprintf(text, sizeof text, "Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", int(grid),
                  direction, x, y, w, h);
    return text;
}

TEST_F(DsGrid, NewCellsAreZeroAndReadsOutsideAreReported)
{
    const double grid = NewGrid(3, 2);
    EXPECT_EQ(Number(Call("ds_grid_width", {R(grid)})), 3);
    EXPECT_EQ(Number(Call("ds_grid_height", {R(grid)})), 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(Number(Get(grid, x, y)), 0);
    // Column 3 is the first one past a grid 3 wide. As Output() must equal this single report, the
    // six reads inside the grid must have reported nothing.
    EXPECT_TRUE(IsUndefined(Get(grid, 3, 0)));
    EXPECT_EQ(Output(), Message("reading", grid, 3, 0, 3, 2));
}

TEST_F(DsGrid, WritesOutsideAreReportedAndChangeNothing)
{
    const double grid = NewGrid(2, 2);
    const struct {
        const char* builtin;
        bool hasResult;
    } writers[] = {{"ds_grid_set", false},
                   {"ds_grid_set_pre", true},
                   {"ds_grid_set_post", true},
                   {"ds_grid_add", false},
                   {"ds_grid_multiply", false}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.builtin);
        // Both coordinates are outside a 2 by 2 grid: column 2 is one past the last and row -1
        // lies before the first. Both are reported unchanged as [2,-1].
        const TV result = Call(w.builtin, {R(grid), R(2), R(-1), R(5)});
        EXPECT_TRUE(IsUndefined(result));
    }
    std::string expected;
    // One report is expected from each of the five writers, with the same text whichever built-in
    // was called.
    for (int i = 0; i < 5; ++i) expected += Message("writing", grid, 2, -1, 2, 2);
    EXPECT_EQ(Output(), expected);
    EXPECT_TRUE(Ones(grid).empty());
    // The pre form returns the value just stored, the post form the one it replaced: after 5 is
    // stored, storing 6 with the post form still returns 5.
    EXPECT_EQ(Number(Call("ds_grid_set_pre", {R(grid), R(0), R(0), R(5)})), 5);
    EXPECT_EQ(Number(Call("ds_grid_set_post", {R(grid), R(0), R(0), R(6)})), 5);
}

// With checking off nothing is reported, but nothing outside a grid is read or written either.
TEST_F(DsGrid, QuietAccessStillChecksGridAndCell)
{
    const double grid = NewGrid(2, 2);
    // The switch outlives this call and affects every later access, so the test turns it back on
    // before it checks that a missing grid raises again.
    DsGrid_SetErrorChecking(false);
    EXPECT_TRUE(IsUndefined(Get(grid, 2, 0)));
    EXPECT_TRUE(IsUndefined(Get(grid, -1, 0)));
    // With checking off, an index without a grid gives undefined; with checking on, the same read
    // raises DS_ERROR_NO_INDEX, as the last line of the test shows.
    EXPECT_TRUE(IsUndefined(Get(99999, 0, 0)));
    Set(grid, 0, 5, R(1));
    Set(99999, 0, 0, R(1));
    Set(grid, 1, 1, R(1));
    // Of the three writes above, (0,5) misses the grid and 99999 names no grid, so the one at
    // (1,1) alone may leave a mark.
    EXPECT_EQ(Ones(grid), (Cells{{1, 1}}));

    TV fast = TV::Undefined();
    // The fast path writes into a value the caller supplies. It holds 1 after this read, so the
    // next read, of a missing grid, must overwrite it with undefined and not leave the old number.
    DsGridGet_Fast(fast.get(), int32_t(grid), 1, 1);
    EXPECT_EQ(Number(fast), 1);
    DsGridGet_Fast(fast.get(), 99999, 0, 0);
    EXPECT_TRUE(IsUndefined(fast));
    // The temporary lives until the end of the full expression, so its pointer is valid during the
    // call but must not be kept afterwards.
    DsGridSet_Fast(int32_t(grid), 7, 7, R(1).get());
    DsGridSet_Fast(-3, 0, 0, R(1).get());
    EXPECT_EQ(Output(), "");

    DsGrid_SetErrorChecking(true);
    EXPECT_EQ(Raised("ds_grid_get", {R(99999), R(0), R(0)}), DS_ERROR_NO_INDEX);
}

TEST_F(DsGrid, FastPathsReadWriteAndReport)
{
    const double grid = NewGrid(4, 3);
    DsGridSet_Fast(int32_t(grid), 3, 2, S("corner").get());
    // Starts as 9 so that a read which wrote nothing would be noticed.
    TV read = TV::Real(9);
    DsGridGet_Fast(read.get(), int32_t(grid), 3, 2);
    EXPECT_EQ(Text(read), "corner");
    DsGridGet_Fast(read.get(), int32_t(grid), 4, 0);
    EXPECT_TRUE(IsUndefined(read));
    DsGridSet_Fast(int32_t(grid), 0, 3, R(1).get());
    // Column 4 and row 3 each lie one past the end of a 4 by 3 grid. The fast paths must give the
    // same texts as the built-ins, in the order of the calls.
    EXPECT_EQ(Output(), Message("reading", grid, 4, 0, 4, 3) + Message("writing", grid, 0, 3, 4, 3));
    EXPECT_EQ(RaisedText([] { DsGridSet_Fast(99999, 0, 0, TV::Real(1).get()); }), DS_ERROR_NO_INDEX);
}

TEST_F(DsGrid, SizesAreCheckedIn64Bits)
{
    EXPECT_EQ(Raised("ds_grid_create", {R(-1), R(5)}), "Grid size [-1,5] is out of range");
    // Each size fits an int, but the product is 10,000,000,000. Cut to 32 bits it would be
    // 1,410,065,408, a plausible positive count, so the check has to multiply in 64 bits.
    EXPECT_EQ(Raised("ds_grid_create", {R(100000), R(100000)}),
              "Data structure size out of range (10000000000 elements)");
    // Two negative sizes have a positive product, here 2^32, which becomes 0 in 32 bits. The signs
    // must therefore be checked for each size before any product is trusted.
    EXPECT_EQ(Raised("ds_grid_create", {R(-65536), R(-65536)}), "Grid size [-65536,-65536] is out of range");
    // A size of 0 is allowed, and the other size is kept as given; with no columns, even (0,0) is
    // outside.
    const double empty = NewGrid(0, 5);
    EXPECT_EQ(Number(Call("ds_grid_height", {R(empty)})), 5);
    EXPECT_TRUE(IsUndefined(Get(empty, 0, 0)));

    const double grid = NewGrid(2, 2);
    Set(grid, 1, 1, R(1));
    // A refused resize must fail before it touches the cells, so the 1 at (1,1) is still there
    // afterwards.
    EXPECT_EQ(Raised("ds_grid_resize", {R(grid), R(3), R(-2)}), "Grid size [3,-2] is out of range");
    EXPECT_EQ(Ones(grid), (Cells{{1, 1}}));
    // Within this scope the raised error is recorded, so the direct call returns -1 and Seen()
    // tells that there was an error.
    ErrorSuppressionScope quiet;
    EXPECT_EQ(CreateDsGrid(-1, -1), -1);
    EXPECT_TRUE(quiet.Seen());
}

// A grid as wide as the int range and no row high has no cells; walking it visits nothing and
// takes no time (this would hang if a walk stepped through the empty columns).
TEST_F(DsGrid, WideGridWithoutRowsIsWalkedAtOnce)
{
    const double grid = NewGrid(2147483647.0, 0);
    Call("ds_grid_set_region", {R(grid), R(0), R(0), R(2147483647.0), R(5), R(1)});
    // Centre and radius of 1e9 cover columns 0 to 2,000,000,000, so clipping the columns alone
    // would still leave a very long walk.
    Call("ds_grid_set_disk", {R(grid), R(1e9), R(0), R(1e9), R(1)});
    EXPECT_EQ(Number(Call("ds_grid_get_sum", {R(grid), R(0), R(0), R(2147483647.0), R(0)})), 0);
    // The text form must carry the width even though there is not one cell to write; the grid read
    // back is again 2147483647 wide.
    const TV text = Call("ds_grid_write", {R(grid)});
    const double copy = NewGrid(1, 1);
    Call("ds_grid_read", {R(copy), text});
    EXPECT_EQ(Number(Call("ds_grid_width", {R(copy)})), 2147483647.0);
    // Old and new size share no cell because the old height is 0, so the four cells of the resized
    // grid must be fresh zeros.
    Call("ds_grid_resize", {R(copy), R(2), R(2)});
    EXPECT_EQ(Number(Call("ds_grid_get", {R(copy), R(1), R(1)})), 0);
}

TEST_F(DsGrid, CellOperationsOnStringsAndNumbers)
{
    // When string and number meet, addition replaces the cell with the added value, while
    // multiplication leaves the cell as it was. Int32 5 plus bool 1 is expected as the real 6.
    const struct {
        const char* name;
        const char* builtin;
        TV cell;
        TV value;
        TV expected;
    } cases[] = {
        {"string plus string", "ds_grid_add", S("a"), S("b"), S("ab")},
        {"number plus string", "ds_grid_add", R(5), S("b"), S("b")},
        {"string plus number", "ds_grid_add", S("a"), R(2), R(2)},
        {"number plus number", "ds_grid_add", R(5), R(2), R(7)},
        {"int32 plus bool", "ds_grid_add", TV::Int32(5), TV::Bool(1), R(6)},
        {"string times number", "ds_grid_multiply", S("a"), R(3), S("a")},
        {"number times string", "ds_grid_multiply", R(4), S("3"), R(4)},
        {"number times number", "ds_grid_multiply", R(4), R(3), R(12)},
    };
    const double grid = NewGrid(1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one cell, so each must store its own starting value first; otherwise it
        // would work on the previous result.
        Set(grid, 0, 0, c.cell);
        Call(c.builtin, {R(grid), R(0), R(0), c.value});
        const TV cell = Get(grid, 0, 0);
        EXPECT_SAME_VALUE(cell.get(), c.expected.get());
    }
    // String addition keeps at most 1,023 bytes.
    const std::string half(700, 'x');
    Set(grid, 0, 0, S(half.c_str()));
    // 700 and 700 bytes would make 1,400, so the joined text is cut to the limit.
    Call("ds_grid_add", {R(grid), R(0), R(0), S(half.c_str())});
    EXPECT_EQ(Text(Get(grid, 0, 0)).size(), 1023u);
    Set(grid, 0, 0, TV::Undefined());
    // The undefined value is in the cell and the argument is a proper number: the cell's own kind
    // is checked too.
    EXPECT_EQ(Raised("ds_grid_add", {R(grid), R(0), R(0), R(1)}), "REAL argument incorrect type undefined");
}

TEST_F(DsGrid, RegionsTakeCornersInAnyOrderAndClip)
{
    const double grid = NewGrid(4, 2);
    // The columns run from 5 down to -2. Put in order they are -2 to 5, and clipped to the grid 0
    // to 3, which is the whole of row 0.
    Call("ds_grid_set_region", {R(grid), R(5), R(0), R(-2), R(0), R(1)});
    EXPECT_EQ(Ones(grid), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // The corners (1,1) and (0,0) span four cells. In row 0 the ones become 2 and drop out of the
    // set; in row 1 the zeros become 1 and join it.
    Call("ds_grid_add_region", {R(grid), R(1), R(1), R(0), R(0), R(1)});
    EXPECT_EQ(Ones(grid), (Cells{{2, 0}, {3, 0}, {0, 1}, {1, 1}}));
    // A region wholly outside clips to nothing, so multiplying by 0 reaches no cell and the four
    // ones remain.
    Call("ds_grid_multiply_region", {R(grid), R(100), R(100), R(200), R(200), R(0)});
    EXPECT_EQ(Ones(grid).size(), 4u);
}

TEST_F(DsGrid, DisksIncludeTheirBoundary)
{
    // A cell belongs to the disk when its distance from the centre is at most the radius. Around
    // (2,2) with radius 1, (1,2) at distance 1 is in and (1,1) at about 1.41 is out. With the
    // centre at 2.5, the nearest cells are about 0.71 away, so radius 0 finds none.
    const struct {
        const char* name;
        double xm, ym, r;
        Cells expected;
    } cases[] = {
        {"radius 1", 2, 2, 1, {{1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}}},
        {"radius 0 on a cell", 2, 2, 0, {{2, 2}}},
        {"radius 0 between cells", 2.5, 2.5, 0, {}},
        {"clipped at the corner", 0, 0, 1, {{0, 0}, {1, 0}, {0, 1}}},
        {"far outside", -1e300, 1e300, 5, {}},
        {"not a number", std::nan(""), 2, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh grid of zeros, so the ones counted belong to this disk alone.
        const double grid = NewGrid(5, 5);
        Call("ds_grid_set_disk", {R(grid), R(c.xm), R(c.ym), R(c.r), R(1)});
        EXPECT_EQ(Ones(grid), c.expected);
        Call("ds_grid_destroy", {R(grid)});
    }
}

TEST_F(DsGrid, GridRegionsMoveWithoutSmearingAndKeepClippedPositions)
{
    const double grid = NewGrid(5, 1);
    for (int x = 0; x < 5; ++x) Set(grid, x, 0, R(x + 10));
    // Source columns 0 to 3 and target columns 1 to 4 overlap in the same grid. Copying in place
    // from left to right would carry the first 10 into every target cell; the expected 10, 11, 12,
    // 13 follow the values held before the call.
    Call("ds_grid_set_grid_region", {R(grid), R(grid), R(0), R(0), R(3), R(0), R(1), R(0)});
    const double shifted[] = {10, 10, 11, 12, 13};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Number(Get(grid, x, 0)), shifted[x]) << x;
    // Now the move goes left, where copying from right to left would smear instead. Both
    // directions have to work; column 4 is no target and keeps its 13.
    Call("ds_grid_set_grid_region", {R(grid), R(grid), R(1), R(0), R(4), R(0), R(0), R(0)});
    const double back[] = {10, 11, 12, 13, 13};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Number(Get(grid, x, 0)), back[x]) << x;

    const double source = NewGrid(4, 1);
    for (int x = 0; x < 4; ++x) Set(source, x, 0, R(x + 1));
    const double destination = NewGrid(12, 1);
    // The source region starts at column -2 and is clipped to 0. The first column left after
    // clipping lands on the given position: source column 0 goes to 10 and 1 to 11, while 2 and 3
    // fall past the 12 columns.
    Call("ds_grid_set_grid_region", {R(destination), R(source), R(-2), R(0), R(3), R(0), R(10), R(0)});
    EXPECT_EQ(Number(Get(destination, 10, 0)), 1);
    EXPECT_EQ(Number(Get(destination, 11, 0)), 2);
    EXPECT_EQ(Number(Get(destination, 9, 0)), 0);
    Call("ds_grid_add_grid_region", {R(destination), R(source), R(0), R(0), R(0), R(0), R(10), R(0)});
    EXPECT_EQ(Number(Get(destination, 10, 0)), 2);
    // Adding source column 1 to a target of 2147483647 exceeds an int, so target positions must
    // not be computed in 32 bits; the whole target is outside and nothing changes.
    Call("ds_grid_multiply_grid_region",
         {R(destination), R(source), R(0), R(0), R(3), R(0), R(2147483647.0), R(-2147483647.0)});
    EXPECT_EQ(Number(Get(destination, 10, 0)), 2);
    EXPECT_EQ(Raised("ds_grid_set_grid_region", {R(destination), R(99999), R(0), R(0), R(0), R(0), R(0), R(0)}),
              DS_ERROR_NO_INDEX);
}

TEST_F(DsGrid, StatisticsOverRegionsAndDisks)
{
    const double grid = NewGrid(3, 3);
    Set(grid, 0, 0, R(1));
    Set(grid, 1, 0, R(3));
    Set(grid, 2, 0, R(3));
    Set(grid, 0, 1, S("7"));
    // Row 0 holds 1, 3, 3, the string "7" is at (0,1) and the rest are 0. The region sum counts
    // the string as 7, giving 1 + 7 = 8, but the mean leaves it out: 7 over the five numeric
    // cells. The disk at (0,0) also skips it: sum 4, mean 4 over 2. Over no cells the mean is 0,
    // while maximum and minimum are undefined.
    const struct {
        const char* builtin;
        std::vector<double> arguments;
        double expected; // NaN: undefined
    } cases[] = {
        {"ds_grid_get_max", {0, 0, 2, 0}, 3},
        {"ds_grid_get_min", {0, 0, 2, 0}, 1},
        {"ds_grid_get_max", {5, 5, 9, 9}, std::nan("")},
        {"ds_grid_get_mean", {5, 5, 9, 9}, 0},
        {"ds_grid_get_mean", {0, 0, 2, 1}, 7.0 / 5.0},
        {"ds_grid_get_sum", {0, 0, 0, 1}, 8},
        {"ds_grid_get_disk_sum", {0, 0, 1}, 4},
        {"ds_grid_get_disk_mean", {0, 0, 1}, 4.0 / 2.0},
        {"ds_grid_get_disk_max", {1, 0, 1}, 3},
        {"ds_grid_get_disk_min", {-50, -50, 1}, std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builtin);
        std::vector<TV> args{R(grid)};
        for (double a : c.arguments) args.push_back(R(a));
        int32_t id = Function_FindBuiltin(c.builtin);
        std::vector<RValue*> pointers;
        // The pointers are taken after the last argument was added, because a growing vector may
        // move its elements.
        for (TV& a : args) pointers.push_back(a.get());
        TV result = TV::Undefined();
        CallBuiltinByIndex(nullptr, nullptr, result.get(), int(pointers.size()), id, pointers.data());
        // NaN compares unequal to everything, itself included, so the marker for undefined needs
        // std::isnan.
        if (std::isnan(c.expected))
            EXPECT_TRUE(IsUndefined(result));
        else
            EXPECT_DOUBLE_EQ(Number(result), c.expected);
    }
    // The maximum and minimum cases avoid the string at (0,1), so no warning about mixed values
    // may appear.
    EXPECT_EQ(Output(), "");

    Set(grid, 2, 2, TV::Undefined());
    EXPECT_EQ(Raised("ds_grid_get_sum", {R(grid), R(0), R(0), R(2), R(2)}),
              "ds_grid_get_sum argument 1 incorrect type (undefined) expecting a Number (PTGR)");
}

TEST_F(DsGrid, MaximumOfEqualCellsIsTheFirstAndMixedValuesWarn)
{
    const double grid = NewGrid(2, 2);
    Set(grid, 0, 0, S("a"));
    Set(grid, 1, 1, R(2));
    Call("ds_grid_get_max", {R(grid), R(0), R(0), R(1), R(1)});
    // Radius 5 from (0,0) covers all four cells, so the disk holds the same mix of a string and
    // numbers as the region above; each call warns once.
    Call("ds_grid_get_disk_min", {R(grid), R(0), R(0), R(5)});
    EXPECT_EQ(Output(), "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"
                        "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
    // The warning depends on the error checking switch: with it off, the same mixed region is
    // searched without a word.
    DsGrid_SetErrorChecking(false);
    Call("ds_grid_get_min", {R(grid), R(0), R(0), R(1), R(1)});
    EXPECT_EQ(Output().find("ds_grid_get_min"), std::string::npos);
}

TEST_F(DsGrid, SearchesFindTheLowestColumnFirst)
{
    const double grid = NewGrid(4, 6);
    Set(grid, 3, 0, S("v"));
    Set(grid, 1, 5, S("v"));
    // A walk by rows would meet (3,0) first, but the expected answer is (1,5), as the walk
    // finishes column 1 before it reaches column 3. Without a match the position is -1 and the
    // exists form gives 0. The disk at (1,4) with radius 1 finds row 5 on its boundary.
    const struct {
        const char* builtin;
        std::vector<double> area;
        double expected;
    } cases[] = {
        {"ds_grid_value_x", {0, 0, 3, 5}, 1},      {"ds_grid_value_y", {0, 0, 3, 5}, 5},
        {"ds_grid_value_exists", {0, 0, 3, 5}, 1}, {"ds_grid_value_exists", {2, 1, 3, 5}, 0},
        {"ds_grid_value_x", {2, 1, 3, 5}, -1},     {"ds_grid_value_disk_x", {3, 0, 0}, 3},
        {"ds_grid_value_disk_y", {1, 4, 1}, 5},    {"ds_grid_value_disk_exists", {0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builtin);
        std::vector<TV> args{R(grid)};
        for (double a : c.area) args.push_back(R(a));
        // The value sought comes last, after four numbers for a region or three for a disk.
        args.push_back(S("v"));
        std::vector<RValue*> pointers;
        for (TV& a : args) pointers.push_back(a.get());
        TV result = TV::Undefined();
        CallBuiltinByIndex(nullptr, nullptr, result.get(), int(pointers.size()), Function_FindBuiltin(c.builtin),
                           pointers.data());
        EXPECT_EQ(Number(result), c.expected);
    }
}

TEST_F(DsGrid, SortMovesWholeRowsAndIgnoresColumnsOutside)
{
    const double grid = NewGrid(2, 3);
    const double keys[] = {2, 3, 1};
    for (int y = 0; y < 3; ++y) {
        Set(grid, 0, y, R(keys[y]));
        // The second column is ten times the key, so a row torn apart by the sort shows up as a
        // mismatched pair.
        Set(grid, 1, y, R(keys[y] * 10));
    }
    Call("ds_grid_sort", {R(grid), R(0), TV::Bool(1)});
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(Number(Get(grid, 0, y)), y + 1);
        EXPECT_EQ(Number(Get(grid, 1, y)), (y + 1) * 10);
    }
    Call("ds_grid_sort", {R(grid), R(1), TV::Bool(0)});
    EXPECT_EQ(Number(Get(grid, 0, 0)), 3);
    // Column 2 is one past the last and -1 lies before the first. An ascending sort would bring 1
    // to the top, so the 3 still there shows that nothing moved.
    for (const double column : {2.0, -1.0}) {
        Call("ds_grid_sort", {R(grid), R(column), TV::Bool(1)});
        EXPECT_EQ(Number(Get(grid, 0, 0)), 3);
    }
}

TEST_F(DsGrid, ShuffleOfOneCellDrawsFourTimesEightTimes)
{
    const double grid = NewGrid(1, 1);
    Set(grid, 0, 0, S("only"));
    RandomState before{};
    Random_SaveState(before);
    Call("ds_grid_shuffle", {R(grid)});
    RandomState after{};
    Random_SaveState(after);
    Random_RestoreState(before);
    // From the saved state, 8 times 4 draws are made by hand and must end in the state the shuffle
    // left. Even a single cell uses up its draws, so skipping small grids would change all later
    // random numbers.
    for (int i = 0; i < 8 * 4; ++i) Random_NextU32();
    RandomState expected{};
    Random_SaveState(expected);
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    // With one cell each swap is of the cell with itself, which must not lose the string.
    EXPECT_EQ(Text(Get(grid, 0, 0)), "only");
}

TEST_F(DsGrid, ResizeKeepsOverlapAndCopyTakesSize)
{
    const double grid = NewGrid(2, 2);
    Set(grid, 0, 0, R(1));
    Set(grid, 1, 0, S("b"));
    Set(grid, 1, 1, S("gone"));
    // From 2 by 2 to 3 by 1: row 1 and its "gone" are dropped, (0,0) and (1,0) keep their places
    // and the new column 2 starts as 0.
    Call("ds_grid_resize", {R(grid), R(3), R(1)});
    EXPECT_EQ(Number(Get(grid, 0, 0)), 1);
    EXPECT_EQ(Text(Get(grid, 1, 0)), "b");
    EXPECT_EQ(Number(Get(grid, 2, 0)), 0);
    EXPECT_EQ(Number(Call("ds_grid_height", {R(grid)})), 1);

    const double copy = NewGrid(7, 7);
    // The copy gives up its own 7 by 7 size for the source's 3 by 1.
    Call("ds_grid_copy", {R(copy), R(grid)});
    EXPECT_EQ(Number(Call("ds_grid_width", {R(copy)})), 3);
    EXPECT_EQ(Text(Get(copy, 1, 0)), "b");
    Call("ds_grid_clear", {R(copy), R(1)});
    // Clearing fills the cells but keeps the size, so three ones are found.
    EXPECT_EQ(Ones(copy).size(), 3u);
}

} // namespace
