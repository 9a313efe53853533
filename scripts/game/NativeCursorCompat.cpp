// The native cursor family's compatibility wrappers: the game window's cursor set from a sprite or
// a surface, or back to the default, in one call each. The wrappers own the cursor they made last
// (global __native_cursor_compat_current): each shows its new cursor, then destroys that one.
// Their set-up, native_cursor_compat_preinit, is the initialisation of the package's script file.

#include "game/NativeCursorInternal.h"

using namespace twl;
using namespace game;

namespace {

// A wrapper that makes a cursor, lines 2 to 6 of its source:
//   var _old = global.__native_cursor_compat_current;
//   var _new = <the creating script>;
//   global.__native_cursor_compat_current = _new;
//   native_cursor_set(_new);
//   if (_old != undefined) native_cursor_destroy(_old);
template <class Create>
void ShowNewCursor(Frame& frame, Create&& create, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(2);
    const Value old = GetGlobal(n___native_cursor_compat_current);
    frame.Line(3);
    const Value made = create();
    frame.Line(4);
    SetGlobal(n___native_cursor_compat_current, made);
    frame.Line(5);
    Call(twl_Script_native_cursor_set, self, other, made);
    frame.Line(6);
    if (old != Undefined()) Call(twl_Script_native_cursor_destroy, self, other, old);
}

} // namespace

// 1 function native_cursor_compat_preinit() {
// 2     global.__native_cursor_compat_current = undefined;
// 3 }
TWL_SCRIPT(native_cursor_compat_preinit)
{
    frame.Line(2);
    SetGlobal(n___native_cursor_compat_current, Undefined());
    return Undefined();
}

// 1 function window_set_cursor_sprite(_sprite, _frame) {
// 2     var _old = global.__native_cursor_compat_current;
// 3     var _new = native_cursor_create_from_sprite(_sprite, _frame);
// 4     global.__native_cursor_compat_current = _new;
// 5     native_cursor_set(_new);
// 6     if (_old != undefined) native_cursor_destroy(_old);
// 7 }
TWL_SCRIPT(window_set_cursor_sprite)
{
    const Value sprite = frame.Arg(0);
    const Value index = frame.Arg(1);
    ShowNewCursor(
        frame, [&] { return Call(twl_Script_native_cursor_create_from_sprite, self, other, sprite, index); }, self,
        other);
    return Undefined();
}

// 1 function window_set_cursor_sprite_ext(_sprite, _frame, _xscale, _yscale, _colour, _alpha) {
// 2     var _old = global.__native_cursor_compat_current;
// 3     var _new = native_cursor_create_from_sprite_ext(_sprite, _frame, _xscale, _yscale, _colour, _alpha);
// 4     global.__native_cursor_compat_current = _new;
// 5     native_cursor_set(_new);
// 6     if (_old != undefined) native_cursor_destroy(_old);
// 7 }
TWL_SCRIPT(window_set_cursor_sprite_ext)
{
    ShowNewCursor(
        frame,
        [&] {
            return Call(twl_Script_native_cursor_create_from_sprite_ext, self, other, frame.Arg(0), frame.Arg(1),
                        frame.Arg(2), frame.Arg(3), frame.Arg(4), frame.Arg(5));
        },
        self, other);
    return Undefined();
}

// 1 function window_set_cursor_surface(_surface, _hot_x, _hot_y) {
// 2     var _old = global.__native_cursor_compat_current;
// 3     var _new = native_cursor_create_from_surface(_surface, _hot_x, _hot_y);
// 4     global.__native_cursor_compat_current = _new;
// 5     native_cursor_set(_new);
// 6     if (_old != undefined) native_cursor_destroy(_old);
// 7 }
TWL_SCRIPT(window_set_cursor_surface)
{
    ShowNewCursor(
        frame,
        [&] {
            return Call(twl_Script_native_cursor_create_from_surface, self, other, frame.Arg(0), frame.Arg(1),
                        frame.Arg(2));
        },
        self, other);
    return Undefined();
}

// 1 function window_set_cursor_normal() {
// 2     var _old = global.__native_cursor_compat_current;
// 3     global.__native_cursor_compat_current = undefined;
// 4     native_cursor_reset();
// 5     if (_old != undefined) native_cursor_destroy(_old);
// 6 }
TWL_SCRIPT(window_set_cursor_normal)
{
    frame.Line(2);
    const Value old = GetGlobal(n___native_cursor_compat_current);
    frame.Line(3);
    SetGlobal(n___native_cursor_compat_current, Undefined());
    frame.Line(4);
    Call(twl_Script_native_cursor_reset, self, other);
    frame.Line(5);
    if (old != Undefined()) Call(twl_Script_native_cursor_destroy, self, other, old);
    return Undefined();
}
