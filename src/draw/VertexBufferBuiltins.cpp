// The vertex_* built-ins: creation and deletion, begin and end, the validating and the plain
// element writers, submit, freeze, and buffers made from byte buffers.
#include "draw/VertexBuffer.h"

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kBuilder = "VERTEX BUILDER: ";

// What a validating writer looks for: an element of that usage and type, or of that type alone
// (usage 0), and the floats or bytes it stores.
struct ElementWrite {
    // Goes into the out-of-order warning only; the error messages carry kBuilder instead.
    const char* name;
    // Counts the buffer index as well, so the two floats of vertex_position make 3.
    int argc;
    uint32_t type;
    uint32_t usage;
};

// The validating writers' common part: the buffer, its format at a vertex's start, the element
// found and marked. Null after raising.
VertexBuffer* CheckedBuffer(const ElementWrite& write, int argc, RValue* args, const VertexElement** element)
{
    // The count is tested before anything is read, so args[0] exists once PTGetInt32 runs.
    if (argc != write.argc) {
        PTError("%sIllegal argument count", kBuilder);
        return nullptr;
    }
    VertexBuffer* buffer = VertexBuffer_Get(PTGetInt32(args, 0));
    if (!buffer || buffer->frozen) {
        PTError("%sIllegal vertex buffer specified.", kBuilder);
        return nullptr;
    }
    // buildingFormat holds -1 unless a vertex_begin is open, so this must come before the lookup
    // below, which would otherwise search for the id 0xFFFFFFFF.
    if (buffer->buildingFormat == -1) {
        PTError("%sMust use vertex_begin() before writing to buffer", kBuilder);
        return nullptr;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(buffer->buildingFormat));
    if (!format) {
        PTError("%svertex format invalid\n\n", kBuilder);
        return nullptr;
    }
    // An empty mask means that no element of the current vertex is written yet. Room for the whole
    // vertex is made at that moment, so its later elements need no growth of their own.
    if (buffer->writtenMask == 0) {
        buffer->stride = format->stride;
        // Summed in 64 bits so that an offset near the 32-bit limit cannot wrap and pass as small.
        const uint64_t end = uint64_t(buffer->writeOffset) + format->stride;
        if (buffer->capacity < end) {
            // Grows by half plus one stride: a capacity of 100 with a stride of 24 becomes 100 +
            // 50 + 24 = 174. With writeOffset inside the old capacity, the stride term alone makes
            // the new vertex fit, even when half of a tiny buffer is next to nothing.
            const uint64_t grown = uint64_t(buffer->capacity) + buffer->capacity / 2 + format->stride;
            if (grown > std::numeric_limits<uint32_t>::max()) {
                PTError("%svertex format invalid\n\n", kBuilder);
                return nullptr;
            }
            // Resizing can move the bytes, which is why CheckedStore asks for data.data() only
            // after this function has returned.
            buffer->data.resize(size_t(grown));
            buffer->capacity = uint32_t(grown);
        }
    }
    // Tells two failures apart: the format has no such element at all, or it has some and this
    // vertex has filled them.
    bool anyOfKind = false;
    const VertexElement* found = nullptr;
    // The first unwritten match in the format's order wins. With two Float2 texture coordinates,
    // the first vertex_texcoord call of a vertex fills the first one, the second call the second,
    // and a third raises the "already written" error.
    for (const VertexElement& candidate : format->elements) {
        if (candidate.type != write.type || (write.usage != 0 && candidate.usage != write.usage)) continue;
        anyOfKind = true;
        if ((buffer->writtenMask & candidate.bit) == 0) {
            found = &candidate;
            break;
        }
    }
    if (!anyOfKind) {
        PTError("%sVertex format does not contain selected type.\n\n", kBuilder);
        return nullptr;
    }
    if (!found) {
        PTError("%selement already written, must write the whole vertex first\n\n", kBuilder);
        return nullptr;
    }
    // Marked before the bytes are stored; CheckedStore compares this mask with the format's to see
    // whether the vertex is complete.
    buffer->writtenMask |= found->bit;
    if (write.usage != 0) {
        // Looks at the bits below the found one and warns once for each that the format has and
        // the vertex still lacks. With bits 1, 2 and 4, writing 4 first gives two warnings. The
        // write goes ahead all the same, and writers that match by type alone do not warn.
        for (uint32_t bit = 1; bit < found->bit; bit <<= 1)
            if ((format->bitMask & bit) && !(buffer->writtenMask & bit))
                g_DebugConsole->Output("warning - %s - vertex buffer is being filled out of order, should be filled in "
                                       "same order as format declaration\n",
                                       write.name);
    }
    *element = found;
    return buffer;
}

void CheckedStore(const ElementWrite& write, RValue* result, int argc, RValue* args, const void* values, uint32_t bytes)
{
    // Set before the checks, so a refused write and a stored one both return 0.
    RValue_MakeReal(result, 0.0);
    const VertexElement* element = nullptr;
    VertexBuffer* buffer = CheckedBuffer(write, argc, args, &element);
    if (!buffer) return;
    // CheckedBuffer has just found a format under this same id, so the pointer is used without
    // another null test.
    const VertexFormat* format = VertexFormat_Find(uint32_t(buffer->buildingFormat));
    // writeOffset stays at the start of the vertex until its last element is in, so elements may
    // arrive in any order and still land at their own offsets.
    const uint64_t at = uint64_t(buffer->writeOffset) + element->offset;
    if (at + bytes <= buffer->capacity) std::memcpy(buffer->data.data() + at, values, bytes);
    // Equal masks mean that every element is written. With element bits 1 and 2 and a stride of
    // 20, the first write leaves the mask at 1; the second makes it 3, which counts the vertex,
    // moves writeOffset from 0 to 20 and clears the mask for the next one.
    if (buffer->writtenMask == format->bitMask) {
        buffer->writtenMask = 0;
        ++buffer->vertexCount;
        buffer->writeOffset += format->stride;
    }
}

// Reads N floats from args[1] onwards and passes them to CheckedStore. On a wrong count nothing is
// read and zeros are passed instead; they are not stored, because CheckedBuffer raises the count
// error first.
template <size_t N>
void CheckedFloats(const ElementWrite& write, RValue* result, int argc, RValue* args)
{
    float floats[N] = {};
    if (argc == write.argc)
        for (size_t i = 0; i < N; ++i) floats[i] = PTGetFloat(args, int(i) + 1);
    CheckedStore(write, result, argc, args, floats, uint32_t(sizeof floats));
}

// The plain counterpart of CheckedFloats. Too few arguments return without a message, extra ones
// are ignored, and the buffer index is handed to VertexDirect_Store as the double it came as.
template <size_t N>
void PlainFloats(int argc, RValue* args)
{
    if (argc < int(N) + 1) return;
    float floats[N];
    for (size_t i = 0; i < N; ++i) floats[i] = PTGetFloat(args, int(i) + 1);
    VertexDirect_Store(PTGetReal(args, 0), floats, uint32_t(sizeof floats));
}

// Packs args[1] to args[4], the first into the lowest byte: 1, 2, 3, 4 give 0x04030201. The mask
// keeps a larger value from spilling into its neighbour's byte.
uint32_t UByte4(RValue* args)
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) packed |= (VertexDirect_LowBits(PTGetReal(args, i + 1)) & 0xFF) << (8 * i);
    return packed;
}

// In these rows argc must be one more than the number of values the writer reads, since it also
// guards reads made before CheckedBuffer runs. The type must agree with the size the writer
// passes, because CheckedStore copies that many bytes without comparing them with the element.
constexpr ElementWrite kPosition{"vertex_position", 3, eVET_Float2, eVU_Position};
constexpr ElementWrite kPosition3D{"vertex_position_3d", 4, eVET_Float3, eVU_Position};
constexpr ElementWrite kColour{"vertex_colour", 3, eVET_Colour, eVU_Colour};
// Looks for the same type and usage as kColour, so vertex_argb and vertex_colour compete for the
// same element of a vertex.
constexpr ElementWrite kARGB{"vertex_argb", 2, eVET_Colour, eVU_Colour};
constexpr ElementWrite kTexcoord{"vertex_texcoord", 3, eVET_Float2, eVU_TexCoord};
constexpr ElementWrite kNormal{"vertex_normal", 4, eVET_Float3, eVU_Normal};
// With usage 0 from here on, a match needs the type alone: vertex_float2 will fill a Float2
// position or texture coordinate if that is the next unwritten Float2.
constexpr ElementWrite kFloat1{"vertex_float1", 2, eVET_Float1, 0};
constexpr ElementWrite kFloat2{"vertex_float2", 3, eVET_Float2, 0};
constexpr ElementWrite kFloat3{"vertex_float3", 4, eVET_Float3, 0};
constexpr ElementWrite kFloat4{"vertex_float4", 5, eVET_Float4, 0};
constexpr ElementWrite kUByte4{"vertex_ubyte4", 5, eVET_UByte4, 0};

// ---- validating writers ----

TWL_BUILTIN(F_VertexPosition)
{
    CheckedFloats<2>(kPosition, result, argc, args);
}
TWL_BUILTIN(F_VertexPosition3D)
{
    CheckedFloats<3>(kPosition3D, result, argc, args);
}
TWL_BUILTIN(F_VertexColour)
{
    // Colour and alpha become one 4-byte value. The count is tested here too because these reads
    // come before CheckedStore's check; on a wrong count the 0 is passed along but not stored.
    const uint32_t value = argc == kColour.argc ? VertexDirect_ColourWithAlpha(PTGetReal(args, 1), PTGetReal(args, 2))
                                                : 0;
    CheckedStore(kColour, result, argc, args, &value, 4);
}
TWL_BUILTIN(F_VertexARGB)
{
    const uint32_t value = argc == kARGB.argc ? VertexDirect_LowBits(PTGetReal(args, 1)) : 0;
    CheckedStore(kARGB, result, argc, args, &value, 4);
}
TWL_BUILTIN(F_VertexTexcoord)
{
    CheckedFloats<2>(kTexcoord, result, argc, args);
}
TWL_BUILTIN(F_VertexNormal)
{
    CheckedFloats<3>(kNormal, result, argc, args);
}
TWL_BUILTIN(F_VertexFloat1)
{
    CheckedFloats<1>(kFloat1, result, argc, args);
}
TWL_BUILTIN(F_VertexFloat2)
{
    CheckedFloats<2>(kFloat2, result, argc, args);
}
TWL_BUILTIN(F_VertexFloat3)
{
    CheckedFloats<3>(kFloat3, result, argc, args);
}
TWL_BUILTIN(F_VertexFloat4)
{
    CheckedFloats<4>(kFloat4, result, argc, args);
}
TWL_BUILTIN(F_VertexUByte4)
{
    // UByte4 reads up to args[4], so it may run only when all five arguments are there.
    const uint32_t value = argc == kUByte4.argc ? UByte4(args) : 0;
    CheckedStore(kUByte4, result, argc, args, &value, 4);
}

// ---- plain writers ----

TWL_BUILTIN(F_VertexPositionPlain)
{
    PlainFloats<2>(argc, args);
}
TWL_BUILTIN(F_VertexPosition3DPlain)
{
    PlainFloats<3>(argc, args);
}
TWL_BUILTIN(F_VertexColourPlain)
{
    // The three are index, colour and alpha. With fewer, the call returns without a message and
    // leaves result as it was.
    if (argc < 3) return;
    const uint32_t value = VertexDirect_ColourWithAlpha(PTGetReal(args, 1), PTGetReal(args, 2));
    VertexDirect_Store(PTGetReal(args, 0), &value, 4);
}
TWL_BUILTIN(F_VertexARGBPlain)
{
    if (argc < 2) return;
    const uint32_t value = VertexDirect_LowBits(PTGetReal(args, 1));
    VertexDirect_Store(PTGetReal(args, 0), &value, 4);
}
TWL_BUILTIN(F_VertexFloat1Plain)
{
    PlainFloats<1>(argc, args);
}
TWL_BUILTIN(F_VertexFloat4Plain)
{
    PlainFloats<4>(argc, args);
}
TWL_BUILTIN(F_VertexUByte4Plain)
{
    if (argc < 5) return;
    const uint32_t value = UByte4(args);
    VertexDirect_Store(PTGetReal(args, 0), &value, 4);
}

// ---- submit and freeze ----

// vertex_submit's checks and submit of the buffer of that index.
void SubmitChecked(int32_t index, int kind, const RValue* texture)
{
    // The checks run from the buffer outwards, and the texture is resolved only after they pass.
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer) {
        Error_RaiseMessage("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    // The two creations from a byte buffer set dataFormat themselves, so their buffers pass this
    // test without a vertex_begin and vertex_end.
    if (buffer->dataFormat == -1) {
        Error_RaiseMessage("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    // The upper limit depends on the buffer: a frozen one stops at ePrimTriangleStrip, while an
    // unfrozen one goes on to ePrimTriangleFan.
    if (kind < ePrimPointList || kind > (buffer->frozen ? ePrimTriangleStrip : ePrimTriangleFan)) {
        Error_RaiseMessage("vertex_submit: Primitive type error.");
        return;
    }
    VertexBuffer_SubmitCore(buffer, kind, VertexBuffer_ResolveTexture(PTGetPtrOrInt(texture, 0)), true);
}

TWL_BUILTIN(F_VertexSubmit)
{
    // Nothing replaces this value later, so a submit that succeeds returns -1 as well.
    RValue_MakeReal(result, -1.0);
    if (argc != 3) {
        Error_RaiseMessage("vertex_submit: Illegal argument count");
        return;
    }
    const int32_t index = PTGetInt32(args, 0);
    // Passing the address of args[2] lets SubmitChecked read the texture as argument 0 of its own,
    // which also suits VertexBuffer_SubmitFast, whose texture comes without an argument array.
    SubmitChecked(index, PTGetInt32(args, 1), &args[2]);
}

TWL_BUILTIN(F_VertexSubmitPlain)
{
    RValue_MakeReal(result, -1.0);
    if (argc < 3) return;
    const double index = PTGetReal(args, 0);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. It must come before the cast below, since converting an out-of-range double to int32_t
    // is undefined. An index of 2.7 passes and becomes 2.
    if (!(index >= 0 && index < double(VertexBuffer_Count()))) return;
    VertexBuffer* buffer = VertexBuffer_Get(int32_t(index));
    const int kind = PTGetInt32(args, 1);
    // Failures return -1 without a message here, and one range of kinds serves frozen and unfrozen
    // buffers alike.
    if (!buffer || buffer->dataFormat == -1 || kind < ePrimPointList || kind > ePrimTriangleFan) return;
    VertexBuffer_SubmitCore(buffer, kind, VertexBuffer_ResolveTexture(PTGetPtrOrInt(args, 2)), false);
}

TWL_BUILTIN(F_VertexFreeze)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 1) {
        Error_RaiseMessage("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(PTGetInt32(args, 0));
    if (!buffer || buffer->frozen) {
        Error_RaiseMessage("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // An open vertex_begin blocks the freeze, since more vertices may still be written.
    if (buffer->buildingFormat != -1) {
        Error_RaiseMessage("vertex_freeze: must end the vertex builder first");
        return;
    }
    // Replaces the -1 set above with whatever the freeze reports; the refusals before this point
    // leave the -1 in place.
    result->SetReal(VertexBuffer_Freeze(buffer));
}

TWL_BUILTIN(F_VertexFreezePlain)
{
    RValue_MakeReal(result, -1.0);
    if (argc < 1) return;
    const double index = PTGetReal(args, 0);
    // The same range test before the cast as in F_VertexSubmitPlain, NaN included.
    if (!(index >= 0 && index < double(VertexBuffer_Count()))) return;
    VertexBuffer* buffer = VertexBuffer_Get(int32_t(index));
    if (!buffer || buffer->frozen || buffer->buildingFormat != -1) return;
    result->SetReal(VertexBuffer_Freeze(buffer));
}

// ---- the table's other built-ins ----

TWL_BUILTIN(F_VertexCreateBuffer)
{
    if (argc != 0) {
        Error_RaiseMessage("vertex_create_buffer: Illegal argument count");
        return;
    }
    RValue_MakeReal(result, double(VertexBuffer_Create(kVertexBufferDefaultCapacity)));
}

TWL_BUILTIN(F_VertexCreateBufferExt)
{
    // A missing argument counts as 0. The clamp works in 64 bits before the value is narrowed, so
    // a size of -5 becomes kVertexBufferMinimumCapacity instead of wrapping to a huge number.
    const int64_t size = argc >= 1 ? PTGetInt64(args, 0) : 0;
    const uint32_t capacity = uint32_t(
        std::clamp<int64_t>(size, kVertexBufferMinimumCapacity, std::numeric_limits<int32_t>::max()));
    RValue_MakeReal(result, double(VertexBuffer_Create(capacity)));
}

TWL_BUILTIN(F_VertexDeleteBuffer)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 1) {
        Error_RaiseMessage("vertex_delete_buffer: Illegal argument count");
        return;
    }
    // The result is -1 whether or not the buffer existed; the error message alone tells the two
    // apart.
    if (!VertexBuffer_Delete(PTGetInt32(args, 0)))
        Error_RaiseMessage("vertex_delete_buffer: Invalid vertex buffer specified");
}

TWL_BUILTIN(F_VertexBegin)
{
    // Extra arguments are accepted here and in F_VertexEnd, unlike in the built-ins that compare
    // for an exact count.
    if (argc < 2) {
        Error_RaiseMessage("Illegal vertex buffer specified");
        return;
    }
    VertexBuffer_Begin(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_VertexEnd)
{
    if (argc < 1) {
        Error_RaiseMessage("Illegal vertex buffer specified.");
        return;
    }
    VertexBuffer_End(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_VertexGetNumber)
{
    RValue_MakeReal(result, 0.0);
    if (argc != 1) {
        Error_RaiseMessage("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* buffer = VertexBuffer_Get(PTGetInt32(args, 0));
    if (!buffer) {
        Error_RaiseMessage("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // CheckedStore raises vertexCount with the last element of a vertex, so a vertex it has half
    // written is not in this number.
    result->SetReal(buffer->vertexCount);
}

TWL_BUILTIN(F_VertexGetBufferSize)
{
    RValue_MakeReal(result, -1.0);
    // A missing argument and an unknown index both end as a null buffer and share one message.
    const VertexBuffer* buffer = argc >= 1 ? VertexBuffer_Get(PTGetInt32(args, 0)) : nullptr;
    if (!buffer) {
        Error_RaiseMessage("Vertex Buffer index is out of range");
        return;
    }
    // This is the room allocated, not the bytes written: growth by half a capacity at a time can
    // leave it well above writeOffset.
    result->SetReal(buffer->capacity);
}

// The two creations from a byte buffer share their checks; prefix names the built-in.
struct FromBufferSource {
    // Both pointers are set once FromBufferArguments returns true. After false, source may be set
    // while format is still null.
    Buffer_Standard* source = nullptr;
    const VertexFormat* format = nullptr;
};

bool FromBufferArguments(const char* prefix, int expected, int argc, RValue* args, FromBufferSource* out)
{
    // Count, buffer and format are checked in that order, and the first failure raises its message
    // and stops.
    if (argc != expected) {
        PTError("%s: Illegal argument count", prefix);
        return false;
    }
    out->source = GetIBuffer(PTGetInt32(args, 0));
    if (!out->source) {
        PTError("%s: specified buffer doesn't exists", prefix);
        return false;
    }
    out->format = VertexFormat_Find(uint32_t(PTGetInt32(args, 1)));
    if (!out->format) {
        PTError("%s: specified vertex format doesn't exist", prefix);
        return false;
    }
    return true;
}

TWL_BUILTIN(F_VertexCreateBufferFromBuffer)
{
    constexpr const char* kPrefix = "vertex_create_buffer_from_buffer";
    RValue_MakeReal(result, -1.0);
    FromBufferSource from;
    if (!FromBufferArguments(kPrefix, 2, argc, args, &from)) return;
    // A negative used size is taken as 0, which leads to a buffer without vertices, not to an
    // error.
    const uint32_t used = uint32_t(std::max(from.source->m_usedSize, 0));
    // The vertex count below divides by the stride, so a format with a stride of 0 has to stop
    // here.
    if (from.format->stride == 0) {
        PTError("%s: could not create vertex buffer", kPrefix);
        return;
    }
    // Raised to the minimum capacity, so even an empty source yields a buffer with some room.
    const int32_t index = VertexBuffer_Create(std::max(used, kVertexBufferMinimumCapacity));
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (used > 0) std::memcpy(buffer->data.data(), from.source->m_data, used);
    // The division drops an incomplete last vertex: 100 bytes with a stride of 24 count as 4
    // vertices, while writeOffset still covers all 100 bytes.
    buffer->vertexCount = int32_t(used / from.format->stride);
    buffer->writeOffset = used;
    buffer->elementsPerVertex = uint32_t(from.format->elements.size());
    buffer->stride = from.format->stride;
    buffer->dataFormat = int32_t(from.format->id);
    result->SetReal(index);
}

TWL_BUILTIN(F_VertexCreateBufferFromBufferExt)
{
    constexpr const char* kPrefix = "vertex_create_buffer_from_buffer_ext";
    RValue_MakeReal(result, -1.0);
    FromBufferSource from;
    if (!FromBufferArguments(kPrefix, 4, argc, args, &from)) return;
    const int64_t offset = PTGetInt64(args, 2);
    const int64_t count = PTGetInt64(args, 3);
    const int64_t bytes = count * int64_t(from.format->stride);
    const int64_t size = from.source->m_size;
    // A count, offset or span the source cannot give is refused rather than read past it.
    const bool valid = count >= 0 && count <= std::numeric_limits<int32_t>::max() && offset >= 0 && offset < size &&
                       bytes <= std::numeric_limits<int32_t>::max() &&
                       (from.source->IsWrap() || offset + bytes <= size);
    // A source that does not wrap must hold the whole span: with a size of 100, an offset of 40
    // and a stride of 20, a count of 3 ends exactly at 100 and passes, while 4 is refused. Zero
    // bytes, from a zero count or stride, are refused as well, so this call makes no empty
    // buffers.
    if (!valid || bytes == 0) {
        PTError("%s: could not create vertex buffer", kPrefix);
        return;
    }
    const int32_t index = VertexBuffer_Create(uint32_t(bytes));
    VertexBuffer* buffer = VertexBuffer_Get(index);
    // The last argument passes on whether the source wraps; that is what allows a wrapping source
    // to skip the span test above.
    Buffer_Standard::CopyMemoryToMemory(buffer->data.data(), int32_t(bytes), from.source->m_data, int32_t(size),
                                        int32_t(offset), int32_t(bytes), 0, false, from.source->IsWrap());
    buffer->vertexCount = int32_t(count);
    buffer->writeOffset = uint32_t(bytes);
    buffer->elementsPerVertex = uint32_t(from.format->elements.size());
    buffer->stride = from.format->stride;
    buffer->dataFormat = int32_t(from.format->id);
    result->SetReal(index);
}

// Each row's third value is the argument count. The two spellings of the colour writer share one
// function, here and in kPairs.
const BuiltinFunctionRow kVertexBufferFunctions[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, 0, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1, 0},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1, 0},
    {"vertex_begin", F_VertexBegin, 2, 0},
    {"vertex_end", F_VertexEnd, 1, 0},
    {"vertex_position", F_VertexPosition, 3, 0},
    {"vertex_position_3d", F_VertexPosition3D, 4, 0},
    {"vertex_colour", F_VertexColour, 3, 0},
    {"vertex_color", F_VertexColour, 3, 0},
    {"vertex_argb", F_VertexARGB, 2, 0},
    {"vertex_texcoord", F_VertexTexcoord, 3, 0},
    {"vertex_normal", F_VertexNormal, 4, 0},
    {"vertex_float1", F_VertexFloat1, 2, 0},
    {"vertex_float2", F_VertexFloat2, 3, 0},
    {"vertex_float3", F_VertexFloat3, 4, 0},
    {"vertex_float4", F_VertexFloat4, 5, 0},
    {"vertex_ubyte4", F_VertexUByte4, 5, 0},
    {"vertex_submit", F_VertexSubmit, 3, 0},
    {"vertex_freeze", F_VertexFreeze, 1, 0},
    {"vertex_get_number", F_VertexGetNumber, 1, 0},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1, 0},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2, 0},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4, 0},
};

// Two floats, three floats: the position, texture coordinate, normal and float writers of one
// size store the same bytes in plain mode.
const VertexBuiltinPair kPairs[] = {
    {"vertex_position", F_VertexPosition, F_VertexPositionPlain},
    {"vertex_position_3d", F_VertexPosition3D, F_VertexPosition3DPlain},
    {"vertex_colour", F_VertexColour, F_VertexColourPlain},
    {"vertex_color", F_VertexColour, F_VertexColourPlain},
    {"vertex_argb", F_VertexARGB, F_VertexARGBPlain},
    {"vertex_texcoord", F_VertexTexcoord, F_VertexPositionPlain},
    {"vertex_normal", F_VertexNormal, F_VertexPosition3DPlain},
    {"vertex_float1", F_VertexFloat1, F_VertexFloat1Plain},
    {"vertex_float2", F_VertexFloat2, F_VertexPositionPlain},
    {"vertex_float3", F_VertexFloat3, F_VertexPosition3DPlain},
    {"vertex_float4", F_VertexFloat4, F_VertexFloat4Plain},
    {"vertex_ubyte4", F_VertexUByte4, F_VertexUByte4Plain},
    {"vertex_submit", F_VertexSubmit, F_VertexSubmitPlain},
    {"vertex_freeze", F_VertexFreeze, F_VertexFreezePlain},
};

} // namespace

// Submits by an index held as a double. It is wrapped in an RValue so that PTGetInt32 converts it
// just as it does a script argument, and the checks and messages are then those of vertex_submit.
void VertexBuffer_SubmitFast(double vbuffer, int kind, const RValue* texture)
{
    RValue index;
    RValue_MakeReal(&index, vbuffer);
    SubmitChecked(PTGetInt32(&index, 0), kind, texture);
}

void VertexBuffer_RegisterFunctions()
{
    Function_AddTable(kVertexBufferFunctions);
}

// Hands out the static table itself, so the pointer stays good for the whole run and the caller
// must not free it. Each pair holds a name, its validating function and its plain one.
const VertexBuiltinPair* VertexBuffer_ReleaseModePairs(size_t* count)
{
    *count = std::size(kPairs);
    return kPairs;
}
