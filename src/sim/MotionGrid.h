#pragma once
// MotionGrid: motion-planning grids. A grid divides a rectangle of the room into equal cells,
// free (0) or blocked (-1), and finds a route of cell centres between two points around the
// blocked cells, breadth-first, written into a path. Main thread only.
//
// Invariants:
// - A grid's id is its slot; a new grid takes the lowest empty slot, and the table grows by one
//   only when none is empty. Every operation ignores an id out of range or an empty slot.
// - Cells are column-major: cell (column X, row Y) is cells[X * vertical + Y]. During a search
//   reached cells hold their distance from the start; before the search returns every positive
//   value is 0 again, so outside one only 0 and -1 are seen.
// - Sizes are refused at creation (a cell below 1 pixel, a negative count, more than
//   kMPGridMaxCells cells), and positions and products run in 64 bits.

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
class CPath;

constexpr int64_t kMPGridMaxCells = 16777216;

class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid() = default;

    // Every cell free.
    void Clear();
    bool HasCell(int64_t column, int64_t row) const
    {
        return column >= 0 && row >= 0 && column < horizontal && row < vertical;
    }
    int32_t& Cell(int64_t column, int64_t row) { return cells[size_t(column * vertical + row)]; }
    int32_t Cell(int64_t column, int64_t row) const { return cells[size_t(column * vertical + row)]; }

    int32_t left;
    int32_t top;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t horizontal;
    int32_t vertical;
    std::vector<int32_t> cells;
};

// Whether mp_grid_create takes the sizes.
bool MPGrid_ValidSize(int32_t horizontal, int32_t vertical, int32_t cellWidth, int32_t cellHeight);
// The new grid's id, every cell free; -1 for sizes MPGrid_ValidSize refuses.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth,
                      int32_t cellHeight);
void MPGrid_Destroy(int32_t id);
// Null for an id out of range or an empty slot.
CGrid* MPGrid_Get(int32_t id);
void MPGrid_ClearAll(int32_t id);
void MPGrid_AddCell(int32_t id, int32_t column, int32_t row);
void MPGrid_ClearCell(int32_t id, int32_t column, int32_t row);
// Every cell the rectangle covers, both corners included, in either order; clipped to the grid.
void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Blocks the cells the instance's box covers (just inside its edges unless the collision
// compatibility option is on); with precise, or for a sprite of rotated rectangles without a
// separate mask, only the cells the instance's own test touches. A box edge that is not finite
// blocks nothing.
void MPGrid_AddInstance(int32_t id, CInstance* instance, bool precise);
// The cell's value; -1 for a missing grid or a cell outside it.
int32_t MPGrid_GetCell(int32_t id, int32_t column, int32_t row);
// True when a route from the start to the goal was found: the path is then straight and open,
// from the exact start through the centres of the cells between to the exact goal, every point
// of speed 100. False (the path as it was) for a missing grid or path, a start or goal outside
// the grid or blocked, or no route.
bool MPGrid_Path(int32_t id, CPath* path, int32_t startX, int32_t startY, int32_t goalX, int32_t goalY, bool diagonals);
// A filled rectangle per cell, red when blocked and green when free, in the draw alpha.
void MPGrid_Draw(int32_t id);
// Writes every cell as a real into the data-structure grid of the same size; raises "Invalid
// source or destination grid" for a missing grid on either side and the size error for other
// sizes, changing nothing.
void MPGrid_ToDSGrid(int32_t id, int32_t dsGrid);
// The number of live grids, the highest live id (-1 when none) and the number of slots.
int32_t MPGrid_CountInUse(int32_t* lastLive, int32_t* slots);
// Destroys every grid; the table is empty after it.
void MPGrid_FreeAll();
