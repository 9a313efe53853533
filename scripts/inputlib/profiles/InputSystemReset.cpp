// input_system_reset: every player back to its default settings (profiles, thresholds, vibration,
// gyro); the accessibility and mouse-capture settings and the trigger-effect strengths stay.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_system_reset() {
//  2     var _p = 0; repeat(INPUT_MAX_PLAYERS) { input_player_reset(_p); ++_p; }
//  3 }
TWL_SCRIPT(input_system_reset)
{
    frame.Line(2);
    const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < count; ++p) Call(twl_Script_input_player_reset, self, other, Real(p));
    return Undefined();
}
