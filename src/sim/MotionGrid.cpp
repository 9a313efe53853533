/*
 * Keeps a table of cell grids addressed by integer ids, marks their cells free or blocked, and
 * finds routes across them with a breadth-first search. Cells are marked singly, by room rectangle
 * or by an instance's box; a search then writes its distances into those same cells, walks back
 * from the goal to fill a path, and sets the cells it reached to free again before returning. One
 * queue is shared by all searches, so searches cannot be nested or run on two threads. The public
 * functions take an id and look the grid up afresh.
 */
#include "sim/MotionGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Error.h"
#include "core/RValue.h"
#include "draw/DrawShapes.h"
#include "lib/DsGrid.h"
#include "runner/data/Options.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/CPath.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCollision.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// A cell holds 0 when free and -1 when blocked. Values from 1 up are search distances and exist
// only while a search runs.
constexpr int32_t kFree = 0;
constexpr int32_t kBlocked = -1;
constexpr float kRoutePointSpeed = 100.0f;
// The box is taken this far inside its edges, so that an instance that only touches a cell's
// border does not block it.
constexpr float kInstanceInset = 0.0001f;
constexpr uint32_t kFreeColour = 0x008000;
constexpr uint32_t kBlockedColour = 0x0000FF;
constexpr int32_t kQueueFirstCapacity = 4096;

// A grid's id is its index here. Destroyed grids leave a null slot behind, so the ids of the
// others do not shift.
std::vector<std::unique_ptr<CGrid>>& Grids()
{
    static std::vector<std::unique_ptr<CGrid>> grids;
    return grids;
}

// The search's queue of cell indices, shared by every search and kept between them. It is a
// list of every cell the search has reached, in the order reached; the front moves along it
// and nothing is overwritten, so after the search the list names exactly the cells whose
// distances must be cleared. Each cell is pushed at most once a search (it holds its distance
// from then on), so the list never outgrows the grid; it doubles when full.
struct GridQueue {
    std::vector<int32_t> entries;
    int32_t head = 0;
    int32_t tail = 0;
};
GridQueue s_queue;

// The first call makes room for 4096 entries and later calls double that. The resize may move the
// storage, so a pointer into the entries must not be held across a push.
[[gnu::noinline]] void QueueGrow()
{
    GridQueue& q = s_queue;
    const size_t capacity = q.entries.size();
    q.entries.resize(capacity == 0 ? size_t(kQueueFirstCapacity) : capacity * 2);
}

inline void QueuePush(int32_t index)
{
    GridQueue& q = s_queue;
    if (size_t(q.tail) == q.entries.size()) QueueGrow();
    q.entries[size_t(q.tail++)] = index;
}

// Columns or rows first..last (inclusive) a span of room pixels covers, clipped to count cells;
// positions and quotients in 64 bits, truncating toward zero.
void Span(int64_t a, int64_t b, int64_t origin, int64_t size, int64_t count, int64_t* first, int64_t* last)
{
    *first = std::max<int64_t>(0, (std::min(a, b) - origin) / size);
    *last = std::min<int64_t>(count - 1, (std::max(a, b) - origin) / size);
}

// The corners may come in either order, as Span sorts them. With left 0 and cells 32 wide, x from
// 100 to 40 covers columns 1 to 3. A span wholly past the far edge gives a first index above the
// last, and the loops then do nothing.
void FillRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    CGrid* grid = MPGrid_Get(id);
    if (grid == nullptr) return;
    int64_t c0, c1, r0, r1;
    Span(x1, x2, grid->left, grid->cellWidth, grid->horizontal, &c0, &c1);
    Span(y1, y2, grid->top, grid->cellHeight, grid->vertical, &r0, &r1);
    for (int64_t c = c0; c <= c1; ++c)
        for (int64_t r = r0; r <= r1; ++r) grid->Cell(c, r) = value;
}

// An unknown id or a cell outside the grid is ignored without an error.
void SetCell(int32_t id, int32_t column, int32_t row, int32_t value)
{
    CGrid* grid = MPGrid_Get(id);
    if (grid != nullptr && grid->HasCell(column, row)) grid->Cell(column, row) = value;
}

// A box edge's cell index in single precision, truncated; false when it is not finite. Held to
// the 64-bit range well beyond any grid, so that the clipping decides.
bool BoxCell(float offset, int32_t size, int64_t* cell)
{
    const float v = offset / float(size);
    // Converting a NaN, an infinity or an out-of-range value to an integer is undefined, hence
    // this test and the clamp before the cast.
    if (!std::isfinite(v)) return false;
    *cell = int64_t(std::clamp(std::trunc(double(v)), -1e15, 1e15));
    return true;
}

// The left and top edges belong to the grid, the right and bottom ones do not. A grid without
// columns or rows contains no point, so Search never divides by a zero row count.
bool InsideGrid(const CGrid& grid, int64_t x, int64_t y)
{
    return x >= grid.left && x < grid.left + int64_t(grid.cellWidth) * grid.horizontal && y >= grid.top &&
           y < grid.top + int64_t(grid.cellHeight) * grid.vertical;
}

// The half width is an integer division: with left 0 and width 32, column 2 has its centre at 80.
int64_t CentreX(const CGrid& grid, int64_t column)
{
    return grid.left + column * grid.cellWidth + grid.cellWidth / 2;
}

int64_t CentreY(const CGrid& grid, int64_t row)
{
    return grid.top + row * grid.cellHeight + grid.cellHeight / 2;
}

// Every cell the search reached is free again: the queue lists them all.
void ResetReached(CGrid& grid)
{
    int32_t* cells = grid.cells.data();
    const int32_t* reached = s_queue.entries.data();
    for (int32_t i = 0; i < s_queue.tail; ++i) cells[reached[i]] = kFree;
}

// The walk back from the goal: a neighbour holding the value one below, in the search's order of
// preference; false when none does.
bool StepBack(const CGrid& grid, bool diagonals, int64_t* x, int64_t* y)
{
    static constexpr int kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int kDiagonals[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const int32_t want = grid.Cell(*x, *y) - 1;
    auto tryStep = [&](const int(&d)[2]) {
        const int64_t nx = *x + d[0], ny = *y + d[1];
        if (!grid.HasCell(nx, ny) || grid.Cell(nx, ny) != want) return false;
        *x = nx;
        *y = ny;
        return true;
    };
    for (const auto& d : kSides)
        if (tryStep(d)) return true;
    if (diagonals)
        for (const auto& d : kDiagonals)
            if (tryStep(d)) return true;
    return false;
}

// The route walked back from the goal, then turned to run from the start; written into the path
// at once (a path recomputes its whole line on every point added).
void BuildRoute(const CGrid& grid, CPath* path, int64_t goalCell, int64_t startCell, int32_t startX, int32_t startY,
                int32_t goalX, int32_t goalY, bool diagonals)
{
    std::vector<PathPoint> points;
    points.push_back({float(goalX), float(goalY), kRoutePointSpeed});
    int64_t x = goalCell / grid.vertical, y = goalCell % grid.vertical;
    const int64_t sx = startCell / grid.vertical, sy = startCell % grid.vertical;
    while ((x != sx || y != sy) && StepBack(grid, diagonals, &x, &y)) {
        // The start cell's centre is left out, because the exact start point is added after the
        // loop.
        if (x == sx && y == sy) break;
        points.push_back({float(CentreX(grid, x)), float(CentreY(grid, y)), kRoutePointSpeed});
    }
    points.push_back({float(startX), float(startY), kRoutePointSpeed});
    std::reverse(points.begin(), points.end());
    path->SetFromRecord(PATH_KIND_STRAIGHT, false, path->GetPrecision(), std::move(points));
}

// Both points must lie inside the grid, which MPGrid_Path checks; the differences below are then
// never negative and the cell indices are in range. The path is written only when the goal is
// reached, so a false result leaves it as it was.
bool Search(CGrid& grid, CPath* path, int32_t startX, int32_t startY, int32_t goalX, int32_t goalY, bool diagonals)
{
    const int64_t v = grid.vertical;
    const int64_t sc = (int64_t(startX) - grid.left) / grid.cellWidth,
                  sr = (int64_t(startY) - grid.top) / grid.cellHeight;
    const int64_t gc = (int64_t(goalX) - grid.left) / grid.cellWidth,
                  gr = (int64_t(goalY) - grid.top) / grid.cellHeight;
    // Nothing has been written yet, so this return needs no reset.
    if (grid.Cell(sc, sr) < 0 || grid.Cell(gc, gr) < 0) return false;
    // Cells are stored column by column: with 10 rows, column 3 row 7 is cell 37.
    const int64_t startCell = sc * v + sr, goalCell = gc * v + gr;
    // The start counts as 1, since 0 would read as free and let the search enter it again. A
    // cell's value is thus its steps from the start plus one.
    grid.Cell(sc, sr) = 1;
    QueuePush(int32_t(startCell));
    bool found = false;
    // Cell indices fit 32 bits (a grid has at most kMPGridMaxCells cells); the neighbours of
    // cell c are c -/+ vertical (left, right) and c -/+ 1 (up, down).
    const int32_t vertical = grid.vertical, horizontal = grid.horizontal;
    int32_t* cells = grid.cells.data();
    while (s_queue.head < s_queue.tail) {
        // Taken by value and through the vector, as the pushes below may move the queue's storage.
        const int32_t cell = s_queue.entries[size_t(s_queue.head++)];
        if (cell == goalCell) {
            BuildRoute(grid, path, goalCell, startCell, startX, startY, goalX, goalY, diagonals);
            found = true;
            break;
        }
        const int32_t x = cell / vertical, y = cell - x * vertical;
        const int32_t d = cells[cell] + 1;
        // These tests also keep the index arithmetic within a column: for row 0, cell - 1 would be
        // the last row of the column before.
        const bool hasLeft = x > 0, hasRight = x<horizontal - 1, hasUp = y> 0, hasDown = y < vertical - 1;
        // All eight flags are read before any cell is written. If left were marked first, it would
        // no longer read as free and would shut both diagonals beside it.
        const bool left = hasLeft && cells[cell - vertical] == kFree;
        const bool right = hasRight && cells[cell + vertical] == kFree;
        const bool up = hasUp && cells[cell - 1] == kFree;
        const bool down = hasDown && cells[cell + 1] == kFree;
        // A diagonal opens only if the two sides next to it are open as well, so the search does
        // not slip between blocked cells that touch at a corner.
        const bool downLeft = diagonals && down && left && cells[cell - vertical + 1] == kFree;
        const bool upLeft = diagonals && up && left && cells[cell - vertical - 1] == kFree;
        const bool downRight = diagonals && down && right && cells[cell + vertical + 1] == kFree;
        const bool upRight = diagonals && up && right && cells[cell + vertical - 1] == kFree;
        auto reach = [&](bool isOpen, int32_t next) {
            if (!isOpen) return;
            cells[next] = d;
            QueuePush(next);
        };
        // This order is the order in which the neighbours are expanded later.
        reach(left, cell - vertical);
        reach(right, cell + vertical);
        reach(up, cell - 1);
        reach(down, cell + 1);
        reach(downLeft, cell - vertical + 1);
        reach(upLeft, cell - vertical - 1);
        reach(downRight, cell + vertical + 1);
        reach(upRight, cell + vertical - 1);
    }
    // Runs whether or not the goal was found. Blocked cells are never queued and so stay blocked;
    // a distance left behind would count as not free in the next search.
    ResetReached(grid);
    return found;
}

} // namespace

// The cell count is multiplied in 64 bits, so that it cannot overflow before it becomes a size.
CGrid::CGrid(int32_t left_, int32_t top_, int32_t horizontal_, int32_t vertical_, int32_t cellWidth_,
             int32_t cellHeight_)
    : left(left_), top(top_), cellWidth(cellWidth_), cellHeight(cellHeight_), horizontal(horizontal_),
      vertical(vertical_), cells(size_t(int64_t(horizontal_) * vertical_), kFree)
{}

void CGrid::Clear()
{
    std::fill(cells.begin(), cells.end(), kFree);
}

// Cell sizes of at least 1 keep the divisions by them valid, and the limit on the cell count lets
// the search hold indices in 32 bits. Zero columns or rows are allowed and make an empty grid.
bool MPGrid_ValidSize(int32_t horizontal, int32_t vertical, int32_t cellWidth, int32_t cellHeight)
{
    return cellWidth >= 1 && cellHeight >= 1 && horizontal >= 0 && vertical >= 0 &&
           int64_t(horizontal) * vertical <= kMPGridMaxCells;
}

// Returns -1 for a refused size. The lowest empty slot is used first: with grids 0, 1 and 2 and
// grid 1 destroyed, the next one gets id 1 again, so an old id may come to name a new grid.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth,
                      int32_t cellHeight)
{
    if (!MPGrid_ValidSize(horizontal, vertical, cellWidth, cellHeight)) return -1;
    auto grid = std::make_unique<CGrid>(left, top, horizontal, vertical, cellWidth, cellHeight);
    auto& grids = Grids();
    const auto empty = std::find(grids.begin(), grids.end(), nullptr);
    if (empty != grids.end()) {
        *empty = std::move(grid);
        return int32_t(empty - grids.begin());
    }
    grids.push_back(std::move(grid));
    return int32_t(grids.size()) - 1;
}

// Null for a negative id, one past the table, or a destroyed grid. The pointer survives growth of
// the table, which moves only the owning pointers, but not the grid's destruction.
CGrid* MPGrid_Get(int32_t id)
{
    const auto& grids = Grids();
    return id >= 0 && size_t(id) < grids.size() ? grids[size_t(id)].get() : nullptr;
}

void MPGrid_Destroy(int32_t id)
{
    if (MPGrid_Get(id) != nullptr) Grids()[size_t(id)].reset();
}

void MPGrid_ClearAll(int32_t id)
{
    if (CGrid* grid = MPGrid_Get(id)) grid->Clear();
}

void MPGrid_AddCell(int32_t id, int32_t column, int32_t row)
{
    SetCell(id, column, row, kBlocked);
}

void MPGrid_ClearCell(int32_t id, int32_t column, int32_t row)
{
    SetCell(id, column, row, kFree);
}

void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FillRectangle(id, x1, y1, x2, y2, kBlocked);
}

void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FillRectangle(id, x1, y1, x2, y2, kFree);
}

// Only ever adds blocked cells; cells the instance has left must be cleared by the caller. Without
// the per-cell test, each cell the bounding box covers is blocked.
void MPGrid_AddInstance(int32_t id, CInstance* instance, bool precise)
{
    CGrid* grid = MPGrid_Get(id);
    if (grid == nullptr || instance == nullptr) return;
    // For cells 32 wide from 0, a box from 32 to 64 blocks column 1 alone with the inset; without
    // it, 64 / 32 would take in column 2 too.
    const float e = g_Options.collisionCompatibility ? 0.0f : kInstanceInset;
    // Must come before the box is read below.
    BoundingBox_Refresh(instance);
    const float* box = instance->m_bbox;
    int64_t c0, c1, r0, r1;
    if (!BoxCell(e + box[0] - float(grid->left), grid->cellWidth, &c0) ||
        !BoxCell(box[2] - e - float(grid->left), grid->cellWidth, &c1) ||
        !BoxCell(e + box[1] - float(grid->top), grid->cellHeight, &r0) ||
        !BoxCell(box[3] - e - float(grid->top), grid->cellHeight, &r1))
        return;
    c0 = std::max<int64_t>(0, c0);
    c1 = std::min<int64_t>(grid->horizontal - 1, c1);
    r0 = std::max<int64_t>(0, r0);
    r1 = std::min<int64_t>(grid->vertical - 1, r1);
    // An empty row range needs no such test, since the inner loop then runs zero times.
    if (c0 > c1) return;
    // The instance's own sprite matters here only when no separate mask is set. Its rotated
    // rectangle does not fill the bounding box, so the cells are tested one by one even if precise
    // is false.
    const CSprite* sprite = instance->m_maskIndex < 0 ? Sprite_Get(instance->m_spriteIndex) : nullptr;
    const bool testEach = precise || (sprite != nullptr && sprite->m_rotatedRectangle);
    for (int64_t c = c0; c <= c1; ++c)
        for (int64_t r = r0; r <= r1; ++r) {
            int32_t& cell = grid->Cell(c, r);
            if (!testEach) {
                cell = kBlocked;
                continue;
            }
            // An already blocked cell cannot change, so the costlier collision test is spared.
            if (cell < 0) continue;
            // The tested rectangle ends on the cell's last pixel: column 2 of 32-pixel cells from
            // 0 spans 64 to 95.
            const int64_t x1 = grid->left + c * grid->cellWidth, y1 = grid->top + r * grid->cellHeight;
            if (Instance_CollisionRectangle(instance, float(x1), float(y1), float(x1 + grid->cellWidth - 1),
                                            float(y1 + grid->cellHeight - 1), true))
                cell = kBlocked;
        }
}

// A missing grid or a cell outside it reads as blocked, so the result alone does not tell these
// cases apart.
int32_t MPGrid_GetCell(int32_t id, int32_t column, int32_t row)
{
    const CGrid* grid = MPGrid_Get(id);
    return grid != nullptr && grid->HasCell(column, row) ? grid->Cell(column, row) : kBlocked;
}

bool MPGrid_Path(int32_t id, CPath* path, int32_t startX, int32_t startY, int32_t goalX, int32_t goalY, bool diagonals)
{
    CGrid* grid = MPGrid_Get(id);
    if (grid == nullptr || path == nullptr) return false;
    // Emptying the queue by its indices keeps its storage for this search. The entries of the last
    // one are no longer needed, as its cells were reset before it returned.
    s_queue.head = s_queue.tail = 0;
    if (!InsideGrid(*grid, startX, startY) || !InsideGrid(*grid, goalX, goalY)) return false;
    return Search(*grid, path, startX, startY, goalX, goalY, diagonals);
}

void MPGrid_Draw(int32_t id)
{
    const CGrid* grid = MPGrid_Get(id);
    if (grid == nullptr) return;
    for (int64_t c = 0; c < grid->horizontal; ++c)
        for (int64_t r = 0; r < grid->vertical; ++r) {
            const uint32_t colour = grid->Cell(c, r) < 0 ? kBlockedColour : kFreeColour;
            const int64_t x = grid->left + c * grid->cellWidth, y = grid->top + r * grid->cellHeight;
            GR_Draw_RectangleColour(float(x), float(y), float(x + grid->cellWidth), float(y + grid->cellHeight), colour,
                                    colour, colour, colour, 0);
        }
}

// Either the whole grid is copied or, after an error, nothing is: both grids must exist and have
// equal column and row counts. Free cells arrive as 0 and blocked ones as -1.
void MPGrid_ToDSGrid(int32_t id, int32_t dsGrid)
{
    const CGrid* grid = MPGrid_Get(id);
    int32_t length = 0;
    CDS_Grid* const* table = DsGrid_GetTable(&length);
    CDS_Grid* target = dsGrid >= 0 && dsGrid < length ? table[dsGrid] : nullptr;
    if (grid == nullptr || target == nullptr) {
        PTError("Invalid source or destination grid");
        return;
    }
    if (target->Width() != grid->horizontal || target->Height() != grid->vertical) {
        PTError("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t y = 0; y < grid->vertical; ++y)
        for (int32_t x = 0; x < grid->horizontal; ++x) {
            RValue value;
            RValue_MakeReal(&value, grid->Cell(x, y));
            target->Apply(DS_GRID_SET, target->Cell(x, y), &value);
        }
}

// Both outputs may be null. With three slots and the middle one destroyed, the count is 2, the
// last live id 2 and the slots 3; with no live grid the last id is -1.
int32_t MPGrid_CountInUse(int32_t* lastLive, int32_t* slots)
{
    const auto& grids = Grids();
    int32_t count = 0, last = -1;
    for (size_t i = 0; i < grids.size(); ++i)
        if (grids[i]) {
            ++count;
            last = int32_t(i);
        }
    if (lastLive != nullptr) *lastLive = last;
    if (slots != nullptr) *slots = int32_t(grids.size());
    return count;
}

// Ends every grid at once and drops the empty slots too, so ids start from 0 again.
void MPGrid_FreeAll()
{
    Grids().clear();
    Grids().shrink_to_fit();
}
