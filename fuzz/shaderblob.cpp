// Fuzz target: the shader blob parser and the native shader built from two blobs on the null
// device (tables, uniform table, input signature), with a uniform write into each uniform. The
// first byte of an input picks where the vertex blob ends and the pixel blob begins.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/NativeShader.h"
#include "gfx/ShaderBlob.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    g_GraphicsDevice.backEnd = "null";
    GR_D3D_Init(nullptr, 64, 48, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    size_t split = 1 + (size - 1) * data[0] / 255;
    // Each blob in its own block, so a read past either end is seen.
    std::vector<uint8_t> vertex(data + 1, data + split), pixel(data + split, data + size);
    ShaderBlobInfo info;
    std::string error;
    Shader_ParseBytecode(vertex.data(), vertex.size(), &info, &error);
    int index = Shader_Create(vertex.data(), vertex.size(), pixel.data(), pixel.size(), 0);
    if (NativeShader* shader = Shader_Get(index)) {
        Shader_SetCurrent(index, 1, -1);
        const float values[64] = {};
        for (size_t handle = 0; handle < shader->uniforms.size(); ++handle) {
            Shader_SetUniformFArray(int(handle), 5, values);
            Shader_SetUniformMatrix(int(handle), 1, values);
        }
        Shader_GetUniform(index, "gm_Value");
        Shader_GetSamplerIndex(index, "gm_Base");
        Shader_CommitConstantBuffers(shader);
    }
    Shader_FreeAll();
    return 0;
}
