// draw_text and its variants, string_width, string_height, the font and alignment state.
#include "font/TextBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "font/Text.h"

namespace {

// The text-drawing handlers below share one argument layout: x at index 0, y at 1 and the string
// at 2. Whatever a variant adds starts at index 3.
float X(const RValue* args)
{
    return PTGetFloat(args, 0);
}

float Y(const RValue* args)
{
    return PTGetFloat(args, 1);
}

// The number is read as a signed 32-bit integer and then reinterpreted as unsigned, so 0xBBGGRR
// values pass unchanged and -1 would become 0xFFFFFFFF.
uint32_t Colour(const RValue* args, int index)
{
    return uint32_t(PTGetInt32(args, index));
}

TWL_BUILTIN(F_DrawGetFont)
{
    RValue_MakeReal(result, double(Text_GetFont()));
}

TWL_BUILTIN(F_DrawSetFont)
{
    Text_SetFont(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_DrawGetHAlign)
{
    RValue_MakeReal(result, double(Text_GetHAlign()));
}

TWL_BUILTIN(F_DrawSetHAlign)
{
    Text_SetHAlign(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_DrawGetVAlign)
{
    RValue_MakeReal(result, double(Text_GetVAlign()));
}

TWL_BUILTIN(F_DrawSetVAlign)
{
    Text_SetVAlign(PTGetInt32(args, 0));
}

// The two -1 values choose the font's own line height and no wrapping, so just the line breaks in
// the string split it. The drawing forms without ext pass the same pair, which keeps the measured
// layout in step with what they draw before scaling.
TWL_BUILTIN(F_StringWidth)
{
    RValue_MakeReal(result, double(Text_StringWidth(PTGetString(args, 0), -1, -1)));
}

TWL_BUILTIN(F_StringHeight)
{
    RValue_MakeReal(result, double(Text_StringHeight(PTGetString(args, 0), -1, -1)));
}

// The order is string, separation, width. Passing -1 for both gives the same measurement as
// string_width.
TWL_BUILTIN(F_StringWidthExt)
{
    RValue_MakeReal(result, double(Text_StringWidth(PTGetString(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2))));
}

TWL_BUILTIN(F_StringHeightExt)
{
    RValue_MakeReal(result, double(Text_StringHeight(PTGetString(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2))));
}

TWL_BUILTIN(F_DrawText)
{
    Text_Draw(X(args), Y(args), PTGetString(args, 2), -1, -1);
}

TWL_BUILTIN(F_DrawTextExt)
{
    Text_Draw(X(args), Y(args), PTGetString(args, 2), PTGetInt32(args, 3), PTGetInt32(args, 4));
}

TWL_BUILTIN(F_DrawTextTransformed)
{
    Text_DrawTransformed(X(args), Y(args), PTGetString(args, 2), -1, -1, PTGetFloat(args, 3), PTGetFloat(args, 4),
                         PTGetFloat(args, 5));
}

// Separation and width sit at 3 and 4, which moves the scales and the angle two places along:
// xscale is argument 3 in F_DrawTextTransformed and argument 5 here.
TWL_BUILTIN(F_DrawTextExtTransformed)
{
    Text_DrawTransformed(X(args), Y(args), PTGetString(args, 2), PTGetInt32(args, 3), PTGetInt32(args, 4),
                         PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7));
}

TWL_BUILTIN(F_DrawTextColour)
{
    Text_DrawColour(X(args), Y(args), PTGetString(args, 2), -1, -1, Colour(args, 3), Colour(args, 4), Colour(args, 5),
                    Colour(args, 6), PTGetFloat(args, 7));
}

// The colours follow the transform and alpha comes last: 3 to 5 are the scales and angle, 6 to 9
// the four colours, 10 the alpha.
TWL_BUILTIN(F_DrawTextTransformedColour)
{
    Text_DrawTransformedColour(X(args), Y(args), PTGetString(args, 2), -1, -1, PTGetFloat(args, 3), PTGetFloat(args, 4),
                               PTGetFloat(args, 5), Colour(args, 6), Colour(args, 7), Colour(args, 8), Colour(args, 9),
                               PTGetFloat(args, 10));
}

TWL_BUILTIN(F_DrawTextExtColour)
{
    Text_DrawColour(X(args), Y(args), PTGetString(args, 2), PTGetInt32(args, 3), PTGetInt32(args, 4), Colour(args, 5),
                    Colour(args, 6), Colour(args, 7), Colour(args, 8), PTGetFloat(args, 9));
}

TWL_BUILTIN(F_DrawTextExtTransformedColour)
{
    Text_DrawTransformedColour(X(args), Y(args), PTGetString(args, 2), PTGetInt32(args, 3), PTGetInt32(args, 4),
                               PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7), Colour(args, 8),
                               Colour(args, 9), Colour(args, 10), Colour(args, 11), PTGetFloat(args, 12));
}

// The first number in a row has to match what its handler reads: F_DrawTextExtTransformedColour
// reads indexes 0 to 12, so its rows say 13. A change to a colour handler's arguments must reach
// both its color and its colour row.
const BuiltinFunctionRow kRows[] = {
    {"draw_get_font", F_DrawGetFont, 0, 0},
    {"draw_set_font", F_DrawSetFont, 1, 0},
    {"draw_get_halign", F_DrawGetHAlign, 0, 0},
    {"draw_set_halign", F_DrawSetHAlign, 1, 0},
    {"draw_get_valign", F_DrawGetVAlign, 0, 0},
    {"draw_set_valign", F_DrawSetVAlign, 1, 0},
    {"string_width", F_StringWidth, 1, 0},
    {"string_height", F_StringHeight, 1, 0},
    {"string_width_ext", F_StringWidthExt, 3, 0},
    {"string_height_ext", F_StringHeightExt, 3, 0},
    {"draw_text", F_DrawText, 3, 0},
    {"draw_text_ext", F_DrawTextExt, 5, 0},
    {"draw_text_transformed", F_DrawTextTransformed, 6, 0},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8, 0},
    {"draw_text_color", F_DrawTextColour, 8, 0},
    {"draw_text_colour", F_DrawTextColour, 8, 0},
    {"draw_text_transformed_color", F_DrawTextTransformedColour, 11, 0},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11, 0},
    {"draw_text_ext_color", F_DrawTextExtColour, 10, 0},
    {"draw_text_ext_colour", F_DrawTextExtColour, 10, 0},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13, 0},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13, 0},
};

} // namespace

// The handlers are local to this file, so this call is what publishes them. The table has static
// storage and stays valid after the call returns.
void RegisterTextFunctions()
{
    Function_AddTable(kRows);
}
