// input_gyro_params_set: any of a player's (player 0 by default; all, -3, for every player in
// order) gyro axes, sensitivities and gyro gamepad; an undefined argument leaves its setting.
// The player index comes before the gamepad.

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_gyro_params_set(_axis_x = undefined, _axis_y = undefined, _sensitivity_x = undefined, _sensitivity_y = undefined, _player_index = 0, _gamepad = undefined) {
//  2     if (_player_index == all) {
//  3         var _i = 0; repeat(INPUT_MAX_PLAYERS) { input_gyro_params_set(_axis_x, _axis_y, _sensitivity_x, _sensitivity_y, _i, _gamepad); ++_i; }
//  4         return;
//  5     }
//  6     __INPUT_VERIFY_PLAYER_INDEX
//  7     with (global.__input_players[_player_index]) {
//  8         if (_gamepad != undefined) __gyro_gamepad = _gamepad;
//  9         if (_axis_x != undefined) __gyro_axis_x = _axis_x;
// 10         if (_axis_y != undefined) __gyro_axis_y = _axis_y;
// 11         if (_sensitivity_x != undefined) __gyro_sensitivity_x = _sensitivity_x;
// 12         if (_sensitivity_y != undefined) __gyro_sensitivity_y = _sensitivity_y;
// 13     }
// 14 }
TWL_SCRIPT(input_gyro_params_set)
{
    const Value playerIndex = PlayerIndexOrFirst(frame.Arg(4));
    const Value gamepad = frame.Arg(5);
    frame.Line(2);
    if (playerIndex == Real(kAll)) {
        frame.Line(3);
        const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
        for (int32_t i = 0; i < count; ++i)
            Call(twl_Script_input_gyro_params_set, self, other, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3),
                 Real(i), gamepad);
        return Undefined();
    }
    frame.Line(6);
    if (PlayerIndexRefused(self, other, playerIndex)) return Undefined();
    frame.Line(7);
    const Value player = PlayerAt(playerIndex);
    const std::pair<Value, const Name*> settings[] = {
        {gamepad, &n___gyro_gamepad},
        {frame.Arg(0), &n___gyro_axis_x},
        {frame.Arg(1), &n___gyro_axis_y},
        {frame.Arg(2), &n___gyro_sensitivity_x},
        {frame.Arg(3), &n___gyro_sensitivity_y},
    };
    int32_t line = 8;
    for (const auto& [value, member] : settings) {
        frame.Line(line++);
        if (!value.IsUndefined()) Set(player, *member, value);
    }
    return Undefined();
}
