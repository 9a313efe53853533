#include "gfx/NativeShader.h"

// No user shader exists until the shader assets are loaded, so there is never a current one
// and nothing to make or release.

NativeShader* Shader_GetCurrent()
{
    return nullptr;
}

void Shader_SetUniformMatrix(const char*, const float*, int) {}

void Shader_RecreateAllGPU() {}

void Shader_ReleaseAllGPU() {}
