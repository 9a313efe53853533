// The tower being placed (its "placing" state): it follows player 0's cursor, snapping to the
// centre of a free cell of the placement grid, staying put over a taken one and sitting under the
// cursor outside the grid; "select" over a free cell stands it there, "refund" gives its cost back
// and removes it. Either frees the shop buttons. Drawn tinted lime while it may be placed, red
// while it may not.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// clamp(trunc(coordinate) div 80, 0, last): the cell a coordinate of the block lies in.
Value Cell(const Value& coordinate, int32_t last, PTObjectBase* self, PTObjectBase* other)
{
    // The block's coordinates lie in 0 to 360: the conversion cuts towards 0 and cannot overflow.
    const int64_t whole = int64_t(coordinate.ToReal());
    return Call(f_clamp, self, other, Real(double(whole / int64_t(kCellSize))), Real(0), Real(last));
}

// with (obj_button) available = true;
void FreeTheShop(PTObjectBase* self, PTObjectBase* other)
{
    With(Real(kObjButton), self, other, [&] { Set(self, n_available, Bool(true)); });
}

} // namespace

//  1 function() {
//  2     if (input_cursor_x() >= 0 && input_cursor_x() <= 240 && input_cursor_y() >= 40 && input_cursor_y() <= 360) {
//  3         var column = clamp(trunc(input_cursor_x()) div 80, 0, 2);
//  4         var row = clamp(trunc(input_cursor_y() - 40) div 80, 0, 3);
//  5         if (global.towers[row][column] != undefined) { valid = false; colour = 255; }
//  6         else { valid = true; colour = 65280; x = (column + 0.5) * 80; y = (row + 0.5) * 80 + 40; }
//  7     } else { x = input_cursor_x(); y = input_cursor_y(); valid = false; colour = 255; }
//  8     if (input_check_pressed("refund")) {
//  9         global.gold += cost;
// 10         with (obj_button) available = true;
// 11         instance_destroy();
// 12         return;
// 13     }
// 14     if (valid && input_check_pressed("select")) {
// 15         fsm.change("idle");
// 16         with (obj_button) available = true;
// 17         global.towers[row][column] = name;
// 18     }
// 19 }
//
// valid is true only when line 6 ran in this step, so row and column are this step's at line 17.
// Line 12 ends the step with the refund: the tower is gone, and a "select" of the same step must
// not write its kind into a cell where no tower stands.
TWL_SCRIPT(obj_tower_Create_0_placing_step)
{
    frame.Line(2);
    Value row;
    Value column;
    if (CursorX(self, other) >= Real(0) && CursorX(self, other) <= Real(kCellSize * kGridColumns) &&
        CursorY(self, other) >= Real(kGridTop) && CursorY(self, other) <= Real(kPlayfieldHeight)) {
        frame.Line(3);
        column = Cell(CursorX(self, other), kGridColumns - 1, self, other);
        frame.Line(4);
        row = Cell(CursorY(self, other) - Real(kGridTop), kGridRows - 1, self, other);
        frame.Line(5);
        if (!GetGlobal(n_towers).At(row).At(column).IsUndefined()) {
            Set(self, n_valid, Bool(false));
            Set(self, n_colour, Real(kRed));
        } else {
            frame.Line(6);
            Set(self, n_valid, Bool(true));
            Set(self, n_colour, Real(kLime));
            Set(self, n_x, (column + Real(0.5)) * Real(kCellSize));
            Set(self, n_y, (row + Real(0.5)) * Real(kCellSize) + Real(kGridTop));
        }
    } else {
        frame.Line(7);
        Set(self, n_x, CursorX(self, other));
        Set(self, n_y, CursorY(self, other));
        Set(self, n_valid, Bool(false));
        Set(self, n_colour, Real(kRed));
    }
    frame.Line(8);
    if (Call(twl_Script_input_check_pressed, self, other, kRefund)) {
        frame.Line(9);
        SetGlobal(n_gold, GetGlobal(n_gold) + Get(self, n_cost));
        frame.Line(10);
        FreeTheShop(self, other);
        frame.Line(11);
        Call(f_instance_destroy, self, other);
        frame.Line(12);
        return Undefined();
    }
    frame.Line(14);
    if (Get(self, n_valid) && Call(twl_Script_input_check_pressed, self, other, kSelect)) {
        frame.Line(15);
        CallMember(Get(self, n_fsm), n_change, self, kIdle);
        frame.Line(16);
        FreeTheShop(self, other);
        frame.Line(17);
        Value cells = GetGlobal(n_towers).At(row);
        cells.SetAt(column, Get(self, n_name));
    }
    return Undefined();
}

// 1 function() {
// 2     if (damage_timer > 0) shader_set(0);
// 3     draw_sprite_ext(sprite_index, image_index, x, y, draw_scale, draw_scale, 0, colour, alpha);
// 4     shader_reset();
// 5 }
TWL_SCRIPT(obj_tower_Create_0_placing_draw)
{
    DrawTowerBody(frame, self, Get(self, n_colour).ToInt32());
    return Undefined();
}
