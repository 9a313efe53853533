#pragma once
// NativeShader: a game shader's vertex and pixel stages on the device, with one constant
// buffer and CPU copy per buffer of either stage, the samplers and uniforms scripts address by
// handle, the vertex input signature and a cache of input layouts.
//
// A uniform write touches only the CPU copy and marks its buffer dirty; before each draw with
// the shader the dirty buffers are uploaded and every buffer is bound (vertex slot s is binding
// s, pixel slot s binding 8 + s). Writes stay inside the uniform and its buffer: a reflected
// variable that does not fit its buffer gets no uniform. The CPU copies outlive device resets,
// so values set before a reset reach the shader after it. Indices in the table never change.

#include "gfx/InputLayout.h"
#include "gfx/ShaderBlob.h"
#include "platform/GpuTypes.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kShaderStageVertex = 0;
constexpr uint32_t kShaderStagePixel = 1;

struct NativeShader {
    struct ConstantBuffer {
        int32_t reg;
        int32_t size;
        uint32_t stage;
        std::vector<uint8_t> cpu;
        GpuBufferHandle buffer;
        bool dirty;
    };
    struct Sampler {
        std::string name;
        uint32_t reg;
        uint32_t stage;
    };
    struct Uniform {
        std::string name;
        int32_t buffer = -1;
        uint32_t offset = 0;
        uint32_t size = 4;
        uint32_t kind = 5;
        uint32_t columns = 1;
        uint32_t rows = 0;
        uint32_t elements = 1;
    };

    GpuVertexShaderHandle vertexShader;
    GpuPixelShaderHandle pixelShader;
    ShaderBlobInfo vertex;
    ShaderBlobInfo pixel;
    uint8_t flag = 0;
    std::vector<ConstantBuffer> buffers; // the vertex stage's first
    std::vector<Sampler> samplers;
    std::vector<Uniform> uniforms;
    std::vector<ShaderInputEntry> inputs;
    InputLayoutCache layouts;
};

// What a shader asset holds for its native shader: the two blobs (either may be a compile
// failure text instead when the other is null), and what building leaves: the error text and
// failing stage, the native index, and the engine's handles (the base texture's sampler
// register, then tw_Matrices, tw_Lights_Direction, tw_Lights_PosRange, tw_Lights_Colour,
// tw_AmbientColour and tw_LightingEnabled).
struct NativeShaderSource {
    const uint8_t* vertexBlob = nullptr;
    size_t vertexSize = 0;
    const uint8_t* pixelBlob = nullptr;
    size_t pixelSize = 0;
    std::string name;
    std::string errorText;
    bool pixelStageFailed = false;
    int nativeIndex = -1;
    int engineHandles[7] = {-1, -1, -1, -1, -1, -1, -1};
};

// True when the source gave a native shader.
bool NativeShader_Build(NativeShaderSource* source);
// Raises the source's error text as a runtime error when it has one.
void Shader_CheckCompiled(const NativeShaderSource* source);

// The new shader's index; -1 when the vertex stage fails (or its blob is malformed), -2 when
// the pixel stage fails or the two do not link (the driver's log on the debug console).
int Shader_Create(const uint8_t* vertexBlob, size_t vertexSize, const uint8_t* pixelBlob, size_t pixelSize,
                  uint8_t flag);
// 0, -1 or -2 as above.
int Shader_CreateGPU(NativeShader* shader);
void Shader_ReleaseAllGPU();
void Shader_RecreateAllGPU();
// Frees every native shader (the end of a run).
void Shader_FreeAll();
NativeShader* Shader_Get(int index);
int Shader_Count();

// The register of the first sampler named name or "sampler__" + name; -1 when none.
int Shader_GetSamplerIndex(int shaderIndex, const char* name);
// The handle of the first uniform named name or "_" + name; -1 when none.
int Shader_GetUniform(int shaderIndex, const char* name);

// The user shader drawing instead of the built-in ones (-1: none), with the kind of its asset
// (1 gives transposed matrix uniforms) and its tw_Matrices uniform (-1 when it has none).
void Shader_SetCurrent(int shaderIndex, int assetKind, int matricesUniform);
// These two run a postponed change first.
NativeShader* Shader_GetCurrent();
int Shader_GetCurrentIndex();
// The bound shader's (no postponed change run).
int Shader_GetCurrentMatricesUniform();
// The asset kind the current shader was set with (what Shader_SetCurrent needs to put it back);
// runs a postponed change first.
int Shader_GetCurrentKind();

// A change of shader the asset layer postpones (a reset, which a set of the same shader right
// after cancels without a flush or a resend): apply runs before the next draw or read of the
// current shader, unless cancelled first. Until then the shader stays bound and the matrix store
// keeps its matrices up to date.
void Shader_Postpone(void (*apply)());
void Shader_CancelPostponed();
bool Shader_IsPostponed();
// Runs a postponed change now (the batch before it opens a batch or reads the base stage).
void Shader_ApplyPostponed();
// The bound shader, postponed change or not.
NativeShader* Shader_GetBound();

// Uniform writes to the current shader; false, changing nothing, for a bad handle, no current
// shader or a count outside 1..4 (arrays: 1 and up).
bool Shader_SetUniformF(int handle, int count, const double values[4]);
bool Shader_SetUniformI(int handle, int count, const double values[4]);
bool Shader_SetUniformI_Internal(int handle, int count, const double values[4]);
bool Shader_SetUniformFArray(int handle, int count, const float* values);
bool Shader_SetUniformIArray(int handle, int count, const int32_t* values);
bool Shader_SetUniformMatrix(int handle, int count, const float* matrices);
bool Shader_SetUniformData(NativeShader* shader, int handle, const void* data, uint32_t bytes);

// Uploads the dirty buffers and binds every buffer at its register.
void Shader_CommitConstantBuffers(NativeShader* shader);
GpuInputLayoutHandle Shader_GetInputLayout(NativeShader* shader, uint32_t format);
// The usage of a vertex input semantic, compared without case; 4 for a name outside the list.
uint32_t Shader_SemanticUsage(const char* name);
