// Stand-in of the player's motion and gyro: no gamepad has motion data yet, and switching gyro
// aiming on measures the display, which is the extent in every coordinate space until the cursor
// and its spaces are built.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __motion_data_get = function() { return undefined; };
TWL_SCRIPT(__input_class_player___motion_data_get)
{
    return Undefined();
}

//  1 static __gyro_enabled_set = function(_state) {
//  2     if (_state) {
//  3         __gyro_screen_width = display_get_width();
//  4         __gyro_screen_height = display_get_height();
//  5     }
//  6     __gyro_enabled = _state;
//  7 };
TWL_SCRIPT(__input_class_player___gyro_enabled_set)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    if (state) {
        frame.Line(3);
        Set(self, n___gyro_screen_width, Call(f_display_get_width, self, other));
        frame.Line(4);
        Set(self, n___gyro_screen_height, Call(f_display_get_height, self, other));
    }
    frame.Line(6);
    Set(self, n___gyro_enabled, state);
    return Undefined();
}
