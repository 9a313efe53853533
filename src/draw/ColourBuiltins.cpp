// The colour helpers of scripts: making colours from channels or hue, saturation and value,
// reading them back, and merging two.
#include "draw/SpriteDrawBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/Colour.h"

namespace {

// The cast keeps the bit pattern of a negative number, so the shifts in the getters bring in zeros
// and each channel still reads as 0 to 255.
uint32_t ColourArgument(const RValue* args, int index)
{
    return uint32_t(PTGetInt32(args, index));
}

void Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

// Converts argument 0 afresh for each getter; bits above the low 24 do not affect the result.
ColourHSV HsvOf(const RValue* args)
{
    ColourHSV hsv;
    hsv.FromRGB(ColourArgument(args, 0));
    return hsv;
}

TWL_BUILTIN(F_MakeColourRgb)
{
    // Neither clamped nor masked; unsigned so that a wrap is defined.
    const uint32_t red = ColourArgument(args, 0);
    const uint32_t green = ColourArgument(args, 1);
    const uint32_t blue = ColourArgument(args, 2);
    // An oversized channel carries into the next: red 256 alone gives 256, which reads back as
    // green 1. The signed cast makes a sum with the top bit set negative, so blue 32768 alone
    // gives -2147483648.
    Real(result, double(int32_t(red + green * 256u + blue * 65536u)));
}

TWL_BUILTIN(F_MakeColourHsv)
{
    ColourHSV hsv;
    // Unlike the channels of F_MakeColourRgb, these are clamped to 0 to 255 by Set, with NaN as 0,
    // so the packed result stays within 24 bits.
    hsv.Set(PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetFloat(args, 2));
    Real(result, double(hsv.ToRGB()));
}

TWL_BUILTIN(F_ColourGetRed)
{
    Real(result, double(ColourArgument(args, 0) & 255));
}

TWL_BUILTIN(F_ColourGetGreen)
{
    Real(result, double((ColourArgument(args, 0) >> 8) & 255));
}

TWL_BUILTIN(F_ColourGetBlue)
{
    Real(result, double((ColourArgument(args, 0) >> 16) & 255));
}

TWL_BUILTIN(F_ColourGetHue)
{
    // The hue is on the 0 to 255 scale and keeps its fraction: pure green, at 120 degrees, reads
    // as 85.
    Real(result, double(HsvOf(args).hue));
}

TWL_BUILTIN(F_ColourGetSaturation)
{
    Real(result, double(HsvOf(args).saturation));
}

TWL_BUILTIN(F_ColourGetValue)
{
    Real(result, double(HsvOf(args).value));
}

TWL_BUILTIN(F_MergeColour)
{
    // Amount 0 gives the first colour and 1 the second, without their top bytes. Black and white
    // at 0.5 give 127.5 per channel, rounded to even as 128.
    Real(result, double(MergeColour(ColourArgument(args, 0), ColourArgument(args, 1), PTGetFloat(args, 2))));
}

// Both spellings of a name share one function, and the number after it matches the arguments that
// function reads; keep these in step.
const BuiltinFunctionRow kRows[] = {
    {"make_color_rgb", F_MakeColourRgb, 3, 0},
    {"make_colour_rgb", F_MakeColourRgb, 3, 0},
    {"make_color_hsv", F_MakeColourHsv, 3, 0},
    {"make_colour_hsv", F_MakeColourHsv, 3, 0},
    {"color_get_red", F_ColourGetRed, 1, 0},
    {"colour_get_red", F_ColourGetRed, 1, 0},
    {"color_get_green", F_ColourGetGreen, 1, 0},
    {"colour_get_green", F_ColourGetGreen, 1, 0},
    {"color_get_blue", F_ColourGetBlue, 1, 0},
    {"colour_get_blue", F_ColourGetBlue, 1, 0},
    {"color_get_hue", F_ColourGetHue, 1, 0},
    {"colour_get_hue", F_ColourGetHue, 1, 0},
    {"color_get_saturation", F_ColourGetSaturation, 1, 0},
    {"colour_get_saturation", F_ColourGetSaturation, 1, 0},
    {"color_get_value", F_ColourGetValue, 1, 0},
    {"colour_get_value", F_ColourGetValue, 1, 0},
    {"merge_color", F_MergeColour, 3, 0},
    {"merge_colour", F_MergeColour, 3, 0},
};

} // namespace

void RegisterColourFunctions()
{
    Function_AddTable(kRows);
}
