// draw_set_colour, draw_set_alpha and their getters.
#include "draw/DrawBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "gfx/DrawState.h"

namespace {

TWL_BUILTIN(F_DrawSetColour)
{
    // Goes through a signed integer, so a negative colour keeps its bit pattern.
    GR_Draw_SetColour(uint32_t(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_DrawSetAlpha)
{
    GR_Draw_SetAlpha(PTGetFloat(args, 0));
}

TWL_BUILTIN(F_DrawGetColour)
{
    // The mask drops the top byte, so scripts read back only the three channels: a stored
    // 0xFF0000FF reads as 255.
    RValue_MakeReal(result, double(GR_Draw_GetColour() & 0xFFFFFF));
}

TWL_BUILTIN(F_DrawGetAlpha)
{
    RValue_MakeReal(result, double(GR_Draw_GetAlpha()));
}

// Colour names come in both spellings, each pair sharing one function.
const BuiltinFunctionRow kRows[] = {
    {"draw_set_color", F_DrawSetColour, 1, 0},  {"draw_set_colour", F_DrawSetColour, 1, 0},
    {"draw_set_alpha", F_DrawSetAlpha, 1, 0},   {"draw_get_color", F_DrawGetColour, 0, 0},
    {"draw_get_colour", F_DrawGetColour, 0, 0}, {"draw_get_alpha", F_DrawGetAlpha, 0, 0},
};

} // namespace

void RegisterDrawColourFunctions()
{
    Function_AddTable(kRows);
}
