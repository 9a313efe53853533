#include "runner/builtins/GameSpeedBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/FrameClock.h"

namespace {

// game_get_speed(kind): kind 0 gives frames per second, any other kind microseconds per frame;
// 0 while the game clock is stopped (a rate not above 0).
TWL_BUILTIN(F_GameGetSpeed)
{
    const double fps = g_GameSpeed.fps;
    const int32_t kind = PTGetInt32(args, 0);
    RValue_MakeReal(result, fps <= 0.0 ? 0.0 : kind == 0 ? fps : 1000000.0 / fps);
}

const BuiltinFunctionRow kGameSpeedFunctions[] = {
    {"game_get_speed", F_GameGetSpeed, 2, 0},
};

} // namespace

void RegisterGameSpeedFunctions()
{
    Function_AddTable(kGameSpeedFunctions);
}
