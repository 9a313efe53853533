/*
 * Builds the two objects behind a filter in use and moves parameter values between native data,
 * script values and the members of the host. A FilterHost publishes its calls as method members,
 * so FilterHost_CallMethod reaches Step, LayerBegin and LayerEnd by name and treats a plain script
 * struct the same way. Defaults and native values go through SetMember, which gives them the
 * declared type; values set by script are stored as they come and turned into numbers only when
 * drawn. The functions at the end take an EffectInstance and return without effect once its host
 * is null.
 */
#include "draw/FilterHost.h"

#include <string>

#include "core/Array.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "core/Members.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/OwnedValue.h"
#include "draw/EffectsManager.h"
#include "draw/FilterInfo.h"
#include "draw/ShaderAsset.h"
#include "platform/Clock.h"
#include "sprite/SpriteTable.h"

namespace {

// The order has to match FilterEngineUniform: the constructor stores the handle of name i in
// engine[i], and the drawing code reads it by enumerator.
constexpr const char* kEngineUniformNames[kFilterEngineUniforms] = {
    "tw_vTime", "tw_pTime", "tw_pSurfaceDimensions", "tw_pSurfaceTexelSize", "tw_pCamOffset", "tw_pPreMultiplyAlpha"};

// The last number handed out. The constructor advances it before use, so 0 means that none has
// been given yet.
int32_t s_instanceCounter = 0;
RootHeldObject s_hostPrototype;
RootHeldObject s_parameterPrototype;

// A missing argument or one that is not a number gives -1. An int64 keeps only its low 32 bits, so
// 4294967301 becomes 5.
int32_t LayerIdArgument(int argc, RValue* args)
{
    if (argc < 1) return -1;
    const RValue& v = args[0];
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The comparison with itself is false only for NaN, which therefore gives -1.
        return v.AsReal() == v.AsReal() ? Convert_ClampToInt32(v.AsReal()) : -1;
    case VALUE_INT32:
        return v.AsInt32();
    case VALUE_INT64:
        return int32_t(v.AsInt64());
    default:
        return -1;
    }
}

TWL_BUILTIN(F_HostForgetSurface)
{
    // FilterHost_Of gives null for a null self or an object of another kind, so the method does
    // nothing when it is called on something that is not a filter host.
    if (FilterHost* host = FilterHost_Of(self)) host->tempSurface = -1;
}

TWL_BUILTIN(F_HostStep)
{
    if (FilterHost* host = FilterHost_Of(self)) host->Step();
}

TWL_BUILTIN(F_HostLayerBegin)
{
    if (FilterHost* host = FilterHost_Of(self)) host->LayerBegin(LayerIdArgument(argc, args));
}

TWL_BUILTIN(F_HostLayerEnd)
{
    if (FilterHost* host = FilterHost_Of(self)) host->LayerEnd(LayerIdArgument(argc, args));
}

TWL_BUILTIN(F_HostNothing)
{}

// The surface goes back to the pool: freeing it here could later free an id that a script has
// been given since, while the pool still lists it.
TWL_BUILTIN(F_HostRoomEnd)
{
    FilterHost* host = FilterHost_Of(self);
    // LayerEnd clears the id when it composites the layer, so a surface is still held here only
    // when a LayerBegin was not followed by that step.
    if (host == nullptr || host->tempSurface == -1) return;
    Effects_ReleaseTempSurface(host->tempSurface);
    // Without this a second "room_end" would release the same surface again.
    host->tempSurface = -1;
}

// Disposing of an effect struct runs the "cleanup" member its script may have defined;
// FilterHost_CallMethod returns quietly when there is none.
TWL_BUILTIN(F_EffectStructDispose)
{
    if (self != nullptr) FilterHost_CallMethod(self, "cleanup", 0, nullptr);
}

struct MethodRow {
    const char* name;
    BuiltinFunction function;
    // The argument count given to the function object, not a limit the builtin checks:
    // LayerIdArgument looks at argc itself.
    int32_t arguments;
};

// These names are what FilterHost_CallMethod looks up. "room_start" has an empty builtin, so the
// member exists although there is nothing to do.
constexpr MethodRow kHostMethods[] = {
    {"cleanup", F_HostForgetSurface, 0},  {"@@Dispose@@", F_HostForgetSurface, 0}, {"step", F_HostStep, 0},
    {"layer_begin", F_HostLayerBegin, 1}, {"layer_end", F_HostLayerEnd, 1},        {"room_start", F_HostNothing, 0},
    {"room_end", F_HostRoomEnd, 0},
};

// Wraps a native function in a script function object and stores it as an ordinary member, which
// is the form FilterHost_CallMethod looks for.
void AddMethod(PTObjectBase* object, const char* name, BuiltinFunction function, int32_t arguments)
{
    PTObjectBase* method = JS_CreateFunctionObject(function, arguments, false);
    RValue value;
    RValue_MakeObject(&value, method);
    object->AddValue(name, &value, MEMBER_ATTRIBUTES_DEFAULT);
}

// One value of a parameter type: a real for floats, an int32 for the rest (a sampler: the index
// of the sprite its text names, -1 for none).
void MakeValue(int32_t type, double number, const char* text, RValue* out)
{
    // Only samplers read text and only the other types read number, so a caller may leave the
    // unused one at 0.0 or null. A bool is 1 for whatever differs from zero: 0.25 gives 1.
    switch (type) {
    case kFilterParamFloat:
        RValue_MakeReal(out, number);
        break;
    case kFilterParamInt:
        RValue_MakeInt32(out, Convert_ClampToInt32(number));
        break;
    case kFilterParamBool:
        RValue_MakeInt32(out, number != 0.0 ? 1 : 0);
        break;
    case kFilterParamSampler:
        RValue_MakeInt32(out, text != nullptr ? Sprite_Find(text) : -1);
        break;
    default:
        RValue_MakeUndefined(out);
        break;
    }
}

// The member from count values read through at(i) -> (number, text).
template <typename At>
void SetMember(PTObjectBase* host, const char* name, int32_t type, uint32_t count, At at)
{
    // The value is built completely before it is stored, so the host never shows a half-filled
    // array.
    OwnedValue value;
    if (type < kFilterParamFloat || type > kFilterParamSampler) {
        // left undefined
    } else if (count < 2) {
        // Counts 0 and 1 both read index 0, so the reader passed as at has to cope with an index
        // past its data.
        const auto [number, text] = at(0);
        MakeValue(type, number, text, value.get());
    } else {
        RefDynamicArrayOfRValue* array = Array_Create();
        RValue_MakeArray(value.get(), array);
        // When the array cannot grow, the member keeps its earlier value, because AddValue is not
        // reached.
        if (!Array_Grow(array, int64_t(count))) return;
        for (uint32_t i = 0; i < count; ++i) {
            const auto [number, text] = at(i);
            MakeValue(type, number, text, Array_Element(array, int32_t(i)));
        }
    }
    host->AddValue(name, value.get(), MEMBER_ATTRIBUTES_DEFAULT);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FilterHost

FilterHost::FilterHost(ShaderAsset* shaderAsset, const FilterInfo* definition) : shader(shaderAsset), info(definition)
{
    ObjectTable_Enter(this);
    // FilterHost_Of tests this tag before its static_cast, so it must be set before the host is
    // handed to a builtin.
    m_kind = OBJECT_KIND_FILTER_HOST;
    Struct_SetClassName(this, "FilterHost");
    m_prototype = SharedPrototype(&s_hostPrototype, "FilterHostPrototype");
    // The methods are added to each host itself rather than to the shared prototype.
    for (const MethodRow& row : kHostMethods) AddMethod(this, row.name, row.function, row.arguments);
    // The drawing code skips a handle of -1, so a host without a shader leaves the engine uniforms
    // alone.
    for (int& handle : engine) handle = -1;
    if (shader != nullptr)
        for (int i = 0; i < kFilterEngineUniforms; ++i)
            engine[i] = Shader_GetUniform(shader->source.nativeIndex, kEngineUniformNames[i]);
    BindUniforms();
}

FilterHost::~FilterHost() = default;

void FilterHost::BindUniforms()
{
    // The three lists run parallel to info->params: index i is the same parameter in each. They
    // are sized even without a shader, so that SetParameters can index them, and assign resets
    // them, so the method may run again.
    const size_t count = info != nullptr ? info->params.size() : 0;
    handles.assign(count, -1);
    dimensions.assign(count, -1);
    texelSizes.assign(count, -1);
    if (shader == nullptr) return;
    const int native = shader->source.nativeIndex;
    for (size_t i = 0; i < count; ++i) {
        const FilterParam& p = info->params[i];
        // A sampler gets a texture stage and two companion uniforms: a parameter called "noise"
        // looks for "noiseDimensions" and "noiseTexelSize". The other types leave the companions
        // at -1.
        if (p.type == kFilterParamSampler) {
            handles[i] = Shader_GetSamplerIndex(native, p.name.c_str());
            dimensions[i] = Shader_GetUniform(native, (p.name + "Dimensions").c_str());
            texelSizes[i] = Shader_GetUniform(native, (p.name + "TexelSize").c_str());
        } else {
            handles[i] = Shader_GetUniform(native, p.name.c_str());
        }
    }
}

void FilterHost::Step()
{
    // The first call only records the start, so elapsed stays 0 until the second. Later calls
    // store the time since that start, not since the previous step: calls at 5000000 and 5016000
    // microseconds leave 16000, which LayerEnd passes on as 0.016 seconds.
    const int64_t now = Clock_Microseconds();
    if (startTime == -1)
        startTime = now;
    else
        elapsed = now - startTime;
}

FilterHost* FilterHost_Of(PTObjectBase* object)
{
    return object != nullptr && object->m_kind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(object) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// EffectInstance

EffectInstance::EffectInstance(PTObjectBase* hostObject, const FilterInfo* definition)
    : host(hostObject), info(definition)
{
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_EFFECT_INSTANCE;
    // Tells the collector about the reference from this new object to the host, which Mark later
    // follows.
    if (host != nullptr) GCWriteBarrier(this, host);
    // Goes back to 0 after the largest int32, since signed overflow is undefined.
    s_instanceCounter = s_instanceCounter == 0x7FFFFFFF ? 0 : s_instanceCounter + 1;
    number = s_instanceCounter;
}

bool EffectInstance::Mark(uint32_t* bitmap, int32_t capacity)
{
    // When the base class returns false the host is not visited through this instance either.
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    if (host != nullptr) {
        RValue value;
        RValue_MakeObject(&value, host);
        GC_MarkValue(&value, this);
    }
    return true;
}

void EffectInstance::Free(bool keepSmallMap)
{
    // The host pointer is cleared before the base class does its part, so nothing can follow it
    // from there on.
    DropWeakRefs();
    SelfDeletingObject::Free(keepSmallMap);
}

void EffectInstance::DropWeakRefs()
{
    // The pointer is only forgotten, not freed, as the host is a collected object of its own. The
    // parameter functions test for this null.
    host = nullptr;
    PTObjectBase::DropWeakRefs();
}

void EffectInstance_ResetNumbers()
{
    s_instanceCounter = 0;
}

EffectInstance* EffectInstance_Of(const RValue& value)
{
    // The kind of the value is tested before AsObject, and the object's tag before the cast; a
    // value that fails either test gives null.
    if (value.Kind() != VALUE_OBJECT) return nullptr;
    PTObjectBase* object = value.AsObject();
    return object != nullptr && object->m_kind == OBJECT_KIND_EFFECT_INSTANCE ? static_cast<EffectInstance*>(object)
                                                                              : nullptr;
}

bool IsFXStruct(const RValue& value)
{
    return EffectInstance_Of(value) != nullptr;
}

// Null has two meanings here: the value is no effect instance, or it is one whose host has been
// dropped.
PTObjectBase* Layer_GetFXHost(const RValue& value)
{
    const EffectInstance* instance = EffectInstance_Of(value);
    return instance != nullptr ? instance->host : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Parameters

void FilterHost_InitParameters(EffectInstance* instance)
{
    if (instance == nullptr || instance->host == nullptr || instance->info == nullptr) return;
    for (const FilterParam& p : instance->info->params) {
        // A parameter without a name or defaults gets no member, and SetParameters then leaves its
        // uniform untouched.
        if (p.name.empty() || !p.HasDefaults()) continue;
        const uint32_t count = p.ValueCount();
        SetMember(instance->host, p.name.c_str(), p.type, count, [&](uint32_t i) {
            // Both lists are checked by index because parsing fills only the one that suits the
            // type: a float parameter has no sampler texts, a sampler no numbers.
            const double number = i < p.defaults.size() ? p.defaults[i] : 0.0;
            const char* text = i < p.samplerDefaults.size() ? p.samplerDefaults[i].c_str() : nullptr;
            return std::pair<double, const char*>(number, text);
        });
    }
}

void FX_SetParamValue(EffectInstance* instance, const char* name, int32_t type, int32_t count, const double* numbers,
                      const char* const* texts)
{
    // The definition is not consulted, so this can also set a member that is not a declared
    // parameter.
    if (instance == nullptr || instance->host == nullptr || name == nullptr) return;
    if (numbers == nullptr && texts == nullptr) return;
    // A negative count is treated as 0. SetMember still asks for index 0 then, and the test below
    // answers with 0.0 and null instead of reading the caller's data.
    const uint32_t n = count > 0 ? uint32_t(count) : 0;
    SetMember(instance->host, name, type, n, [&](uint32_t i) {
        const bool inside = i < n;
        return std::pair<double, const char*>(inside && numbers != nullptr ? numbers[i] : 0.0,
                                              inside && texts != nullptr ? texts[i] : nullptr);
    });
}

bool FX_SetParameter(EffectInstance* instance, const char* name, const RValue& value)
{
    if (instance == nullptr || instance->host == nullptr || instance->info == nullptr) return false;
    // Only declared names are accepted. The value keeps its own type, whatever the declaration
    // says.
    if (instance->info->FindParam(name) == nullptr) return false;
    instance->host->AddValue(name, &value, MEMBER_ATTRIBUTES_DEFAULT);
    return true;
}

bool FX_SetParameters(EffectInstance* instance, const RValue& structValue)
{
    if (instance == nullptr || instance->host == nullptr || instance->info == nullptr) return false;
    if (instance->info->params.empty() || structValue.Kind() != VALUE_OBJECT || structValue.AsObject() == nullptr)
        return false;
    PTObjectBase* source = structValue.AsObject();
    // The loop runs over the definition, so undeclared members of the struct are ignored and
    // parameters missing from it keep their values. The result is true even when nothing matched.
    for (const FilterParam& p : instance->info->params) {
        if (!source->HasMember(p.name.c_str())) continue;
        if (const RValue* member = source->FindValueByName(p.name.c_str()))
            instance->host->AddValue(p.name.c_str(), member, MEMBER_ATTRIBUTES_DEFAULT);
    }
    return true;
}

void FX_GetParameter(EffectInstance* instance, const char* name, RValue* result)
{
    if (instance == nullptr || instance->host == nullptr || instance->info == nullptr) return;
    if (instance->info->FindParam(name) == nullptr) return;
    if (const RValue* member = instance->host->FindOrCreateValueByName(name)) RValue_CopyWithRef(result, member);
}

void FX_GetParameters(EffectInstance* instance, RValue* result)
{
    // On this early return the result is left exactly as the caller passed it.
    if (instance == nullptr || instance->host == nullptr || instance->info == nullptr || instance->info->params.empty())
        return;
    JS_CreateObject(result);
    PTObjectBase* object = result->AsObject();
    object->m_prototype = SharedPrototype(&s_parameterPrototype, "[[EffectParameterObject]]", StructToString);
    object->m_className = "EffectParameterObject";
    // A parameter for which the host has no member is left out, so the struct can hold fewer
    // entries than FX_GetParameterNames lists.
    for (const FilterParam& p : instance->info->params)
        if (const RValue* member = instance->host->FindValueByName(p.name.c_str()))
            object->AddValue(p.name.c_str(), member, MEMBER_ATTRIBUTES_DEFAULT);
}

void FX_GetParameterNames(EffectInstance* instance, RValue* result)
{
    if (instance == nullptr || instance->host == nullptr || instance->info == nullptr || instance->info->params.empty())
        return;
    RefDynamicArrayOfRValue* array = Array_Create();
    // The caller's old value is let go before the array takes its place.
    RValue_Free(result);
    RValue_MakeArray(result, array);
    const int64_t count = int64_t(instance->info->params.size());
    if (!Array_Grow(array, count)) return;
    for (int64_t i = 0; i < count; ++i)
        RValue_MakeString(Array_Element(array, int32_t(i)), instance->info->params[size_t(i)].name.c_str());
}

void FX_GetParamValue(EffectInstance* instance, const char* name, RValue* result)
{
    // Unlike FX_GetParameter this does not ask the definition, so other members of the host can be
    // read, and an absent one is not created.
    if (instance == nullptr || instance->host == nullptr || name == nullptr) return;
    if (const RValue* member = instance->host->FindValueByName(name)) RValue_CopyWithRef(result, member);
}

void FilterHost_CallMethod(PTObjectBase* object, const char* member, int argc, RValue* args)
{
    if (object == nullptr) return;
    const RValue* value = object->FindValueByName(member);
    if (value == nullptr || value->Kind() != VALUE_OBJECT || value->AsObject() == nullptr ||
        value->AsObject()->m_kind != OBJECT_KIND_SCRIPTREF)
        return;
    // At most four arguments are passed on: with argc 6 the last two are dropped.
    RValue* pointers[4] = {};
    for (int i = 0; i < argc && i < 4; ++i) pointers[i] = &args[i];
    OwnedValue result;
    // value points into the object's members, which the called code may change, so the call works
    // from a separate holder.
    OwnedValue method(value);
    CallMethodIfFunction(object, result.get(), method.get(), argc < 4 ? argc : 4, pointers);
}

void EffectStruct_AddDispose(PTObjectBase* host)
{
    AddMethod(host, "@@Dispose@@", F_EffectStructDispose, 0);
}
