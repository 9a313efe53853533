// The native cursor family's set-up: its global script, the start of the extension
// (native_cursor_preinit, which game start runs as the extension library's initialisation), the
// exchange buffer, the search list for cursor files, and the handle check and record steps that
// the creating and control scripts share.

#include "game/NativeCursorInternal.h"

using namespace twl;
using namespace game;

Value game::CheckedHandle(Frame& frame, int32_t line, const Value& cursor, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(line);
    if (Call(f_instanceof, self, other, cursor) != kNativeCursorClass)
        Call(f_show_error, self, other, kExpectedNativeCursor + Call(f_string, self, other, cursor), Bool(true));
    frame.Line(line + 1);
    Value pointer = Get(cursor, n___ptr__);
    // The runtime's == does not take a pointer for a number: the null pointer is tested as such.
    if (pointer == GetGlobal(n_pointer_null) || pointer == Real(0))
        Call(f_show_error, self, other, kDestroyedNativeCursor, Bool(true));
    return pointer;
}

void game::WriteHandle(Frame& frame, int32_t line, const Value& buffer, const Value& pointer, PTObjectBase* self,
                       PTObjectBase* other)
{
    frame.Line(line);
    Call(f_buffer_write, self, other, buffer, Real(buffer_u64), Call(f_int64, self, other, pointer));
}

void game::WriteSource(Frame& frame, int32_t line, const Value& buffer, const Value& source, PTObjectBase* self,
                       PTObjectBase* other)
{
    frame.Line(line);
    if (Call(f_buffer_exists, self, other, source)) {
        frame.Line(line + 1);
        Call(f_buffer_write, self, other, buffer, Real(buffer_u64),
             Call(f_int64, self, other, Call(f_buffer_get_address, self, other, source)));
        frame.Line(line + 2);
        Call(f_buffer_write, self, other, buffer, Real(buffer_s32), Call(f_buffer_get_size, self, other, source));
        frame.Line(line + 3);
        Call(f_buffer_write, self, other, buffer, Real(buffer_s32), Call(f_buffer_tell, self, other, source));
    } else {
        frame.Line(line + 5);
        Call(f_buffer_write, self, other, buffer, Real(buffer_u64), Real(0));
        frame.Line(line + 6);
        Call(f_buffer_write, self, other, buffer, Real(buffer_s32), Real(0));
        frame.Line(line + 7);
        Call(f_buffer_write, self, other, buffer, Real(buffer_s32), Real(0));
    }
}

Value game::NewHandle(Frame& frame, int32_t line, const Value& buffer, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(line);
    const Value pointer = Call(f_buffer_read, self, other, buffer, Real(buffer_u64));
    frame.Line(line + 1);
    if (pointer == Real(0)) return Undefined();
    frame.Line(line + 2);
    return New(twl_Script_native_cursor, self, other, Call(f_ptr, self, other, pointer));
}

// 1 global.__native_cursor_buffer = undefined;
TWL_GLOBAL_SCRIPT(0)
{
    frame.Line(1);
    SetGlobal(n___native_cursor_buffer, Undefined());
    return Undefined();
}

//  1 function native_cursor_preinit() {
//  2     if (!variable_global_exists("g_native_cursor_buf") || !buffer_exists(global.g_native_cursor_buf))
//  3         global.g_native_cursor_buf = buffer_create(16, buffer_grow, 1);
//  4     global.g_native_cursor_dir = filename_dir(parameter_string(0));
//  5     global.g_native_cursor_dirs = array_create(0);
//  6     global.g_native_cursor_dirs[0] = global.g_native_cursor_dir;
//  7     global.g_native_cursor_dirs[1] = working_directory;
//  8     global.g_native_cursor_dirs[2] = game_save_id;
//  9     global.g_native_cursor_dirn = 3;
// 10     for (var i = global.g_native_cursor_dirn - 1; i >= 0; i--) {
// 11         var _dir = global.g_native_cursor_dirs[i];
// 12         var _last = string_ord_at(_dir, string_length(_dir));
// 13         if (_last != 47 && _last != 92) global.g_native_cursor_dirs[i] += "/";
// 14     }
// 15     var _info = os_get_info();
// 16     var _flag = ds_map_exists(_info, "video_adapter_0_name") ? 0 : 1;
// 17     ds_map_destroy(_info);
// 18     native_cursor_preinit_raw(window_handle(), _flag);
// 19 }
// Lines 2 and 3 keep the staging buffer that an earlier start made: a start made a new one every
// time, and the one before stayed allocated for the rest of the run.
TWL_SCRIPT(native_cursor_preinit)
{
    frame.Line(2);
    if (!Call(f_variable_global_exists, self, other, String(n_g_native_cursor_buf.Text())) ||
        !Call(f_buffer_exists, self, other, GetGlobal(n_g_native_cursor_buf))) {
        frame.Line(3);
        SetGlobal(n_g_native_cursor_buf,
                  Call(f_buffer_create, self, other, Real(kStagingSize), Real(buffer_grow), Real(1)));
    }
    frame.Line(4);
    SetGlobal(n_g_native_cursor_dir, Call(f_filename_dir, self, other, Call(f_parameter_string, self, other, Real(0))));
    frame.Line(5);
    SetGlobal(n_g_native_cursor_dirs, Call(f_array_create, self, other, Real(0)));
    frame.Line(6);
    SetGlobal(n_g_native_cursor_dirs, Real(0), GetGlobal(n_g_native_cursor_dir));
    frame.Line(7);
    SetGlobal(n_g_native_cursor_dirs, Real(1), GetGlobal(n_working_directory));
    frame.Line(8);
    SetGlobal(n_g_native_cursor_dirs, Real(2), GetGlobal(n_game_save_id));
    frame.Line(9);
    SetGlobal(n_g_native_cursor_dirn, Real(kSearchDirectories));
    frame.Line(10);
    for (Value i = GetGlobal(n_g_native_cursor_dirn) - Real(1); i >= Real(0); i -= Real(1)) {
        frame.Line(11);
        const Value dir = GetGlobal(n_g_native_cursor_dirs, i);
        frame.Line(12);
        const Value last = Call(f_string_ord_at, self, other, dir, Call(f_string_length, self, other, dir));
        frame.Line(13);
        if (last != Real(kSlashCode) && last != Real(kBackslashCode))
            SetGlobal(n_g_native_cursor_dirs, i, dir + kSlash);
        frame.Line(10);
    }
    frame.Line(15);
    const Value info = Call(f_os_get_info, self, other);
    frame.Line(16);
    const Value flag = Real(Call(f_ds_map_exists, self, other, info, kVideoAdapterKey) ? 0 : 1);
    frame.Line(17);
    Call(f_ds_map_destroy, self, other, info);
    frame.Line(18);
    Call(f_native_cursor_preinit_raw, self, other, Call(f_window_handle, self, other), flag);
    return Undefined();
}

// 1 function native_cursor_prepare_buffer(_size) {
// 2     if (global.__native_cursor_buffer == undefined) {
// 3         global.__native_cursor_buffer = buffer_create(_size, buffer_grow, 1);
// 4     } else if (buffer_get_size(global.__native_cursor_buffer) < _size) {
// 5         buffer_resize(global.__native_cursor_buffer, _size);
// 6     }
// 7     buffer_seek(global.__native_cursor_buffer, buffer_seek_start, 0);
// 8     return global.__native_cursor_buffer;
// 9 }
TWL_SCRIPT(native_cursor_prepare_buffer)
{
    const Value size = frame.Arg(0);
    frame.Line(2);
    if (GetGlobal(n___native_cursor_buffer).IsUndefined()) {
        frame.Line(3);
        SetGlobal(n___native_cursor_buffer, Call(f_buffer_create, self, other, size, Real(buffer_grow), Real(1)));
    } else {
        frame.Line(4);
        if (Call(f_buffer_get_size, self, other, GetGlobal(n___native_cursor_buffer)) < size) {
            frame.Line(5);
            Call(f_buffer_resize, self, other, GetGlobal(n___native_cursor_buffer), size);
        }
    }
    frame.Line(7);
    const Value buffer = GetGlobal(n___native_cursor_buffer);
    Call(f_buffer_seek, self, other, buffer, Real(buffer_seek_start), Real(0));
    frame.Line(8);
    return buffer;
}

// 1 function native_cursor_resolve_full_path(_path) {
// 2     for (var i = 0; i < global.g_native_cursor_dirn; i++) {
// 3         var _candidate = global.g_native_cursor_dirs[i] + _path;
// 4         if (native_cursor_check_full_path(_candidate)) return _candidate;
// 5     }
// 6     return _path;
// 7 }
TWL_SCRIPT(native_cursor_resolve_full_path)
{
    const Value path = frame.Arg(0);
    frame.Line(2);
    for (Value i = Real(0); i < GetGlobal(n_g_native_cursor_dirn); i += Real(1)) {
        frame.Line(3);
        const Value candidate = GetGlobal(n_g_native_cursor_dirs, i) + path;
        frame.Line(4);
        if (Call(f_native_cursor_check_full_path, self, other, candidate)) return candidate;
        frame.Line(2);
    }
    frame.Line(6);
    return path;
}
