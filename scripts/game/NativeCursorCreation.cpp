// The native cursor family's creating scripts: cursor handles made from a file, from pixels in a
// buffer, from a surface (its pixels copied into the staging buffer) or from a sprite's frames
// (each drawn onto a working surface first), and frames added to a cursor the same ways.

#include "game/NativeCursorInternal.h"

using namespace twl;
using namespace game;

// 1 function native_cursor_create_empty() {
// 2     var _buf = native_cursor_prepare_buffer(8);
// 3     if (!native_cursor_create_empty_raw(buffer_get_address(_buf), 8)) return undefined;
// 4     var _ptr = buffer_read(_buf, buffer_u64);
// 5     if (_ptr == 0) return undefined;
// 6     return new native_cursor(ptr(_ptr));
// 7 }
TWL_SCRIPT(native_cursor_create_empty)
{
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kHandleRecord, self, other);
    frame.Line(3);
    if (!Call(f_native_cursor_create_empty_raw, self, other, AddressOf(buffer, self, other), Real(kHandleRecord)))
        return Undefined();
    return NewHandle(frame, 4, buffer, self, other);
}

// 1 function native_cursor_create_from_full_path(_path) {
// 2     var _buf = native_cursor_prepare_buffer(8);
// 3     if (!native_cursor_create_from_full_path_raw(buffer_get_address(_buf), 8, _path)) return undefined;
// 4     var _ptr = buffer_read(_buf, buffer_u64);
// 5     if (_ptr == 0) return undefined;
// 6     return new native_cursor(ptr(_ptr));
// 7 }
TWL_SCRIPT(native_cursor_create_from_full_path)
{
    const Value path = frame.Arg(0);
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kHandleRecord, self, other);
    frame.Line(3);
    if (!Call(f_native_cursor_create_from_full_path_raw, self, other, AddressOf(buffer, self, other),
              Real(kHandleRecord), path))
        return Undefined();
    return NewHandle(frame, 4, buffer, self, other);
}

// 1 function native_cursor_create_from_file(_path) {
// 2     return native_cursor_create_from_full_path(native_cursor_resolve_full_path(_path));
// 3 }
TWL_SCRIPT(native_cursor_create_from_file)
{
    const Value path = frame.Arg(0);
    frame.Line(2);
    return Call(twl_Script_native_cursor_create_from_full_path, self, other,
                Call(twl_Script_native_cursor_resolve_full_path, self, other, path));
}

// 1 function native_cursor_add_from_full_path(_cursor, _path) {
// 2     var _buf = native_cursor_prepare_buffer(9);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     buffer_write(_buf, buffer_u64, int64(_ptr));
// 6     native_cursor_add_from_full_path_raw(buffer_get_address(_buf), 9, _path);
// 7 }
TWL_SCRIPT(native_cursor_add_from_full_path)
{
    const Value cursor = frame.Arg(0);
    const Value path = frame.Arg(1);
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kAddFileRecord, self, other);
    CheckHandle(frame, 3, buffer, cursor, self, other);
    frame.Line(6);
    Call(f_native_cursor_add_from_full_path_raw, self, other, AddressOf(buffer, self, other), Real(kAddFileRecord),
         path);
    return Undefined();
}

// 1 function native_cursor_add_from_file(_cursor, _path) {
// 2     native_cursor_add_from_full_path(_cursor, native_cursor_resolve_full_path(_path));
// 3 }
TWL_SCRIPT(native_cursor_add_from_file)
{
    const Value cursor = frame.Arg(0);
    const Value path = frame.Arg(1);
    frame.Line(2);
    Call(twl_Script_native_cursor_add_from_full_path, self, other, cursor,
         Call(twl_Script_native_cursor_resolve_full_path, self, other, path));
    return Undefined();
}

//  1 function native_cursor_create_from_buffer(_buffer, _width, _height, _hot_x, _hot_y, _framerate) {
//  2     var _buf = native_cursor_prepare_buffer(41);
//  3     if (buffer_exists(_buffer)) {
//  4         buffer_write(_buf, buffer_u64, int64(buffer_get_address(_buffer)));
//  5         buffer_write(_buf, buffer_s32, buffer_get_size(_buffer));
//  6         buffer_write(_buf, buffer_s32, buffer_tell(_buffer));
//  7     } else {
//  8         buffer_write(_buf, buffer_u64, 0);
//  9         buffer_write(_buf, buffer_s32, 0);
// 10         buffer_write(_buf, buffer_s32, 0);
// 11     }
// 12     buffer_write(_buf, buffer_s32, _width);
// 13     buffer_write(_buf, buffer_s32, _height);
// 14     buffer_write(_buf, buffer_s32, _hot_x);
// 15     buffer_write(_buf, buffer_s32, _hot_y);
// 16     if (argument_count >= 6) {
// 17         buffer_write(_buf, buffer_bool, true);
// 18         buffer_write(_buf, buffer_f64, _framerate);
// 19     } else {
// 20         buffer_write(_buf, buffer_bool, false);
// 21     }
// 22     if (!native_cursor_create_from_buffer_raw(buffer_get_address(_buf), 41)) return undefined;
// 23     buffer_seek(_buf, buffer_seek_start, 0);
// 24     var _ptr = buffer_read(_buf, buffer_u64);
// 25     if (_ptr == 0) return undefined;
// 26     return new native_cursor(ptr(_ptr));
// 27 }
TWL_SCRIPT(native_cursor_create_from_buffer)
{
    const Value source = frame.Arg(0);
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kCreatePixelsRecord, self, other);
    WriteSource(frame, 3, buffer, source, self, other);
    for (int32_t i = 1; i <= 4; ++i) {
        frame.Line(11 + i);
        Call(f_buffer_write, self, other, buffer, Real(buffer_s32), frame.Arg(i));
    }
    frame.Line(16);
    if (frame.ArgCount() >= 6) {
        frame.Line(17);
        Call(f_buffer_write, self, other, buffer, Real(buffer_bool), Bool(true));
        frame.Line(18);
        Call(f_buffer_write, self, other, buffer, Real(buffer_f64), frame.Arg(5));
    } else {
        frame.Line(20);
        Call(f_buffer_write, self, other, buffer, Real(buffer_bool), Bool(false));
    }
    frame.Line(22);
    if (!Call(f_native_cursor_create_from_buffer_raw, self, other, AddressOf(buffer, self, other),
              Real(kCreatePixelsRecord)))
        return Undefined();
    frame.Line(23);
    Call(f_buffer_seek, self, other, buffer, Real(buffer_seek_start), Real(0));
    return NewHandle(frame, 24, buffer, self, other);
}

//  1 function native_cursor_add_from_buffer(_cursor, _buffer, _width, _height, _hot_x, _hot_y) {
//  2     var _buf = native_cursor_prepare_buffer(40);
//  3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
//  4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
//  5     buffer_write(_buf, buffer_u64, int64(_ptr));
//  6     if (buffer_exists(_buffer)) {
//  7         buffer_write(_buf, buffer_u64, int64(buffer_get_address(_buffer)));
//  8         buffer_write(_buf, buffer_s32, buffer_get_size(_buffer));
//  9         buffer_write(_buf, buffer_s32, buffer_tell(_buffer));
// 10     } else {
// 11         buffer_write(_buf, buffer_u64, 0);
// 12         buffer_write(_buf, buffer_s32, 0);
// 13         buffer_write(_buf, buffer_s32, 0);
// 14     }
// 15     buffer_write(_buf, buffer_s32, _width);
// 16     buffer_write(_buf, buffer_s32, _height);
// 17     buffer_write(_buf, buffer_s32, _hot_x);
// 18     buffer_write(_buf, buffer_s32, _hot_y);
// 19     native_cursor_add_from_buffer_raw(buffer_get_address(_buf), 40);
// 20 }
TWL_SCRIPT(native_cursor_add_from_buffer)
{
    const Value cursor = frame.Arg(0);
    const Value source = frame.Arg(1);
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kAddPixelsRecord, self, other);
    CheckHandle(frame, 3, buffer, cursor, self, other);
    WriteSource(frame, 6, buffer, source, self, other);
    for (int32_t i = 2; i <= 5; ++i) {
        frame.Line(13 + i);
        Call(f_buffer_write, self, other, buffer, Real(buffer_s32), frame.Arg(i));
    }
    frame.Line(19);
    Call(f_native_cursor_add_from_buffer_raw, self, other, AddressOf(buffer, self, other), Real(kAddPixelsRecord));
    return Undefined();
}

namespace {

// The surface route's first steps, lines line to line + 4 of the caller: the surface's pixels at
// the start of the staging buffer, which grows to hold them and never shrinks. Its width and
// height.
//   var _width = surface_get_width(_surface);
//   var _height = surface_get_height(_surface);
//   var _size = _width * _height * 4;
//   if (buffer_get_size(global.g_native_cursor_buf) < _size) buffer_resize(global.g_native_cursor_buf, _size);
//   buffer_get_surface(global.g_native_cursor_buf, _surface, 0);
void StageSurface(Frame& frame, int32_t line, const Value& surface, Value* width, Value* height, PTObjectBase* self,
                  PTObjectBase* other)
{
    frame.Line(line);
    *width = Call(f_surface_get_width, self, other, surface);
    frame.Line(line + 1);
    *height = Call(f_surface_get_height, self, other, surface);
    frame.Line(line + 2);
    const Value size = *width * *height * Real(4);
    frame.Line(line + 3);
    const Value staging = GetGlobal(n_g_native_cursor_buf);
    if (Call(f_buffer_get_size, self, other, staging) < size) Call(f_buffer_resize, self, other, staging, size);
    frame.Line(line + 4);
    Call(f_buffer_get_surface, self, other, staging, surface, Real(0));
}

} // namespace

//  1 function native_cursor_create_from_surface(_surface, _hot_x, _hot_y, _framerate) {
//  2     var _rate = argument_count > 3 ? _framerate : 30;
//  3     var _width = surface_get_width(_surface);
//  4     var _height = surface_get_height(_surface);
//  5     var _size = _width * _height * 4;
//  6     if (buffer_get_size(global.g_native_cursor_buf) < _size) buffer_resize(global.g_native_cursor_buf, _size);
//  7     buffer_get_surface(global.g_native_cursor_buf, _surface, 0);
//  8     return native_cursor_create_from_buffer(global.g_native_cursor_buf, _width, _height, _hot_x, _hot_y, _rate);
//  9 }
TWL_SCRIPT(native_cursor_create_from_surface)
{
    const Value surface = frame.Arg(0);
    const Value hotX = frame.Arg(1);
    const Value hotY = frame.Arg(2);
    frame.Line(2);
    const Value rate = frame.ArgCount() > 3 ? frame.Arg(3) : Real(kSurfaceRate);
    Value width, height;
    StageSurface(frame, 3, surface, &width, &height, self, other);
    frame.Line(8);
    return Call(twl_Script_native_cursor_create_from_buffer, self, other, GetGlobal(n_g_native_cursor_buf), width,
                height, hotX, hotY, rate);
}

// 1 function native_cursor_add_from_surface(_cursor, _surface, _hot_x, _hot_y) {
// 2     var _width = surface_get_width(_surface);
// 3     var _height = surface_get_height(_surface);
// 4     var _size = _width * _height * 4;
// 5     if (buffer_get_size(global.g_native_cursor_buf) < _size) buffer_resize(global.g_native_cursor_buf, _size);
// 6     buffer_get_surface(global.g_native_cursor_buf, _surface, 0);
// 7     native_cursor_add_from_buffer(_cursor, global.g_native_cursor_buf, _width, _height, _hot_x, _hot_y);
// 8 }
TWL_SCRIPT(native_cursor_add_from_surface)
{
    const Value cursor = frame.Arg(0);
    const Value surface = frame.Arg(1);
    const Value hotX = frame.Arg(2);
    const Value hotY = frame.Arg(3);
    Value width, height;
    StageSurface(frame, 2, surface, &width, &height, self, other);
    frame.Line(7);
    Call(twl_Script_native_cursor_add_from_buffer, self, other, cursor, GetGlobal(n_g_native_cursor_buf), width, height,
         hotX, hotY);
    return Undefined();
}

// 1 function native_cursor_create_from_sprite(_sprite, _frame, _framerate) {
// 2     return native_cursor_create_from_sprite_ext(_sprite, _frame, 1, 1, c_white, 1, _framerate);
// 3 }
TWL_SCRIPT(native_cursor_create_from_sprite)
{
    frame.Line(2);
    return Call(twl_Script_native_cursor_create_from_sprite_ext, self, other, frame.Arg(0), frame.Arg(1), Real(1),
                Real(1), Real(c_white), Real(1), frame.Arg(2));
}

//  1 function native_cursor_create_from_sprite_ext(_sprite, _frame, _xscale, _yscale, _colour, _alpha, _framerate) {
//  2     var _rate = argument_count > 6 ? _framerate : undefined;
//  3     var _cursor = native_cursor_create_empty();
//  4     if (_rate == undefined) {
//  5         if (sprite_get_speed_type(_sprite) != spritespeed_framespersecond) {
//  6             _rate = game_get_speed(gamespeed_fps) * sprite_get_speed(_sprite);
//  7         } else {
//  8             _rate = sprite_get_speed(_sprite);
//  9         }
// 10     }
// 11     native_cursor_set_framerate(_cursor, _rate);
// 12     native_cursor_add_from_sprite_ext(_cursor, _sprite, _frame, _xscale, _yscale, _colour, _alpha);
// 13     return _cursor;
// 14 }
TWL_SCRIPT(native_cursor_create_from_sprite_ext)
{
    const Value sprite = frame.Arg(0);
    frame.Line(2);
    Value rate = frame.ArgCount() > 6 ? frame.Arg(6) : Undefined();
    frame.Line(3);
    const Value cursor = Call(twl_Script_native_cursor_create_empty, self, other);
    frame.Line(4);
    if (rate.IsUndefined()) {
        frame.Line(5);
        if (Call(f_sprite_get_speed_type, self, other, sprite) != Real(spritespeed_framespersecond)) {
            frame.Line(6);
            rate = Call(f_game_get_speed, self, other, Real(gamespeed_fps)) *
                   Call(f_sprite_get_speed, self, other, sprite);
        } else {
            frame.Line(8);
            rate = Call(f_sprite_get_speed, self, other, sprite);
        }
    }
    frame.Line(11);
    Call(twl_Script_native_cursor_set_framerate, self, other, cursor, rate);
    frame.Line(12);
    Call(twl_Script_native_cursor_add_from_sprite_ext, self, other, cursor, sprite, frame.Arg(1), frame.Arg(2),
         frame.Arg(3), frame.Arg(4), frame.Arg(5));
    frame.Line(13);
    return cursor;
}

//  1 function native_cursor_add_from_sprite_ext(_cursor, _sprite, _frame, _xscale, _yscale, _colour, _alpha) {
//  2     var _w = sprite_get_width(_sprite);
//  3     var _h = sprite_get_height(_sprite);
//  4     var _surface = surface_create(ceil(_w * _xscale), ceil(_h * _yscale));
//  5     var _hot_x = sprite_get_xoffset(_sprite) * _xscale;
//  6     var _hot_y = sprite_get_yoffset(_sprite) * _yscale;
//  7     var _first = _frame == undefined ? 0 : _frame;
//  8     var _last = _frame == undefined ? sprite_get_number(_sprite) - 1 : _frame;
//  9     for (var _i = _first; _i <= _last; _i++) {
// 10         surface_set_target(_surface);
// 11         draw_clear_alpha(c_black, 0);
// 12         gpu_set_blendmode_ext(bm_one, bm_zero);
// 13         draw_sprite_ext(_sprite, _i, _hot_x, _hot_y, _xscale, _yscale, 0, _colour, _alpha);
// 14         gpu_set_blendmode(bm_normal);
// 15         surface_reset_target();
// 16         native_cursor_add_from_surface(_cursor, _surface, _hot_x, _hot_y);
// 17     }
// 18     surface_free(_surface);
// 19 }
TWL_SCRIPT(native_cursor_add_from_sprite_ext)
{
    const Value cursor = frame.Arg(0);
    const Value sprite = frame.Arg(1);
    const Value index = frame.Arg(2);
    const Value xscale = frame.Arg(3);
    const Value yscale = frame.Arg(4);
    const Value colour = frame.Arg(5);
    const Value alpha = frame.Arg(6);
    frame.Line(2);
    const Value w = Call(f_sprite_get_width, self, other, sprite);
    frame.Line(3);
    const Value h = Call(f_sprite_get_height, self, other, sprite);
    frame.Line(4);
    const Value surface = Call(f_surface_create, self, other, Call(f_ceil, self, other, w * xscale),
                               Call(f_ceil, self, other, h * yscale));
    frame.Line(5);
    const Value hotX = Call(f_sprite_get_xoffset, self, other, sprite) * xscale;
    frame.Line(6);
    const Value hotY = Call(f_sprite_get_yoffset, self, other, sprite) * yscale;
    frame.Line(7);
    const Value first = index.IsUndefined() ? Real(0) : index;
    frame.Line(8);
    const Value last = index.IsUndefined() ? Call(f_sprite_get_number, self, other, sprite) - Real(1) : index;
    frame.Line(9);
    for (Value i = first; i <= last; i += Real(1)) {
        frame.Line(10);
        Call(f_surface_set_target, self, other, surface);
        frame.Line(11);
        Call(f_draw_clear_alpha, self, other, Real(c_black), Real(0));
        frame.Line(12);
        Call(f_gpu_set_blendmode_ext, self, other, Real(bm_one), Real(bm_zero));
        frame.Line(13);
        DrawSpriteExt_Fast(self, sprite.ToInt32(), float(i.ToReal()), float(hotX.ToReal()), float(hotY.ToReal()),
                           float(xscale.ToReal()), float(yscale.ToReal()), 0.0f, colour.ToInt32(),
                           float(alpha.ToReal()));
        frame.Line(14);
        Call(f_gpu_set_blendmode, self, other, Real(bm_normal));
        frame.Line(15);
        Call(f_surface_reset_target, self, other);
        frame.Line(16);
        Call(twl_Script_native_cursor_add_from_surface, self, other, cursor, surface, hotX, hotY);
        frame.Line(9);
    }
    frame.Line(18);
    Call(f_surface_free, self, other, surface);
    return Undefined();
}
