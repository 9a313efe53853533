/*
 * Implements the ds_grid_* script built-ins and the two-dimensional value arrays beneath them. A
 * built-in finds its grid by index in one shared table, converts its other arguments and hands the
 * work to a CDS_Grid method. Statistics and searches instead send a small accumulator through
 * ForRegion or ForDisk and take the answer from it afterwards. Set, add and multiply end in
 * CDS_Grid::Apply, while a new cell block is built first and swapped in through Adopt, so a
 * refused size leaves the grid as it was. Compiled scripts skip the argument handling and enter
 * through the Fast functions, which obey the shared error-checking flag.
 */
#include "lib/DsGrid.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Compare.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "core/Random.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"

namespace {

// String add writes into a buffer of this size; longer results are cut.
constexpr size_t kAddTextBytes = 1024;
// Swap attempts per cell, not in total: a 4 x 3 grid makes 4 * 3 * 8 = 96 of them.
constexpr int64_t kShuffleRounds = 8;

CDsTable<CDS_Grid> s_grids;
// Read by the fast paths and by the mixed-values warning. ds_grid_get and ds_grid_set do not test
// it; DsGrid_SetErrorChecking rebinds them instead, so the flag and the bindings must change
// together.
bool s_errorChecking = true;

// Both messages take five integers in the order index, x, y, width, height. ReportOutside passes
// them by position, so a change to either text has to keep that order.
constexpr const char* kReadingMessage = "Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n";
constexpr const char* kWritingMessage = "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n";

// The format arrives as a variable, which is why the compiler's warning is silenced around the
// call and cannot catch a mismatch: pass only the two messages above.
void ReportOutside(const char* format, int32_t index, int32_t x, int32_t y, const CDS_Grid* grid)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    g_ErrorConsole->Output(format, index, x, y, grid->Width(), grid->Height());
#pragma GCC diagnostic pop
}

// A null answer makes the callers return at once, with result left as they received it.
CDS_Grid* GridArg(int argc, const RValue* args, int needed)
{
    return s_grids.FindArg(argc, args, needed);
}

bool IsString(const RValue* value)
{
    return value->kind == VALUE_STRING;
}

// ---------------------------------------------------------------------------------------------
// Cell access, with and without reports

// The grid and cell of a read or write: null for a missing grid (raised when reporting) or a
// cell outside it (printed when reporting).
RValue* LocateCell(int32_t index, int32_t x, int32_t y, bool report, const char* outsideMessage)
{
    CDS_Grid* grid = s_grids.Get(index);
    if (!grid) {
        if (report) Ds_RaiseNoIndex();
        return nullptr;
    }
    if (!grid->Inside(x, y)) {
        if (report) ReportOutside(outsideMessage, index, x, y, grid);
        return nullptr;
    }
    return grid->Cell(x, y);
}

// result is written only when the cell exists; otherwise it keeps what the caller put there.
void GetCell(RValue* result, const RValue* args, bool report)
{
    const int32_t index = PTGetInt32(args, 0);
    const int32_t x = PTGetInt32(args, 1);
    const int32_t y = PTGetInt32(args, 2);
    if (const RValue* cell = LocateCell(index, x, y, report, kReadingMessage)) Ds_CopyOut(result, cell);
}

void SetCell(const RValue* args, bool report)
{
    const int32_t index = PTGetInt32(args, 0);
    const int32_t x = PTGetInt32(args, 1);
    const int32_t y = PTGetInt32(args, 2);
    // The cell is tested here first because ApplyAt prints its message whatever the switch says;
    // without this test the quiet form would still report. Once it passes, the test inside ApplyAt
    // cannot fail.
    if (!LocateCell(index, x, y, report, kWritingMessage)) return;
    s_grids.Get(index)->ApplyAt(index, DS_GRID_SET, x, y, &args[3]);
}

TWL_BUILTIN(F_Get)
{
    if (Ds_HasArgs(argc, 3)) GetCell(result, args, true);
}

// Stands in for F_Get while error checking is off. The grid and cell are still checked; a miss
// merely ends without a raise or a message.
TWL_BUILTIN(F_GetQuiet)
{
    if (Ds_HasArgs(argc, 3)) GetCell(result, args, false);
}

TWL_BUILTIN(F_Set)
{
    if (Ds_HasArgs(argc, 4)) SetCell(args, true);
}

TWL_BUILTIN(F_SetQuiet)
{
    if (Ds_HasArgs(argc, 4)) SetCell(args, false);
}

// ---------------------------------------------------------------------------------------------
// The other built-ins

TWL_BUILTIN(F_Create)
{
    // Set before the argument check, so that a call with too few arguments also gives -1.
    RValue_MakeReal(result, -1.0);
    if (!Ds_HasArgs(argc, 2)) return;
    const int32_t width = PTGetInt32(args, 0);
    const int32_t height = PTGetInt32(args, 1);
    RValue_MakeReal(result, CreateDsGrid(width, height));
}

TWL_BUILTIN(F_Destroy)
{
    s_grids.DestroyArg(argc, args);
}

TWL_BUILTIN(F_Copy)
{
    // The destination is the first argument and the source the second.
    CDS_Grid* destination = GridArg(argc, args, 2);
    if (!destination) return;
    if (const CDS_Grid* source = s_grids.Find(PTGetInt32(args, 1))) destination->Assign(source);
}

TWL_BUILTIN(F_Resize)
{
    CDS_Grid* grid = GridArg(argc, args, 3);
    if (!grid) return;
    // Converted in a statement of its own because C++ leaves the order in which call arguments are
    // evaluated open; this way the width is always converted before the height. Other built-ins
    // here do the same.
    const int32_t width = PTGetInt32(args, 1);
    grid->Resize(width, PTGetInt32(args, 2));
}

TWL_BUILTIN(F_Width)
{
    if (const CDS_Grid* grid = GridArg(argc, args, 1)) RValue_MakeReal(result, grid->Width());
}

TWL_BUILTIN(F_Height)
{
    if (const CDS_Grid* grid = GridArg(argc, args, 1)) RValue_MakeReal(result, grid->Height());
}

TWL_BUILTIN(F_Clear)
{
    if (CDS_Grid* grid = GridArg(argc, args, 2)) grid->Fill(&args[1]);
}

// ds_grid_set_pre gives the new value, ds_grid_set_post the old one; both only when written.
void SetWithResult(RValue* result, int argc, const RValue* args, bool giveOld)
{
    CDS_Grid* grid = GridArg(argc, args, 4);
    if (!grid) return;
    const int32_t index = PTGetInt32(args, 0);
    const int32_t x = PTGetInt32(args, 1);
    const int32_t y = PTGetInt32(args, 2);
    // The position is checked before result is touched, so a write outside the grid changes
    // neither the grid nor result.
    if (!grid->Inside(x, y)) {
        ReportOutside(kWritingMessage, index, x, y, grid);
        return;
    }
    // The copy must come before ApplyAt, which overwrites the old value that ds_grid_set_post
    // returns.
    Ds_CopyOut(result, giveOld ? grid->Cell(x, y) : &args[3]);
    grid->ApplyAt(index, DS_GRID_SET, x, y, &args[3]);
}

TWL_BUILTIN(F_SetPre)
{
    SetWithResult(result, argc, args, false);
}

TWL_BUILTIN(F_SetPost)
{
    SetWithResult(result, argc, args, true);
}

void CellOp(DsGridOp op, int argc, const RValue* args)
{
    CDS_Grid* grid = GridArg(argc, args, 4);
    if (!grid) return;
    const int32_t index = PTGetInt32(args, 0);
    const int32_t x = PTGetInt32(args, 1);
    grid->ApplyAt(index, op, x, PTGetInt32(args, 2), &args[3]);
}

TWL_BUILTIN(F_Add)
{
    CellOp(DS_GRID_ADD, argc, args);
}

TWL_BUILTIN(F_Multiply)
{
    CellOp(DS_GRID_MULTIPLY, argc, args);
}

// Two opposite corners in any order, both included. Nothing is sorted or clipped here; the grid's
// walks do that, so (3,3)-(1,1) covers the same nine cells as (1,1)-(3,3).
struct Region {
    int32_t x1, y1, x2, y2;
};

// The four region corners after the grid argument.
Region RegionArgs(const RValue* args, int first)
{
    Region region{};
    region.x1 = PTGetInt32(args, first);
    region.y1 = PTGetInt32(args, first + 1);
    region.x2 = PTGetInt32(args, first + 2);
    region.y2 = PTGetInt32(args, first + 3);
    return region;
}

void RegionOp(DsGridOp op, int argc, const RValue* args)
{
    CDS_Grid* grid = GridArg(argc, args, 6);
    if (!grid) return;
    const Region r = RegionArgs(args, 1);
    grid->RegionOp(op, r.x1, r.y1, r.x2, r.y2, &args[5]);
}

TWL_BUILTIN(F_SetRegion)
{
    RegionOp(DS_GRID_SET, argc, args);
}

TWL_BUILTIN(F_AddRegion)
{
    RegionOp(DS_GRID_ADD, argc, args);
}

TWL_BUILTIN(F_MultiplyRegion)
{
    RegionOp(DS_GRID_MULTIPLY, argc, args);
}

// Centre and radius stay real numbers. A cell belongs when its whole-number position lies within r
// of the centre, edge included: centre (2,2) with r = 1 takes five cells, (2,2) and its four
// direct neighbours.
struct Disk {
    double xm, ym, r;
};

Disk DiskArgs(const RValue* args)
{
    Disk disk{};
    disk.xm = PTGetReal(args, 1);
    disk.ym = PTGetReal(args, 2);
    disk.r = PTGetReal(args, 3);
    return disk;
}

void DiskOp(DsGridOp op, int argc, const RValue* args)
{
    CDS_Grid* grid = GridArg(argc, args, 5);
    if (!grid) return;
    const Disk d = DiskArgs(args);
    grid->DiskOp(op, d.xm, d.ym, d.r, &args[4]);
}

TWL_BUILTIN(F_SetDisk)
{
    DiskOp(DS_GRID_SET, argc, args);
}

TWL_BUILTIN(F_AddDisk)
{
    DiskOp(DS_GRID_ADD, argc, args);
}

TWL_BUILTIN(F_MultiplyDisk)
{
    DiskOp(DS_GRID_MULTIPLY, argc, args);
}

// Arguments are destination, source, the four source corners, then the destination position. Both
// grids must exist, and they may be the same one.
void GridRegionOp(DsGridOp op, int argc, const RValue* args)
{
    CDS_Grid* destination = GridArg(argc, args, 8);
    if (!destination) return;
    const CDS_Grid* source = s_grids.Find(PTGetInt32(args, 1));
    if (!source) return;
    const Region r = RegionArgs(args, 2);
    const int32_t x = PTGetInt32(args, 6);
    destination->GridRegionOp(op, source, r.x1, r.y1, r.x2, r.y2, x, PTGetInt32(args, 7));
}

TWL_BUILTIN(F_SetGridRegion)
{
    GridRegionOp(DS_GRID_SET, argc, args);
}

TWL_BUILTIN(F_AddGridRegion)
{
    GridRegionOp(DS_GRID_ADD, argc, args);
}

TWL_BUILTIN(F_MultiplyGridRegion)
{
    GridRegionOp(DS_GRID_MULTIPLY, argc, args);
}

// Region and disk statistics share their accumulators; a walk feeds them one cell at a time.

// The best cell by PTCompareVal (COMPARE_GREATER for the maximum, COMPARE_LESS for the
// minimum); notes whether strings and other values were mixed on the way.
class CBestCell {
public:
    explicit CBestCell(int direction) : m_direction(direction) {}
    // m_best points into the grid instead of holding a copy, so Give has to run before the grid
    // changes. The answer is always true because a better cell may still follow.
    bool Visit(const RValue* cell)
    {
        if (!m_best) {
            m_best = cell;
            return true;
        }
        // Compared with the best cell before that can change. Until the first mismatch all visited
        // cells are alike in being strings or not, so comparing with the best alone finds any mix.
        m_mixed = m_mixed || IsString(cell) != IsString(m_best);
        // A tie keeps the earlier cell: only a strict win in the wanted direction replaces it.
        if (PTCompareVal(cell, m_best, Ds_Precision(), false) == m_direction) m_best = cell;
        return true;
    }
    // result becomes a copy of the best cell (undefined when none); the warning names the
    // built-in.
    void Give(RValue* result, const char* builtin) const
    {
        if (m_best) Ds_CopyOut(result, m_best);
        if (m_mixed && s_errorChecking)
            g_ErrorConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n", builtin);
    }

private:
    int m_direction;
    const RValue* m_best = nullptr;
    bool m_mixed = false;
};

TWL_BUILTIN(F_GetSum)
{
    const CDS_Grid* grid = GridArg(argc, args, 5);
    if (!grid) return;
    const Region r = RegionArgs(args, 1);
    double sum = 0.0;
    grid->ForRegion(r.x1, r.y1, r.x2, r.y2, [&](int32_t, int32_t, const RValue* cell) {
        // Each cell counts as a number argument, with that getter's conversions and message.
        sum += PTGetReal(cell, 0);
        return true;
    });
    RValue_MakeReal(result, sum);
}

// With no cell inside the region nothing is visited, and Give leaves result alone.
void RegionBest(RValue* result, int argc, const RValue* args, int direction, const char* builtin)
{
    const CDS_Grid* grid = GridArg(argc, args, 5);
    if (!grid) return;
    const Region r = RegionArgs(args, 1);
    CBestCell best(direction);
    grid->ForRegion(r.x1, r.y1, r.x2, r.y2, [&](int32_t, int32_t, const RValue* cell) { return best.Visit(cell); });
    best.Give(result, builtin);
}

TWL_BUILTIN(F_GetMax)
{
    RegionBest(result, argc, args, COMPARE_GREATER, "ds_grid_get_max");
}

TWL_BUILTIN(F_GetMin)
{
    RegionBest(result, argc, args, COMPARE_LESS, "ds_grid_get_min");
}

// The mean counts only the cells that hold reals.
struct RealMean {
    double sum = 0.0;
    int64_t count = 0;
    bool Visit(const RValue* cell)
    {
        // Cells of another kind stay out of the divisor as well as the sum: 2, "a" and 4 give 6 /
        // 2 = 3.
        if (cell->kind == VALUE_REAL) {
            sum += cell->AsReal();
            ++count;
        }
        return true;
    }
    // A region without reals gives 0 and avoids dividing zero by zero.
    double Value() const { return count > 0 ? sum / double(count) : 0.0; }
};

TWL_BUILTIN(F_GetMean)
{
    const CDS_Grid* grid = GridArg(argc, args, 5);
    if (!grid) return;
    const Region r = RegionArgs(args, 1);
    RealMean mean;
    grid->ForRegion(r.x1, r.y1, r.x2, r.y2, [&](int32_t, int32_t, const RValue* cell) { return mean.Visit(cell); });
    RValue_MakeReal(result, mean.Value());
}

// Unlike the region sum, which converts every cell through PTGetReal, this one skips cells that
// are not reals. Only the sum of the accumulator is used.
TWL_BUILTIN(F_GetDiskSum)
{
    const CDS_Grid* grid = GridArg(argc, args, 4);
    if (!grid) return;
    const Disk d = DiskArgs(args);
    RealMean reals;
    grid->ForDisk(d.xm, d.ym, d.r, [&](int32_t, int32_t, const RValue* cell) { return reals.Visit(cell); });
    RValue_MakeReal(result, reals.sum);
}

void DiskBest(RValue* result, int argc, const RValue* args, int direction, const char* builtin)
{
    const CDS_Grid* grid = GridArg(argc, args, 4);
    if (!grid) return;
    const Disk d = DiskArgs(args);
    CBestCell best(direction);
    grid->ForDisk(d.xm, d.ym, d.r, [&](int32_t, int32_t, const RValue* cell) { return best.Visit(cell); });
    best.Give(result, builtin);
}

TWL_BUILTIN(F_GetDiskMax)
{
    DiskBest(result, argc, args, COMPARE_GREATER, "ds_grid_get_disk_max");
}

TWL_BUILTIN(F_GetDiskMin)
{
    DiskBest(result, argc, args, COMPARE_LESS, "ds_grid_get_disk_min");
}

TWL_BUILTIN(F_GetDiskMean)
{
    const CDS_Grid* grid = GridArg(argc, args, 4);
    if (!grid) return;
    const Disk d = DiskArgs(args);
    RealMean mean;
    grid->ForDisk(d.xm, d.ym, d.r, [&](int32_t, int32_t, const RValue* cell) { return mean.Visit(cell); });
    RValue_MakeReal(result, mean.Value());
}

// What a search gives: whether, or the column or the row of the first match.
enum class Found { Exists, X, Y };

// The first cell equal to value, in visiting order.
struct FirstMatch {
    const RValue* value;
    int32_t x = -1;
    int32_t y = -1;
    // Returning false ends the walk, so the first match stands. Walks go down each column before
    // moving right: with matches at (2,0) and (1,5), the answer is (1,5).
    bool Visit(int32_t cx, int32_t cy, const RValue* cell)
    {
        if (PTCompareVal(cell, value, Ds_Precision(), false) != COMPARE_EQUAL) return true;
        x = cx;
        y = cy;
        return false;
    }
    void Give(RValue* result, Found found) const
    {
        switch (found) {
        case Found::Exists:
            // A matched cell has a column of 0 or more, so a negative x can only be the starting
            // value, meaning no match. The X and Y searches then give -1.
            RValue_MakeReal(result, x >= 0 ? 1.0 : 0.0);
            break;
        case Found::X:
            RValue_MakeReal(result, x);
            break;
        case Found::Y:
            RValue_MakeReal(result, y);
            break;
        }
    }
};

void RegionSearch(RValue* result, int argc, const RValue* args, Found found)
{
    const CDS_Grid* grid = GridArg(argc, args, 6);
    if (!grid) return;
    const Region r = RegionArgs(args, 1);
    FirstMatch match{&args[5]};
    grid->ForRegion(r.x1, r.y1, r.x2, r.y2,
                    [&](int32_t x, int32_t y, const RValue* cell) { return match.Visit(x, y, cell); });
    match.Give(result, found);
}

void DiskSearch(RValue* result, int argc, const RValue* args, Found found)
{
    const CDS_Grid* grid = GridArg(argc, args, 5);
    if (!grid) return;
    const Disk d = DiskArgs(args);
    FirstMatch match{&args[4]};
    grid->ForDisk(d.xm, d.ym, d.r, [&](int32_t x, int32_t y, const RValue* cell) { return match.Visit(x, y, cell); });
    match.Give(result, found);
}

TWL_BUILTIN(F_ValueExists)
{
    RegionSearch(result, argc, args, Found::Exists);
}

TWL_BUILTIN(F_ValueX)
{
    RegionSearch(result, argc, args, Found::X);
}

TWL_BUILTIN(F_ValueY)
{
    RegionSearch(result, argc, args, Found::Y);
}

TWL_BUILTIN(F_ValueDiskExists)
{
    DiskSearch(result, argc, args, Found::Exists);
}

TWL_BUILTIN(F_ValueDiskX)
{
    DiskSearch(result, argc, args, Found::X);
}

TWL_BUILTIN(F_ValueDiskY)
{
    DiskSearch(result, argc, args, Found::Y);
}

TWL_BUILTIN(F_Shuffle)
{
    if (CDS_Grid* grid = GridArg(argc, args, 1)) grid->Shuffle();
}

TWL_BUILTIN(F_Write)
{
    if (const CDS_Grid* grid = GridArg(argc, args, 1)) RValue_MakeString(result, grid->WriteToString().c_str());
}

TWL_BUILTIN(F_Read)
{
    CDS_Grid* grid = GridArg(argc, args, 2);
    if (!grid) return;
    const char* text = PTGetString(args, 1);
    // The optional third argument is read only when exactly three were passed, since the count is
    // tested first. Any value of 1 or more selects the legacy form.
    grid->ReadFromString(text, argc == 3 && PTGetInt32(args, 2) >= 1);
}

TWL_BUILTIN(F_Sort)
{
    CDS_Grid* grid = GridArg(argc, args, 3);
    if (!grid) return;
    const int32_t column = PTGetInt32(args, 1);
    grid->Sort(column, PTGetBool(args, 2));
}

// The first number in a row agrees with the count its handler checks; ds_grid_read lists 2
// although it accepts a third. The quiet get and set are absent because DsGrid_SetErrorChecking
// binds them by name, so those two names must match the ones used there.
constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_grid_create", F_Create, 2, 1},
    {"ds_grid_destroy", F_Destroy, 1, 1},
    {"ds_grid_copy", F_Copy, 2, 1},
    {"ds_grid_resize", F_Resize, 3, 1},
    {"ds_grid_width", F_Width, 1, 1},
    {"ds_grid_height", F_Height, 1, 1},
    {"ds_grid_clear", F_Clear, 2, 1},
    {"ds_grid_set", F_Set, 4, 1},
    {"ds_grid_set_pre", F_SetPre, 4, 1},
    {"ds_grid_set_post", F_SetPost, 4, 1},
    {"ds_grid_add", F_Add, 4, 1},
    {"ds_grid_multiply", F_Multiply, 4, 1},
    {"ds_grid_set_region", F_SetRegion, 6, 1},
    {"ds_grid_add_region", F_AddRegion, 6, 1},
    {"ds_grid_multiply_region", F_MultiplyRegion, 6, 1},
    {"ds_grid_set_disk", F_SetDisk, 5, 1},
    {"ds_grid_add_disk", F_AddDisk, 5, 1},
    {"ds_grid_multiply_disk", F_MultiplyDisk, 5, 1},
    {"ds_grid_set_grid_region", F_SetGridRegion, 8, 1},
    {"ds_grid_add_grid_region", F_AddGridRegion, 8, 1},
    {"ds_grid_multiply_grid_region", F_MultiplyGridRegion, 8, 1},
    {"ds_grid_get", F_Get, 3, 1},
    {"ds_grid_get_sum", F_GetSum, 5, 1},
    {"ds_grid_get_max", F_GetMax, 5, 1},
    {"ds_grid_get_min", F_GetMin, 5, 1},
    {"ds_grid_get_mean", F_GetMean, 5, 1},
    {"ds_grid_get_disk_sum", F_GetDiskSum, 4, 1},
    {"ds_grid_get_disk_max", F_GetDiskMax, 4, 1},
    {"ds_grid_get_disk_min", F_GetDiskMin, 4, 1},
    {"ds_grid_get_disk_mean", F_GetDiskMean, 4, 1},
    {"ds_grid_value_exists", F_ValueExists, 6, 1},
    {"ds_grid_value_x", F_ValueX, 6, 1},
    {"ds_grid_value_y", F_ValueY, 6, 1},
    {"ds_grid_value_disk_exists", F_ValueDiskExists, 5, 1},
    {"ds_grid_value_disk_x", F_ValueDiskX, 5, 1},
    {"ds_grid_value_disk_y", F_ValueDiskY, 5, 1},
    {"ds_grid_shuffle", F_Shuffle, 1, 1},
    {"ds_grid_write", F_Write, 1, 1},
    {"ds_grid_read", F_Read, 2, 1},
    {"ds_grid_sort", F_Sort, 3, 1},
};

// A new block of width x height real zeros; null after a raise, and for no cells.
bool NewCells(int32_t width, int32_t height, RValue** cells)
{
    *cells = nullptr;
    // Each side is tested by itself, as two negative sides would multiply to a plausible count: -2
    // x -3 gives 6.
    if (width < 0 || height < 0) {
        PTError("Grid size [%d,%d] is out of range", width, height);
        return false;
    }
    // Multiplied in 64 bits so that the size check sees the true count: 70000 x 70000 is
    // 4,900,000,000, beyond a 32-bit integer.
    const int64_t count = int64_t(width) * height;
    if (!Ds_CheckSize(count)) return false;
    // Success with a null block: callers must judge by the returned bool, not by the pointer.
    if (count == 0) return true;
    *cells = static_cast<RValue*>(DsMemory_Alloc(sizeof(RValue) * size_t(count)));
    return *cells != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDS_Grid

CDS_Grid::~CDS_Grid()
{
    Adopt(nullptr, 0, 0);
}

void CDS_Grid::Adopt(RValue* cells, int32_t width, int32_t height)
{
    // The old block is released by its old size, so this has to be computed before the new width
    // and height are stored. The product fits because a grid never exceeds DS_MAX_ELEMENTS.
    int32_t count = m_width * m_height;
    DsValues_Free(&m_cells, &count);
    m_cells = cells;
    m_width = width;
    m_height = height;
}

bool CDS_Grid::SetSize(int32_t width, int32_t height)
{
    RValue* cells = nullptr;
    // The new block is obtained before the old one is let go, which is what keeps the grid intact
    // on failure.
    if (!NewCells(width, height, &cells)) return false;
    Adopt(cells, width, height);
    return true;
}

bool CDS_Grid::Resize(int32_t width, int32_t height)
{
    RValue* cells = nullptr;
    if (!NewCells(width, height, &cells)) return false;
    // The kept cells move bit for bit; their old slots become 0 so that freeing releases the
    // rest only.
    const int32_t keepWidth = std::min(width, m_width);
    const int32_t keepHeight = std::min(height, m_height);
    // The width test spares a pointless run over the rows when no column is kept. Both bounds come
    // from the smaller size, so each position exists in the old and the new block.
    for (int32_t y = 0; keepWidth > 0 && y < keepHeight; ++y)
        for (int32_t x = 0; x < keepWidth; ++x) {
            // The slot is computed with the new width while Cell uses the old one: going from 3 to
            // 5 columns, cell (1,1) moves from slot 4 to slot 6.
            cells[int64_t(y) * width + x] = *Cell(x, y);
            RValue_MakeReal(Cell(x, y), 0.0);
        }
    Adopt(cells, width, height);
    return true;
}

bool CDS_Grid::Assign(const CDS_Grid* source)
{
    // Copying a grid onto itself must stop here, since SetSize would release the very cells that
    // are about to be copied.
    if (source == this) return true;
    if (!SetSize(source->m_width, source->m_height)) return false;
    if (source->m_proxy.Get()) m_proxy.Ensure();
    const int64_t count = int64_t(m_width) * m_height;
    // Both grids now have the same width and height, so one running index names the same cell in
    // each.
    for (int64_t i = 0; i < count; ++i) Ds_StoreCopy(m_proxy, &m_cells[i], &source->m_cells[i]);
    return true;
}

void CDS_Grid::Fill(const RValue* value)
{
    const int64_t count = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < count; ++i) Ds_StoreCopy(m_proxy, &m_cells[i], value);
}

// value may be the same cell as cell, when a grid region is applied onto itself in place. Each
// branch that frees the cell therefore finishes reading value first.
void CDS_Grid::Apply(DsGridOp op, RValue* cell, const RValue* value)
{
    switch (op) {
    case DS_GRID_SET:
        Ds_StoreCopy(m_proxy, cell, value);
        return;
    case DS_GRID_ADD:
        if (IsString(cell) && IsString(value)) {
            char text[kAddTextBytes];
            const char* a = Convert_StringText(cell);
            const char* b = Convert_StringText(value);
            // The joined text is built in the local buffer because a may point into the string
            // that the next line replaces. A null text counts as empty.
            String_FormatTruncate(text, sizeof text, "%s%s", a ? a : "", b ? b : "");
            RValue_SetString(cell, text);
        } else if (cell->Kind() != VALUE_OBJECT && value->Kind() != VALUE_OBJECT && !IsString(cell) &&
                   !IsString(value)) {
            // The sum is taken before the free, or a cell added to itself would be read after its
            // release.
            const double sum = RValue_ToReal(cell) + RValue_ToReal(value);
            RValue_Free(cell);
            RValue_MakeReal(cell, sum);
        } else {
            // Add falls back to replacing when either side is an object or only one side is a
            // string: adding 5 to a cell holding "a" leaves 5.
            Ds_StoreCopy(m_proxy, cell, value);
        }
        return;
    case DS_GRID_MULTIPLY:
        // Multiply leaves the cell untouched when either side is a string; it does not replace it
        // as add does.
        if (IsString(cell) || IsString(value)) return;
        {
            const double product = RValue_ToReal(cell) * RValue_ToReal(value);
            RValue_Free(cell);
            RValue_MakeReal(cell, product);
        }
        return;
    }
}

bool CDS_Grid::ApplyAt(int32_t index, DsGridOp op, int32_t x, int32_t y, const RValue* value)
{
    if (!Inside(x, y)) {
        // This prints even with error checking off, so a caller that must stay quiet has to test
        // the position beforehand.
        ReportOutside(kWritingMessage, index, x, y, this);
        return false;
    }
    Apply(op, Cell(x, y), value);
    return true;
}

// The walk clips to the grid, so parts of the region outside are skipped without a message, unlike
// a single-cell write.
void CDS_Grid::RegionOp(DsGridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    ForRegion(x1, y1, x2, y2, [&](int32_t, int32_t, RValue* cell) {
        Apply(op, cell, value);
        return true;
    });
}

void CDS_Grid::DiskOp(DsGridOp op, double xm, double ym, double r, const RValue* value)
{
    ForDisk(xm, ym, r, [&](int32_t, int32_t, RValue* cell) {
        Apply(op, cell, value);
        return true;
    });
}

void CDS_Grid::GridRegionOp(DsGridOp op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t x, int32_t y)
{
    // The region is sorted and clipped to the source before the offset is taken, so (x, y)
    // receives the first cell that really exists. For columns -2 to 3 and x = 5, source column 0
    // lands on 5, not on 7.
    const int32_t sx0 = std::max(std::min(x1, x2), 0);
    const int32_t sy0 = std::max(std::min(y1, y2), 0);
    const int32_t sx1 = std::min(std::max(x1, x2), source->m_width - 1);
    const int32_t sy1 = std::min(std::max(y1, y2), source->m_height - 1);
    if (sx0 > sx1 || sy0 > sy1) return;
    if (source->m_proxy.Get()) m_proxy.Ensure();
    // The offset from source to destination, in 64 bits: positions near the int range would
    // overflow it.
    const int64_t dx = int64_t(x) - sx0;
    const int64_t dy = int64_t(y) - sy0;
    // Moving right (down) inside one grid, the far columns (rows) go first, so that every source
    // cell is read before the move overwrites it.
    const bool columnsDown = dx > 0;
    const bool rowsDown = dy > 0;
    // Example of an overlapping move in one grid: columns 0 to 2 shifted right by 1 go in the
    // order 2, 1, 0. Started from 0, column 1 would be overwritten before it was read, and column
    // 0 would spread across the rest.
    for (int32_t i = 0; i <= sx1 - sx0; ++i) {
        const int32_t sx = columnsDown ? sx1 - i : sx0 + i;
        for (int32_t j = 0; j <= sy1 - sy0; ++j) {
            const int32_t sy = rowsDown ? sy1 - j : sy0 + j;
            const int64_t tx = sx + dx;
            const int64_t ty = sy + dy;
            // Tested on the 64-bit position, so a target beyond the int range is skipped before
            // the casts below could wrap it back into the grid.
            if (!Inside(tx, ty)) continue;
            Apply(op, Cell(int32_t(tx), int32_t(ty)), source->Cell(sx, sy));
        }
    }
}

void CDS_Grid::Shuffle()
{
    // An empty grid has no column or row to draw.
    if (m_width < 1 || m_height < 1) return;
    const int64_t rounds = int64_t(m_width) * m_height * kShuffleRounds;
    for (int64_t r = 0; r < rounds; ++r) {
        // The four draws are separate statements to fix their order; rearranging them would turn
        // the same random sequence into a different shuffle.
        const auto x1 = int32_t(Random_Int(m_width));
        const auto x2 = int32_t(Random_Int(m_width));
        const auto y1 = int32_t(Random_Int(m_height));
        const auto y2 = int32_t(Random_Int(m_height));
        if (x1 != x2 || y1 != y2) std::swap(*Cell(x1, y1), *Cell(x2, y2));
    }
}

void CDS_Grid::Sort(int32_t column, bool ascending)
{
    // Fewer than two rows are already in order.
    if (column < 0 || column >= m_width || m_height < 2) return;
    const std::vector<int32_t> order = Ds_SortOrder(m_height, ascending,
                                                    [&](int32_t row) { return Cell(column, row); });
    // Whole rows move: a permutation of the bits, built aside so that a raise in the
    // comparison leaves the grid as it was.
    std::vector<RValue> sorted(size_t(m_width) * size_t(m_height));
    // order[row] is the old row that belongs at position row. Sorting a column of 30, 10, 20
    // upwards gives 1, 2, 0, so old row 1 is copied to the top.
    for (int32_t row = 0; row < m_height; ++row)
        std::memcpy(&sorted[size_t(row) * size_t(m_width)], Cell(0, order[size_t(row)]),
                    sizeof(RValue) * size_t(m_width));
    // Each old row returns exactly once, so no value is lost or held by two cells, and nothing
    // needs releasing.
    std::memcpy(m_cells, sorted.data(), sizeof(RValue) * sorted.size());
}

void CDS_Grid::MarkValues(PTObjectBase* parent) const
{
    const int64_t count = int64_t(m_width) * m_height;
    for (int64_t i = 0; i < count; ++i) GC_MarkValue(&m_cells[i], parent);
}

std::string CDS_Grid::WriteToString() const
{
    CDsTextWriter writer;
    writer.WriteInteger(DsText_CurrentVersion(DS_TEXT_GRID));
    writer.WriteInteger(m_width);
    writer.WriteInteger(m_height);
    // Cells go out column by column, (0,0), (0,1), then (1,0), and ReadFromString depends on that
    // order. Testing m_cells ends the loop at once for a wide grid without rows.
    for (int32_t x = 0; m_cells && x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y) writer.WriteValue(Cell(x, y));
    return writer.ToHexString();
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy)
{
    CDsTextReader reader(text);
    if (!reader.ReadVersion(DS_TEXT_GRID, legacy)) return false;
    int32_t width = 0;
    int32_t height = 0;
    // Negative sides are refused one by one, because their product could pass as a valid count.
    bool read = reader.ReadInteger(&width) && reader.ReadInteger(&height) && width >= 0 && height >= 0;
    // Each cell takes at least four bytes of the text: the product is checked before anything
    // is allocated.
    const int64_t count = read ? int64_t(width) * height : 0;
    // A claimed 1000 x 1000 grid needs at least 4,000,000 bytes of text left, so a short text with
    // huge sizes is refused here, before any allocation.
    read = read && count <= DS_MAX_ELEMENTS && uint64_t(count) * 4 <= reader.Remaining();
    RValue* cells = nullptr;
    if (read && count > 0) {
        cells = static_cast<RValue*>(DsMemory_Alloc(sizeof(RValue) * size_t(count)));
        read = cells != nullptr;
    }
    // The text runs column by column; the cells lie row by row.
    for (int32_t x = 0; read && count > 0 && x < width; ++x)
        for (int32_t y = 0; read && y < height; ++y) read = reader.ReadValue(&cells[int64_t(y) * width + x]);
    // The grid itself has not been touched yet, so a failure releases only the new block with
    // whatever was read into it.
    if (!read) {
        int32_t n = int32_t(count);
        DsValues_Free(&cells, &n);
        DsText_ReportMalformed();
        return false;
    }
    Adopt(cells, width, height);
    // The order matters: Adopt has released the old cells, so their hold is dropped before
    // Ds_TakeValues receives it together with the new cells.
    m_proxy.Release();
    Ds_TakeValues(m_proxy, m_cells, int32_t(count));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The table, creation and the fast paths

CDsTable<CDS_Grid>& DsGrid_Table()
{
    return s_grids;
}

CDS_Grid* const* DsGrid_GetTable(int32_t* length)
{
    if (length) *length = s_grids.Length();
    return s_grids.Slots();
}

int32_t DsGrid_GetStats(int32_t* highest, int32_t* length)
{
    return s_grids.Stats(highest, length);
}

int32_t CreateDsGrid(int32_t width, int32_t height)
{
    // The cells come first: a size that is refused then leaves no grid behind.
    RValue* cells = nullptr;
    if (!NewCells(width, height, &cells)) return -1;
    // Keeps the block owned while the table makes the grid, so it is freed if Create raises or
    // gives a negative index. release() below then passes it to the grid.
    std::unique_ptr<RValue, void (*)(void*)> owned(cells, MemoryManager::Free);
    const int32_t index = s_grids.Create();
    if (index < 0) return -1;
    s_grids.Get(index)->Adopt(owned.release(), width, height);
    return index;
}

// Only ds_grid_set and ds_grid_get are rebound; other built-ins that report a cell outside the
// grid go on doing so. The starting flag and the function table already agree on the reporting
// forms.
void DsGrid_SetErrorChecking(bool on)
{
    s_errorChecking = on;
    Function_Replace("ds_grid_set", on ? F_Set : F_SetQuiet);
    Function_Replace("ds_grid_get", on ? F_Get : F_GetQuiet);
}

bool DsGrid_ErrorChecking()
{
    return s_errorChecking;
}

RValue* DsGrid_FastCell(int32_t grid, int32_t x, int32_t y, bool writing)
{
    // writing chooses only the wording of the message; the lookup and its checks are the same for
    // both.
    return LocateCell(grid, x, y, s_errorChecking, writing ? kWritingMessage : kReadingMessage);
}

// grid must be the one the cell came from, as the store goes through that grid's own proxy.
// Neither the index nor the cell is checked again, so call this only after DsGrid_FastCell gave a
// cell.
void DsGrid_FastStore(int32_t grid, RValue* cell, const RValue* value)
{
    s_grids.Get(grid)->Apply(DS_GRID_SET, cell, value);
}

void DsGridGet_Fast(RValue* result, int32_t grid, int32_t x, int32_t y)
{
    RValue_Free(result);
    // Set before the lookup, so that a missing grid or cell leaves undefined and not the released
    // value.
    RValue_MakeUndefined(result);
    if (const RValue* cell = DsGrid_FastCell(grid, x, y, false)) Ds_CopyOut(result, cell);
}

void DsGridSet_Fast(int32_t grid, int32_t x, int32_t y, const RValue* value)
{
    if (RValue* cell = DsGrid_FastCell(grid, x, y, true)) DsGrid_FastStore(grid, cell, value);
}

// Binds the reporting get and set, so a quiet setting has to be applied after this call.
void DsGrid_Register()
{
    Function_AddTable(kFunctions);
}
