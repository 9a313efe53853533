#include "runner/builtins/HighscoreBuiltins.h"

#include <string>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "font/Text.h"
#include "input/InputState.h"
#include "lib/Highscore.h"

namespace {

constexpr int32_t kNoSeparation = -1;
constexpr int32_t kNoWidthLimit = -1;

TWL_BUILTIN(F_ShowInfo)
{
    g_DebugConsole->Output("show_info(str) not supported\n");
    IO_ClearInput();
}

TWL_BUILTIN(F_LoadInfo)
{
    g_DebugConsole->Output("load_info(str) not supported\n");
    RValue_MakeReal(result, 0.0);
}

TWL_BUILTIN(F_HighscoreClear)
{
    Highscore_Clear();
}

TWL_BUILTIN(F_HighscoreAdd)
{
    Highscore_Add(PTGetString(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_HighscoreValue)
{
    RValue_MakeReal(result, double(Highscore_GetValue(PTGetInt32(args, 0))));
}

TWL_BUILTIN(F_HighscoreName)
{
    RValue_MakeString(result, Highscore_GetName(PTGetInt32(args, 0)));
}

// Ten rows from y1, a tenth of the height apart (whole pixels): the name at the left edge, the
// score ending at the right edge.
TWL_BUILTIN(F_DrawHighscore)
{
    const int32_t x1 = PTGetInt32(args, 0);
    const int32_t y1 = PTGetInt32(args, 1);
    const int32_t x2 = PTGetInt32(args, 2);
    const int32_t y2 = PTGetInt32(args, 3);
    const int64_t rowHeight = (int64_t(y2) - int64_t(y1)) / kHighscorePlaces;
    for (int place = 1; place <= kHighscorePlaces; ++place) {
        const float y = float(int64_t(y1) + rowHeight * (place - 1));
        Text_Draw(float(x1), y, Highscore_GetName(place), kNoSeparation, kNoWidthLimit);
        const std::string value = std::to_string(Highscore_GetValue(place));
        const int32_t width = Text_StringWidth(value.c_str(), kNoSeparation, kNoWidthLimit);
        Text_Draw(float(int64_t(x2) - width), y, value.c_str(), kNoSeparation, kNoWidthLimit);
    }
}

const BuiltinFunctionRow kHighscoreFunctions[] = {
    {"show_info", F_ShowInfo, 0, 0},
    {"load_info", F_LoadInfo, 1, 0},
    {"highscore_clear", F_HighscoreClear, 0, 0},
    {"highscore_add", F_HighscoreAdd, 2, 0},
    {"highscore_value", F_HighscoreValue, 1, 0},
    {"highscore_name", F_HighscoreName, 1, 0},
    {"draw_highscore", F_DrawHighscore, 4, 0},
};

} // namespace

void RegisterHighscoreFunctions()
{
    Function_AddTable(kHighscoreFunctions);
}
