#pragma once
// BuiltinShaders: the four shader pairs that stand in for fixed-function drawing, and the
// three fixed input layouts of the built-in vertex strides.
//
// The pairs transform by the world, view and projection matrices, take the vertex colour and
// (24, 36) a texture, add linear fog, an alpha test and (36 lit) per-vertex lighting. Their
// constant buffers are filled by GR_D3D_CommitState.

#include "gfx/InputLayout.h"
#include "platform/GpuTypes.h"

#include <cstddef>
#include <cstdint>

enum BuiltinShaderPair : int {
    eBuiltin36Unlit = 0,
    eBuiltin36Lit = 1,
    eBuiltin16 = 2,
    eBuiltin24 = 3,
};
constexpr int kBuiltinPairs = 4;

struct BuiltinShaderSet {
    GpuVertexShaderHandle vertex[kBuiltinPairs];
    GpuPixelShaderHandle pixel[kBuiltinPairs];
    // The same pairs without fog, for draws with fog off: the same pixels for less work.
    GpuVertexShaderHandle vertexNoFog[kBuiltinPairs];
    GpuPixelShaderHandle pixelNoFog[kBuiltinPairs];
    // The code input layouts are made against, per vertex shader.
    const char* vertexCode[kBuiltinPairs] = {};
    size_t vertexCodeSize[kBuiltinPairs] = {};
    GpuInputLayoutHandle layout16, layout24, layout36;
    // Layouts made for vertex formats against each vertex shader.
    InputLayoutCache formatLayouts[kBuiltinPairs];
};

extern BuiltinShaderSet g_BuiltinShaders;

// At device start and after a reset: releases the vertex builder's objects, then makes the
// sixteen shaders (each pair with and without fog) and three layouts.
void GR_VB_CreateBuiltinShaders();
void GR_VB_ReleaseBuiltinShaders();

// The pair for a built-in stride (16, 24, 36) or a vertex format's usage mask (0x6, 0x16,
// 0x1E); -1 when neither matches. Pair 36 is lit when the state block's lighting is on.
int GR_VB_SelectBuiltinShader(uint32_t stride, uint32_t usageMask, bool lit);
// The fixed layout of a built-in stride, or none.
GpuInputLayoutHandle GR_VB_GetFixedLayout(uint32_t stride);
// A vertex format's layout against a pair's vertex shader (made once, then cached).
GpuInputLayoutHandle GR_VB_GetFormatLayout(int pair, uint32_t format);
// The input signature of a pair's vertex shader.
const ShaderInputEntry* GR_VB_GetBuiltinSignature(int pair, uint32_t* count);

// The pair's shaders for a draw with fog on or off.
void GR_VB_GetBuiltinStages(int pair, bool fog, GpuVertexShaderHandle* vertex, GpuPixelShaderHandle* pixel);

// The GLSL texts, for tests and tools.
const char* GR_VB_GetBuiltinVertexCode(int pair, bool fog);
const char* GR_VB_GetBuiltinPixelCode(int pair, bool fog);
