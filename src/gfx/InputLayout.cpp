/*
 * Matches a vertex format value against a shader's input signature and caches the resulting device
 * layouts with that shader. Shader_GetOrCreateInputLayout searches the cache first and, on a miss,
 * has InputLayout_Elements turn format and signature into element descriptions for the device. A
 * format value either carries kVertexFormatIdBit and is looked up with VertexFormat_Find, or is
 * itself the byte stride of a fixed vertex: 16, 24 or 36. InputLayoutCache_Release gives the
 * layouts back and empties the cache, so later requests build them anew.
 */
#include "gfx/InputLayout.h"

#include "core/Console.h"
#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexFormat.h"

namespace {

struct BuiltinElement {
    uint32_t usage;
    GpuFormat format;
    uint32_t offset;
};

constexpr BuiltinElement kStride16[] = {{eVU_Position, GpuFormat::R32G32B32Float, 0},
                                        {eVU_Colour, GpuFormat::R8G8B8A8Unorm, 12}};
// Offsets follow the bytes in memory, not the order of the rows: texture coordinate at 0, colour
// at 8, position at 12, whose 12 bytes end at 24.
constexpr BuiltinElement kStride24[] = {{eVU_Position, GpuFormat::R32G32B32Float, 12},
                                        {eVU_Colour, GpuFormat::R8G8B8A8Unorm, 8},
                                        {eVU_TexCoord, GpuFormat::R32G32Float, 0}};
constexpr BuiltinElement kStride36[] = {{eVU_Position, GpuFormat::R32G32B32Float, 0},
                                        {eVU_Normal, GpuFormat::R32G32B32Float, 12},
                                        {eVU_Colour, GpuFormat::R8G8B8A8Unorm, 24},
                                        {eVU_TexCoord, GpuFormat::R32G32Float, 28}};

template <size_t N>
const BuiltinElement* FindBuiltin(const BuiltinElement (&table)[N], uint32_t usage)
{
    for (const BuiltinElement& element : table)
        if (element.usage == usage) return &element;
    return nullptr;
}

} // namespace

std::vector<GpuInputElementDesc> InputLayout_Elements(uint32_t format, const ShaderInputEntry* signature,
                                                      uint32_t count)
{
    std::vector<GpuInputElementDesc> elements;
    // Looked up once for all entries; an id without a format breaks the loop at its first entry
    // and the result is empty.
    VertexFormat* vertexFormat = (format & kVertexFormatIdBit) ? VertexFormat_Find(format) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const ShaderInputEntry& entry = signature[i];
        GpuInputElementDesc desc;
        if (format & kVertexFormatIdBit) {
            if (!vertexFormat) break;
            bool found = false;
            for (const GpuInputElementDesc& element : vertexFormat->layout) {
                // layout and elements run in parallel, so an element's position in one finds its
                // usage in the other.
                size_t index = size_t(&element - vertexFormat->layout.data());
                if (vertexFormat->elements[index].usage == entry.usage &&
                    element.semanticIndex == entry.semanticIndex) {
                    desc = element;
                    found = true;
                    break;
                }
            }
            if (!found) continue;
        } else {
            // The fixed tables hold no semantic index, so indices 0 and 1 of one usage get the
            // same offset. A value other than the three strides has no table, and its entries are
            // skipped.
            const BuiltinElement* builtin = nullptr;
            if (format == 16) builtin = FindBuiltin(kStride16, entry.usage);
            if (format == 24) builtin = FindBuiltin(kStride24, entry.usage);
            if (format == 36) builtin = FindBuiltin(kStride36, entry.usage);
            if (!builtin) continue;
            desc.semanticName = VertexUsage_Name(builtin->usage);
            desc.format = builtin->format;
            desc.alignedByteOffset = builtin->offset;
        }
        desc.semanticIndex = entry.semanticIndex;
        desc.inputSlot = 0;
        elements.push_back(desc);
    }
    return elements;
}

GpuInputLayoutHandle Shader_GetOrCreateInputLayout(uint32_t format, InputLayoutCache* cache,
                                                   const ShaderInputEntry* signature, uint32_t signatureCount,
                                                   const void* code, size_t codeSize)
{
    if (!cache || !signature || signatureCount == 0 || !code || codeSize == 0 || !GR_D3D_Device) return {};
    int last = cache->lastFound;
    // A repeated request for the format last found by the scan ends here; the bounds check guards
    // the index before it is used.
    if (last >= 0 && size_t(last) < cache->entries.size() && cache->entries[size_t(last)].format == format)
        return cache->entries[size_t(last)].layout;
    for (size_t i = 0; i < cache->entries.size(); ++i) {
        if (cache->entries[i].format == format) {
            cache->lastFound = int(i);
            return cache->entries[i].layout;
        }
    }
    InputLayoutCache::Entry entry{format, {}};
    std::vector<GpuInputElementDesc> elements = InputLayout_Elements(format, signature, signatureCount);
    // Without elements the device is not asked, and the empty handle is cached without a message.
    if (!elements.empty()) {
        GpuResult result = GR_D3D_Device->CreateInputLayout(elements.data(), uint32_t(elements.size()), code, codeSize,
                                                            &entry.layout);
        if (Gpu_Failed(result) || !entry.layout) {
            entry.layout = {};
            g_DebugConsole->Output(
                "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
        }
    }
    cache->entries.push_back(entry);
    return entry.layout;
}

void InputLayoutCache_Release(InputLayoutCache* cache)
{
    // Without a device the handles are just dropped; the entries go either way, so no old handle
    // can be returned.
    if (GR_D3D_Device)
        for (InputLayoutCache::Entry& entry : cache->entries) GR_D3D_Device->Release(entry.layout);
    cache->entries.clear();
    cache->lastFound = -1;
}
