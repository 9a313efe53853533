// The shader built-ins: choosing a shader, its uniforms and samplers, the texture stages, and
// compiled code's fast paths.
#include "draw/ShaderAsset.h"

#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/MatrixStore.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMaxUniformValues = 4;
constexpr int kTextureStages = 8;

ShaderAsset* ShaderArgument(RValue* args, int argc)
{
    const int32_t index = argc >= 1 ? PTGetInt32(args, 0) : -1;
    if (index < 0 || index >= Shader_AssetCount()) {
        Error_RaiseMessage("Illegal shader handle");
        return nullptr;
    }
    return Shader_GetAsset(index);
}

// Uniform writes go to the shader the script chose.
void BeforeUniformWrite()
{
    GR_VB_Flush();
    Shader_ApplyIfDirty();
}

void SetUniform(int argc, const double* numbers, int handle, bool integers)
{
    BeforeUniformWrite();
    // At most four numbers are read, and the setter is told no more than it holds.
    const int count = std::clamp(argc, 0, kMaxUniformValues);
    double values[kMaxUniformValues] = {};
    std::copy(numbers, numbers + count, values);
    if (integers) {
        Shader_SetUniformI(handle, count, values);
    } else {
        Shader_SetUniformF(handle, count, values);
    }
}

void UniformFromArguments(int argc, RValue* args, bool integers)
{
    if (argc < 1) return;
    double numbers[kMaxUniformValues] = {};
    const int count = std::min(argc - 1, kMaxUniformValues);
    for (int i = 0; i < count; ++i) numbers[i] = PTGetReal(args, i + 1);
    SetUniform(count, numbers, PTGetInt32(args, 0), integers);
}

// The array argument's elements, or false after raising.
const RefDynamicArrayOfRValue* ArrayArgument(int argc, RValue* args, int32_t minimum)
{
    if (argc < 2 || args[1].Kind() != VALUE_ARRAY || !args[1].AsArray()) {
        Error_RaiseMessage("Illegal argument type");
        return nullptr;
    }
    const RefDynamicArrayOfRValue* array = args[1].AsArray();
    if (array->m_length < minimum || !array->m_items) {
        Error_RaiseMessage("Illegal array count");
        return nullptr;
    }
    return array;
}

// A texture argument: the page it stands for, or -1 for none; *entryPage is set when it named
// a texture page entry.
int32_t TexturePageOf(int64_t value, bool* entry)
{
    *entry = false;
    if (value >= 0 && value < TexturePage_Count()) return int32_t(value);
    if (value == -1 || (value >= 0 && value <= INT32_MAX)) return -1;
    const auto* candidate = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
    if (!TexturePage_IsEntry(candidate)) return -1;
    *entry = true;
    return static_cast<const TexturePageEntry*>(candidate)->page;
}

const TexturePage* DrawablePage(int64_t value)
{
    bool entry = false;
    const int32_t page = TexturePageOf(value, &entry);
    if (page < 0 || !TexturePage_EnsureLoaded(page, false, false, false, true)) return nullptr;
    return TexturePage_Get(page, false, false, false, true);
}

TWL_BUILTIN(F_ShaderSet)
{
    if (argc >= 1 && PTGetInt32(args, 0) == -1) {
        Shader_SetPending(nullptr);
    } else {
        ShaderAsset* asset = ShaderArgument(args, argc);
        if (!asset) return;
        Shader_SetPending(asset);
    }
    Shader_ApplyIfDirty();
}

TWL_BUILTIN(F_ShaderReset)
{
    ShaderReset_Fast();
}

TWL_BUILTIN(F_ShaderCurrent)
{
    const ShaderAsset* pending = Shader_GetPending();
    RValue_MakeReal(result, pending ? pending->index : -1.0);
}

TWL_BUILTIN(F_ShaderGetName)
{
    const int32_t index = argc >= 1 ? PTGetInt32(args, 0) : -1;
    if (index < 0 || index >= Shader_AssetCount()) {
        PTError("Illegal shader index %d", index);
        return;
    }
    RValue_MakeString(result, Shader_GetName(index));
}

TWL_BUILTIN(F_ShaderGetUniform)
{
    RValue_MakeReal(result, -1.0);
    ShaderAsset* asset = ShaderArgument(args, argc);
    if (!asset || argc < 2) return;
    result->SetReal(Shader_GetUniform(asset->source.nativeIndex, PTGetString(args, 1)));
}

TWL_BUILTIN(F_ShaderGetSamplerIndex)
{
    RValue_MakeReal(result, -1.0);
    ShaderAsset* asset = ShaderArgument(args, argc);
    if (!asset || argc < 2) return;
    result->SetReal(Shader_GetSamplerIndex(asset->source.nativeIndex, PTGetString(args, 1)));
}

TWL_BUILTIN(F_ShaderIsCompiled)
{
    RValue_MakeReal(result, 0.0);
    const ShaderAsset* asset = ShaderArgument(args, argc);
    if (asset) result->SetReal(asset->source.errorText.empty() ? 1.0 : 0.0);
}

TWL_BUILTIN(F_ShadersAreSupported)
{
    RValue_MakeReal(result, 1.0);
}

TWL_BUILTIN(F_ShaderSetUniformF)
{
    UniformFromArguments(argc, args, false);
}

TWL_BUILTIN(F_ShaderSetUniformI)
{
    UniformFromArguments(argc, args, true);
}

TWL_BUILTIN(F_ShaderSetUniformFArray)
{
    BeforeUniformWrite();
    const RefDynamicArrayOfRValue* array = ArrayArgument(argc, args, 1);
    if (!array) return;
    std::vector<float> values(size_t(array->m_length));
    for (int32_t i = 0; i < array->m_length; ++i) values[size_t(i)] = float(RValue_ToReal(&array->m_items[i]));
    Shader_SetUniformFArray(PTGetInt32(args, 0), array->m_length, values.data());
}

TWL_BUILTIN(F_ShaderSetUniformIArray)
{
    BeforeUniformWrite();
    const RefDynamicArrayOfRValue* array = ArrayArgument(argc, args, 1);
    if (!array) return;
    std::vector<int32_t> values(size_t(array->m_length));
    for (int32_t i = 0; i < array->m_length; ++i) values[size_t(i)] = RValue_ToInt32(&array->m_items[i]);
    Shader_SetUniformIArray(PTGetInt32(args, 0), array->m_length, values.data());
}

TWL_BUILTIN(F_ShaderSetUniformMatrix)
{
    BeforeUniformWrite();
    if (argc < 1) return;
    Matrix world;
    GR_GetMatrix(eMatrixWorld, &world);
    Shader_SetUniformMatrix(PTGetInt32(args, 0), 1, world.m);
}

TWL_BUILTIN(F_ShaderSetUniformMatrixArray)
{
    BeforeUniformWrite();
    const RefDynamicArrayOfRValue* array = ArrayArgument(argc, args, 16);
    if (!array) return;
    const int32_t length = array->m_length - array->m_length % 16;
    std::vector<float> values(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) values[size_t(i)] = float(RValue_ToReal(&array->m_items[i]));
    Shader_SetUniformMatrix(PTGetInt32(args, 0), length / 16, values.data());
}

TWL_BUILTIN(F_TextureSetStage)
{
    if (argc < 2) return;
    Shader_SetTextureStage(PTGetInt32(args, 0), PTGetPtrOrInt(args, 1));
}

TWL_BUILTIN(F_TextureGetTexelWidth)
{
    const TexturePage* page = argc >= 1 ? DrawablePage(PTGetPtrOrInt(args, 0)) : nullptr;
    RValue_MakeReal(result, page ? page->texelWidth : 1.0);
}

TWL_BUILTIN(F_TextureGetTexelHeight)
{
    const TexturePage* page = argc >= 1 ? DrawablePage(PTGetPtrOrInt(args, 0)) : nullptr;
    RValue_MakeReal(result, page ? page->texelHeight : 1.0);
}

const BuiltinFunctionRow kShaderFunctions[] = {
    {"shader_set", F_ShaderSet, 1, 0},
    {"shader_reset", F_ShaderReset, 1, 0},
    {"shader_current", F_ShaderCurrent, 0, 0},
    {"shader_get_name", F_ShaderGetName, 1, 0},
    {"shader_get_uniform", F_ShaderGetUniform, 2, 0},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2, 0},
    {"shader_is_compiled", F_ShaderIsCompiled, 1, 0},
    {"shaders_are_supported", F_ShadersAreSupported, 0, 0},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1, 0},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1, 0},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2, 0},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2, 0},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1, 0},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2, 0},
    {"texture_set_stage", F_TextureSetStage, 2, 0},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1, 0},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1, 0},
};

} // namespace

void Shader_SetTextureStage(int32_t stage, int64_t value)
{
    if (stage < 0 || stage >= kTextureStages) return;
    GR_VB_Flush();
    bool entry = false;
    TexturePageOf(value, &entry);
    if (const TexturePage* drawable = DrawablePage(value)) {
        GR_D3D_SetTexture(stage, drawable->texture);
    } else if (!entry) {
        // -1 or a page that cannot be drawn now: nothing on the stage. An entry whose page is
        // still loading leaves the stage as it was.
        GR_D3D_SetTexture(stage, nullptr);
    }
}

void Shader_RegisterFunctions()
{
    Function_AddTable(kShaderFunctions);
}

void ShaderReset_Fast()
{
    // With no shader set or pending, or a reset already waiting, it changes nothing: a game that
    // resets after every draw, flashed or not, keeps its draws in one batch.
    if (!Shader_GetPending() && (Shader_IsPostponed() || !Shader_GetCurrentAsset())) return;
    GR_VB_Flush();
    Shader_SetPending(nullptr);
    if (!Shader_IsDirty()) return;
    // A shader that is bound stays so until the next draw or read of it: a set of it before then
    // takes the reset back with no flush and no resend of its engine uniforms (a text element
    // sets, resets and sets the text shader again for each draw). One that failed is put right
    // at once.
    const ShaderAsset* current = Shader_GetCurrentAsset();
    NativeShader* bound = Shader_GetBound();
    if (current && bound && bound == Shader_Get(current->source.nativeIndex)) {
        Shader_Postpone(Shader_ApplyIfDirty);
        return;
    }
    Shader_ApplyCurrent();
}

void ShaderSet_Fast(double index)
{
    RValue value;
    RValue_MakeReal(&value, index);
    RValue result;
    RValue_MakeUndefined(&result);
    F_ShaderSet(&result, nullptr, nullptr, 1, &value);
}

void ShaderSetUniformF_Fast(int count, const double* values)
{
    if (count < 1 || !values) return;
    SetUniform(count - 1, values + 1, std::max(Convert_ClampToInt32(values[0]), -1), false);
}

void ShaderSetUniformI_Fast(int count, const double* values)
{
    if (count < 1 || !values) return;
    SetUniform(count - 1, values + 1, std::max(Convert_ClampToInt32(values[0]), -1), true);
}
