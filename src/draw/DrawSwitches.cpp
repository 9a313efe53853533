// The drawing switches: drawing enabled, vector-sprite antialiasing, corner ids.
#include "draw/DrawBuiltins.h"

#include <algorithm>
#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "draw/DrawShapes.h"
#include "draw/PrimitiveBuilder.h"
#include "gfx/DrawState.h"
#include "skeleton/VectorSprite.h"

namespace {

// The initialisers are the start-up state: Draw_ResetState assigns a fresh Switches, so a new
// switch needs its default here to be reset.
struct Switches {
    bool drawingEnabled = true;
    bool swfAAEnabled = true;
    float swfAALevel = 1.0f;
};
Switches s_switches;

TWL_BUILTIN(F_ShaderEnableCornerId)
{
    GR_Draw_SetCornerIdMode(PTGetBool(args, 0));
}

TWL_BUILTIN(F_DrawEnableSwfAA)
{
    s_switches.swfAAEnabled = PTGetBool(args, 0);
    // The renderer reads its own settings object, so each setter writes the value twice: here for
    // it and in s_switches for the getters.
    VectorDraw_Settings().antialias = s_switches.swfAAEnabled;
}

TWL_BUILTIN(F_DrawSetSwfAALevel)
{
    const float level = PTGetFloat(args, 0);
    // NaN is tested first because std::clamp would hand it back unchanged, as its comparisons with
    // NaN are all false. So 1.5 becomes 1, -2 becomes 0 and NaN becomes 0.
    s_switches.swfAALevel = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    VectorDraw_Settings().level = s_switches.swfAALevel;
}

TWL_BUILTIN(F_DrawGetSwfAALevel)
{
    // Reports the level as stored after clamping, so a script that set 3 reads back 1.
    RValue_MakeReal(result, double(s_switches.swfAALevel));
}

const BuiltinFunctionRow kVectorSpriteRows[] = {
    {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1, 0},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1, 0},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0, 0},
};

} // namespace

TWL_BUILTIN(F_DrawEnableDrawEvent)
{
    s_switches.drawingEnabled = PTGetBool(args, 0);
}

void RegisterCornerIdFunction()
{
    Function_Add("shader_enable_corner_id", F_ShaderEnableCornerId, 1, 0);
}

void RegisterVectorSpriteSwitchFunctions()
{
    Function_AddTable(kVectorSpriteRows);
}

bool Draw_DrawingEnabled()
{
    return s_switches.drawingEnabled;
}

// Writes the same flag as the script function F_DrawEnableDrawEvent, so the later of the two calls
// wins.
void Draw_SetDrawingEnabled(bool enabled)
{
    s_switches.drawingEnabled = enabled;
}

bool Draw_SwfAAEnabled()
{
    return s_switches.swfAAEnabled;
}

float Draw_SwfAALevel()
{
    return s_switches.swfAALevel;
}

void Draw_ResetState()
{
    s_switches = Switches{};
    GR_Draw_ResetColourState();
    GR_Draw_InitCircleTable();
    GR_Primitive_Reset();
}
