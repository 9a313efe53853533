#pragma once
// Texture: a texture the runner draws with or into, and the binding of textures to the eight
// stages (only what the device core needs so far).
//
// A texture keeps its pixels so that its GPU objects can be made again after a device loss;
// objects made under an older device generation are rebuilt on their next use.

#include "platform/GpuTypes.h"

#include <cstdint>
#include <vector>

struct Texture {
    uint32_t width = 0;
    uint32_t height = 0;
    bool renderTarget = false;
    std::vector<uint8_t> pixels; // RGBA rows from the top; empty for render targets
    GpuTextureHandle texture;
    GpuShaderResourceViewHandle view;
    GpuRenderTargetViewHandle targetView;
    uint32_t generation = 0;
};

// RGBA pixels (may be null: transparent black). Null for a zero or too-large size.
Texture* GR_Texture_Create(uint32_t width, uint32_t height, const void* rgba, bool renderTarget);
void GR_Texture_Free(Texture* texture);
// Makes the GPU objects for the current device when they are missing or stale; false without
// a device or when the device refuses.
bool GR_Texture_Prepare(Texture* texture);
// Releases the GPU objects; the next Prepare makes them again.
void GR_Texture_ReleaseGPU(Texture* texture);

void GR_D3D_SetTexture(int stage, Texture* texture);
Texture* GR_D3D_GetTexture(int stage);
bool GR_D3D_IsTextureBound(int stage);
// Binds every stage again (frame start, after a device reset).
void GR_D3D_ResetTextureStages();
void GR_D3D_SetMaxTextureSize();
uint32_t GR_D3D_GetMaxTextureSize();
