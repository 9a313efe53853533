// The effect built-ins. Each checks its argument count first and its FX object next, raising the
// message of its row; a layer that is not found is no error and leaves the preset result.
#include "asset/EffectBuiltins.h"

#include <iterator>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "draw/EffectsManager.h"
#include "draw/FilterHost.h"
#include "draw/FilterInfo.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "runner/world/Room.h"

namespace {

constexpr const char* kSingleLayerParameter = "twAffectsSingleLayerOnly";

// False after the raise (where a raise returns).
bool CountIs(int argc, int expected, const char* builtin)
{
    if (argc == expected) return true;
    PTError("%s() - wrong number of arguments", builtin);
    return false;
}

// The effect instance an argument holds; null after the raise naming the argument's place.
EffectInstance* FXArgument(const RValue* args, int index, const char* builtin, const char* place)
{
    EffectInstance* fx = EffectInstance_Of(args[index]);
    if (fx == nullptr) PTError("%s() - %sparameter should be an FX object", builtin, place);
    return fx;
}

// The FX object of a built-in whose only argument it is.
EffectInstance* OnlyFX(int argc, const RValue* args, const char* builtin)
{
    return CountIs(argc, 1, builtin) ? FXArgument(args, 0, builtin, "") : nullptr;
}

// The FX object leading the arguments of a built-in that takes more.
EffectInstance* FirstFX(int argc, int expected, const RValue* args, const char* builtin)
{
    return CountIs(argc, expected, builtin) ? FXArgument(args, 0, builtin, "first ") : nullptr;
}

TWL_BUILTIN(F_FxCreate)
{
    RValue_MakeReal(result, -1);
    if (!CountIs(argc, 1, "fx_create")) return;
    if (EffectInstance* fx = Effects_CreateFilterHost(PTGetString(args, 0))) RValue_MakeObject(result, fx);
}

TWL_BUILTIN(F_FxGetName)
{
    RValue_MakeReal(result, -1);
    const EffectInstance* fx = OnlyFX(argc, args, "fx_get_name");
    if (fx != nullptr) RValue_MakeString(result, fx->info != nullptr ? fx->info->name.c_str() : "");
}

TWL_BUILTIN(F_FxGetParameterNames)
{
    RValue_MakeReal(result, -1);
    if (EffectInstance* fx = OnlyFX(argc, args, "fx_get_parameter_names")) FX_GetParameterNames(fx, result);
}

TWL_BUILTIN(F_FxGetParameter)
{
    RValue_MakeReal(result, -1);
    if (EffectInstance* fx = FirstFX(argc, 2, args, "fx_get_parameter"))
        FX_GetParameter(fx, PTGetString(args, 1), result);
}

TWL_BUILTIN(F_FxGetParameters)
{
    RValue_MakeReal(result, -1);
    if (EffectInstance* fx = OnlyFX(argc, args, "fx_get_parameters")) FX_GetParameters(fx, result);
}

TWL_BUILTIN(F_FxGetSingleLayer)
{
    RValue_MakeReal(result, 0);
    EffectInstance* fx = OnlyFX(argc, args, "fx_get_single_layer");
    if (fx == nullptr) return;
    OwnedValue raw;
    FX_GetParamValue(fx, kSingleLayerParameter, raw.get());
    const RValueKind kind = raw.get()->Kind();
    if (kind != VALUE_UNDEFINED && kind != VALUE_UNSET && PTGetBool(raw.get(), 0)) RValue_MakeReal(result, 1);
}

// With more than one value the parameter takes them all, as one array in argument order.
TWL_BUILTIN(F_FxSetParameter)
{
    RValue_MakeReal(result, -1);
    if (argc < 3) {
        PTError("fx_set_parameter() - wrong number of arguments");
        return;
    }
    EffectInstance* fx = FXArgument(args, 0, "fx_set_parameter", "first ");
    if (fx == nullptr) return;
    const char* name = PTGetString(args, 1);
    if (argc == 3) {
        FX_SetParameter(fx, name, args[2]);
        return;
    }
    OwnedValue values;
    RValue_MakeArray(values.get(), Array_Create());
    for (int i = 2; i < argc; ++i) ArrayValue_Push(values.get(), &args[i]);
    FX_SetParameter(fx, name, *values.get());
}

TWL_BUILTIN(F_FxSetParameters)
{
    RValue_MakeReal(result, -1);
    EffectInstance* fx = FirstFX(argc, 2, args, "fx_set_parameters");
    if (fx == nullptr) return;
    if (args[1].Kind() != VALUE_OBJECT || args[1].AsObject() == nullptr) {
        PTError("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    FX_SetParameters(fx, args[1]);
}

TWL_BUILTIN(F_FxSetSingleLayer)
{
    RValue_MakeReal(result, -1);
    EffectInstance* fx = FirstFX(argc, 2, args, "fx_set_single_layer");
    if (fx == nullptr) return;
    const double flag = PTGetBool(args, 1) ? 1 : 0;
    FX_SetParamValue(fx, kSingleLayerParameter, kFilterParamBool, 1, &flag, nullptr);
}

// The layer of the first argument in the layer built-ins' room, or null.
CLayer* LayerOf(const RValue* args, CRoom** room)
{
    *room = Layer_GetTargetRoom();
    return Layer_FindLayerArgument(*room, args, 0);
}

// The effect is checked before the layer is looked up, so a wrong value raises whatever layer
// it names.
TWL_BUILTIN(F_LayerSetFx)
{
    RValue_MakeReal(result, -1);
    if (!CountIs(argc, 2, "layer_set_fx") || FXArgument(args, 1, "layer_set_fx", "second ") == nullptr) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerOf(args, &room);
    if (layer == nullptr) return;
    Layer_SetFX(layer, args[1]);
    room->AddEffectLayer(layer->id);
}

TWL_BUILTIN(F_LayerGetFx)
{
    RValue_MakeReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_fx")) return;
    CRoom* room = nullptr;
    const CLayer* layer = LayerOf(args, &room);
    if (layer != nullptr && IsFXStruct(layer->fx.Get())) RValue_CopyWithRef(result, &layer->fx.Get());
}

TWL_BUILTIN(F_LayerClearFx)
{
    RValue_MakeReal(result, -1);
    if (!CountIs(argc, 1, "layer_clear_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerOf(args, &room);
    if (layer == nullptr) return;
    RValue none;
    RValue_MakeUndefined(&none);
    layer->fx.Set(none);
    room->RemoveEffectLayer(layer->id);
}

TWL_BUILTIN(F_LayerEnableFx)
{
    RValue_MakeReal(result, -1);
    if (!CountIs(argc, 2, "layer_enable_fx")) return;
    CRoom* room = nullptr;
    if (CLayer* layer = LayerOf(args, &room)) layer->effectEnabled = PTGetBool(args, 1);
}

TWL_BUILTIN(F_LayerFxIsEnabled)
{
    RValue_MakeReal(result, 1);
    if (!CountIs(argc, 1, "layer_fx_is_enabled")) return;
    CRoom* room = nullptr;
    if (const CLayer* layer = LayerOf(args, &room)) RValue_MakeReal(result, layer->effectEnabled ? 1 : 0);
}

constexpr BuiltinFunctionRow kEffectFunctions[] = {
    {"fx_create", F_FxCreate, 1, 0},
    {"fx_get_name", F_FxGetName, 1, 0},
    {"fx_get_parameter_names", F_FxGetParameterNames, 1, 0},
    {"fx_get_parameter", F_FxGetParameter, 2, 0},
    {"fx_get_parameters", F_FxGetParameters, 1, 0},
    {"fx_get_single_layer", F_FxGetSingleLayer, 1, 0},
    {"fx_set_parameter", F_FxSetParameter, -1, 0},
    {"fx_set_parameters", F_FxSetParameters, 2, 0},
    {"fx_set_single_layer", F_FxSetSingleLayer, 2, 0},
    {"layer_set_fx", F_LayerSetFx, 2, 0},
    {"layer_get_fx", F_LayerGetFx, 1, 0},
    {"layer_clear_fx", F_LayerClearFx, 1, 0},
    {"layer_enable_fx", F_LayerEnableFx, 2, 0},
    {"layer_fx_is_enabled", F_LayerFxIsEnabled, 1, 0},
};

} // namespace

void RegisterEffectFunctions()
{
    Function_AddTable(kEffectFunctions);
}
