#pragma once
// CDS_Grid: the two-dimensional array of script values behind the ds_grid_* built-ins; the grid
// table, the cell reads and writes that compiled scripts call directly, and the error-checking
// switch of the runner's release mode.
//
// Invariants:
// - 0 <= width, height and width * height <= DS_MAX_ELEMENTS; cell (x, y) is m_cells[y * width
//   + x], and there is no cell array when either size is 0.
// - Every cell read or write checks the grid and the cell, whatever the error-checking switch
//   says: the switch only decides whether a bad grid raises and a bad cell is reported.
// - Grids hold no marks and own no nested containers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/Assert.h"
#include "core/RValue.h"
#include "lib/DsTable.h"

template <class T>
class CDsTable;

// The cell operations of the set, add and multiply built-ins.
enum DsGridOp : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

class CDS_Grid {
public:
    CDS_Grid() = default;
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // The cell at (x, y), which must be inside.
    RValue* Cell(int32_t x, int32_t y) const
    {
        TWL_ASSERT(Inside(x, y), "callers check a cell's position before they take it");
        return &m_cells[int64_t(y) * m_width + x];
    }

    // Every cell released, then width x height cells of the real 0. Raises for a negative or too
    // large size, and then (or when no memory is left) changes nothing and gives false.
    bool SetSize(int32_t width, int32_t height);
    // The cells inside both sizes keep their values; new cells are 0. Fails as SetSize does.
    bool Resize(int32_t width, int32_t height);
    // source's size and a copy of each of its cells.
    bool Assign(const CDS_Grid* source);
    // Every cell set to a copy of value.
    void Fill(const RValue* value);

    // Applies set, add or multiply to one cell.
    void Apply(DsGridOp op, RValue* cell, const RValue* value);
    // Applies op to cell (x, y); outside the grid it prints the writing message (grid index
    // `index`) and does nothing. True when the cell was inside.
    bool ApplyAt(int32_t index, DsGridOp op, int32_t x, int32_t y, const RValue* value);
    void RegionOp(DsGridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void DiskOp(DsGridOp op, double xm, double ym, double r, const RValue* value);
    // Each cell of a region of source, applied to the matching cell of this grid from (x, y) on,
    // in the order that reads every source cell before it is overwritten when source is this
    // grid.
    void GridRegionOp(DsGridOp op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x,
                      int32_t y);

    void Shuffle();
    // Rows reordered by the values in column; a column outside the grid does nothing.
    void Sort(int32_t column, bool ascending);
    void MarkValues(PTObjectBase* parent) const;

    std::string WriteToString() const;
    // False when the version is not a grid's or the text is refused; the grid is then unchanged.
    bool ReadFromString(const char* text, bool legacy);

    // Walks a rectangle (clipped to the grid) or a disk's cells, x ascending outside and y
    // ascending inside, until visit(x, y, cell) answers false.
    template <class Visit>
    void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const;
    template <class Visit>
    void ForDisk(double xm, double ym, double r, Visit visit) const;

    // Releases and frees the cells, then takes cells: a DsMemory_Alloc block of width x height
    // values (null when there are none).
    void Adopt(RValue* cells, int32_t width, int32_t height);

private:
    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CDsProxyHold m_proxy{DS_KIND_GRID, this};
};

CDsTable<CDS_Grid>& DsGrid_Table();
CDS_Grid* const* DsGrid_GetTable(int32_t* length);
// The number of live grids; highest becomes the highest live index (-1 for none).
int32_t DsGrid_GetStats(int32_t* highest, int32_t* length);

// A new grid as ds_grid_create makes it: its index, or -1 after a raise.
int32_t CreateDsGrid(int32_t width, int32_t height);

// Binds ds_grid_set and ds_grid_get to their reporting or their quiet forms; the runner calls it
// whenever its error-checking flag changes (on at start-up).
void DsGrid_SetErrorChecking(bool on);
bool DsGrid_ErrorChecking();

// The cell read and write of compiled scripts. result (which must hold a valid value) is
// released, then becomes a copy of the cell, or undefined for a missing grid or cell. With error
// checking on, a missing grid raises and a cell outside the grid prints the bounds message.
void DsGridGet_Fast(RValue* result, int32_t grid, int32_t x, int32_t y);
void DsGridSet_Fast(int32_t grid, int32_t x, int32_t y, const RValue* value);
// The two halves they are made of, which the kit's grid accessor calls: the cell itself (null, with
// the reading or writing message as above, when there is none), and ds_grid_set's store into a
// cell found for writing (a copy, the store recorded for the collector).
RValue* DsGrid_FastCell(int32_t grid, int32_t x, int32_t y, bool writing);
void DsGrid_FastStore(int32_t grid, RValue* cell, const RValue* value);

void DsGrid_Register();

// ---------------------------------------------------------------------------------------------

template <class Visit>
void CDS_Grid::ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const
{
    const int32_t x0 = std::max(std::min(x1, x2), 0);
    const int32_t y0 = std::max(std::min(y1, y2), 0);
    const int32_t xEnd = std::min(std::max(x1, x2), m_width - 1);
    const int32_t yEnd = std::min(std::max(y1, y2), m_height - 1);
    // A grid may be millions of columns wide and no row high: an empty side ends the walk.
    if (y0 > yEnd) return;
    for (int32_t x = x0; x <= xEnd; ++x)
        for (int32_t y = y0; y <= yEnd; ++y)
            if (!visit(x, y, Cell(x, y))) return;
}

template <class Visit>
void CDS_Grid::ForDisk(double xm, double ym, double r, Visit visit) const
{
    // The bounding box is clipped while still in double, so no conversion leaves the int range;
    // a NaN fails every comparison and leaves the box empty.
    const double left = std::floor(xm - r);
    const double right = std::ceil(xm + r);
    const double top = std::floor(ym - r);
    const double bottom = std::ceil(ym + r);
    if (m_width < 1 || m_height < 1) return;
    const double lastColumn = double(m_width - 1);
    const double lastRow = double(m_height - 1);
    if (!(right >= 0.0 && bottom >= 0.0 && left <= lastColumn && top <= lastRow)) return;
    const auto x0 = int32_t(std::max(left, 0.0));
    const auto y0 = int32_t(std::max(top, 0.0));
    const auto x1 = int32_t(std::min(right, lastColumn));
    const auto y1 = int32_t(std::min(bottom, lastRow));
    const double r2 = r * r;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) {
            const double dx = double(x) - xm;
            const double dy = double(y) - ym;
            if (r2 >= dy * dy + dx * dx && !visit(x, y, Cell(x, y))) return;
        }
}
