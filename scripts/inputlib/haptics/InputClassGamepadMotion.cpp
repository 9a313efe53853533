// A gamepad's motion reader (__input_class_gamepad_motion): the accelerometer and gyroscope of the
// gamepad in its slot, read through Steam Input at most once per library frame and handed out in
// the one motion data struct every reader shares. While input is cleared or the window has no
// focus it gives the cleared reading, acceleration (0, -1, 0) and no rotation, and takes no
// reading, so a later tick of that frame may. A slot whose gamepad has gone gives the cleared
// reading: there is no handle to read. The console sources never run on this runner and are not
// built: their platforms answer undefined, as any other unknown platform.

#include "inputlib/haptics/InputHapticsInternal.h"
#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

namespace {

const MethodMember kMethods[] = {
    {n___tick, twl_Script___input_class_gamepad_motion___tick},
    {n___clear, twl_Script___input_class_gamepad_motion___clear},
    {n___get_data, twl_Script___input_class_gamepad_motion___get_data},
};

// Steam's units: accelerations of 16384 per g, rotation rates of 2949.12 per unit, halved on the
// pads Steam reports at twice the rate.
constexpr double kAccelerationScale = 16384;
constexpr double kRotationScale = 2949.12;

bool DoubleRotationScale(const Value& gamepad)
{
    const Value type = Get(gamepad, n_simple_type);
    return type == "switch"_s || type == "xbox 360"_s || type == "ps4"_s;
}

} // namespace

//  1 static __clear = function() {
//  2     __accel_x = 0; __accel_y = -1; __accel_z = 0;
//  3     __gyro_x = 0; __gyro_y = 0; __gyro_z = 0;
//  4 };
TWL_SCRIPT(__input_class_gamepad_motion___clear)
{
    frame.Line(2);
    Set(self, n___accel_x, Real(0));
    Set(self, n___accel_y, Real(-1));
    Set(self, n___accel_z, Real(0));
    frame.Line(3);
    Set(self, n___gyro_x, Real(0));
    Set(self, n___gyro_y, Real(0));
    Set(self, n___gyro_z, Real(0));
    return Undefined();
}

//  1 static __get_data = function() {
//  2     __motion_data.acceleration_x = __accel_x;
//  3     __motion_data.acceleration_y = __accel_y;
//  4     __motion_data.acceleration_z = __accel_z;
//  5     __motion_data.angular_velocity_x = __gyro_x;
//  6     __motion_data.angular_velocity_y = __gyro_y;
//  7     __motion_data.angular_velocity_z = __gyro_z;
//  8     return __motion_data;
//  9 };
TWL_SCRIPT(__input_class_gamepad_motion___get_data)
{
    const Value data = Get(self, n___motion_data);
    frame.Line(2);
    Set(data, n_acceleration_x, Get(self, n___accel_x));
    frame.Line(3);
    Set(data, n_acceleration_y, Get(self, n___accel_y));
    frame.Line(4);
    Set(data, n_acceleration_z, Get(self, n___accel_z));
    frame.Line(5);
    Set(data, n_angular_velocity_x, Get(self, n___gyro_x));
    frame.Line(6);
    Set(data, n_angular_velocity_y, Get(self, n___gyro_y));
    frame.Line(7);
    Set(data, n_angular_velocity_z, Get(self, n___gyro_z));
    frame.Line(8);
    return data;
}

//  1 static __tick = function() {
//  2     var _suppressed = global.__input_cleared || !input_window_has_focus();
//  3     if (!_suppressed && (global.__input_frame <= __motion_frame)) return __get_data();
//  4     __clear();
//  5     if (_suppressed) return __get_data();
//  6     __motion_frame = global.__input_frame;
//  7     if ((os_type != os_windows) && (os_type != os_linux)) return undefined;
//  8     var _gamepad = global.__input_gamepads[__index];
//  9     if (is_struct(_gamepad) && is_numeric(_gamepad.__steam_handle)) {
// 10         var _data = steam_input_get_motion_data(_gamepad.__steam_handle);
// 11         if (!is_struct(_data)) return undefined;
// 12         __accel_x =  _data.pos_accel_x/16384;
// 13         __accel_y = -_data.pos_accel_y/16384;
// 14         __accel_z = -_data.pos_accel_z/16384;
// 15         var _divisor = 2949.12;
// 16         if ((_gamepad.simple_type == "switch") || (_gamepad.simple_type == "xbox 360") || (_gamepad.simple_type == "ps4")) _divisor *= 2;
// 17         __gyro_x =  _data.rot_vel_x/_divisor;
// 18         __gyro_y = -_data.rot_vel_z/_divisor;
// 19         __gyro_z = -_data.rot_vel_y/_divisor;
// 20     }
// 21     return __get_data();
// 22 };
TWL_SCRIPT(__input_class_gamepad_motion___tick)
{
    frame.Line(2);
    const bool suppressed = bool(GetGlobal(n___input_cleared)) || !Call(twl_Script_input_window_has_focus, self, other);
    frame.Line(3);
    const Value inputFrame = GetGlobal(n___input_frame);
    const Value motionFrame = Get(self, n___motion_frame);
    if (!suppressed && !inputFrame.IsUndefined() && !motionFrame.IsUndefined() && inputFrame <= motionFrame)
        return CallOwn(self, n___get_data);
    frame.Line(4);
    CallOwn(self, n___clear);
    frame.Line(5);
    if (suppressed) return CallOwn(self, n___get_data);
    frame.Line(6);
    Set(self, n___motion_frame, inputFrame);
    frame.Line(7);
    if (!OsTypeIs(kOsWindows, kOsLinux)) return Undefined();
    frame.Line(8);
    const Value gamepad = GamepadInSlot(self, other, Get(self, n___index));
    frame.Line(9);
    if (!gamepad.IsUndefined()) {
        const Value handle = Get(gamepad, n___steam_handle);
        if (Call(f_is_numeric, self, other, handle)) {
            frame.Line(10);
            const Value data = CallSteam(self, other, n_steam_input_get_motion_data, handle);
            frame.Line(11);
            if (!Call(f_is_struct, self, other, data)) return Undefined();
            frame.Line(12);
            Set(self, n___accel_x, Get(data, n_pos_accel_x) / Real(kAccelerationScale));
            frame.Line(13);
            Set(self, n___accel_y, Real(0) - Get(data, n_pos_accel_y) / Real(kAccelerationScale));
            frame.Line(14);
            Set(self, n___accel_z, Real(0) - Get(data, n_pos_accel_z) / Real(kAccelerationScale));
            frame.Line(16);
            const Value divisor = Real(DoubleRotationScale(gamepad) ? 2 * kRotationScale : kRotationScale);
            frame.Line(17);
            Set(self, n___gyro_x, Get(data, n_rot_vel_x) / divisor);
            frame.Line(18);
            Set(self, n___gyro_y, Real(0) - Get(data, n_rot_vel_z) / divisor);
            frame.Line(19);
            Set(self, n___gyro_z, Real(0) - Get(data, n_rot_vel_y) / divisor);
        }
    }
    frame.Line(21);
    return CallOwn(self, n___get_data);
}

//  1 function __input_class_gamepad_motion(_gamepad_index = undefined) constructor {
//  2     static __motion_data = {};
//  3     static __tick = function() { ... };
//  4     static __clear = function() { ... };
//  5     static __get_data = function() { ... };
//  6     __motion_frame = -infinity;
//  7     __index = _gamepad_index;
//  8     __clear();
//  9 }
TWL_CONSTRUCTOR(__input_class_gamepad_motion)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(frame.Statics(), n___motion_data, Struct({}));
        frame.Line(3);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(6);
    Set(self, n___motion_frame, Real(-kInfinity));
    frame.Line(7);
    Set(self, n___index, frame.Arg(0));
    frame.Line(8);
    CallOwn(self, n___clear);
    return Undefined();
}
