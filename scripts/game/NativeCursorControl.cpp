// The native cursor family's control scripts: a cursor shown in the game window or the default one
// back, a cursor's frame and frame rate read and set, a cursor destroyed. Each is one extension
// call with the handle (and a value) in the exchange buffer.

#include "game/NativeCursorInternal.h"

using namespace twl;
using namespace game;

namespace {

// The scripts of a handle alone, lines 2 to 6 of their source:
//   var _buf = native_cursor_prepare_buffer(8);
//   (the handle check, lines 3 to 5)
//   return <raw>(buffer_get_address(_buf), 8);
Value CallWithHandle(Frame& frame, const Value& cursor, const Function& raw, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kHandleRecord, self, other);
    CheckHandle(frame, 3, buffer, cursor, self, other);
    frame.Line(6);
    return Call(raw, self, other, AddressOf(buffer, self, other), Real(kHandleRecord));
}

// The two setters, lines 2 to 7 of their source:
//   var _buf = native_cursor_prepare_buffer(12);
//   (the handle check, lines 3 to 5)
//   buffer_write(_buf, buffer_s32, _value);
//   <raw>(buffer_get_address(_buf), 12);
void CallWithHandleAndValue(Frame& frame, const Value& cursor, const Value& value, const Function& raw,
                            PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kSetterRecord, self, other);
    CheckHandle(frame, 3, buffer, cursor, self, other);
    frame.Line(6);
    Call(f_buffer_write, self, other, buffer, Real(buffer_s32), value);
    frame.Line(7);
    Call(raw, self, other, AddressOf(buffer, self, other), Real(kSetterRecord));
}

} // namespace

// 1 function native_cursor_set(_cursor) {
// 2     var _buf = native_cursor_prepare_buffer(8);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     buffer_write(_buf, buffer_u64, int64(_ptr));
// 6     native_cursor_set_raw(buffer_get_address(_buf), 8);
// 7 }
TWL_SCRIPT(native_cursor_set)
{
    CallWithHandle(frame, frame.Arg(0), f_native_cursor_set_raw, self, other);
    return Undefined();
}

// 1 function native_cursor_reset() {
// 2     var _buf = native_cursor_prepare_buffer(1);
// 3     native_cursor_reset_raw(buffer_get_address(_buf), 1);
// 4 }
TWL_SCRIPT(native_cursor_reset)
{
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kResetRecord, self, other);
    frame.Line(3);
    Call(f_native_cursor_reset_raw, self, other, AddressOf(buffer, self, other), Real(kResetRecord));
    return Undefined();
}

// 1 function native_cursor_get_frame(_cursor) {
// 2     var _buf = native_cursor_prepare_buffer(8);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     buffer_write(_buf, buffer_u64, int64(_ptr));
// 6     return native_cursor_get_frame_raw(buffer_get_address(_buf), 8);
// 7 }
TWL_SCRIPT(native_cursor_get_frame)
{
    return CallWithHandle(frame, frame.Arg(0), f_native_cursor_get_frame_raw, self, other);
}

// 1 function native_cursor_set_frame(_cursor, _frame) {
// 2     var _buf = native_cursor_prepare_buffer(12);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     buffer_write(_buf, buffer_u64, int64(_ptr));
// 6     buffer_write(_buf, buffer_s32, _frame);
// 7     native_cursor_set_frame_raw(buffer_get_address(_buf), 12);
// 8 }
TWL_SCRIPT(native_cursor_set_frame)
{
    CallWithHandleAndValue(frame, frame.Arg(0), frame.Arg(1), f_native_cursor_set_frame_raw, self, other);
    return Undefined();
}

// 1 function native_cursor_get_framerate(_cursor) {
// 2     var _buf = native_cursor_prepare_buffer(8);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     buffer_write(_buf, buffer_u64, int64(_ptr));
// 6     return native_cursor_get_framerate_raw(buffer_get_address(_buf), 8);
// 7 }
TWL_SCRIPT(native_cursor_get_framerate)
{
    return CallWithHandle(frame, frame.Arg(0), f_native_cursor_get_framerate_raw, self, other);
}

// 1 function native_cursor_set_framerate(_cursor, _framerate) {
// 2     var _buf = native_cursor_prepare_buffer(12);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     buffer_write(_buf, buffer_u64, int64(_ptr));
// 6     buffer_write(_buf, buffer_s32, _framerate);
// 7     native_cursor_set_framerate_raw(buffer_get_address(_buf), 12);
// 8 }
TWL_SCRIPT(native_cursor_set_framerate)
{
    CallWithHandleAndValue(frame, frame.Arg(0), frame.Arg(1), f_native_cursor_set_framerate_raw, self, other);
    return Undefined();
}

// 1 function native_cursor_destroy(_cursor) {
// 2     var _buf = native_cursor_prepare_buffer(8);
// 3     if (instanceof(_cursor) != "native_cursor") show_error("Expected a native_cursor, got " + string(_cursor), true);
// 4     var _ptr = _cursor.__ptr__; if (_ptr == pointer_null || _ptr == 0) show_error("This native_cursor is destroyed.", true);
// 5     _cursor.__ptr__ = ptr(0);
// 6     buffer_write(_buf, buffer_u64, int64(_ptr));
// 7     native_cursor_destroy_raw(buffer_get_address(_buf), 8);
// 8 }
TWL_SCRIPT(native_cursor_destroy)
{
    const Value cursor = frame.Arg(0);
    frame.Line(2);
    const Value buffer = PrepareExchangeBuffer(kHandleRecord, self, other);
    const Value pointer = CheckedHandle(frame, 3, cursor, self, other);
    frame.Line(5);
    Set(cursor, n___ptr__, Call(f_ptr, self, other, Real(0)));
    WriteHandle(frame, 6, buffer, pointer, self, other);
    frame.Line(7);
    Call(f_native_cursor_destroy_raw, self, other, AddressOf(buffer, self, other), Real(kHandleRecord));
    return Undefined();
}
