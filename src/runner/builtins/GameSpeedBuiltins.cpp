#include "runner/builtins/GameSpeedBuiltins.h"

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/FrameClock.h"

namespace {

// game_set_speed(value, kind): kind 0 sets frames per second, kind 1 microseconds per frame, any
// other kind changes nothing; 0 stops the game clock whatever the kind. A value that is not a
// finite number changes nothing either: an infinite rate would make the clock's step endless.
TWL_BUILTIN(F_GameSetSpeed)
{
    const double value = PTGetReal(args, 0);
    const int32_t kind = PTGetInt32(args, 1);
    if (value < 0.0) return PTError("game_set_speed() - game time can't run backwards");
    if (!std::isfinite(value)) return;
    if (value == 0.0) return g_GameSpeed.Set(0.0);
    if (kind == 0) return g_GameSpeed.Set(value);
    if (kind == 1) g_GameSpeed.Set(1000000.0 / value);
}

// game_get_speed(kind): kind 0 gives frames per second, any other kind microseconds per frame;
// 0 while the game clock is stopped (a rate not above 0).
TWL_BUILTIN(F_GameGetSpeed)
{
    const double fps = g_GameSpeed.fps;
    const int32_t kind = PTGetInt32(args, 0);
    RValue_MakeReal(result, fps <= 0.0 ? 0.0 : kind == 0 ? fps : 1000000.0 / fps);
}

const BuiltinFunctionRow kGameSpeedFunctions[] = {
    {"game_set_speed", F_GameSetSpeed, 2, 0},
    {"game_get_speed", F_GameGetSpeed, 2, 0},
};

} // namespace

void RegisterGameSpeedFunctions()
{
    Function_AddTable(kGameSpeedFunctions);
}
