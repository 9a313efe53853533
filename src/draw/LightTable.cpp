// The light built-ins and the two light tables they write.
#include "draw/LightTable.h"

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/RenderState.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <cstddef>

namespace {

// Script calls arrive in the F_ functions, which check the argument count and index and then call
// the Lights_ setters. A setter writes the shader table in s_table and its fixed-function
// counterpart, then notifies gfx through GR_Lights_Changed or GR_SetLighting. The getters read
// s_table alone. Built-ins raise an error for a bad index, while the setters called directly just
// return, so both layers keep the light arrays from being indexed out of bounds.
constexpr float kByteToFloat = 0.003921569f;

ShaderLightTable s_table;

// Red sits in the lowest byte, so 0x0000FF gives about (1, 0, 0, 1). The top byte is ignored and
// the fourth component is full whatever the caller passed.
void ColourFloats(uint32_t colour, float out[4])
{
    out[0] = float(colour & 0xFF) * kByteToFloat;
    out[1] = float((colour >> 8) & 0xFF) * kByteToFloat;
    out[2] = float((colour >> 16) & 0xFF) * kByteToFloat;
    out[3] = 255.0f * kByteToFloat;
}

// Same channel order as ColourFloats, but by division and with a fourth component of exactly 1,
// for the fixed-function table.
void FixedColour(uint32_t colour, float out[4])
{
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

bool InRange(int index)
{
    return index >= 0 && index < kMaxLights;
}

// Raises the script error itself, so a caller only has to return when this gives false.
bool CheckIndex(int index)
{
    if (InRange(index)) return true;
    Error_RaiseMessage("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

// Rebuilds the script's integer from floats, first component in the lowest byte: (1, 0, 0, 1)
// becomes 0xFF0000FF.
uint32_t Packed(const float colour[4])
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) packed |= (uint32_t(int32_t(colour[i] * 255.0f)) & 0xFF) << (8 * i);
    return packed;
}

// A call without an argument turns lighting off.
TWL_BUILTIN(F_DrawSetLighting)
{
    Lights_SetLighting(argc >= 1 && PTGetBool(args, 0));
}

TWL_BUILTIN(F_DrawGetLighting)
{
    RValue_MakeReal(result, s_table.lighting ? 1.0 : 0.0);
}

// With too few arguments the call does nothing and raises no error; a bad index does raise one.
TWL_BUILTIN(F_DrawLightDefineDirection)
{
    if (argc < 5) return;
    const int index = PTGetInt32(args, 0);
    if (!CheckIndex(index)) return;
    Lights_DefineDirection(index, PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3),
                           uint32_t(PTGetInt32(args, 4)));
}

TWL_BUILTIN(F_DrawLightDefinePoint)
{
    if (argc < 6) return;
    const int index = PTGetInt32(args, 0);
    if (!CheckIndex(index)) return;
    Lights_DefinePoint(index, PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4),
                       uint32_t(PTGetInt32(args, 5)));
}

TWL_BUILTIN(F_DrawLightEnable)
{
    if (argc < 2) return;
    const int index = PTGetInt32(args, 0);
    if (!CheckIndex(index)) return;
    Lights_Enable(index, PTGetBool(args, 1));
}

TWL_BUILTIN(F_DrawLightDefineAmbient)
{
    if (argc >= 1) Lights_SetAmbient(uint32_t(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_DrawLightGetAmbient)
{
    RValue_MakeReal(result, double(s_table.ambient));
}

// Returns seven reals: enable, kind, the four vector components and the packed colour.
TWL_BUILTIN(F_DrawLightGet)
{
    if (argc != 1) {
        Error_RaiseMessage("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int index = PTGetInt32(args, 0);
    if (!InRange(index)) {
        Error_RaiseMessage("draw_light_get() - light index out of range");
        return;
    }
    const ShaderLight& light = s_table.lights[index];
    // A definition zeroes the vector of the other kind, so the kind has to choose which one is
    // returned.
    const float* vector = light.kind == eLightPoint ? light.posRange : light.direction;
    CreateArrayOfReals(result, 7, double(light.enable), double(light.kind), double(vector[0]), double(vector[1]),
                       double(vector[2]), double(vector[3]), double(Packed(light.colour)));
}

// Rows are added in this order and function ids are table positions, so new rows must not shift
// existing ones.
const BuiltinFunctionRow kLightFunctions[] = {
    {"draw_light_define_ambient", F_DrawLightDefineAmbient, 1, 0},
    {"draw_light_define_direction", F_DrawLightDefineDirection, 5, 0},
    {"draw_light_define_point", F_DrawLightDefinePoint, 6, 0},
    {"draw_light_enable", F_DrawLightEnable, 2, 0},
    {"draw_set_lighting", F_DrawSetLighting, 1, 0},
    {"draw_light_get_ambient", F_DrawLightGetAmbient, 0, 0},
    {"draw_light_get", F_DrawLightGet, 1, 0},
    {"draw_get_lighting", F_DrawGetLighting, 0, 0},
};

} // namespace

const ShaderLightTable& Lights_ShaderTable()
{
    return s_table;
}

// The two tables hold opposite signs: (3, 4, 0) has length 5, so the fixed table gets (0.6, 0.8,
// 0) and the shader table (-0.6, -0.8, 0, 1). The enable state is left alone, so a light still
// needs Lights_Enable.
void Lights_DefineDirection(int index, float x, float y, float z, uint32_t colour)
{
    if (!InRange(index)) return;
    colour |= 0xFF000000u;
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero direction stays zero rather than becoming NaN.
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    const float n[3] = {x * scale, y * scale, z * scale};
    ShaderLight& light = s_table.lights[index];
    light.kind = eLightDirectional;
    const float direction[4] = {-n[0], -n[1], -n[2], 1.0f};
    std::memcpy(light.direction, direction, sizeof direction);
    std::memset(light.posRange, 0, sizeof light.posRange);
    ColourFloats(colour, light.colour);
    Light& fixed = g_Lights[index];
    fixed.kind = eLightDirectional;
    std::memcpy(fixed.posdir, n, sizeof n);
    FixedColour(colour, fixed.colour);
    GR_Lights_Changed();
}

// The position is stored as given in both tables, with no sign change or scaling. Like a
// direction, this redefines the light without enabling it.
void Lights_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour)
{
    if (!InRange(index)) return;
    colour |= 0xFF000000u;
    ShaderLight& light = s_table.lights[index];
    light.kind = eLightPoint;
    std::memset(light.direction, 0, sizeof light.direction);
    const float posRange[4] = {x, y, z, range};
    std::memcpy(light.posRange, posRange, sizeof posRange);
    ColourFloats(colour, light.colour);
    Light& fixed = g_Lights[index];
    fixed.kind = eLightPoint;
    fixed.posdir[0] = x;
    fixed.posdir[1] = y;
    fixed.posdir[2] = z;
    fixed.range = range;
    FixedColour(colour, fixed.colour);
    GR_Lights_Changed();
}

// Kind, vectors and colour are kept, so a light can be switched off and on without being defined
// again.
void Lights_Enable(int index, bool on)
{
    if (!InRange(index)) return;
    s_table.lights[index].enable = on ? 1.0f : 0.0f;
    g_Lights[index].enabled = on;
    GR_Lights_Changed();
}

// The shader table keeps the integer unchanged, top byte included, so draw_light_get_ambient
// returns what was set. The fixed colour drops that byte and uses 1.
void Lights_SetAmbient(uint32_t colour)
{
    s_table.ambient = colour;
    FixedColour(colour, g_AmbientColour);
    GR_Lights_Changed();
}

void Lights_SetLighting(bool on)
{
    s_table.lighting = on;
    GR_SetLighting(on);
}

void Lights_Reset()
{
    s_table = ShaderLightTable{};
    // Assigning fresh values restores the member defaults and so clears definitions and enable
    // flags together.
    for (Light& light : g_Lights) light = Light{};
    const float ambient[4] = {0, 0, 0, 1};
    std::memcpy(g_AmbientColour, ambient, sizeof ambient);
    GR_Lights_Changed();
}

const BuiltinFunctionRow* Lights_BuiltinRows(size_t* count)
{
    *count = std::size(kLightFunctions);
    return kLightFunctions;
}
