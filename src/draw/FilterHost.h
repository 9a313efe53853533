#pragma once
// Effect hosts and effect instances: the two collected objects behind a filter or effect in use.
// The host does the work: a FilterHost bound to the filter's shader, or the struct an effect's
// script constructor made; it holds the parameter values as members and answers the per-layer
// and per-room calls ("layer_begin", "layer_end", "step", "room_start", "room_end"). The
// EffectInstance is what scripts and layers hold: it names the host and the definition, and
// keeps the host alive through its mark.
//
// Invariants:
// - A parameter member of the host holds one value (a real for floats, an int32 for ints, bools
//   and samplers) or, for more than one, an array of them.
// - An instance's host is null only after the collector dropped it.
// Main thread only.

#include <cstdint>
#include <vector>

#include "core/RValue.h"
#include "core/SelfDeletingObject.h"

struct FilterInfo;
struct ShaderAsset;

constexpr int32_t OBJECT_KIND_FILTER_HOST = 21;
constexpr int32_t OBJECT_KIND_EFFECT_INSTANCE = 22;

// The engine uniforms every filter shader may declare, in handle order.
enum FilterEngineUniform : int {
    kFilterTimeV = 0,       // "tw_vTime"
    kFilterTimeP = 1,       // "tw_pTime"
    kFilterDimensions = 2,  // "tw_pSurfaceDimensions"
    kFilterTexelSize = 3,   // "tw_pSurfaceTexelSize"
    kFilterCamOffset = 4,   // "tw_pCamOffset"
    kFilterPreMultiply = 5, // "tw_pPreMultiplyAlpha"
    kFilterEngineUniforms = 6,
};

class FilterHost : public SelfDeletingObject {
public:
    FilterHost(ShaderAsset* shader, const FilterInfo* info);
    ~FilterHost() override;

    // Fills the per-parameter handles from the shader.
    void BindUniforms();
    // Around the layer's drawing: the filter through temporary surfaces (layer id unused).
    void LayerBegin(int32_t layerId);
    void LayerEnd(int32_t layerId);
    void Step();

    ShaderAsset* shader;
    const FilterInfo* info;
    int32_t tempSurface = -1;
    int64_t startTime = -1;
    int64_t elapsed = 0;
    int engine[kFilterEngineUniforms];
    std::vector<int> handles;    // uniform handle, or a sampler's stage
    std::vector<int> dimensions; // name + "Dimensions" (samplers)
    std::vector<int> texelSizes; // name + "TexelSize" (samplers)
};

class EffectInstance : public SelfDeletingObject {
public:
    EffectInstance(PTObjectBase* host, const FilterInfo* info);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;
    void Free(bool keepSmallMap) override;
    void DropWeakRefs() override;

    PTObjectBase* host;
    const FilterInfo* info;
    int32_t number;
    int32_t lastStep = -1;
};

// The instance counter back to its start (the first instance is 1).
void EffectInstance_ResetNumbers();

// Whether a value is an effect instance, and the host of one (null otherwise).
bool IsFXStruct(const RValue& value);
PTObjectBase* Layer_GetFXHost(const RValue& value);
EffectInstance* EffectInstance_Of(const RValue& value);
FilterHost* FilterHost_Of(PTObjectBase* object);

// The host's parameter members from the definition's defaults.
void FilterHost_InitParameters(EffectInstance* instance);
// A member from native data: type 1 float, 2 int, 3 bool, 4 sampler (sprite names in texts);
// count below 2 gives one value, else an array. Other types leave the member undefined.
void FX_SetParamValue(EffectInstance* instance, const char* name, int32_t type, int32_t count, const double* numbers,
                      const char* const* texts);
bool FX_SetParameter(EffectInstance* instance, const char* name, const RValue& value);
bool FX_SetParameters(EffectInstance* instance, const RValue& structValue);
// The host's member (made when absent) for a declared parameter; result stays undefined else.
void FX_GetParameter(EffectInstance* instance, const char* name, RValue* result);
void FX_GetParameters(EffectInstance* instance, RValue* result);
void FX_GetParameterNames(EffectInstance* instance, RValue* result);
void FX_GetParamValue(EffectInstance* instance, const char* name, RValue* result);
// Calls the member when it is a method, with object as self; the result is discarded.
void FilterHost_CallMethod(PTObjectBase* object, const char* member, int argc, RValue* args);
