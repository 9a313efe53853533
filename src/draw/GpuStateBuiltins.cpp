// The gpu_set_* and gpu_get_* built-ins: validated front ends over the render-state manager,
// the state stack, and the whole state as a ds_map.
#include "draw/Graphics3D.h"

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/RenderState.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// Shared stage limit: the set-all built-ins loop up to it, the _ext built-ins and the map keys
// reject anything at or above it, and gpu_get_state writes one key per stage below it.
constexpr uint32_t kStages = kSamplerStages;

// The manager stores each state as 32 raw bits, so a float travels as its bit pattern, not as a
// rounded integer: 1.0f becomes 0x3F800000 (1065353216). Copying with memcpy avoids the undefined
// behaviour of reading a float through an integer pointer.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Exact inverse of FloatBits. It must be applied to the states stored through FloatBits and to no
// others: the integer 1 read this way would be a tiny denormal, not 1.0.
float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint32_t Get(int id)
{
    return g_RenderStateManager.GetRenderState(uint32_t(id));
}

void Set(int id, uint32_t value)
{
    g_RenderStateManager.SetRenderState(id, value);
}

// The arguments of a setter that takes n values or one array of them (at least n when
// atLeast). False after raising the count or the array message.
bool ValuesOrArray(int argc, RValue* args, int n, bool atLeast, const char* countMessage, const char* arrayMessage,
                   RValue* values)
{
    // A lone argument is always taken as the array form, so a single number fails with the array
    // message, not the count message. The null checks come before the length test because that
    // test reads through the pointer.
    if (argc == 1) {
        const RefDynamicArrayOfRValue* array = args[0].Kind() == VALUE_ARRAY ? args[0].AsArray() : nullptr;
        if (!array || !array->m_items || (atLeast ? array->m_length < n : array->m_length != n)) {
            Error_RaiseMessage(arrayMessage);
            return false;
        }
        // The caller's buffer must have room for n values. With atLeast, surplus items are
        // ignored: a three-item array given to gpu_set_blendmode_ext uses items 0 and 1.
        for (int i = 0; i < n; ++i) values[i] = array->m_items[i];
        return true;
    }
    if (argc != n) {
        Error_RaiseMessage(countMessage);
        return false;
    }
    for (int i = 0; i < n; ++i) values[i] = args[i];
    return true;
}

// ---- single render states ----

struct RenderSetter {
    // One row per setter that takes one value and writes one render state. With boolean set the
    // argument is reduced to 0 or 1 before storing; otherwise its 32-bit integer value is stored.
    const char* name;
    int id;
    bool boolean;
    const char* message;
};

#define TWL_TRUE_FALSE(name) name "() - wrong number of parameters (takes a single true\false parameter)"

// A row's position is the template index used in kGpuStateFunctions: gpu_set_cullmode is row 4 and
// is registered as F_RenderSetter<4>. Inserting or moving a row means renumbering those entries,
// since nothing checks that the names agree.
constexpr RenderSetter kRenderSetters[] = {
    {"gpu_set_blendenable", eRS_AlphaBlendEnable, false, TWL_TRUE_FALSE("gpu_set_blendenable")},
    {"gpu_set_ztestenable", eRS_ZEnable, false, TWL_TRUE_FALSE("gpu_set_ztestenable")},
    {"gpu_set_zfunc", eRS_ZFunc, false, "gpu_set_zfunc() - should be passed a single parameter"},
    {"gpu_set_zwriteenable", eRS_ZWriteEnable, true, TWL_TRUE_FALSE("gpu_set_zwriteenable")},
    {"gpu_set_cullmode", eRS_CullMode, false, "gpu_set_cullmode() - should be passed a single parameter"},
    {"gpu_set_alphatestenable", eRS_AlphaTestEnable, true, TWL_TRUE_FALSE("gpu_set_alphatestenable")},
    {"gpu_set_alphatestref", eRS_AlphaRef, false,
     "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
};

// One instantiation per row of kRenderSetters, so each built-in gets a plain function pointer of
// its own with its row fixed at compile time. The result is -1 on success as well as on a wrong
// count.
template <size_t I>
TWL_BUILTIN(F_RenderSetter)
{
    constexpr RenderSetter setter = kRenderSetters[I];
    RValue_MakeReal(result, -1.0);
    if (argc != 1) {
        Error_RaiseMessage(setter.message);
        return;
    }
    // The cast wraps negative integers modulo 2^32: -1 is stored as 4294967295, and a non-boolean
    // getter returns that positive number.
    Set(setter.id, setter.boolean ? uint32_t(PTGetBool(args, 0)) : uint32_t(PTGetInt32(args, 0)));
}

// Here boolean shapes the answer, not the stored value: a state holding 2 reads as 1 when it is
// set, and as 2 when it is not.
struct RenderGetter {
    const char* name;
    int id;
    bool boolean;
};

// Indexed by position like kRenderSetters, but with its own numbering: alphatestenable is row 5
// among the setters and row 9 here.
constexpr RenderGetter kRenderGetters[] = {
    {"gpu_get_blendenable", eRS_AlphaBlendEnable, true},
    {"gpu_get_ztestenable", eRS_ZEnable, true},
    {"gpu_get_zfunc", eRS_ZFunc, false},
    {"gpu_get_zwriteenable", eRS_ZWriteEnable, true},
    {"gpu_get_cullmode", eRS_CullMode, false},
    {"gpu_get_blendmode_src", eRS_SrcBlend, false},
    {"gpu_get_blendmode_dest", eRS_DestBlend, false},
    {"gpu_get_blendmode_srcalpha", eRS_SrcBlendAlpha, false},
    {"gpu_get_blendmode_destalpha", eRS_DestBlendAlpha, false},
    {"gpu_get_alphatestenable", eRS_AlphaTestEnable, true},
    {"gpu_get_alphatestref", eRS_AlphaRef, false},
};

// Guard shared by the getters that take nothing. It builds the message from the script name, as in
// "gpu_get_zfunc() - shouldn't take any arguments", and on false the caller returns with the
// fallback it has already put in the result.
bool NoArguments(int argc, const char* name, const char* tail = "arguments")
{
    if (argc == 0) return true;
    PTError("%s() - shouldn't take any %s", name, tail);
    return false;
}

template <size_t I>
TWL_BUILTIN(F_RenderGetter)
{
    constexpr RenderGetter getter = kRenderGetters[I];
    RValue_MakeReal(result, 0.0);
    if (!NoArguments(argc, getter.name)) return;
    const uint32_t value = Get(getter.id);
    result->SetReal(getter.boolean ? (value != 0 ? 1.0 : 0.0) : double(value));
}

// ---- fog, blend modes, colour mask ----

TWL_BUILTIN(F_GpuSetFog)
{
    RValue_MakeReal(result, -1.0);
    RValue v[4];
    if (!ValuesOrArray(argc, args, 4, false,
                       "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                       "gpu_set_fog() - invalid array (must be 4 values)", v))
        return;
    // Four values are required even to switch fog off, because the count is checked before the
    // enable flag is looked at.
    const bool enable = PTGetBool(v, 0);
    Set(eRS_FogEnable, enable);
    // Switching fog off leaves the colour, start and end as they were, so gpu_get_fog still
    // reports the previous ones.
    if (!enable) return;
    // The top byte is forced to 0xFF whatever the script passed: 0x0000FF is stored as 0xFF0000FF,
    // and gpu_get_fog returns it in that form, 4278190335.
    Set(eRS_FogColor, 0xFF000000u | uint32_t(PTGetInt32(v, 1)));
    Set(eRS_FogStart, FloatBits(PTGetFloat(v, 2)));
    Set(eRS_FogEnd, FloatBits(PTGetFloat(v, 3)));
}

TWL_BUILTIN(F_GpuGetFog)
{
    // Start and end go back through BitsFloat because the setter stored their bit patterns;
    // converting the raw integer would report a start of 1.0 as 1065353216.
    CreateArrayOfReals(result, 4, Get(eRS_FogEnable) != 0 ? 1.0 : 0.0, double(Get(eRS_FogColor)),
                       double(BitsFloat(Get(eRS_FogStart))), double(BitsFloat(Get(eRS_FogEnd))));
}

// Writes all five blend states together, so no blend setter leaves part of an earlier one behind.
// In particular, a plain blend mode after gpu_set_blendmode_ext_sepalpha clears the separate-alpha
// flag again.
void SetBlend(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separate)
{
    Set(eRS_SrcBlend, src);
    Set(eRS_DestBlend, dest);
    Set(eRS_SrcBlendAlpha, srcAlpha);
    Set(eRS_DestBlendAlpha, destAlpha);
    Set(eRS_SeparateAlphaBlendEnable, separate);
}

TWL_BUILTIN(F_GpuSetBlendmode)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 1) {
        Error_RaiseMessage("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    // Each mode is a fixed pair of factors, used for both colour and alpha. F_GpuGetBlendmode
    // matches the same pairs in reverse, so a change here must be made there too. Unlisted numbers
    // take the default pair: mode 7 is set as (5, 6) and reads back as 0.
    switch (PTGetInt32(args, 0)) {
    case 1:
        SetBlend(5, 2, 5, 2, false);
        break;
    case 2:
        SetBlend(5, 4, 5, 4, false);
        break;
    case 3:
        SetBlend(1, 4, 1, 4, false);
        break;
    default:
        SetBlend(5, 6, 5, 6, false);
    }
}

TWL_BUILTIN(F_GpuSetBlendmodeExt)
{
    RValue_MakeReal(result, -1.0);
    RValue v[2];
    if (argc != 1 && argc != 2) {
        Error_RaiseMessage("gpu_set_blendmode_ext() - should be passed two parameters");
        return;
    }
    if (!ValuesOrArray(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                       "gpu_set_blendmode_ext() - invalid array (must be 2 values)", v))
        return;
    const uint32_t src = uint32_t(PTGetInt32(v, 0)), dest = uint32_t(PTGetInt32(v, 1));
    // The colour factors are repeated for alpha, which lets gpu_get_blendmode recognise a pair it
    // knows: (5, 6) given here reads back as mode 0.
    SetBlend(src, dest, src, dest, false);
}

TWL_BUILTIN(F_GpuSetBlendmodeExtSepalpha)
{
    RValue_MakeReal(result, -1.0);
    RValue v[4];
    if (!ValuesOrArray(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                       "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", v))
        return;
    SetBlend(uint32_t(PTGetInt32(v, 0)), uint32_t(PTGetInt32(v, 1)), uint32_t(PTGetInt32(v, 2)),
             uint32_t(PTGetInt32(v, 3)), true);
}

TWL_BUILTIN(F_GpuSetColourWriteEnable)
{
    RValue_MakeReal(result, -1.0);
    RValue v[4];
    if (!ValuesOrArray(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                       "gpu_set_colourwriteenable() - invalid array (must be 4 values)", v))
        return;
    // Argument i controls bit i, and any non-zero number counts as on, fractions included. The
    // values (1, 0, 1, 1) give 1 + 4 + 8 = 13.
    uint32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (RValue_ToReal(&v[i]) != 0.0) mask |= 1u << i;
    Set(eRS_ColorWriteEnable, mask);
}

TWL_BUILTIN(F_GpuGetBlendmode)
{
    RValue_MakeReal(result, -1.0);
    if (!NoArguments(argc, "gpu_get_blendmode")) return;
    const uint32_t src = Get(eRS_SrcBlend), dest = Get(eRS_DestBlend);
    // A named mode uses the same factors for colour and alpha, so differing ones have no mode
    // number and the result stays -1. The separate-alpha flag is not consulted: (5, 6, 5, 6) set
    // through the sepalpha built-in still reads as mode 0.
    if (src != Get(eRS_SrcBlendAlpha) || dest != Get(eRS_DestBlendAlpha)) return;
    // The four pairs exclude one another, so at most one of these lines changes the result. A pair
    // outside them, such as (2, 3), leaves -1.
    if (src == 1 && dest == 4) result->SetReal(3);
    if (src == 5 && dest == 2) result->SetReal(1);
    if (src == 5 && dest == 4) result->SetReal(2);
    if (src == 5 && dest == 6) result->SetReal(0);
}

TWL_BUILTIN(F_GpuGetBlendmodeExt)
{
    RValue_MakeReal(result, -1.0);
    if (!NoArguments(argc, "gpu_get_blendmode_ext")) return;
    CreateArrayOfReals(result, 2, double(Get(eRS_SrcBlend)), double(Get(eRS_DestBlend)));
}

TWL_BUILTIN(F_GpuGetBlendmodeExtSepalpha)
{
    RValue_MakeReal(result, -1.0);
    if (!NoArguments(argc, "gpu_get_blendmode_ext_sepalpha")) return;
    CreateArrayOfReals(result, 4, double(Get(eRS_SrcBlend)), double(Get(eRS_DestBlend)), double(Get(eRS_SrcBlendAlpha)),
                       double(Get(eRS_DestBlendAlpha)));
}

TWL_BUILTIN(F_GpuGetColourWriteEnable)
{
    RValue_MakeReal(result, 0.0);
    if (!NoArguments(argc, "gpu_get_colorwriteenable_r")) return;
    const uint32_t mask = Get(eRS_ColorWriteEnable);
    // Unpacks the mask in the order the setter packed it: 13 comes back as [1, 0, 1, 1], ready to
    // be passed to the setter as an array.
    CreateArrayOfReals(result, 4, double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1),
                       double((mask >> 3) & 1));
}

// ---- samplers ----

enum class SamplerValue { Filter, Repeat, Int, Float, Aniso };

// One row serves both the all-stages built-in and its _ext form, hence the two messages. The value
// field chooses the conversion in SamplerValueOf.
struct SamplerSetter {
    const char* allMessage;
    const char* extMessage;
    uint32_t kind;
    bool pair; // kinds kind and kind + 1
    SamplerValue value;
};

// Position is the index for F_SamplerSetAll and F_SamplerSetExt, and kSamplerGetters keeps the
// same order, so index 3 is the mip bias in all four templates. Add new rows at the same place in
// both tables.
constexpr SamplerSetter kSamplerSetters[] = {
    {"gpu_set_texfilter() - should be passed a single parameter",
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", eSS_MagFilter, true,
     SamplerValue::Filter},
    {"gpu_set_texrepeat() - should be passed a single parameter",
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", eSS_AddressU, true,
     SamplerValue::Repeat},
    {"gpu_set_texmipfilter() - should be passed a single parameter",
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)", eSS_MipFilter, false,
     SamplerValue::Int},
    {"gpu_set_texmipbias() - should be passed a single parameter",
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)", eSS_MipBias, false,
     SamplerValue::Float},
    {"gpu_set_texminmip() - should be passed a single parameter",
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)", eSS_MinMip, false,
     SamplerValue::Float},
    {"gpu_set_texmaxmip() - should be passed a single parameter",
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)", eSS_MaxMip, false,
     SamplerValue::Float},
    {"gpu_set_texmaxaniso() - should be passed a single parameter",
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)", eSS_MaxAniso, false,
     SamplerValue::Aniso},
    {"gpu_set_texmipenable() - should be passed a single parameter",
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)", eSS_MipEnable, false,
     SamplerValue::Int},
};

// The value to store, or false when an anisotropy is out of range (reported, nothing set).
bool SamplerValueOf(const SamplerSetter& setter, RValue* value, uint32_t* out)
{
    // Filter and Repeat store opposite numbers for true: filter on is 1, repeat on is 0.
    // SamplerResult undoes the same mapping, so the two switches must change together.
    switch (setter.value) {
    case SamplerValue::Filter:
        *out = PTGetBool(value, 0) ? 1 : 0;
        return true;
    case SamplerValue::Repeat:
        *out = PTGetBool(value, 0) ? 0 : 1;
        return true;
    case SamplerValue::Float:
        *out = FloatBits(PTGetFloat(value, 0));
        return true;
    case SamplerValue::Aniso: {
        const int32_t aniso = PTGetInt32(value, 0);
        // Both ends are allowed: 1 and 16 are stored, 0 and 17 are reported. On false the callers
        // return before touching a stage, so the earlier setting stays everywhere.
        if (aniso < 1 || aniso > 16) {
            g_DebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16");
            return false;
        }
        *out = uint32_t(aniso);
        return true;
    }
    case SamplerValue::Int:
        break;
    }
    *out = uint32_t(PTGetInt32(value, 0));
    return true;
}

void SetSampler(const SamplerSetter& setter, uint32_t stage, uint32_t value)
{
    g_RenderStateManager.SetSamplerState(stage, setter.kind, value);
    // The partner state is found by adding 1 to the kind, so the texfilter and texrepeat rows
    // depend on the order of the sampler enum. Reordering it would send the second write to
    // another state.
    if (setter.pair) g_RenderStateManager.SetSamplerState(stage, setter.kind + 1, value);
}

template <size_t I>
TWL_BUILTIN(F_SamplerSetAll)
{
    constexpr SamplerSetter setter = kSamplerSetters[I];
    RValue_MakeReal(result, -1.0);
    if (argc != 1) {
        Error_RaiseMessage(setter.allMessage);
        return;
    }
    uint32_t value;
    // The value is converted and checked once before the loop, so the stages are either all set or
    // all left alone.
    if (!SamplerValueOf(setter, args, &value)) return;
    for (uint32_t stage = 0; stage < kStages; ++stage) SetSampler(setter, stage, value);
}

template <size_t I>
TWL_BUILTIN(F_SamplerSetExt)
{
    constexpr SamplerSetter setter = kSamplerSetters[I];
    RValue_MakeReal(result, -1.0);
    if (argc != 2) {
        Error_RaiseMessage(setter.extMessage);
        return;
    }
    uint32_t value;
    // The value, the second argument, is converted before the stage is looked at, so an anisotropy
    // out of range is reported even when the stage is out of range as well.
    if (!SamplerValueOf(setter, args + 1, &value)) return;
    const int32_t stage = PTGetInt32(args, 0);
    // A stage outside the range is ignored without a message. The sign is tested first so that the
    // cast only sees non-negative numbers.
    if (stage < 0 || uint32_t(stage) >= kStages) return;
    SetSampler(setter, uint32_t(stage), value);
}

// The fallback is what the script receives when the argument count is wrong or the stage is out of
// range: 0 for texfilter and texrepeat, -1 for the rest.
struct SamplerGetter {
    const char* name;
    const char* extMessage;
    const char* tail; // "arguments" or "parameters"
    uint32_t kind;
    double fallback;
    SamplerValue value;
};

// Maximum anisotropy is read as Int, not Aniso, because the 1 to 16 limit matters only when
// setting; the stored number is returned as it is.
constexpr SamplerGetter kSamplerGetters[] = {
    {"gpu_get_texfilter", "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", "arguments",
     eSS_MagFilter, 0, SamplerValue::Filter},
    {"gpu_get_texrepeat", "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", "arguments",
     eSS_AddressU, 0, SamplerValue::Repeat},
    {"gpu_get_texmipfilter", "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index",
     "arguments", eSS_MipFilter, -1, SamplerValue::Int},
    {"gpu_get_texmipbias", "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index",
     "parameters", eSS_MipBias, -1, SamplerValue::Float},
    {"gpu_get_texminmip", "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index",
     "parameters", eSS_MinMip, -1, SamplerValue::Float},
    {"gpu_get_texmaxmip", "gpu_get_texmaxmip_ext() - should take stage index", "parameters", eSS_MaxMip, -1,
     SamplerValue::Float},
    {"gpu_get_texmaxaniso", "gpu_get_texmaxaniso_ext() - should take stage index", "parameters", eSS_MaxAniso, -1,
     SamplerValue::Int},
    {"gpu_get_texmipenable", "gpu_get_texmipenable_ext() - should take stage index", "parameters", eSS_MipEnable, -1,
     SamplerValue::Int},
};

// Filter and Repeat compare with the exact number their setter stores for true, so any other
// stored value reads as 0. For these two only the first state of the pair is read; a partner
// changed on its own through gpu_set_state does not show here.
double SamplerResult(const SamplerGetter& getter, uint32_t stage)
{
    const uint32_t value = g_RenderStateManager.GetSamplerState(stage, getter.kind);
    switch (getter.value) {
    case SamplerValue::Filter:
        return value == 1 ? 1.0 : 0.0;
    case SamplerValue::Repeat:
        return value == 0 ? 1.0 : 0.0;
    case SamplerValue::Float:
        return double(BitsFloat(value));
    default:
        return double(value);
    }
}

template <size_t I>
TWL_BUILTIN(F_SamplerGet)
{
    constexpr SamplerGetter getter = kSamplerGetters[I];
    RValue_MakeReal(result, getter.fallback);
    if (!NoArguments(argc, getter.name, getter.tail)) return;
    // Stage 0 answers for all stages. After gpu_set_tex_filter_ext(3, true) this form still
    // reports stage 0; only the _ext getter shows stage 3.
    result->SetReal(SamplerResult(getter, 0));
}

template <size_t I>
TWL_BUILTIN(F_SamplerGetExt)
{
    constexpr SamplerGetter getter = kSamplerGetters[I];
    RValue_MakeReal(result, getter.fallback);
    if (argc != 1) {
        Error_RaiseMessage(getter.extMessage);
        return;
    }
    const int32_t stage = PTGetInt32(args, 0);
    if (stage < 0 || uint32_t(stage) >= kStages) return;
    result->SetReal(SamplerResult(getter, uint32_t(stage)));
}

// ---- the state stack and the state map ----

TWL_BUILTIN(F_GpuPushState)
{
    // The saved states are held by the render-state manager; this code keeps no stack of its own.
    g_RenderStateManager.PushStates();
}

TWL_BUILTIN(F_GpuPopState)
{
    g_RenderStateManager.PopStates();
}

// Ties a script-visible key to a state for both directions, reading in F_GpuGetState and writing
// in ApplyMapEntry. isFloat must agree with how the state is stored: with false, a fog start of
// 1.0 would appear in the map as 1065353216.
struct MapKey {
    const char* key;
    uint32_t id; // render state id or sampler kind
    bool isFloat;
};

// These keys are matched whole and carry no stage number. Changing a spelling makes maps filled
// under the old one lose that state, since unknown keys are skipped.
constexpr MapKey kRenderKeys[] = {
    {"blendenable", eRS_AlphaBlendEnable, false},
    {"ztestenable", eRS_ZEnable, false},
    {"zfunc", eRS_ZFunc, false},
    {"zwriteenable", eRS_ZWriteEnable, false},
    {"fogenable", eRS_FogEnable, false},
    {"fogcolor", eRS_FogColor, false},
    {"fogstart", eRS_FogStart, true},
    {"fogend", eRS_FogEnd, true},
    {"cullmode", eRS_CullMode, false},
    {"srcblend", eRS_SrcBlend, false},
    {"destblend", eRS_DestBlend, false},
    {"srcblendalpha", eRS_SrcBlendAlpha, false},
    {"destblendalpha", eRS_DestBlendAlpha, false},
    {"sepalphaenable", eRS_SeparateAlphaBlendEnable, false},
    {"colorwriteenable", eRS_ColorWriteEnable, false},
    {"alphatestenable", eRS_AlphaTestEnable, false},
    {"alphatestref", eRS_AlphaRef, false},
    {"alphatestfunc", eRS_AlphaFunc, false},
};

// In the map each key is followed by a stage number, as in magfilter0. They are matched as
// prefixes and the first match decides, so no key may be the beginning of another: a key "mip"
// placed first would swallow "mipbias0".
constexpr MapKey kSamplerKeys[] = {
    {"magfilter", eSS_MagFilter, false}, {"minfilter", eSS_MinFilter, false}, {"mipfilter", eSS_MipFilter, false},
    {"addressu", eSS_AddressU, false},   {"addressv", eSS_AddressV, false},   {"mipmip", eSS_MinMip, true},
    {"maxmip", eSS_MaxMip, true},        {"mipbias", eSS_MipBias, true},      {"maxaniso", eSS_MaxAniso, false},
    {"mipenable", eSS_MipEnable, false},
};

double MapValue(uint32_t bits, bool isFloat)
{
    return isFloat ? double(BitsFloat(bits)) : double(bits);
}

// Inverse of MapValue for the same isFloat. A double holds every float and every 32-bit integer
// exactly, so fog colour 4278190335 returns as 0xFF0000FF, where a signed 32-bit conversion could
// not hold it.
uint32_t StoredValue(const RValue* value, bool isFloat)
{
    // Unsigned values (a colour with its alpha on top) keep their 32 bits, so a map from
    // gpu_get_state sets back exactly what it read.
    return isFloat ? FloatBits(float(RValue_ToReal(value))) : uint32_t(uint64_t(RValue_ToInt64(value)));
}

// Holds the ds mutex for a scope, so early returns such as the one in F_GpuGetState release it
// too. Copying is disabled because a second destructor would unlock the mutex again.
class DsLock {
public:
    DsLock() { DsMutex_Lock(); }
    ~DsLock() { DsMutex_Unlock(); }
    DsLock(const DsLock&) = delete;
    DsLock& operator=(const DsLock&) = delete;
};

// Returns the index of a new map, which belongs to the script from then on; nothing here destroys
// it. The map has 18 render entries plus 10 sampler keys for each of 8 stages, 98 in all. The
// result is -1 if the map could not be made or found.
TWL_BUILTIN(F_GpuGetState)
{
    RValue_MakeReal(result, -1.0);
    const int32_t index = CreateDsMap(0);
    if (index < 0) return;
    {
        DsLock lock;
        CDS_Map* map = GetDsMapByIndex(index);
        if (!map) return;
        for (const MapKey& key : kRenderKeys)
            map->AddStringKey(key.key, MapValue(Get(int(key.id)), key.isFloat), nullptr);
        char name[255];
        for (const MapKey& key : kSamplerKeys) {
            for (uint32_t stage = 0; stage < kStages; ++stage) {
                // Builds the key that ApplyMapEntry takes apart again, the name directly followed
                // by the decimal stage: "mipbias" and 2 give "mipbias2".
                std::snprintf(name, sizeof name, "%s%u", key.key, stage);
                map->AddStringKey(name, MapValue(g_RenderStateManager.GetSamplerState(stage, key.id), key.isFloat),
                                  nullptr);
            }
        }
    }
    result->SetReal(index);
}

// Applies one map entry to one state. Each entry stands alone, so the order of the map does not
// matter, and a key that matches neither table changes nothing, which lets a script keep other
// data in the same map.
void ApplyMapEntry(const char* text, const RValue* value)
{
    const std::string_view key(text);
    for (const MapKey& render : kRenderKeys) {
        if (key == render.key) {
            Set(int(render.id), StoredValue(value, render.isFloat));
            return;
        }
    }
    for (const MapKey& sampler : kSamplerKeys) {
        const std::string_view name(sampler.key);
        if (key.substr(0, name.size()) != name) continue;
        // Stage numbers are read whole; a key without digits, with anything after them, or with a
        // stage outside 0..7 is skipped.
        const std::string_view digits = key.substr(name.size());
        uint32_t stage = 0;
        // For an unsigned target from_chars accepts no sign or leading space, and a number too
        // large for 32 bits gives an error instead of wrapping into range. "magfilter3" sets stage
        // 3; "magfilter-1", "magfilter3x" and "magfilter8" are dropped.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), stage);
        if (error != std::errc() || end != digits.data() + digits.size() || stage >= kStages) return;
        g_RenderStateManager.SetSamplerState(stage, sampler.id, StoredValue(value, sampler.isFloat));
        return;
    }
}

TWL_BUILTIN(F_GpuSetState)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 1) {
        Error_RaiseMessage("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    const int32_t index = PTGetInt32(args, 0);
    // Carries the outcome out of the locked block, so that the error below is raised after the
    // mutex has been released.
    bool found = false;
    {
        DsLock lock;
        if (const CDS_Map* map = GetDsMapByIndex(index)) {
            found = true;
            // States without a key in the map keep their current value, so a map with only "zfunc"
            // changes just that state. Keys that are not strings are passed over before AsString
            // is called on them.
            for (const DsMapNode* node = map->First(); node; node = map->Next(node))
                if (node->key.Kind() == VALUE_STRING) ApplyMapEntry(node->key.AsString(), &node->value);
        }
    }
    if (!found) Error_RaiseMessage("gpu_set_state() - ds_map index is invalid");
}

// The third column is the argument count, with -1 for the built-ins that accept either separate
// values or one array and check the count themselves through ValuesOrArray. Aliases point to the
// same function, so a change to one spelling's behaviour reaches the others.
const BuiltinFunctionRow kGpuStateFunctions[] = {
    // Setters: the table's order, each alias beside its name.
    {"gpu_set_blendenable", F_RenderSetter<0>, 1, 0},
    {"gpu_set_ztestenable", F_RenderSetter<1>, 1, 0},
    {"gpu_set_zfunc", F_RenderSetter<2>, 1, 0},
    {"gpu_set_zwriteenable", F_RenderSetter<3>, 1, 0},
    {"gpu_set_fog", F_GpuSetFog, -1, 0},
    {"gpu_set_cullmode", F_RenderSetter<4>, 1, 0},
    {"gpu_set_blendmode", F_GpuSetBlendmode, 1, 0},
    {"gpu_set_blendmode_ext", F_GpuSetBlendmodeExt, -1, 0},
    {"gpu_set_blendmode_ext_sepalpha", F_GpuSetBlendmodeExtSepalpha, -1, 0},
    {"gpu_set_colorwriteenable", F_GpuSetColourWriteEnable, -1, 0},
    {"gpu_set_colourwriteenable", F_GpuSetColourWriteEnable, -1, 0},
    {"gpu_set_alphatestenable", F_RenderSetter<5>, 1, 0},
    {"gpu_set_alphatestref", F_RenderSetter<6>, 1, 0},
    {"gpu_set_texfilter", F_SamplerSetAll<0>, 1, 0},
    {"gpu_set_texfilter_ext", F_SamplerSetExt<0>, 2, 0},
    {"gpu_set_texrepeat", F_SamplerSetAll<1>, 1, 0},
    {"gpu_set_texrepeat_ext", F_SamplerSetExt<1>, 2, 0},
    {"gpu_set_tex_filter", F_SamplerSetAll<0>, 1, 0},
    {"gpu_set_tex_filter_ext", F_SamplerSetExt<0>, 2, 0},
    {"gpu_set_tex_repeat", F_SamplerSetAll<1>, 1, 0},
    {"gpu_set_tex_repeat_ext", F_SamplerSetExt<1>, 2, 0},
    {"gpu_set_tex_mip_filter", F_SamplerSetAll<2>, 1, 0},
    {"gpu_set_tex_mip_filter_ext", F_SamplerSetExt<2>, 2, 0},
    {"gpu_set_tex_mip_bias", F_SamplerSetAll<3>, 1, 0},
    {"gpu_set_tex_mip_bias_ext", F_SamplerSetExt<3>, 2, 0},
    {"gpu_set_tex_min_mip", F_SamplerSetAll<4>, 1, 0},
    {"gpu_set_tex_min_mip_ext", F_SamplerSetExt<4>, 2, 0},
    {"gpu_set_tex_max_mip", F_SamplerSetAll<5>, 1, 0},
    {"gpu_set_tex_max_mip_ext", F_SamplerSetExt<5>, 2, 0},
    {"gpu_set_tex_max_aniso", F_SamplerSetAll<6>, 1, 0},
    {"gpu_set_tex_max_aniso_ext", F_SamplerSetExt<6>, 2, 0},
    {"gpu_set_tex_mip_enable", F_SamplerSetAll<7>, 1, 0},
    {"gpu_set_tex_mip_enable_ext", F_SamplerSetExt<7>, 2, 0},
    // Getters, in the same order.
    {"gpu_get_blendenable", F_RenderGetter<0>, 0, 0},
    {"gpu_get_ztestenable", F_RenderGetter<1>, 0, 0},
    {"gpu_get_zfunc", F_RenderGetter<2>, 0, 0},
    {"gpu_get_zwriteenable", F_RenderGetter<3>, 0, 0},
    {"gpu_get_fog", F_GpuGetFog, 0, 0},
    {"gpu_get_cullmode", F_RenderGetter<4>, 0, 0},
    {"gpu_get_blendmode", F_GpuGetBlendmode, 0, 0},
    {"gpu_get_blendmode_ext", F_GpuGetBlendmodeExt, 0, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GpuGetBlendmodeExtSepalpha, 0, 0},
    {"gpu_get_blendmode_src", F_RenderGetter<5>, 0, 0},
    {"gpu_get_blendmode_dest", F_RenderGetter<6>, 0, 0},
    {"gpu_get_blendmode_srcalpha", F_RenderGetter<7>, 0, 0},
    {"gpu_get_blendmode_destalpha", F_RenderGetter<8>, 0, 0},
    {"gpu_get_colorwriteenable", F_GpuGetColourWriteEnable, 0, 0},
    {"gpu_get_colourwriteenable", F_GpuGetColourWriteEnable, 0, 0},
    {"gpu_get_alphatestenable", F_RenderGetter<9>, 0, 0},
    {"gpu_get_alphatestref", F_RenderGetter<10>, 0, 0},
    {"gpu_get_texfilter", F_SamplerGet<0>, 0, 0},
    {"gpu_get_texfilter_ext", F_SamplerGetExt<0>, 1, 0},
    {"gpu_get_texrepeat", F_SamplerGet<1>, 0, 0},
    {"gpu_get_texrepeat_ext", F_SamplerGetExt<1>, 1, 0},
    {"gpu_get_tex_filter", F_SamplerGet<0>, 0, 0},
    {"gpu_get_tex_filter_ext", F_SamplerGetExt<0>, 1, 0},
    {"gpu_get_tex_repeat", F_SamplerGet<1>, 0, 0},
    {"gpu_get_tex_repeat_ext", F_SamplerGetExt<1>, 1, 0},
    {"gpu_get_tex_mip_filter", F_SamplerGet<2>, 0, 0},
    {"gpu_get_tex_mip_filter_ext", F_SamplerGetExt<2>, 1, 0},
    {"gpu_get_tex_mip_bias", F_SamplerGet<3>, 0, 0},
    {"gpu_get_tex_mip_bias_ext", F_SamplerGetExt<3>, 1, 0},
    {"gpu_get_tex_min_mip", F_SamplerGet<4>, 0, 0},
    {"gpu_get_tex_min_mip_ext", F_SamplerGetExt<4>, 1, 0},
    {"gpu_get_tex_max_mip", F_SamplerGet<5>, 0, 0},
    {"gpu_get_tex_max_mip_ext", F_SamplerGetExt<5>, 1, 0},
    {"gpu_get_tex_max_aniso", F_SamplerGet<6>, 0, 0},
    {"gpu_get_tex_max_aniso_ext", F_SamplerGetExt<6>, 1, 0},
    {"gpu_get_tex_mip_enable", F_SamplerGet<7>, 0, 0},
    {"gpu_get_tex_mip_enable_ext", F_SamplerGetExt<7>, 1, 0},
    {"gpu_push_state", F_GpuPushState, 0, 0},
    {"gpu_pop_state", F_GpuPopState, 0, 0},
    {"gpu_get_state", F_GpuGetState, 0, 0},
    {"gpu_set_state", F_GpuSetState, 1, 0},
};

} // namespace

// The only function here visible to other units; the rest sits in the unnamed namespace and is
// reached through the table's pointers. The table has static storage, so its names and pointers
// remain valid after the call.
void Graphics3D_RegisterGpuStateFunctions()
{
    Function_AddTable(kGpuStateFunctions);
}
