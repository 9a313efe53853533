// input_cursor_limit_aabb, input_cursor_limit_circle, input_cursor_limit_remove and
// input_cursor_limit_get: a player's cursor kept inside a box or a circle (setting one kind
// clears the other), the limit lifted, and read back as a new record. A value is stored when it is
// undefined or a finite number (a radius not below 0): anything else would come back through the
// tick's arithmetic every frame. A change is applied at once through the cursor's __limit.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

// Whether a limit value may be stored; the one refused is reported.
bool LimitValueAccepted(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    if (value.IsUndefined() || IsFiniteNumber(self, other, value)) return true;
    ReportError(self, other, kCursorLimitMustBe, value, kCloseBracket);
    return false;
}

bool RadiusAccepted(PTObjectBase* self, PTObjectBase* other, const Value& radius)
{
    if (radius.IsUndefined() || (IsFiniteNumber(self, other, radius) && radius.ToReal() >= 0)) return true;
    ReportError(self, other, kCursorRadiusMustBe, radius, kCloseBracket);
    return false;
}

// The box's four members and the circle's three, in that order, then __limit run.
void StoreLimit(PTObjectBase* self, const Value& cursor, const Value& left, const Value& top, const Value& right,
                const Value& bottom, const Value& x, const Value& y, const Value& radius)
{
    Set(cursor, n___limit_l, left);
    Set(cursor, n___limit_t, top);
    Set(cursor, n___limit_r, right);
    Set(cursor, n___limit_b, bottom);
    Set(cursor, n___limit_x, x);
    Set(cursor, n___limit_y, y);
    Set(cursor, n___limit_radius, radius);
    CallMember(cursor, n___limit, self);
}

} // namespace

//  1 function input_cursor_limit_aabb(_left, _top, _right, _bottom, _player_index = 0) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_limit_aabb(_left, _top, _right, _bottom, _p); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     if (!<_left, _top, _right and _bottom each undefined or a finite number>) { __input_error("Cursor limit values must be finite numbers or undefined (was ", <the first refused>, ")"); return; }
//  5     with (global.__input_players[_player_index].__cursor) {
//  6         __limit_l = _left; __limit_t = _top; __limit_r = _right; __limit_b = _bottom;
//  7         __limit_x = undefined; __limit_y = undefined; __limit_radius = undefined;
//  8         __limit();
//  9     }
// 10 }
TWL_SCRIPT(input_cursor_limit_aabb)
{
    const Value left = frame.Arg(0);
    const Value top = frame.Arg(1);
    const Value right = frame.Arg(2);
    const Value bottom = frame.Arg(3);
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(4));
    frame.Line(2);
    if (ForEachPlayerWhenAll(playerIndex, [&](const Value& p) {
            Call(twl_Script_input_cursor_limit_aabb, self, other, left, top, right, bottom, p);
        }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(4);
    for (const Value* value : {&left, &top, &right, &bottom})
        if (!LimitValueAccepted(self, other, *value)) return Undefined();
    frame.Line(6);
    const Value none = Undefined();
    StoreLimit(self, cursor, left, top, right, bottom, none, none, none);
    return Undefined();
}

//  1 function input_cursor_limit_circle(_x, _y, _radius, _player_index = 0) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_limit_circle(_x, _y, _radius, _p); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     if (!<_x and _y each undefined or a finite number>) { __input_error("Cursor limit values must be finite numbers or undefined (was ", <the first refused>, ")"); return; }
//  5     if (!<_radius undefined or a finite number of at least 0>) { __input_error("Cursor limit radius must be a finite number of at least 0, or undefined (was ", _radius, ")"); return; }
//  6     with (global.__input_players[_player_index].__cursor) {
//  7         __limit_l = undefined; __limit_t = undefined; __limit_r = undefined; __limit_b = undefined;
//  8         __limit_x = _x; __limit_y = _y; __limit_radius = _radius;
//  9         __limit();
// 10     }
// 11 }
TWL_SCRIPT(input_cursor_limit_circle)
{
    const Value x = frame.Arg(0);
    const Value y = frame.Arg(1);
    const Value radius = frame.Arg(2);
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(3));
    frame.Line(2);
    if (ForEachPlayerWhenAll(playerIndex, [&](const Value& p) {
            Call(twl_Script_input_cursor_limit_circle, self, other, x, y, radius, p);
        }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(4);
    if (!LimitValueAccepted(self, other, x) || !LimitValueAccepted(self, other, y)) return Undefined();
    frame.Line(5);
    if (!RadiusAccepted(self, other, radius)) return Undefined();
    frame.Line(7);
    const Value none = Undefined();
    StoreLimit(self, cursor, none, none, none, none, x, y, radius);
    return Undefined();
}

//  1 function input_cursor_limit_remove(_player_index = 0) {
//  2     if (_player_index == all) { var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_cursor_limit_remove(_p); ++_p; } return; }
//  3     __input_verify_player_index(_player_index);
//  4     with (global.__input_players[_player_index].__cursor) {
//  5         __limit_l = undefined; __limit_t = undefined; __limit_r = undefined; __limit_b = undefined;
//  6         __limit_x = undefined; __limit_y = undefined; __limit_radius = undefined;
//  7         __limit();
//  8     }
//  9 }
TWL_SCRIPT(input_cursor_limit_remove)
{
    const Value playerIndex = PlayerIndexOrZero(frame.Arg(0));
    frame.Line(2);
    if (ForEachPlayerWhenAll(playerIndex,
                             [&](const Value& p) { Call(twl_Script_input_cursor_limit_remove, self, other, p); }))
        return Undefined();
    frame.Line(3);
    const Value cursor = CheckedCursor(self, other, playerIndex);
    frame.Line(5);
    const Value none = Undefined();
    StoreLimit(self, cursor, none, none, none, none, none, none, none);
    return Undefined();
}

//  1 function input_cursor_limit_get(_player_index = 0) {
//  2     __input_verify_player_index(_player_index);
//  3     with (global.__input_players[_player_index].__cursor) {
//  4         return { left: __limit_l, top: __limit_t, right: __limit_r, bottom: __limit_b, circle_x: __limit_x, circle_y: __limit_y, circle_radius: __limit_radius };
//  5     }
//  6 }
TWL_SCRIPT(input_cursor_limit_get)
{
    frame.Line(2);
    const Value cursor = CheckedCursor(self, other, PlayerIndexOrZero(frame.Arg(0)));
    frame.Line(4);
    return Struct({{n_left, Get(cursor, n___limit_l)},
                   {n_top, Get(cursor, n___limit_t)},
                   {n_right, Get(cursor, n___limit_r)},
                   {n_bottom, Get(cursor, n___limit_b)},
                   {n_circle_x, Get(cursor, n___limit_x)},
                   {n_circle_y, Get(cursor, n___limit_y)},
                   {n_circle_radius, Get(cursor, n___limit_radius)}});
}
