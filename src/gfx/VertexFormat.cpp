// The format table: 128 buckets by the low bits of the id, each a list in insertion order,
// with a one-entry cache of the last format found.
#include "gfx/VertexFormat.h"

#include "core/Console.h"
#include "core/Error.h"
#include "gfx/VertexBatch.h"

#include <memory>

namespace {

// Must stay a power of two, because lookups mask the id with kBuckets - 1 instead of dividing. Ids
// count up, so 0x1000000 falls in bucket 0, 0x1000001 in bucket 1, and 0x1000080 shares bucket 0
// again.
constexpr uint32_t kBuckets = 128;

struct ElementType {
    uint32_t bytes;
    GpuFormat format;
};

// Indexed directly by VertexElementType, so the order must follow the enum. Types 5 and 6 both
// take 4 bytes, but the shader reads the first as normalized floats and the second as raw
// integers.
constexpr ElementType kElementTypes[] = {
    {0, GpuFormat::Unknown},         {4, GpuFormat::R32Float},           {8, GpuFormat::R32G32Float},
    {12, GpuFormat::R32G32B32Float}, {16, GpuFormat::R32G32B32A32Float}, {4, GpuFormat::R8G8B8A8Unorm},
    {4, GpuFormat::R8G8B8A8Uint},
};

constexpr const char* kUsageNames[] = {
    "INVALID", "POSITION", "COLOR",      "NORMAL",    "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES", "PSIZE",
    "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT", "FOG",      "DEPTH",       "SAMPLE",
};

// The buckets own the formats, and cache only borrows one, so code that frees a format must clear
// cache if it points there. Growing a bucket moves the unique_ptrs, not the formats, so borrowed
// pointers survive an insertion.
struct FormatTable {
    std::vector<std::unique_ptr<VertexFormat>> buckets[kBuckets];
    VertexFormat* cache = nullptr;
    uint32_t count = 0;
    uint32_t counter = 0;
    std::unique_ptr<VertexFormat> building;
    // The bit the next element gets; 0 means either that no format is open or that the open one is
    // full.
    uint32_t nextBit = 0;
};

FormatTable s_table;

} // namespace

uint32_t VertexElement_TypeSize(uint32_t type)
{
    return type < std::size(kElementTypes) ? kElementTypes[type].bytes : 0;
}

GpuFormat VertexElement_GpuFormat(uint32_t type)
{
    return type < std::size(kElementTypes) ? kElementTypes[type].format : GpuFormat::Unknown;
}

const char* VertexUsage_Name(uint32_t usage)
{
    return usage < std::size(kUsageNames) ? kUsageNames[usage] : kUsageNames[0];
}

// Elements are packed without padding, each starting where the sizes before it end. Float3,
// Colour, Float2 get offsets 0, 12 and 16, and the stride ends at 24.
void VertexFormat::AddElement(uint32_t type, uint32_t usage, uint32_t bit)
{
    uint32_t offset = 0;
    for (const VertexElement& element : elements) offset += VertexElement_TypeSize(element.type);
    elements.push_back(VertexElement{offset, type, usage, bit});
    bitMask |= bit;
    stride = offset + VertexElement_TypeSize(type);
    // The modulo keeps the shift inside 32 bits. Usage 4 sets 0x10, and a repeated usage leaves
    // the mask unchanged.
    usageMask |= 1u << (usage % 32);
}

VertexFormat* VertexFormat_Find(uint32_t id)
{
    if (s_table.cache && s_table.cache->id == id) return s_table.cache;
    // Cleared before the scan so that a miss returns null rather than the previously found format.
    s_table.cache = nullptr;
    for (const std::unique_ptr<VertexFormat>& format : s_table.buckets[id & (kBuckets - 1)]) {
        if (format->id == id) {
            s_table.cache = format.get();
            break;
        }
    }
    return s_table.cache;
}

uint32_t VertexFormat_GetStride(uint32_t formatValue)
{
    if (!(formatValue & kVertexFormatIdBit)) return formatValue;
    if (VertexFormat* format = VertexFormat_Find(formatValue)) return format->stride;
    g_DebugConsole->Output("Invalid vertex format: 0x%x\n", formatValue);
    return 1;
}

uint32_t VertexFormat_GetUsageMask(uint32_t formatValue)
{
    if (formatValue & kVertexFormatIdBit) {
        VertexFormat* format = VertexFormat_Find(formatValue);
        return format ? format->usageMask : 0;
    }
    // The masks use the same bits as AddElement: 0x6 is position and colour, 0x16 adds texture
    // coordinates, and 0x1E adds normals as well.
    switch (formatValue) {
    case 16:
        return 0x6;
    case 24:
        return 0x16;
    case 36:
        return 0x1E;
    default:
        break;
    }
    return 0;
}

bool VertexFormat_HasPositionAndColour(uint32_t usageMask)
{
    // Both bits must be present and others are ignored: 0x1E passes, 0x2 alone does not.
    return (usageMask & 0x6) == 0x6;
}

void GR_VB_CreateFormatLayout(VertexFormat* format)
{
    format->layout.clear();
    for (size_t i = 0; i < format->elements.size(); ++i) {
        const VertexElement& element = format->elements[i];
        // Counts earlier elements of the same usage, so two texture coordinates become TEXCOORD0
        // and TEXCOORD1 in the order they were added.
        uint32_t semanticIndex = 0;
        for (size_t j = 0; j < i; ++j)
            if (format->elements[j].usage == element.usage) ++semanticIndex;
        GpuInputElementDesc desc;
        desc.semanticName = VertexUsage_Name(element.usage);
        desc.semanticIndex = semanticIndex;
        desc.format = VertexElement_GpuFormat(element.type);
        desc.inputSlot = 0;
        desc.alignedByteOffset = element.offset;
        format->layout.push_back(desc);
    }
}

void VertexFormat_ReleaseLayout(VertexFormat* format)
{
    format->layout.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back too.
    format->layout.shrink_to_fit();
}

void GR_VB_FreeFormats()
{
    // The open batch holds only the format value, which its draw still needs, so it is drawn
    // before the formats go. A format still being built is left alone.
    GR_VB_Flush();
    for (auto& bucket : s_table.buckets) bucket.clear();
    s_table.cache = nullptr;
    s_table.count = 0;
}

uint32_t VertexFormat_Count()
{
    return s_table.count;
}

bool VertexFormat_IsBuilding()
{
    return s_table.building != nullptr;
}

void VertexFormat_Begin(const char* caller)
{
    if (s_table.building) {
        PTError("%s(): Can't start a new format, still creating another one.", caller);
        return;
    }
    s_table.building = std::make_unique<VertexFormat>();
    s_table.nextBit = 1;
}

void VertexFormat_Add(const char* caller, uint32_t type, uint32_t usage)
{
    // Both checks come before any change, so a refused add leaves the format as it was.
    if (!s_table.building) {
        PTError("%s(): haven't started a new format.", caller);
        return;
    }
    if (s_table.nextBit == 0) {
        PTError("%s(): Too many elements", caller);
        return;
    }
    s_table.building->AddElement(type, usage, s_table.nextBit);
    // After the 32nd element the single bit shifts out and leaves 0, which makes the next add fail
    // the check above.
    s_table.nextBit <<= 1;
}

// Needs an open format, since the pointer is dereferenced unchecked; callers ask
// VertexFormat_IsBuilding first. Moving it out of the table also closes the builder.
uint32_t VertexFormat_End()
{
    std::unique_ptr<VertexFormat> format = std::move(s_table.building);
    s_table.nextBit = 0;
    format->id = kVertexFormatIdBit | s_table.counter++;
    GR_VB_CreateFormatLayout(format.get());
    // Copied because the move on the next line leaves format null.
    uint32_t id = format->id;
    s_table.buckets[id & (kBuckets - 1)].push_back(std::move(format));
    ++s_table.count;
    return id;
}

void VertexFormat_Delete(uint32_t id)
{
    GR_VB_Flush();
    auto& bucket = s_table.buckets[id & (kBuckets - 1)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if ((*it)->id != id) continue;
        // Must come before the erase, which frees the format the cache may point to.
        if (s_table.cache == it->get()) s_table.cache = nullptr;
        bucket.erase(it);
        --s_table.count;
        return;
    }
}

void VertexFormat_Reset()
{
    // The table is emptied before the counter restarts at 0, otherwise a new format could share
    // its id with an old one, and the lookup would find the old one first.
    GR_VB_FreeFormats();
    s_table.building.reset();
    s_table.nextBit = 0;
    s_table.counter = 0;
}
