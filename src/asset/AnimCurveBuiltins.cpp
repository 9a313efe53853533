// The animation-curve built-ins: scripts get curves and their channels, evaluate a channel, and
// make and destroy curves, channels and points. A curve argument is a curve id or a curve object.
#include "asset/AnimCurveBuiltins.h"

#include <cstring>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/AnimCurve.h"

namespace {

struct CurveArgument {
    CAnimCurve* curve = nullptr;
    bool isObject = false; // an object value, whether or not it holds a curve
};

CurveArgument ResolveCurve(const RValue* args, int index)
{
    const RValue& value = args[index];
    if (value.Kind() != VALUE_OBJECT) return {AnimCurve_Get(PTGetInt32(args, index)), false};
    PTObjectBase* object = value.AsObject();
    if (object == nullptr || object->m_kind != OBJECT_KIND_ANIMCURVE) return {nullptr, true};
    return {static_cast<CAnimCurve*>(object), true};
}

// The slot index of the curve's first channel of exactly that name, or -1.
int32_t ChannelIndexByName(const CAnimCurve& curve, const char* name)
{
    const std::vector<CAnimCurveChannel*>& channels = curve.Channels();
    for (size_t i = 0; i < channels.size(); ++i) {
        const CAnimCurveChannel* channel = channels[i];
        if (channel != nullptr && channel->m_hasName && channel->m_name == name) return int32_t(i);
    }
    return -1;
}

TWL_BUILTIN(F_AnimCurveGet)
{
    RValue_MakeReal(result, -1);
    if (argc != 1) return PTError("animcurve_get() - requires a curve ID");
    CAnimCurve* curve = ResolveCurve(args, 0).curve;
    if (curve == nullptr) return PTError("animcurve_get() - specified curve not valid");
    RValue_MakeObject(result, curve);
}

TWL_BUILTIN(F_AnimCurveGetChannel)
{
    RValue_MakeReal(result, -1);
    if (argc != 2) return PTError("animcurve_get_channel() - wrong number of arguments");
    const CurveArgument resolved = ResolveCurve(args, 0);
    if (resolved.curve == nullptr) {
        if (resolved.isObject)
            PTError("animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
        return;
    }
    const std::vector<CAnimCurveChannel*>& channels = resolved.curve->Channels();
    int32_t index;
    if (args[1].Kind() == VALUE_STRING) {
        index = ChannelIndexByName(*resolved.curve, args[1].AsString());
        if (index < 0) return;
    } else {
        index = PTGetInt32(args, 1);
        if (index < 0 || size_t(index) >= channels.size())
            return PTError("animcurve_get_channel() - specified channel index out of range");
        if (channels[size_t(index)] == nullptr)
            return PTError("animcurve_get_channel() - specified channel is invalid");
    }
    RValue_MakeObject(result, channels[size_t(index)]);
}

TWL_BUILTIN(F_AnimCurveGetChannelIndex)
{
    RValue_MakeReal(result, -1);
    if (argc != 2) return PTError("animcurve_get_channel_index() - wrong number of arguments");
    const CAnimCurve* curve = ResolveCurve(args, 0).curve;
    if (curve == nullptr) return PTError("animcurve_get_channel_index() - specified curve not valid");
    if (args[1].Kind() != VALUE_STRING)
        return PTError("animcurve_get_channel_index() - second parameter must be channel name");
    RValue_MakeReal(result, ChannelIndexByName(*curve, args[1].AsString()));
}

TWL_BUILTIN(F_AnimCurveChannelEvaluate)
{
    RValue_MakeReal(result, 0);
    if (argc != 2) return PTError("animcurvechannel_evaluate() - wrong number of arguments");
    PTObjectBase* object = args[0].Kind() == VALUE_OBJECT ? args[0].AsObject() : nullptr;
    if (object == nullptr || object->m_kind != OBJECT_KIND_ANIMCURVE_CHANNEL)
        return PTError("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
    RValue_MakeReal(result, AnimCurveChannel_Evaluate(static_cast<CAnimCurveChannel*>(object), PTGetFloat(args, 1)));
}

TWL_BUILTIN(F_AnimCurveCreate)
{
    RValue_MakeReal(result, -1);
    CAnimCurve* curve = AnimCurve_Create();
    if (curve == nullptr) return PTError("animcurve_create() - could not create new curve");
    RValue_MakeObject(result, curve);
}

TWL_BUILTIN(F_AnimCurveDestroy)
{
    RValue_MakeReal(result, -1);
    if (argc != 1) return PTError("animcurve_destroy() - requires a curve ID or object");
    CAnimCurve* curve = ResolveCurve(args, 0).curve;
    if (curve == nullptr) return PTError("animcurve_destroy() - specified curve not valid");
    if (curve->m_fromGameData) return PTError("animcurve_destroy() - can't delete a curve created in the IDE");
    AnimCurve_Destroy(curve);
}

TWL_BUILTIN(F_AnimCurveExists)
{
    RValue_MakeReal(result, -1);
    if (argc != 1) return PTError("animcurve_exists() - requires an animcurve ID or struct");
    if (args[0].Kind() != VALUE_OBJECT) return RValue_MakeReal(result, AnimCurve_Get(PTGetInt32(args, 0)) ? 1 : 0);
    const PTObjectBase* object = args[0].AsObject();
    const bool exists = object != nullptr && object->m_kind == OBJECT_KIND_ANIMCURVE &&
                        AnimCurve_IsValidObject(static_cast<const CAnimCurve*>(object));
    RValue_MakeReal(result, exists ? 1 : 0);
}

TWL_BUILTIN(F_AnimCurveChannelNew)
{
    RValue_MakeObject(result, new CAnimCurveChannel());
}

TWL_BUILTIN(F_AnimCurvePointNew)
{
    RValue_MakeObject(result, new CCurvePoint());
}

const BuiltinFunctionRow kAnimCurveFunctions[] = {
    {"animcurve_get", F_AnimCurveGet, 1, 0},
    {"animcurve_get_channel", F_AnimCurveGetChannel, 2, 0},
    {"animcurve_get_channel_index", F_AnimCurveGetChannelIndex, 2, 0},
    {"animcurve_channel_evaluate", F_AnimCurveChannelEvaluate, 2, 0},
    {"animcurve_create", F_AnimCurveCreate, 0, 0},
    {"animcurve_destroy", F_AnimCurveDestroy, 1, 0},
    {"animcurve_exists", F_AnimCurveExists, 1, 0},
    {"animcurve_channel_new", F_AnimCurveChannelNew, 0, 0},
    {"animcurve_point_new", F_AnimCurvePointNew, 0, 0},
};

} // namespace

void RegisterAnimCurveFunctions()
{
    Function_AddTable(kAnimCurveFunctions);
}
