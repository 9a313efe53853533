// The player's motion and gyro: the motion data of the gamepad the player's motion comes from (in
// the mixed mode without a chosen pad, the sum over every pad with a motion reader, one struct
// shared by all players), and switching gyro aiming, which measures the extent the gyro's cursor
// moves over in the cursor's coordinate space.

#include "inputlib/cursor/InputCursor.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

const Name* const kMotionMembers[] = {&n_acceleration_x,     &n_acceleration_y,     &n_acceleration_z,
                                      &n_angular_velocity_x, &n_angular_velocity_y, &n_angular_velocity_z};

// The motion reader of the slot's gamepad, or undefined.
Value MotionOf(PTObjectBase* self, PTObjectBase* other, const Value& slot)
{
    const Value gamepad = GamepadInSlot(self, other, slot);
    if (gamepad.IsUndefined()) return Undefined();
    const Value motion = Call(f_variable_struct_get, self, other, gamepad, String(n___motion.Text()));
    return Call(f_is_struct, self, other, motion) ? motion : Undefined();
}

} // namespace

//  1 static __motion_data_get = function() {
//  2     if ((global.__input_source_mode == INPUT_SOURCE_MODE.MIXED) && (__gyro_gamepad == undefined)) {
//  3         static __mixed_motion = {};
//  4         __mixed_motion.acceleration_x = 0; __mixed_motion.acceleration_y = 0; __mixed_motion.acceleration_z = 0;
//  5         __mixed_motion.angular_velocity_x = 0; __mixed_motion.angular_velocity_y = 0; __mixed_motion.angular_velocity_z = 0;
//  6         var _names = variable_struct_get_names(__mixed_motion);
//  7         var _found = false;
//  8         var _g = 0;
//  9         repeat(array_length(global.__input_gamepads)) {
// 10             var _gamepad = global.__input_gamepads[_g];
// 11             if (is_struct(_gamepad) && is_struct(_gamepad.__motion)) {
// 12                 _found = true;
// 13                 var _data = _gamepad.__motion.__tick();
// 14                 var _n = 0; repeat(array_length(_names)) { __mixed_motion[$ _names[_n]] += _data[$ _names[_n]]; ++_n; }
// 15             }
// 16             ++_g;
// 17         }
// 18         if (!_found) __mixed_motion.acceleration_y = -1;
// 19         return __mixed_motion;
// 20     }
// 21     var _gamepad = __gyro_gamepad;
// 22     if ((global.__input_source_mode != INPUT_SOURCE_MODE.MULTIDEVICE) || (__gyro_gamepad == undefined)) _gamepad = __source_get_gamepad();
// 23     if ((_gamepad < 0) || !is_struct(global.__input_gamepads[_gamepad]) || !is_struct(global.__input_gamepads[_gamepad].__motion)) return undefined;
// 24     return global.__input_gamepads[_gamepad].__motion.__tick();
// 25 };
// Line 23 also answers undefined for a chosen slot past the gamepad array, which the array read
// refused.
TWL_SCRIPT(__input_class_player___motion_data_get)
{
    const Value mode = GetGlobal(n___input_source_mode);
    const Value gyroGamepad = Get(self, n___gyro_gamepad);
    frame.Line(2);
    if (QuietEqual(mode, Int64(kSourceModeMixed)) && gyroGamepad.IsUndefined()) {
        frame.Line(3);
        const Value statics = frame.Statics();
        if (!ExistsByName(statics, String(n___mixed_motion.Text()))) Set(statics, n___mixed_motion, Struct({}));
        const Value mixed = Get(statics, n___mixed_motion);
        frame.Line(4);
        for (const Name* member : kMotionMembers) Set(mixed, *member, Real(0));
        frame.Line(6);
        const Value names = Call(f_variable_struct_get_names, self, other, mixed);
        const int32_t nameCount = Call(f_array_length, self, other, names).ToInt32();
        bool found = false;
        frame.Line(9);
        const Value gamepads = GetGlobal(n___input_gamepads);
        const int32_t count = Call(f_array_length, self, other, gamepads).ToInt32();
        for (int32_t g = 0; g < count; ++g) {
            frame.Line(11);
            const Value motion = MotionOf(self, other, Real(g));
            if (motion.IsUndefined()) continue;
            frame.Line(12);
            found = true;
            frame.Line(13);
            const Value data = CallMember(motion, n___tick, self);
            frame.Line(14);
            for (int32_t n = 0; n < nameCount; ++n) {
                const Value name = names.At(n);
                SetByName(mixed, name, GetByName(mixed, name) + GetByName(data, name));
            }
        }
        frame.Line(18);
        if (!found) Set(mixed, n_acceleration_y, Real(-1));
        frame.Line(19);
        return mixed;
    }
    frame.Line(21);
    Value slot = gyroGamepad;
    frame.Line(22);
    if (!QuietEqual(mode, Int64(kSourceModeMultidevice)) || gyroGamepad.IsUndefined())
        slot = CallOwn(self, n___source_get_gamepad);
    frame.Line(23);
    const Value motion = MotionOf(self, other, slot);
    if (motion.IsUndefined()) return Undefined();
    frame.Line(24);
    return CallMember(motion, n___tick, self);
}

//  1 static __gyro_enabled_set = function(_state) {
//  2     if (_state) {
//  3         __gyro_screen_width = display_get_width();
//  4         __gyro_screen_height = display_get_height();
//  5         switch (global.__input_pointer_coord_space) {
//  6             case INPUT_COORD_SPACE.ROOM:
//  7                 if (view_enabled && view_visible[0]) {
//  8                     var _camera = view_camera[0];
//  9                     __gyro_screen_width = camera_get_view_width(_camera);
// 10                     __gyro_screen_height = camera_get_view_height(_camera);
// 11                 } else {
// 12                     __gyro_screen_width = room_width;
// 13                     __gyro_screen_height = room_height;
// 14                 }
// 15             break;
// 16             case INPUT_COORD_SPACE.GUI:
// 17                 __gyro_screen_width = display_get_gui_width();
// 18                 __gyro_screen_height = display_get_gui_height();
// 19             break;
// 20             case INPUT_COORD_SPACE.DEVICE:
// 21                 if ((os_type != 15) && (os_type != 23) && (os_type != 14) && (os_type != 22) && (os_type != 21)) {
// 22                     __gyro_screen_width = window_get_width();
// 23                     __gyro_screen_height = window_get_height();
// 24                 }
// 25             break;
// 26         }
// 27     }
// 28     __gyro_enabled = _state;
// 29 };
TWL_SCRIPT(__input_class_player___gyro_enabled_set)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    if (state) {
        frame.Line(3);
        Set(self, n___gyro_screen_width, Call(f_display_get_width, self, other));
        frame.Line(4);
        Set(self, n___gyro_screen_height, Call(f_display_get_height, self, other));
        frame.Line(5);
        const Value space = GetGlobal(n___input_pointer_coord_space);
        if (QuietEqual(space, Int64(kCoordSpaceRoom))) {
            frame.Line(7);
            if (GetGlobal(n_view_enabled) && GetGlobal(n_view_visible)) {
                frame.Line(8);
                const Value camera = GetGlobal(n_view_camera);
                frame.Line(9);
                Set(self, n___gyro_screen_width, Call(f_camera_get_view_width, self, other, camera));
                frame.Line(10);
                Set(self, n___gyro_screen_height, Call(f_camera_get_view_height, self, other, camera));
            } else {
                frame.Line(12);
                Set(self, n___gyro_screen_width, GetGlobal(n_room_width));
                frame.Line(13);
                Set(self, n___gyro_screen_height, GetGlobal(n_room_height));
            }
        } else if (QuietEqual(space, Int64(kCoordSpaceGui))) {
            frame.Line(17);
            Set(self, n___gyro_screen_width, Call(f_display_get_gui_width, self, other));
            frame.Line(18);
            Set(self, n___gyro_screen_height, Call(f_display_get_gui_height, self, other));
        } else if (QuietEqual(space, Int64(kCoordSpaceDevice))) {
            frame.Line(21);
            if (!OsTypeIs(15, 23, 14, 22, 21)) {
                frame.Line(22);
                Set(self, n___gyro_screen_width, Call(f_window_get_width, self, other));
                frame.Line(23);
                Set(self, n___gyro_screen_height, Call(f_window_get_height, self, other));
            }
        }
    }
    frame.Line(28);
    Set(self, n___gyro_enabled, state);
    return Undefined();
}
