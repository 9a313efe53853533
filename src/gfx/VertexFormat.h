#pragma once
// VertexFormat: the vertex formats scripts build element by element, the format table, and the
// three built-in layouts that are named by their stride.
//
// A format value with bit 24 set is the id of a format (0x1000000 + n; ids are never reused in
// a run); any other value is the stride of a built-in layout (16, 24 or 36). An id that names no
// format has stride 1 and is reported as "Invalid vertex format: 0x%x\n" wherever it is used.

#include "platform/GpuTypes.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kVertexFormatIdBit = 0x1000000;
constexpr uint32_t kMaxVertexElements = 32;

// Element types as vertex_format_add_custom takes them.
enum VertexElementType : uint32_t {
    eVET_Float1 = 1,
    eVET_Float2 = 2,
    eVET_Float3 = 3,
    eVET_Float4 = 4,
    eVET_Colour = 5,
    eVET_UByte4 = 6,
};

// Usages, which are also the semantic numbers of shader input signatures.
enum VertexUsage : uint32_t {
    eVU_Invalid = 0,
    eVU_Position = 1,
    eVU_Colour = 2,
    eVU_Normal = 3,
    eVU_TexCoord = 4,
    eVU_BlendWeight = 5,
    eVU_BlendIndices = 6,
    eVU_PSize = 7,
    eVU_Tangent = 8,
    eVU_Binormal = 9,
    eVU_TessFactor = 10,
    eVU_PositionT = 11,
    eVU_Fog = 12,
    eVU_Depth = 13,
    eVU_Sample = 14,
};

struct VertexElement {
    uint32_t offset;
    uint32_t type;
    uint32_t usage;
    uint32_t bit; // the builder's single bit for this element
};

struct VertexFormat {
    uint32_t id = 0; // 0 until ended
    std::vector<VertexElement> elements;
    // One input element per element, made when the format is ended; the semantic names come
    // from the usage table.
    std::vector<GpuInputElementDesc> layout;
    uint32_t bitMask = 0;
    uint32_t stride = 0;
    uint32_t usageMask = 0;

    void AddElement(uint32_t type, uint32_t usage, uint32_t bit);
};

// Bytes of an element type, 0 outside 1..6.
uint32_t VertexElement_TypeSize(uint32_t type);
GpuFormat VertexElement_GpuFormat(uint32_t type);
// The semantic name of a usage ("POSITION"), "INVALID" outside 1..14.
const char* VertexUsage_Name(uint32_t usage);

VertexFormat* VertexFormat_Find(uint32_t id);
// The stride of a format value: a format's own (0 for one ended empty), the value itself for a
// built-in layout, 1 (with the message) for an id that names no format.
uint32_t VertexFormat_GetStride(uint32_t formatValue);
// The usage mask of a format value: a format's own, or that of the built-in layout.
uint32_t VertexFormat_GetUsageMask(uint32_t formatValue);
bool VertexFormat_HasPositionAndColour(uint32_t usageMask);
void GR_VB_CreateFormatLayout(VertexFormat* format);
void VertexFormat_ReleaseLayout(VertexFormat* format);
// Frees every format (shutdown); the counter of ids runs on.
void GR_VB_FreeFormats();
uint32_t VertexFormat_Count();

// The builder, as the built-ins drive it. Each refusal raises the built-in's runtime error.
void VertexFormat_Begin(const char* caller);
// Adds one element to the open format; the caller's name leads the refusal messages.
void VertexFormat_Add(const char* caller, uint32_t type, uint32_t usage);
uint32_t VertexFormat_End();
// Flushes the batch, then frees the format; an id of no format is ignored.
void VertexFormat_Delete(uint32_t id);
bool VertexFormat_IsBuilding();

// The eleven vertex_format built-ins.
void VertexFormat_RegisterFunctions();
// Back to no open format, an empty table and the first id (the end of a run).
void VertexFormat_Reset();
