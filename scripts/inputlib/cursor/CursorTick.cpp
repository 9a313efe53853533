// The cursor's per-tick update (__tick), run by its player's tick after the verbs: it follows the
// mouse while its player has the mouse source, else moves by the gyro and the cursor verbs; then
// the elastic pulls it, a running translation drives it and the limit keeps it in, in that order,
// so the limit has the last word. The verb and elastic steps act once a tick, the gyro by the
// frame's real time, a translation by library ticks.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

// The angular velocity an axis number selects (0, 1 or 2); undefined for any other.
Value AngularVelocity(const Value& motion, const Value& axis)
{
    if (axis == Real(0)) return Get(motion, n_angular_velocity_x);
    if (axis == Real(1)) return Get(motion, n_angular_velocity_y);
    if (axis == Real(2)) return Get(motion, n_angular_velocity_z);
    return Undefined();
}

// One gyro step on an axis: a whole number of tenths.
Value GyroStep(PTObjectBase* self, PTObjectBase* other, const Value& rate, const Value& dt, const Value& extent,
               const Value& sensitivity)
{
    const Value ten = Real(10);
    return Call(f_round, self, other, rate * dt * extent * sensitivity * ten) / ten;
}

} // namespace

//  1 static __tick = function() {
//  2     __prev_x = __x;
//  3     __prev_y = __y;
//  4     var _has_mouse = __player.__source_contains(global.__input_source_mouse);
//  5     if ((global.__input_pointer_moved || __using_mouse) && _has_mouse && global.__input_mouse_allowed_on_platform) {
//  6         __using_mouse = true;
//  7         if (global.__input_mouse_capture) {
//  8             __x += global.__input_pointer_dx[__coord_space];
//  9             __y += global.__input_pointer_dy[__coord_space];
// 10         } else {
// 11             __x = global.__input_pointer_x[__coord_space];
// 12             __y = global.__input_pointer_y[__coord_space];
// 13         }
// 14     }
// 15     if (global.__input_cursor_verbs_valid && !(global.__input_pointer_moved && _has_mouse) && (is_numeric(__player.__rebind_state) && (__player.__rebind_state <= 0))) {
// 16         if (__player.__gyro_enabled) {
// 17             var _motion = __player.__motion_data_get();
// 18             if (is_struct(_motion)) {
// 19                 var _gx = <the angular velocity _motion holds about the axis __player.__gyro_axis_x: 0 x, 1 y, 2 z, else undefined>;
// 20                 var _gy = <likewise about __player.__gyro_axis_y>;
// 21                 var _dt = delta_time / 1000000;
// 22                 if (_gx != undefined) __x += round(_gx*_dt*__player.__gyro_screen_width*__player.__gyro_sensitivity_x*10)/10;
// 23                 if (_gy != undefined) __y += round(_gy*_dt*__player.__gyro_screen_height*__player.__gyro_sensitivity_y*10)/10;
// 24             }
// 25         }
// 26         var _xy = input_xy(INPUT_CURSOR_VERB_LEFT, INPUT_CURSOR_VERB_RIGHT, INPUT_CURSOR_VERB_UP, INPUT_CURSOR_VERB_DOWN, __player.__index, undefined);
// 27         if ((_xy.x != 0) || (_xy.y != 0)) {
// 28             __using_mouse = false;
// 29             __x += __speed*_xy.x;
// 30             __y += __speed*_xy.y;
// 31         }
// 32     }
// 33     if (is_numeric(__elastic_strength) && (__elastic_strength > 0) && !__using_mouse) {
// 34         __x += (__x - __prev_x) / __elastic_strength;
// 35         __y += (__y - __prev_y) / __elastic_strength;
// 36         __x = lerp(__x, __elastic_x, __elastic_strength);
// 37         __y = lerp(__y, __elastic_y, __elastic_strength);
// 38     }
// 39     if (__translation_active) {
// 40         var _t = clamp((__input_get_time() - __translation_start_time) / (__translation_end_time - __translation_start_time), 0, 1);
// 41         if (__translation_end_x != undefined) __x = lerp(__translation_start_x, __translation_end_x, _t);
// 42         if (__translation_end_y != undefined) __y = lerp(__translation_start_y, __translation_end_y, _t);
// 43         if (_t >= 1) {
// 44             __translation_active = false;
// 45             __translation_end_x = undefined;
// 46             __translation_end_y = undefined;
// 47         }
// 48     }
// 49     __limit();
// 50 };
TWL_SCRIPT(__input_class_cursor___tick)
{
    frame.Line(2);
    Set(self, n___prev_x, Get(self, n___x));
    frame.Line(3);
    Set(self, n___prev_y, Get(self, n___y));
    frame.Line(4);
    const Value player = Get(self, n___player);
    const bool hasMouse = bool(CallMember(player, n___source_contains, self, GetGlobal(n___input_source_mouse)));
    frame.Line(5);
    const bool pointerMoved = bool(GetGlobal(n___input_pointer_moved));
    if ((pointerMoved || bool(Get(self, n___using_mouse))) && hasMouse &&
        bool(GetGlobal(n___input_mouse_allowed_on_platform))) {
        frame.Line(6);
        Set(self, n___using_mouse, Bool(true));
        const int32_t space = Get(self, n___coord_space).ToInt32();
        frame.Line(7);
        if (GetGlobal(n___input_mouse_capture)) {
            frame.Line(8);
            Set(self, n___x, Get(self, n___x) + GetGlobal(n___input_pointer_dx).At(space));
            frame.Line(9);
            Set(self, n___y, Get(self, n___y) + GetGlobal(n___input_pointer_dy).At(space));
        } else {
            frame.Line(11);
            Set(self, n___x, GetGlobal(n___input_pointer_x).At(space));
            frame.Line(12);
            Set(self, n___y, GetGlobal(n___input_pointer_y).At(space));
        }
    }

    frame.Line(15);
    const Value rebindState = Get(player, n___rebind_state);
    if (GetGlobal(n___input_cursor_verbs_valid) && !(pointerMoved && hasMouse) &&
        bool(Call(f_is_numeric, self, other, rebindState)) && rebindState <= Real(0)) {
        frame.Line(16);
        if (Get(player, n___gyro_enabled)) {
            frame.Line(17);
            const Value motion = CallMember(player, n___motion_data_get, self);
            frame.Line(18);
            if (Call(f_is_struct, self, other, motion)) {
                frame.Line(19);
                const Value gx = AngularVelocity(motion, Get(player, n___gyro_axis_x));
                frame.Line(20);
                const Value gy = AngularVelocity(motion, Get(player, n___gyro_axis_y));
                frame.Line(21);
                const Value dt = GetInstanceFreeBuiltin(n_delta_time) / Real(1000000);
                frame.Line(22);
                if (!gx.IsUndefined())
                    Set(self, n___x,
                        Get(self, n___x) + GyroStep(self, other, gx, dt, Get(player, n___gyro_screen_width),
                                                    Get(player, n___gyro_sensitivity_x)));
                frame.Line(23);
                if (!gy.IsUndefined())
                    Set(self, n___y,
                        Get(self, n___y) + GyroStep(self, other, gy, dt, Get(player, n___gyro_screen_height),
                                                    Get(player, n___gyro_sensitivity_y)));
            }
        }
        frame.Line(26);
        const Value xy = Call(twl_Script_input_xy, self, other, INPUT_CURSOR_VERB_LEFT(), INPUT_CURSOR_VERB_RIGHT(),
                              INPUT_CURSOR_VERB_UP(), INPUT_CURSOR_VERB_DOWN(), Get(player, n___index), Undefined());
        frame.Line(27);
        const Value moveX = Get(xy, n_x);
        const Value moveY = Get(xy, n_y);
        if (moveX != Real(0) || moveY != Real(0)) {
            frame.Line(28);
            Set(self, n___using_mouse, Bool(false));
            const Value speed = Get(self, n___speed);
            frame.Line(29);
            Set(self, n___x, Get(self, n___x) + speed * moveX);
            frame.Line(30);
            Set(self, n___y, Get(self, n___y) + speed * moveY);
        }
    }

    frame.Line(33);
    const Value strength = Get(self, n___elastic_strength);
    if (ElasticActive(self, other, strength) && !Get(self, n___using_mouse)) {
        frame.Line(34);
        Set(self, n___x, Get(self, n___x) + (Get(self, n___x) - Get(self, n___prev_x)) / strength);
        frame.Line(35);
        Set(self, n___y, Get(self, n___y) + (Get(self, n___y) - Get(self, n___prev_y)) / strength);
        frame.Line(36);
        Set(self, n___x, Call(f_lerp, self, other, Get(self, n___x), Get(self, n___elastic_x), strength));
        frame.Line(37);
        Set(self, n___y, Call(f_lerp, self, other, Get(self, n___y), Get(self, n___elastic_y), strength));
    }

    frame.Line(39);
    if (Get(self, n___translation_active)) {
        frame.Line(40);
        const Value start = Get(self, n___translation_start_time);
        const Value t = Call(f_clamp, self, other,
                             (Call(twl_Script___input_get_time, self, other) - start) /
                                 (Get(self, n___translation_end_time) - start),
                             Real(0), Real(1));
        frame.Line(41);
        const Value endX = Get(self, n___translation_end_x);
        if (!endX.IsUndefined())
            Set(self, n___x, Call(f_lerp, self, other, Get(self, n___translation_start_x), endX, t));
        frame.Line(42);
        const Value endY = Get(self, n___translation_end_y);
        if (!endY.IsUndefined())
            Set(self, n___y, Call(f_lerp, self, other, Get(self, n___translation_start_y), endY, t));
        frame.Line(43);
        if (t >= Real(1)) {
            frame.Line(44);
            Set(self, n___translation_active, Bool(false));
            frame.Line(45);
            Set(self, n___translation_end_x, Undefined());
            frame.Line(46);
            Set(self, n___translation_end_y, Undefined());
        }
    }

    frame.Line(49);
    CallOwn(self, n___limit);
    return Undefined();
}
