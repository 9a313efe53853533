// Native shaders: the table, building from the two blobs, the uniform writes and the commit
// before a draw.
#include "gfx/NativeShader.h"

#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexFormat.h"
#include "platform/Gpu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr const char* kSourceFile = "ShaderM";

// A shader's index here is its id. Entries are never removed singly, so ids hold until
// Shader_FreeAll, and the unique_ptr keeps NativeShader pointers valid while the vector grows.
std::vector<std::unique_ptr<NativeShader>> s_shaders;
// The bound shader's index, or -1 for none, with the asset kind and matrices uniform handle given
// beside it. A postponed change may still be waiting to replace them, which is why most readers go
// through Shader_ApplyPostponed.
int s_current = -1;
int s_currentKind = 0;
int s_currentMatrices = -1;
// The asset layer's postponed change of shader, or null.
void (*s_postponed)() = nullptr;

// The position in this table is the usage number: POSITION is 1, COLOR 2, TEXCOORD 4. Reordering
// it would break the match with the vertex formats.
constexpr const char* kSemanticUsages[] = {
    nullptr, "POSITION", "COLOR",    "NORMAL",     "TEXCOORD",  "BLENDWEIGHT", "BLENDINDICES",
    "PSIZE", "TANGENT",  "BINORMAL", "TESSFACTOR", "POSITIONT", "FOG",
};

void MakeConstantBuffers(NativeShader* shader)
{
    for (NativeShader::ConstantBuffer& buffer : shader->buffers) {
        GpuBufferDesc desc;
        desc.byteWidth = uint32_t(buffer.size);
        desc.usage = GpuUsage::Default;
        desc.bindFlags = kGpuBindConstantBuffer;
        GR_D3D_CheckHR(GR_D3D_Device->CreateBuffer(desc, nullptr, &buffer.buffer), "GR_D3D_Device->CreateBuffer",
                       kSourceFile, buffer.stage == kShaderStageVertex ? 772 : 791);
        // A new device buffer holds none of the values yet, so the next commit must upload the CPU
        // copy. This is how uniform values survive a release and recreate.
        buffer.dirty = true;
    }
}

// Rebuilds the lookup tables from the parsed blobs. The same blobs give the same order each time,
// so uniform handles, which are positions in the uniforms list, stay good across a recreate.
void BuildTables(NativeShader* shader)
{
    shader->samplers.clear();
    for (const auto& sampler : shader->vertex.samplers)
        shader->samplers.push_back({sampler.name, sampler.reg, kShaderStageVertex});
    for (const auto& sampler : shader->pixel.samplers)
        shader->samplers.push_back({sampler.name, sampler.reg, kShaderStagePixel});

    shader->uniforms.clear();
    // shader->buffers lists the vertex stage's buffers first, so pixel buffer numbers are shifted
    // by their count: with two vertex buffers, pixel buffer 0 is index 2.
    size_t vertexBuffers = shader->vertex.buffers.size();
    auto addStage = [&](const ShaderBlobInfo& blob, size_t base) {
        for (const auto& variable : blob.variables) {
            uint64_t index = uint64_t(variable.buffer) + base;
            // The first test keeps a vertex variable with a bad buffer number from landing in a
            // pixel buffer.
            if (variable.buffer >= blob.buffers.size() || index >= shader->buffers.size()) continue;
            // A variable that would reach past its buffer is dropped: writes stay in the copy.
            if (uint64_t(variable.offset) + variable.size > uint64_t(shader->buffers[index].size)) continue;
            NativeShader::Uniform uniform;
            uniform.name = variable.name;
            uniform.buffer = int32_t(index);
            uniform.offset = variable.offset;
            uniform.size = variable.size;
            uniform.kind = variable.kind;
            uniform.columns = variable.columns;
            uniform.rows = variable.rows;
            uniform.elements = variable.elements;
            shader->uniforms.push_back(std::move(uniform));
        }
    };
    addStage(shader->vertex, 0);
    addStage(shader->pixel, vertexBuffers);

    shader->inputs.clear();
    for (const auto& input : shader->vertex.inputs)
        shader->inputs.push_back({Shader_SemanticUsage(input.semantic.c_str()), input.index});
}

// 0, or -1 / -2 for the stage that failed; what was made is released on failure.
int MakeStages(NativeShader* shader)
{
    const std::vector<uint8_t>& vs = shader->vertex.code;
    const std::vector<uint8_t>& ps = shader->pixel.code;
    if (Gpu_Failed(GR_D3D_Device->CreateVertexShader(vs.data(), vs.size(), &shader->vertexShader))) return -1;
    if (Gpu_Failed(GR_D3D_Device->CreatePixelShader(ps.data(), ps.size(), &shader->pixelShader))) {
        // The handle is cleared as well as released, because Shader_Create calls ReleaseGPU after
        // a failure and would otherwise release it twice.
        GR_D3D_Device->Release(shader->vertexShader);
        shader->vertexShader = {};
        return -2;
    }
    std::string log;
    // The stages can each be accepted and still not fit together; that failure is reported under
    // the pixel stage's code, with the log on the debug console.
    if (Gpu_Failed(GR_D3D_Device->LinkShaders(shader->vertexShader, shader->pixelShader, &log))) {
        g_DebugConsole->Output("%s\n", log.c_str());
        GR_D3D_Device->Release(shader->vertexShader);
        GR_D3D_Device->Release(shader->pixelShader);
        shader->vertexShader = {};
        shader->pixelShader = {};
        return -2;
    }
    return 0;
}

// Drops the device objects and the tables but keeps the parsed blobs and the CPU copies of the
// buffers, from which Shader_RecreateAllGPU rebuilds. With the uniforms list empty, handles are
// refused in between. Without a device the handles are only cleared.
void ReleaseGPU(NativeShader* shader)
{
    if (GR_D3D_Device) {
        GR_D3D_Device->Release(shader->vertexShader);
        GR_D3D_Device->Release(shader->pixelShader);
        for (NativeShader::ConstantBuffer& buffer : shader->buffers) GR_D3D_Device->Release(buffer.buffer);
    }
    shader->vertexShader = {};
    shader->pixelShader = {};
    for (NativeShader::ConstantBuffer& buffer : shader->buffers) buffer.buffer = {};
    shader->samplers.clear();
    shader->uniforms.clear();
    shader->inputs.clear();
    InputLayoutCache_Release(&shader->layouts);
}

// Shader_GetCurrent runs a postponed change first, so the handle is checked against the shader
// that is current after it.
bool CurrentAndHandle(int handle, NativeShader** shader)
{
    *shader = Shader_GetCurrent();
    return *shader && handle >= 0 && size_t(handle) < (*shader)->uniforms.size();
}

// Packs one to four numbers into 4-byte components and writes them as one block: count 3 sends 12
// bytes. The count check also keeps the writes inside the 16-byte buffer.
bool SetReals(int handle, int count, const double values[4], bool integers)
{
    NativeShader* shader = nullptr;
    if (!CurrentAndHandle(handle, &shader) || count < 1 || count > 4) return false;
    uint8_t bytes[16];
    for (int i = 0; i < count; ++i) {
        if (integers) {
            // A script's number: held to the int range, NaN as 0.
            int32_t value = Convert_ClampToInt32(values[i]);
            std::memcpy(bytes + 4 * i, &value, 4);
        } else {
            float value = float(values[i]);
            std::memcpy(bytes + 4 * i, &value, 4);
        }
    }
    return Shader_SetUniformData(shader, handle, bytes, uint32_t(count) * 4);
}

// Accepts the plain name or the prefix followed by it: "tex" finds both "tex" and "sampler__tex"
// when the prefix is "sampler__". The earliest entry that matches either way wins.
int FindPrefixed(const std::vector<std::string>& names, const char* name, const char* prefix)
{
    // The prefixed name is compared in place: nothing is built, so no name is too long.
    size_t prefixLength = std::strlen(prefix);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& candidate = names[i];
        if (candidate == name) return int(i);
        if (candidate.size() > prefixLength && candidate.compare(0, prefixLength, prefix) == 0 &&
            candidate.compare(prefixLength, std::string::npos, name) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

// Ignores case, so "color" gives 2. A null or unknown name counts as 4, the TEXCOORD number.
uint32_t Shader_SemanticUsage(const char* name)
{
    for (uint32_t usage = 1; usage < std::size(kSemanticUsages); ++usage)
        if (name && strcasecmp(name, kSemanticUsages[usage]) == 0) return usage;
    return 4;
}

// Turns a source's two blobs into a table entry and records its index and engine handles. On
// failure nativeIndex stays -1; with neither blob present errorText is left as it was.
bool NativeShader_Build(NativeShaderSource* source)
{
    source->nativeIndex = -1;
    bool vertex = source->vertexBlob != nullptr, pixel = source->pixelBlob != nullptr;
    if (vertex != pixel) {
        // The one blob present is the compiler's failure text.
        const uint8_t* text = vertex ? source->vertexBlob : source->pixelBlob;
        size_t size = vertex ? source->vertexSize : source->pixelSize;
        // The length is bounded by the blob size, so text without a terminator is not read past
        // its end.
        source->errorText.assign(reinterpret_cast<const char*>(text),
                                 strnlen(reinterpret_cast<const char*>(text), size));
        source->pixelStageFailed = pixel;
        return false;
    }
    if (!vertex) return false;
    // Cleared first, so that a log found after a failure belongs to this build.
    Gpu_ClearShaderLog();
    int index = Shader_Create(source->vertexBlob, source->vertexSize, source->pixelBlob, source->pixelSize, 0);
    if (index < 0) {
        source->pixelStageFailed = index == -2;
        source->errorText = index == -1 ? "Vertex shader not compatible with this device"
                                        : "Pixel shader not compatible with this device";
        // The driver's own words say why.
        if (!Gpu_LastShaderLog().empty()) source->errorText += "\n" + Gpu_LastShaderLog();
        return false;
    }
    source->nativeIndex = index;
    static const char* const kUniforms[] = {"tw_Matrices",      "tw_Lights_Direction", "tw_Lights_PosRange",
                                            "tw_Lights_Colour", "tw_AmbientColour",    "tw_LightingEnabled"};
    // Slot 0 takes a sampler register and slots 1 to 6 uniform handles; a name the shader lacks
    // gives -1, which the uniform writers refuse.
    source->engineHandles[0] = Shader_GetSamplerIndex(index, "tw_BaseTexture");
    for (int i = 0; i < 6; ++i) source->engineHandles[i + 1] = Shader_GetUniform(index, kUniforms[i]);
    return true;
}

// Raises the text a failed build stored, so the error comes up when the shader is checked and not
// while it is built.
void Shader_CheckCompiled(const NativeShaderSource* source)
{
    if (source && !source->errorText.empty()) Error_RaiseMessage(source->errorText.c_str());
}

// Returns the new index, or -1 for a vertex stage failure and -2 for a pixel stage one;
// NativeShader_Build picks its message by these codes. The shader joins the table only once
// everything succeeded, so a failure uses up no index.
int Shader_Create(const uint8_t* vertexBlob, size_t vertexSize, const uint8_t* pixelBlob, size_t pixelSize,
                  uint8_t flag)
{
    auto shader = std::make_unique<NativeShader>();
    shader->flag = flag;
    std::string error;
    if (!Shader_ParseBytecode(vertexBlob, vertexSize, &shader->vertex, &error)) {
        g_DebugConsole->Output("Vertex shader blob refused: %s\n", error.c_str());
        return -1;
    }
    if (!Shader_ParseBytecode(pixelBlob, pixelSize, &shader->pixel, &error)) {
        g_DebugConsole->Output("Pixel shader blob refused: %s\n", error.c_str());
        return -2;
    }
    // Vertex buffers go in before pixel buffers, the order BuildTables relies on. The CPU copies
    // start as zeros and are marked dirty, so uniforms never set reach the device as 0.
    for (const auto& buffer : shader->vertex.buffers)
        shader->buffers.push_back({int32_t(buffer.reg),
                                   int32_t(buffer.size),
                                   kShaderStageVertex,
                                   std::vector<uint8_t>(buffer.size, 0),
                                   {},
                                   true});
    for (const auto& buffer : shader->pixel.buffers)
        shader->buffers.push_back({int32_t(buffer.reg),
                                   int32_t(buffer.size),
                                   kShaderStagePixel,
                                   std::vector<uint8_t>(buffer.size, 0),
                                   {},
                                   true});
    int result = Shader_CreateGPU(shader.get());
    if (result != 0) {
        ReleaseGPU(shader.get());
        return result;
    }
    s_shaders.push_back(std::move(shader));
    return int(s_shaders.size()) - 1;
}

// Without a device this gives -1, the same code as a refused vertex shader.
int Shader_CreateGPU(NativeShader* shader)
{
    if (!GR_D3D_Device) return -1;
    int result = MakeStages(shader);
    if (result != 0) return result;
    MakeConstantBuffers(shader);
    BuildTables(shader);
    return 0;
}

void Shader_ReleaseAllGPU()
{
    for (std::unique_ptr<NativeShader>& shader : s_shaders) ReleaseGPU(shader.get());
}

void Shader_RecreateAllGPU()
{
    if (!GR_D3D_Device) return;
    for (std::unique_ptr<NativeShader>& shader : s_shaders) {
        // A shader that fails here stays in the table with empty lists, so the indices of the
        // others do not shift.
        if (MakeStages(shader.get()) != 0) continue;
        MakeConstantBuffers(shader.get());
        BuildTables(shader.get());
    }
}

// The device objects are released while the entries that hold them still exist. The postponed
// change is dropped too, so it cannot run later against an emptied table.
void Shader_FreeAll()
{
    Shader_ReleaseAllGPU();
    s_shaders.clear();
    s_current = -1;
    s_currentMatrices = -1;
    s_postponed = nullptr;
}

NativeShader* Shader_Get(int index)
{
    return index >= 0 && size_t(index) < s_shaders.size() ? s_shaders[size_t(index)].get() : nullptr;
}

int Shader_Count()
{
    return int(s_shaders.size());
}

// Returns the register to bind a texture to, not a position in the list. Vertex samplers are
// listed first, so a name used in both stages gives the vertex register.
int Shader_GetSamplerIndex(int shaderIndex, const char* name)
{
    NativeShader* shader = Shader_Get(shaderIndex);
    if (!shader || !name) return -1;
    std::vector<std::string> names;
    for (const NativeShader::Sampler& sampler : shader->samplers) names.push_back(sampler.name);
    int found = FindPrefixed(names, name, "sampler__");
    return found < 0 ? -1 : int(shader->samplers[size_t(found)].reg);
}

// The result is a position in this shader's own uniforms list and means nothing for another
// shader. A name in both stages gives the vertex one.
int Shader_GetUniform(int shaderIndex, const char* name)
{
    NativeShader* shader = Shader_Get(shaderIndex);
    if (!shader || !name) return -1;
    std::vector<std::string> names;
    for (const NativeShader::Uniform& uniform : shader->uniforms) names.push_back(uniform.name);
    return FindPrefixed(names, name, "_");
}

// An index outside the table means no shader, and the matrices handle then becomes -1 with it. A
// postponed change stays pending; Shader_CancelPostponed is what drops it.
void Shader_SetCurrent(int shaderIndex, int assetKind, int matricesUniform)
{
    s_current = Shader_Get(shaderIndex) ? shaderIndex : -1;
    s_currentKind = assetKind;
    s_currentMatrices = s_current >= 0 ? matricesUniform : -1;
}

NativeShader* Shader_GetCurrent()
{
    Shader_ApplyPostponed();
    return Shader_Get(s_current);
}

int Shader_GetCurrentIndex()
{
    Shader_ApplyPostponed();
    return s_current;
}

int Shader_GetCurrentKind()
{
    Shader_ApplyPostponed();
    return s_currentKind;
}

// Holds one change at a time: a second call replaces the first, which then never runs.
void Shader_Postpone(void (*apply)())
{
    s_postponed = apply;
}

void Shader_CancelPostponed()
{
    s_postponed = nullptr;
}

bool Shader_IsPostponed()
{
    return s_postponed != nullptr;
}

// Runs the waiting change at most once. With the pointer still set, a change that called
// Shader_GetCurrent would come back here without end.
void Shader_ApplyPostponed()
{
    // Taken first: the change itself reads the current shader.
    if (void (*apply)() = s_postponed) {
        s_postponed = nullptr;
        apply();
    }
}

// Unlike Shader_GetCurrent, leaves a postponed change waiting. Shader_GetCurrentMatricesUniform
// does the same, so the two describe the same shader when the matrix store uses them together.
NativeShader* Shader_GetBound()
{
    return Shader_Get(s_current);
}

int Shader_GetCurrentMatricesUniform()
{
    return s_currentMatrices;
}

bool Shader_SetUniformF(int handle, int count, const double values[4])
{
    return SetReals(handle, count, values, false);
}

bool Shader_SetUniformI(int handle, int count, const double values[4])
{
    return SetReals(handle, count, values, true);
}

bool Shader_SetUniformI_Internal(int handle, int count, const double values[4])
{
    return SetReals(handle, count, values, true);
}

// count is the number of floats, not of array elements: four float3 elements need 12.
bool Shader_SetUniformFArray(int handle, int count, const float* values)
{
    NativeShader* shader = nullptr;
    if (!CurrentAndHandle(handle, &shader) || count < 1 || !values) return false;
    return Shader_SetUniformData(shader, handle, values, uint32_t(count) * 4);
}

bool Shader_SetUniformIArray(int handle, int count, const int32_t* values)
{
    NativeShader* shader = nullptr;
    if (!CurrentAndHandle(handle, &shader) || count < 1 || !values) return false;
    return Shader_SetUniformData(shader, handle, values, uint32_t(count) * 4);
}

// Each matrix is 16 floats, hence 64 bytes.
bool Shader_SetUniformMatrix(int handle, int count, const float* matrices)
{
    NativeShader* shader = nullptr;
    if (!CurrentAndHandle(handle, &shader) || count < 1 || !matrices) return false;
    return Shader_SetUniformData(shader, handle, matrices, uint32_t(count) * 64);
}

// Writes into the CPU copy only; Shader_CommitConstantBuffers uploads it later. BuildTables
// admitted only uniforms that end within their buffer, so keeping to uniform.size keeps the write
// inside the copy.
bool Shader_SetUniformData(NativeShader* shader, int handle, const void* data, uint32_t bytes)
{
    if (!shader || handle < 0 || size_t(handle) >= shader->uniforms.size() || !data || bytes == 0) return false;
    const NativeShader::Uniform& uniform = shader->uniforms[size_t(handle)];
    NativeShader::ConstantBuffer& buffer = shader->buffers[size_t(uniform.buffer)];
    uint8_t* target = buffer.cpu.data() + uniform.offset;
    const auto* from = static_cast<const uint8_t*>(data);
    uint32_t size = uniform.size;
    if (uniform.columns != 4 && uniform.elements != 0 && uniform.rows == 1) {
        // One 16-byte register per element.
        uint32_t elementBytes = 4 * uniform.columns;
        uint32_t whole = elementBytes ? bytes / elementBytes : 0;
        if (whole < 1) {
            g_ErrorConsole->Output("Trying to set too little data for shader uniform %s...\n", uniform.name.c_str());
            return false;
        }
        // The last element takes no padding: four float3 elements need 16 x 3 + 12 = 60 bytes.
        // Given 48 bytes, whole is 4 and fits a size of 60; a fifth element would need 76 and is
        // refused.
        if (16ull * (whole - 1) + elementBytes > size) {
            g_ErrorConsole->Output("Trying to set too much data for shader uniform %s...\n", uniform.name.c_str());
            return false;
        }
        for (uint32_t i = 0; i < whole; ++i)
            std::memcpy(target + 16 * i, from + size_t(i) * elementBytes, elementBytes);
        // Bytes short of a whole element go to the start of the next register. With float3
        // elements, 28 bytes make two whole ones and the remaining 4 land at offset 32, if the
        // uniform reaches that far.
        uint32_t left = bytes - whole * elementBytes;
        uint64_t start = 16ull * whole;
        if (left > 0 && start < size)
            std::memcpy(target + start, from + size_t(whole) * elementBytes, std::min<uint64_t>(left, size - start));
    } else if (uniform.columns == 4 && uniform.rows == 4 && uniform.kind == 5 && s_currentKind == 1) {
        // Only whole matrices that fit are written. Each is transposed, so a translation given in
        // elements 12 to 14 is stored in elements 3, 7 and 11.
        uint32_t matrices = std::min(bytes / 64, size / 64);
        for (uint32_t m = 0; m < matrices; ++m) {
            float given[16], stored[16];
            std::memcpy(given, from + size_t(m) * 64, 64);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) stored[row * 4 + column] = given[column * 4 + row];
            std::memcpy(target + size_t(m) * 64, stored, 64);
        }
    } else if (size > 0) {
        // Surplus data is cut without a message, and short data leaves the rest of the uniform as
        // it was: 16 bytes for a 12-byte uniform write 12.
        std::memcpy(target, from, std::min(bytes, size));
    }
    buffer.dirty = true;
    return true;
}

// Must run after the last uniform write and before the draw. Uploads happen only for changed
// buffers, but binding is done on each call, since another shader may have put its own buffers in
// the same registers.
void Shader_CommitConstantBuffers(NativeShader* shader)
{
    if (!shader || !GR_D3D_Context) return;
    for (NativeShader::ConstantBuffer& buffer : shader->buffers) {
        // The flag is cleared only after an upload, so a buffer without a device object keeps its
        // pending values.
        if (buffer.dirty && buffer.buffer) {
            GR_D3D_Context->UpdateSubresource(buffer.buffer, nullptr, buffer.cpu.data());
            buffer.dirty = false;
        }
        // A register the device has no slot for is never bound.
        if (buffer.reg < 0 || uint32_t(buffer.reg) >= kGpuConstantSlots) continue;
        if (buffer.stage == kShaderStageVertex) {
            GR_D3D_Context->VSSetConstantBuffers(uint32_t(buffer.reg), 1, &buffer.buffer);
        } else {
            GR_D3D_Context->PSSetConstantBuffers(uint32_t(buffer.reg), 1, &buffer.buffer);
        }
    }
}

// The vertex code goes along because the device checks a layout against the shader's input
// signature. After ReleaseGPU the inputs are empty, so the request gives no layout and caches
// nothing.
GpuInputLayoutHandle Shader_GetInputLayout(NativeShader* shader, uint32_t format)
{
    if (!shader) return {};
    return Shader_GetOrCreateInputLayout(format, &shader->layouts, shader->inputs.data(),
                                         uint32_t(shader->inputs.size()), shader->vertex.code.data(),
                                         shader->vertex.code.size());
}
