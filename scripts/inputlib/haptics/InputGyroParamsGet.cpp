// input_gyro_params_get: a player's (player 0 by default) gyro axes, sensitivities and gyro
// gamepad, in one struct the library keeps and fills again on every call, for any player.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gyro_params_get(_player_index = 0) {
//  2     static _params = {};
//  3     __INPUT_VERIFY_PLAYER_INDEX
//  4     with (global.__input_players[_player_index]) {
//  5         _params.axis_x = __gyro_axis_x;
//  6         _params.axis_y = __gyro_axis_y;
//  7         _params.sensitivity_x = __gyro_sensitivity_x;
//  8         _params.sensitivity_y = __gyro_sensitivity_y;
//  9         _params.gamepad = __gyro_gamepad;
// 10     }
// 11     return _params;
// 12 }
TWL_SCRIPT(input_gyro_params_get)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(0));
    frame.Line(2);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) Set(statics, n__params, Struct({}));
    const Value params = Get(statics, n__params);
    frame.Line(3);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(4);
    const Value player = PlayerAt(playerIndex);
    frame.Line(5);
    Set(params, n_axis_x, Get(player, n___gyro_axis_x));
    frame.Line(6);
    Set(params, n_axis_y, Get(player, n___gyro_axis_y));
    frame.Line(7);
    Set(params, n_sensitivity_x, Get(player, n___gyro_sensitivity_x));
    frame.Line(8);
    Set(params, n_sensitivity_y, Get(player, n___gyro_sensitivity_y));
    frame.Line(9);
    Set(params, n_gamepad, Get(player, n___gyro_gamepad));
    frame.Line(11);
    return params;
}
