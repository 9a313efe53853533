#pragma once
// The direct entries of the grid accessor of compiled code (grid[# x, y] read and written): no
// arguments packed, no built-in table searched. The script library answers them through the hooks
// the shell's wiring fills, with the rules of ds_grid_get and ds_grid_set: a missing grid raises
// "Data structure with index does not exist.", a cell outside the grid prints the bounds message
// and reads as undefined (a write then stores nothing). The grid value and the coordinates are
// converted as int32 (a real truncated toward zero), in argument order.

#include <cstdint>

#include "core/Hook.h"
#include "script/Value.h"

struct RValue;

struct GridDirectHooks {
    // result holds a valid value: it is released, then becomes a copy of the cell (undefined for
    // none).
    Required<void(RValue* result, int32_t grid, int32_t x, int32_t y)> get;
    // The cell becomes a copy of value, the store recorded for the collector.
    Required<void(int32_t grid, int32_t x, int32_t y, const RValue* value)> set;

    TWL_HOOK_FIELDS(get, set)
};
GridDirectHooks& GridDirect_Hooks();

namespace twl {

inline Value DsGridGet_Fast(int32_t grid, int32_t x, int32_t y)
{
    Value cell = Undefined();
    GridDirect_Hooks().get(cell.Raw(), grid, x, y);
    return cell;
}
inline Value DsGridGet_Fast(const Value& grid, const Value& x, const Value& y)
{
    const int32_t index = grid.ToInt32();
    const int32_t column = x.ToInt32();
    return DsGridGet_Fast(index, column, y.ToInt32());
}

inline void DsGridSet_Fast(int32_t grid, int32_t x, int32_t y, const Value& value)
{
    GridDirect_Hooks().set(grid, x, y, value.Raw());
}
inline void DsGridSet_Fast(const Value& grid, const Value& x, const Value& y, const Value& value)
{
    const int32_t index = grid.ToInt32();
    const int32_t column = x.ToInt32();
    DsGridSet_Fast(index, column, y.ToInt32(), value);
}

} // namespace twl
