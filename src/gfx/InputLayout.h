#pragma once
// InputLayout: input layouts made per vertex format value against one vertex shader, cached
// with the shader (user shaders and the built-in ones alike).
//
// A layout takes, for each entry of the shader's input signature in order, the matching
// element of the format; a signature entry the format lacks is skipped. A layout that cannot
// be made is cached as none too, so its message comes once per shader and format.

#include "platform/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ShaderInputEntry {
    uint32_t usage; // the vertex usage numbers of VertexFormat.h
    uint32_t semanticIndex;
};

struct InputLayoutCache {
    struct Entry {
        uint32_t format;
        GpuInputLayoutHandle layout;
    };
    std::vector<Entry> entries;
    int lastFound = -1;
};

// Null when any argument is missing; otherwise the cached or a new layout (none when the
// format gives no element or the device refuses it).
GpuInputLayoutHandle Shader_GetOrCreateInputLayout(uint32_t format, InputLayoutCache* cache,
                                                   const ShaderInputEntry* signature, uint32_t signatureCount,
                                                   const void* code, size_t codeSize);
// The input elements a format value gives against a signature (what the layout is made from).
std::vector<GpuInputElementDesc> InputLayout_Elements(uint32_t format, const ShaderInputEntry* signature,
                                                      uint32_t count);
void InputLayoutCache_Release(InputLayoutCache* cache);
