#pragma once
// What the native cursor family's scripts share: the runner's constants they name, their texts,
// the sizes of the records they hand the extension, and the steps that many of them take in the
// same words (the handle check, the source buffer's fields, the reading of a new handle).
//
// Invariants of the family:
// - Every extension call but the first two passes its arguments through the one exchange buffer
//   (global __native_cursor_buffer: grow, alignment 1, little-endian, no gaps), written from
//   offset 0 after native_cursor_prepare_buffer(size), and hands the extension its address and
//   the record's size.
// - A handle is a native_cursor struct whose __ptr__ is a pointer value holding the extension's
//   64-bit handle, the null pointer once destroyed. The struct itself never reaches the extension.
// - A failed handle check ends the script with show_error before anything is handed over.

#include "script/Kit.h"
#include "game/GameNames.h"

namespace game {

using namespace twl::literals;

// The runner's constants, under the names the family's sources use.
constexpr double buffer_grow = 1;
constexpr double buffer_s32 = 6;
constexpr double buffer_f64 = 9;
constexpr double buffer_bool = 10;
constexpr double buffer_u64 = 12;
constexpr double buffer_seek_start = 0;
constexpr double bm_normal = 0;
constexpr double bm_zero = 1;
constexpr double bm_one = 2;
constexpr double c_black = 0;
constexpr double c_white = 16777215;
constexpr double gamespeed_fps = 0;
constexpr double spritespeed_framespersecond = 0;
// The character codes that end a directory: slash and backslash.
constexpr double kSlashCode = 47;
constexpr double kBackslashCode = 92;

// The records' sizes (the bytes the scripts reserve and hand over).
constexpr double kHandleRecord = 8;
constexpr double kResetRecord = 1;
constexpr double kAddFileRecord = 9;
constexpr double kSetterRecord = 12;
constexpr double kAddPixelsRecord = 40;
constexpr double kCreatePixelsRecord = 41;
// The staging buffer's first size, and the search list's length.
constexpr double kStagingSize = 16;
constexpr double kSearchDirectories = 3;
// The rate the surface route gives a cursor when it is given none.
constexpr double kSurfaceRate = 30;

inline const twl::Value& kNativeCursorClass = "native_cursor"_s;
inline const twl::Value& kExpectedNativeCursor = "Expected a native_cursor, got "_s;
inline const twl::Value& kDestroyedNativeCursor = "This native_cursor is destroyed."_s;
inline const twl::Value& kVideoAdapterKey = "video_adapter_0_name"_s;
inline const twl::Value& kSlash = "/"_s;

// native_cursor_prepare_buffer(size): the exchange buffer, at least size bytes, at its start.
inline twl::Value PrepareExchangeBuffer(double size, PTObjectBase* self, PTObjectBase* other)
{
    return twl::Call(twl_Script_native_cursor_prepare_buffer, self, other, twl::Real(size));
}

// buffer_get_address(buffer).
inline twl::Value AddressOf(const twl::Value& buffer, PTObjectBase* self, PTObjectBase* other)
{
    return twl::Call(f_buffer_get_address, self, other, buffer);
}

// The handle check's two tests, lines line and line + 1 of the caller:
//   if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
//   var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// The handle's pointer, when both pass.
twl::Value CheckedHandle(twl::Frame& frame, int32_t line, const twl::Value& cursor, PTObjectBase* self,
                         PTObjectBase* other);
// The check's write, line line of the caller:
//   buffer_write(_buf, buffer_u64, int64(_ptr));
void WriteHandle(twl::Frame& frame, int32_t line, const twl::Value& buffer, const twl::Value& pointer,
                 PTObjectBase* self, PTObjectBase* other);
// The whole handle check, lines line to line + 2: both tests, then the handle at the buffer's start.
inline void CheckHandle(twl::Frame& frame, int32_t line, const twl::Value& buffer, const twl::Value& cursor,
                        PTObjectBase* self, PTObjectBase* other)
{
    const twl::Value pointer = CheckedHandle(frame, line, cursor, self, other);
    WriteHandle(frame, line + 2, buffer, pointer, self, other);
}

// A source buffer's fields, lines line to line + 8 of the caller:
//   if (buffer_exists(_buffer)) {
//       buffer_write(_buf, buffer_u64, int64(buffer_get_address(_buffer)));
//       buffer_write(_buf, buffer_s32, buffer_get_size(_buffer));
//       buffer_write(_buf, buffer_s32, buffer_tell(_buffer));
//   } else {
//       buffer_write(_buf, buffer_u64, 0);
//       buffer_write(_buf, buffer_s32, 0);
//       buffer_write(_buf, buffer_s32, 0);
//   }
void WriteSource(twl::Frame& frame, int32_t line, const twl::Value& buffer, const twl::Value& source,
                 PTObjectBase* self, PTObjectBase* other);

// A creating call's new handle, read from the buffer's position after a true result, lines line to
// line + 2 of the caller:
//   var _ptr = buffer_read(_buf, buffer_u64);
//   if (_ptr == 0) return undefined;
//   return new native_cursor(ptr(_ptr));
twl::Value NewHandle(twl::Frame& frame, int32_t line, const twl::Value& buffer, PTObjectBase* self,
                     PTObjectBase* other);

} // namespace game
