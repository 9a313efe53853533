#pragma once
// The direct entries of the grid accessor of compiled code (grid[# x, y] read and written): no
// arguments packed, no built-in table searched, the cell copied where it lies. The script library
// finds the cell (and stores what is not a plain number) through the hooks the shell's wiring
// fills, with the rules of ds_grid_get and ds_grid_set: a missing grid raises "Data structure
// with index does not exist.", a cell outside the grid prints the bounds message and reads as
// undefined (a write then stores nothing). The grid value and the coordinates are
// converted as int32 (a real truncated toward zero), in argument order.

#include <cstdint>

#include "core/Hook.h"
#include "script/Value.h"

struct RValue;

struct GridDirectHooks {
    // The cell (x, y) of the grid, for reading or writing; null, after the rules above, when the
    // grid or the cell does not exist.
    Required<RValue*(int32_t grid, int32_t x, int32_t y, bool writing)> cell;
    // ds_grid_set's store into a cell found for writing: a copy of value, the store recorded for
    // the collector.
    Required<void(int32_t grid, RValue* cell, const RValue* value)> store;

    TWL_HOOK_FIELDS(cell, store)
};
// The table the wiring fills; reached inline, since every direct call reads it.
extern GridDirectHooks g_GridDirectHooks;
inline GridDirectHooks& GridDirect_Hooks()
{
    return g_GridDirectHooks;
}

namespace twl {

namespace detail {
// A value that holds no reference and no pointee: a number, a bool or undefined.
inline bool IsPlainNumber(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_UNDEFINED:
        return true;
    default:
        return false;
    }
}
} // namespace detail

inline Value DsGridGet_Fast(int32_t grid, int32_t x, int32_t y)
{
    const RValue* cell = GridDirect_Hooks().cell(grid, x, y, false);
    if (!cell) return Undefined();
    // Grid cells carry no data-structure marks (only list elements and map values do, and a store
    // never copies one), so the copy is the cell's, kind word and all.
    return Value::CopyOf(cell);
}
inline Value DsGridGet_Fast(const Value& grid, const Value& x, const Value& y)
{
    const int32_t index = grid.ToInt32();
    const int32_t column = x.ToInt32();
    return DsGridGet_Fast(index, column, y.ToInt32());
}

inline void DsGridSet_Fast(int32_t grid, int32_t x, int32_t y, const Value& value)
{
    RValue* cell = GridDirect_Hooks().cell(grid, x, y, true);
    if (!cell) return;
    // A number over a number is the whole of the grid's store, made here; anything else is the
    // grid's to store.
    const RValue& stored = *value.Raw();
    if (detail::IsPlainNumber(stored) && detail::IsPlainNumber(*cell)) {
        // The kind word is masked on the way, as the grid's store masks it: no mark is stored.
        RValue copy = stored;
        copy.kind &= KIND_MASK;
        *cell = copy;
        return;
    }
    GridDirect_Hooks().store(grid, cell, &stored);
}
inline void DsGridSet_Fast(const Value& grid, const Value& x, const Value& y, const Value& value)
{
    const int32_t index = grid.ToInt32();
    const int32_t column = x.ToInt32();
    DsGridSet_Fast(index, column, y.ToInt32(), value);
}

} // namespace twl
