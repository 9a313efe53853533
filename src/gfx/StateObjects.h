#pragma once
// StateObjects: the device objects built from the state block just before a draw, and the
// fixed-function constant buffers of the built-in shaders.
//
// A group is rebuilt exactly when its bit of the device dirty word is set, and the old object
// is released first; nothing here caches them (a back end may share the driver objects of equal
// descriptions behind the handles).

#include "platform/GpuTypes.h"

#include <cstdint>

struct D3DStateObjects {
    GpuBlendStateHandle blend;
    GpuRasterizerStateHandle rasterizer;
    GpuDepthStencilStateHandle depthStencil;
    GpuSamplerStateHandle samplers[8];
    GpuBufferHandle matrixBuffer;         // 192 bytes
    GpuBufferHandle lightBuffer;          // 528 bytes
    GpuBufferHandle pixelMaterialBuffer;  // 32 bytes
    GpuBufferHandle vertexMaterialBuffer; // 16 bytes
};

extern D3DStateObjects g_D3DStateObjects;

// Buffer layouts the built-in shaders read.
struct MatrixConstants {
    float world[16];
    float worldView[16];
    float worldViewProjection[16];
};
struct VertexMaterialConstants {
    uint32_t lighting;
    uint32_t fogEnable;
    float fogStart;
    float rcpFogRange;
};
struct LightEntryConstants {
    float posdir[3];
    float range;
    float colour[4];
};
struct LightConstants {
    float ambient[4];
    LightEntryConstants directional[8];
    LightEntryConstants point[8];
};
struct PixelMaterialConstants {
    uint32_t fogEnable;
    float fogColour[3];
    uint32_t alphaTestEnable;
    float alphaRef;
    uint8_t unused[8];
};
static_assert(sizeof(MatrixConstants) == 192);
static_assert(sizeof(VertexMaterialConstants) == 16);
static_assert(sizeof(LightConstants) == 528);
static_assert(sizeof(PixelMaterialConstants) == 32);

// The contents the next built-in draw uploads, from the state block, matrices and lights.
VertexMaterialConstants GR_D3D_BuildVertexMaterial();
LightConstants GR_D3D_BuildLights();
PixelMaterialConstants GR_D3D_BuildPixelMaterial();

// The descriptions the next commit makes its objects from.
GpuBlendDesc GR_D3D_BuildBlendDesc();
GpuDepthStencilDesc GR_D3D_BuildDepthStencilDesc();
GpuRasterizerDesc GR_D3D_BuildRasterizerDesc();
GpuSamplerDesc GR_D3D_BuildSamplerDesc(int stage);

// Engine codes to device values.
uint32_t GR_D3D_MapBlend(uint32_t code);
uint32_t GR_D3D_MapBlendAlpha(uint32_t code);
uint32_t GR_D3D_MapCompare(uint32_t code);
uint32_t GR_D3D_MapStencilOp(uint32_t code);

// builtinShader: one of the built-in pairs draws (false for a user shader).
void GR_D3D_CommitState(bool builtinShader);
// Rebuilds the sampler of every stage whose bit is set; the highest such stage plus one.
int GR_D3D_CommitSamplers();
void GR_D3D_ReleaseStateObjects();
