// The buffer built-ins: each checks its buffer index, converts its arguments with the getters
// (whose messages name the running built-in) and forwards to one buffer operation. A raise
// that returns (errors suppressed) leaves the result at its preset.
#include "lib/BufferBuiltins.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferAsync.h"
#include "lib/BufferDevice.h"
#include "lib/BufferTable.h"

namespace {

// A built-in called directly may get fewer arguments than its table entry names; the missing
// ones read as undefined (the function table's padding), so the getters raise their own messages
// instead of reading past the caller's array. The arguments stay borrowed.
class Arguments {
public:
    // A short call is copied into the padding block: with argc 1 and needed 3, m_args points at
    // three values, the last two undefined. A full call uses the caller's array directly and the
    // block stays empty. m_padding must be declared before m_args, because members are initialised
    // in that order and m_args takes its address.
    Arguments(int argc, RValue* args, int needed)
        : m_padding(argc < needed ? argc : 0, args, argc < needed ? needed : 0),
          m_args(argc < needed ? m_padding.data() : args)
    {}
    // A copied object's m_args could still point into the first object's padding, so copying is
    // ruled out.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    RValue* get() const { return m_args; }
    int32_t Int(int index) const { return PTGetInt32(m_args, index); }
    const char* Text(int index) const { return PTGetString(m_args, index); }
    // Hands the value over unconverted, for operations where the element's data type decides the
    // conversion.
    const RValue* Value(int index) const { return &m_args[index]; }

private:
    BuiltinArgumentBlock m_padding; // empty unless the call was short
    RValue* m_args;
};

// The buffer named by an index argument, or null after raising the index message.
Buffer_Standard* BufferAt(int32_t index, const char* message = "Illegal Buffer Index %d")
{
    // The message needs exactly one %d, which receives the index. Callers must still test for
    // null, since the raise returns when errors are suppressed.
    Buffer_Standard* buffer = GetIBuffer(index);
    if (!buffer) PTError(message, index);
    return buffer;
}

Buffer_Standard* BufferArgument(const Arguments& a)
{
    return BufferAt(a.Int(0));
}

// buffer_read's answer in result (which holds the real 0): the value, or 0 with the message of a
// read past the end.
void ReadValue(Buffer_Standard* buffer, int dataType, RValue* result)
{
    // Any negative code from Read is a failure, and Read may have left a marker in result, which
    // has to be looked at before the 0 overwrites it. Failures other than a read past the end give
    // 0 without a message.
    if (buffer->Read(dataType, result) >= 0) return;
    // The real -3 is how Read tells a read past the end from the other failures.
    const bool outside = result->Kind() == VALUE_REAL && result->AsReal() == -3.0;
    RValue_MakeReal(result, 0.0);
    if (outside) Error_RaiseMessage("Attempting to read from outside the buffer, returning 0");
}

// The kinds buffer_exists, buffer_get_type and buffer_get_alignment read as an index; any other
// kind names no buffer.
Buffer_Standard* BufferIfIndexKind(const RValue* args)
{
    // The kind is tested first because the getter would raise for kinds it cannot convert;
    // buffer_exists on an undefined value can so answer false instead of stopping the script.
    switch (args[0].Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return GetIBuffer(PTGetInt32(args, 0));
    default:
        return nullptr;
    }
}

// Only the range is checked, not that the value is a power of two: 3 passes, and
// Buffer_AlignmentFor turns such a request into 4.
bool IsValidAlignment(int32_t alignment)
{
    return alignment >= 1 && alignment <= BUFFER_MAX_ALIGNMENT;
}

// Stores a buffer made outside the table (buffer_load, buffer_base64_decode) in a new slot.
int32_t AdoptBuffer(std::unique_ptr<Buffer_Standard> buffer)
{
    // The slot is taken while the unique_ptr still owns the buffer; release gives it up only in
    // the call that stores it, and from then on the table holds it.
    int32_t index = BufferTable_AllocSlot();
    BufferTable_Store(index, buffer.release());
    return index;
}

// ---- vertex buffers ----

// The texts of the first checks, which each vertex built-in words its own way.
struct VertexMessages {
    // The frozen text also serves a vertex buffer without data, and the empty text one without a
    // format.
    const char* missing;
    const char* frozen;
    const char* empty;
};

// The data pointer in info is borrowed from the vertex buffer, so a source is used within one
// built-in and not kept.
struct VertexSource {
    BufferVertexBufferInfo info;
    int32_t vertexSize = -1; // -1: the format is not found
};

// Fills the source from the device hooks. The first failing check decides the message: existence,
// then frozen or no data, then no vertices or no format. An unknown vertex size is not a failure
// here; each caller has to reject a size below 1 before it multiplies by it.
bool FindVertexSource(int32_t index, const VertexMessages& messages, VertexSource* source)
{
    const BufferDeviceHooks& hooks = Buffer_DeviceHooks();
    // Without a hook there are no vertex buffers at all, so each index is reported as missing.
    if (!hooks.vertexBuffer || !hooks.vertexBuffer(index, &source->info)) {
        Error_RaiseMessage(messages.missing);
        return false;
    }
    if (source->info.frozen || !source->info.data) {
        Error_RaiseMessage(messages.frozen);
        return false;
    }
    if (source->info.vertexCount <= 0 || source->info.formatId == -1) {
        Error_RaiseMessage(messages.empty);
        return false;
    }
    if (hooks.vertexFormatSize) source->vertexSize = hooks.vertexFormatSize(source->info.formatId);
    return true;
}

// Checks the first vertex and count against the source and cuts the count to what is left.
bool CheckVertexRange(const char* prefix, const VertexSource& source, int32_t first, int32_t* count)
{
    // The count, the start and the format are checked in that order, and the first failure gives
    // the message. On success first is a valid vertex, count is at least 1 and first plus count
    // stays within the source.
    if (*count <= 0) {
        PTError("%s: Specified number of verts invalid.", prefix);
        return false;
    }
    // Once first is known to lie inside the source, the subtraction below gives at least 1 and
    // cannot overflow. With 100 vertices, first 90 and count 30, the count becomes 10.
    if (first < 0 || first >= source.info.vertexCount) {
        PTError("%s: Specified start vertex out of range.", prefix);
        return false;
    }
    *count = std::min(*count, source.info.vertexCount - first);
    if (source.vertexSize < 1) {
        PTError("%s: vertex format is invalid.", prefix);
        return false;
    }
    return true;
}

// A new buffer holding count vertices of the source from first on; -1 after raising.
int32_t BufferFromVertices(const VertexSource& source, int32_t first, int32_t count, int32_t kind, int32_t alignment)
{
    // The products are formed in 64 bits, as size times count can pass the int32 range. With
    // 24-byte vertices, first 10 and count 5, 120 bytes are copied from byte 240 on. The caller
    // has already checked the vertex size and the range.
    const int64_t bytes = int64_t(source.vertexSize) * count;
    const int64_t start = int64_t(source.vertexSize) * first;
    // Too many bytes give index -1 without trying to create a buffer, so that case and a failed
    // creation end in the same message below.
    int32_t index = bytes <= BUFFER_MAX_SIZE ? CreateBuffer(int32_t(bytes), kind, alignment) : -1;
    Buffer_Standard* buffer = GetIBuffer(index);
    if (!buffer) {
        Error_RaiseMessage("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    Buffer_Standard::CopyMemoryToMemory(buffer->m_data, buffer->m_size, source.info.data + start, int32_t(bytes), 0,
                                        int32_t(bytes), 0, false, false);
    // The plain memory copy knows nothing of the buffer's counters, so the used size is set by
    // hand; otherwise the new buffer would hold the vertices without counting them as used.
    buffer->m_usedSize = buffer->m_size;
    return index;
}

// ---- the built-ins, in table order ----

TWL_BUILTIN(F_BufferCreate)
{
    Arguments a(argc, args, 3);
    RValue_MakeReal(result, -1.0);
    // All three arguments are converted before any is judged, so a conversion error comes before a
    // message about an illegal size or alignment.
    int32_t size = a.Int(0);
    int32_t kind = a.Int(1);
    int32_t alignment = a.Int(2);
    // A wrap buffer of size 0 would have nowhere to wrap to.
    if (size < 0 || size > BUFFER_MAX_SIZE || (size == 0 && kind == BUFFER_WRAP)) {
        PTError("buffer_create: Illegal size %d", size);
        return;
    }
    if (!IsValidAlignment(alignment)) {
        PTError("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    // CreateBuffer's index goes out as a real; the preset -1 stays for the refused cases above.
    result->SetReal(CreateBuffer(size, kind, alignment));
}

TWL_BUILTIN(F_BufferDelete)
{
    Arguments a(argc, args, 1);
    int32_t index = a.Int(0);
    Buffer_Standard* buffer = GetIBuffer(index);
    // An index that names no buffer is ignored without a message, unlike in most of the other
    // built-ins.
    if (!buffer) return;
    // A queued or running asynchronous load holds a reference and writes to the buffer later by
    // its index; once freed, that slot could belong to another buffer.
    if (buffer->m_refCount > 0) {
        PTError("Cannot delete buffer, it's in use by %d others", buffer->m_refCount);
        return;
    }
    BufferTable_Free(index);
}

TWL_BUILTIN(F_BufferWrite)
{
    Arguments a(argc, args, 3);
    RValue_MakeReal(result, -1.0);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int dataType = a.Int(1);
    // The value is passed on unconverted, and the buffer's own result code becomes the script's
    // answer, 0 for a byte stored directly.
    result->SetReal(buffer->Write(dataType, a.Value(2)));
}

TWL_BUILTIN(F_BufferRead)
{
    Arguments a(argc, args, 2);
    // ReadValue expects this 0 to be in place before it calls Read.
    RValue_MakeReal(result, 0.0);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int dataType = a.Int(1);
    ReadValue(buffer, dataType, result);
}

TWL_BUILTIN(F_BufferPoke)
{
    Arguments a(argc, args, 4);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int32_t offset = a.Int(1);
    int dataType = a.Int(2);
    // Writes at the given offset instead of the cursor, and the script gets no result code.
    buffer->Poke(offset, dataType, a.Value(3));
}

TWL_BUILTIN(F_BufferPeek)
{
    Arguments a(argc, args, 3);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int32_t offset = a.Int(1);
    int dataType = a.Int(2);
    // Nothing is preset here: Peek receives the result itself and decides what an offset outside
    // the buffer gives.
    buffer->Peek(offset, dataType, result);
}

TWL_BUILTIN(F_BufferSeek)
{
    Arguments a(argc, args, 3);
    RValue_MakeReal(result, -1.0);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int base = a.Int(1);
    int32_t offset = a.Int(2);
    result->SetReal(buffer->Seek(base, offset));
}

TWL_BUILTIN(F_BufferSave)
{
    Arguments a(argc, args, 2);
    RValue_MakeReal(result, 0.0);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    // The bool that Save returns is not passed on; the script gets the preset 0 either way.
    buffer->Save(a.Text(1), 0, -1);
}

TWL_BUILTIN(F_BufferSaveExt)
{
    Arguments a(argc, args, 4);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    const char* name = a.Text(1);
    int32_t offset = a.Int(2);
    int32_t size = a.Int(3);
    buffer->Save(name, offset, size);
}

TWL_BUILTIN(F_BufferLoad)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    const char* name = a.Text(0);
    // The file is read into a private empty grow buffer that enters the table only on success, so
    // a failed load takes no slot and the unique_ptr frees the buffer.
    auto buffer = std::make_unique<Buffer_Standard>();
    if (!buffer->Load(name, 0, -1, 0)) {
        // A file that cannot be loaded is not a script error: a console line is printed and the
        // script sees -1.
        DebugConsole_Printf("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
        return;
    }
    result->SetReal(AdoptBuffer(std::move(buffer)));
}

TWL_BUILTIN(F_BufferLoadExt)
{
    Arguments a(argc, args, 3);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    const char* name = a.Text(1);
    int32_t offset = a.Int(2);
    // The script's offset is the place in the buffer; the file is read from its start.
    // buffer_load_partial gives both positions and a size.
    buffer->Load(name, 0, -1, offset);
}

TWL_BUILTIN(F_BufferLoadPartial)
{
    Arguments a(argc, args, 5);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    const char* name = a.Text(1);
    int32_t sourceOffset = a.Int(2);
    int32_t size = a.Int(3);
    int32_t destOffset = a.Int(4);
    buffer->Load(name, sourceOffset, size, destOffset);
}

TWL_BUILTIN(F_BufferCopy)
{
    Arguments a(argc, args, 5);
    RValue_MakeReal(result, 0.0);
    // Source and destination use their own texts, so the message tells which of the two indices
    // was wrong.
    Buffer_Standard* source = BufferAt(a.Int(0), "Illegal Source Buffer Index %d");
    if (!source) return;
    int32_t sourceOffset = a.Int(1);
    int32_t size = a.Int(2);
    int32_t destIndex = a.Int(3);
    Buffer_Standard* dest = BufferAt(destIndex, "Illegal Destination Buffer Index %d");
    if (!dest) return;
    // Compared as buffers after both lookups. The destination offset is converted only after this
    // test, so the refusal comes before any message about that argument.
    if (dest == source) {
        Error_RaiseMessage("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(sourceOffset, size, dest, a.Int(4));
}

TWL_BUILTIN(F_BufferExists)
{
    Arguments a(argc, args, 1);
    RValue_MakeBool(result, false);
    // BufferIfIndexKind does not raise for a missing buffer, so a stale index simply answers
    // false.
    if (BufferIfIndexKind(a.get())) result->SetBool(true);
}

TWL_BUILTIN(F_BufferGetType)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    if (Buffer_Standard* buffer = BufferIfIndexKind(a.get())) result->SetReal(buffer->m_kind);
}

TWL_BUILTIN(F_BufferGetAlignment)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    if (Buffer_Standard* buffer = BufferIfIndexKind(a.get())) result->SetReal(buffer->m_alignment);
}

TWL_BUILTIN(F_BufferFill)
{
    Arguments a(argc, args, 5);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int32_t offset = a.Int(1);
    int dataType = a.Int(2);
    int32_t size = a.Int(4);
    // The script gives type, value, size, while Fill takes size, type, value, hence the changed
    // order. The value goes in raw because the data type decides its conversion.
    buffer->Fill(offset, size, dataType, a.Value(3), -1, true);
}

TWL_BUILTIN(F_BufferGetSize)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    if (Buffer_Standard* buffer = BufferArgument(a)) result->SetReal(buffer->m_size);
}

TWL_BUILTIN(F_BufferTell)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    // The cursor may stand past the end, so the answer can be larger than buffer_get_size.
    if (Buffer_Standard* buffer = BufferArgument(a)) result->SetReal(buffer->m_cursor);
}

TWL_BUILTIN(F_BufferResize)
{
    Arguments a(argc, args, 2);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int32_t size = a.Int(1);
    // The same limits as in buffer_create, so a resize cannot bring about a wrap buffer of size 0
    // either. They are checked here to raise a message; Resize itself would leave the buffer
    // unchanged for a size out of range.
    if (size < 0 || size > BUFFER_MAX_SIZE || (size == 0 && buffer->IsWrap())) {
        PTError("buffer_resize: Illegal size %d", size);
        return;
    }
    // The bytes move to a new block, so an address obtained earlier from buffer_get_address no
    // longer holds.
    buffer->Resize(size);
}

// buffer_md5, buffer_sha1, buffer_crc32 and buffer_base64_encode: one body, each with the
// buffer's own digest or encoding of a range.
template <void (Buffer_Standard::*Digest)(RValue* out, int32_t offset, int32_t size)>
TWL_BUILTIN(F_BufferDigest)
{
    // The member to call is a template argument, so each table row gets its own plain function.
    // The call through the member pointer still dispatches virtually, and the chosen member writes
    // the result.
    Arguments a(argc, args, 3);
    if (Buffer_Standard* buffer = BufferArgument(a)) (buffer->*Digest)(result, a.Int(1), a.Int(2));
}

TWL_BUILTIN(F_BufferBase64Decode)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    const char* text = a.Text(0);
    auto buffer = std::make_unique<Buffer_Standard>();
    // On failure the result stays -1 and the temporary buffer is freed without having used a slot.
    if (buffer->Base64Decode(text, 0, -1)) result->SetReal(AdoptBuffer(std::move(buffer)));
}

TWL_BUILTIN(F_BufferBase64DecodeExt)
{
    Arguments a(argc, args, 3);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    const char* text = a.Text(1);
    // Decodes into an existing buffer at the given offset, keeping that buffer's kind and
    // alignment.
    buffer->Base64Decode(text, a.Int(2), -1);
}

TWL_BUILTIN(F_BufferSizeof)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, 0.0);
    // The two text types and unknown codes give 0, so a script cannot use this as the length of a
    // text element.
    result->SetReal(Buffer_SizeOfType(a.Int(0)));
}

TWL_BUILTIN(F_BufferGetAddress)
{
    Arguments a(argc, args, 1);
    RValue_MakePtr(result, nullptr);
    // The address stays good only until the next Resize, and a write that enlarges a grow buffer
    // counts as one.
    if (Buffer_Standard* buffer = BufferArgument(a)) result->SetPtr(buffer->m_data);
}

// The surface built-ins share their checks: buffer, then the surface.
Buffer_Standard* SurfaceArguments(const Arguments& a, int32_t* surface)
{
    // The surface argument is converted only once the buffer is found. Whenever a buffer is
    // returned, *surface has been set and named an existing surface, so callers may leave their
    // variable uninitialised.
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return nullptr;
    *surface = a.Int(1);
    if (!BufferDevice_SurfaceExists(*surface)) {
        PTError("surface does not exist %d", *surface);
        return nullptr;
    }
    return buffer;
}

TWL_BUILTIN(F_BufferGetSurface)
{
    Arguments a(argc, args, 3);
    int32_t surface;
    Buffer_Standard* buffer = SurfaceArguments(a, &surface);
    if (!buffer) return;
    // GetSurface takes no offset and works from the cursor, so the offset is applied by a seek
    // first; the script's own cursor position is lost by this. buffer_set_surface passes its
    // offset directly.
    buffer->Seek(0, a.Int(2));
    buffer->GetSurface(surface);
}

TWL_BUILTIN(F_BufferSetSurface)
{
    Arguments a(argc, args, 3);
    int32_t surface;
    Buffer_Standard* buffer = SurfaceArguments(a, &surface);
    if (!buffer) return;
    buffer->SetSurface(surface, a.Int(2));
}

TWL_BUILTIN(F_BufferSetUsedSize)
{
    Arguments a(argc, args, 2);
    Buffer_Standard* buffer = BufferArgument(a);
    if (!buffer) return;
    int32_t size = a.Int(1);
    if (size < 0) {
        PTError("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    // The used size is only ever raised and is held to the buffer's size. With size 100 and 40
    // used, 60 gives 60, 20 leaves 40 and 500 gives 100.
    buffer->RaiseUsedSize(size);
}

TWL_BUILTIN(F_BufferCreateFromVertexBuffer)
{
    static const VertexMessages kMessages = {
        "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.",
        "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer.",
        "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer.",
    };
    Arguments a(argc, args, 3);
    RValue_MakeReal(result, -1.0);
    int32_t index = a.Int(0);
    int32_t kind = a.Int(1);
    int32_t alignment = a.Int(2);
    VertexSource source;
    if (!FindVertexSource(index, kMessages, &source)) return;
    // A format that cannot be found gives no vertex size: nothing can be copied.
    if (source.vertexSize < 1) {
        Error_RaiseMessage(kMessages.empty);
        return;
    }
    if (!IsValidAlignment(alignment)) {
        Error_RaiseMessage("buffer_create_from_vertex_buffer: Illegal alignment size");
        return;
    }
    // Takes all vertices, so no range check is needed: FindVertexSource has made sure there is at
    // least one.
    result->SetReal(BufferFromVertices(source, 0, source.info.vertexCount, kind, alignment));
}

TWL_BUILTIN(F_BufferCreateFromVertexBufferExt)
{
    static constexpr const char* kPrefix = "buffer_create_from_vertex_buffer_ext";
    static const VertexMessages kMessages = {
        "buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist.",
        "buffer_create_from_vertex_buffer_ext: Can't create buffer from frozen vertex buffer.",
        "buffer_create_from_vertex_buffer_ext: Can't create buffer from empty vertex buffer.",
    };
    Arguments a(argc, args, 5);
    RValue_MakeReal(result, -1.0);
    int32_t index = a.Int(0);
    int32_t kind = a.Int(1);
    int32_t alignment = a.Int(2);
    int32_t first = a.Int(3);
    int32_t count = a.Int(4);
    VertexSource source;
    if (!FindVertexSource(index, kMessages, &source)) return;
    if (!IsValidAlignment(alignment)) {
        Error_RaiseMessage("buffer_create_from_vertex_buffer_ext: Illegal alignment size");
        return;
    }
    // May lower count to the vertices that are left, so the new buffer can be smaller than the
    // script asked for. It also refuses an unknown format, which the whole-buffer variant tests
    // itself.
    if (!CheckVertexRange(kPrefix, source, first, &count)) return;
    result->SetReal(BufferFromVertices(source, first, count, kind, alignment));
}

TWL_BUILTIN(F_BufferCopyFromVertexBuffer)
{
    static constexpr const char* kPrefix = "buffer_copy_from_vertex_buffer";
    static const VertexMessages kMessages = {
        "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index",
        "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.",
        "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.",
    };
    Arguments a(argc, args, 5);
    int32_t index = a.Int(0);
    int32_t first = a.Int(1);
    int32_t count = a.Int(2);
    int32_t destIndex = a.Int(3);
    int32_t destOffset = a.Int(4);
    VertexSource source;
    if (!FindVertexSource(index, kMessages, &source)) return;
    if (!CheckVertexRange(kPrefix, source, first, &count)) return;
    // The destination is looked up last, after the source and the range, so errors in those are
    // reported first.
    Buffer_Standard* dest = GetIBuffer(destIndex);
    if (!dest) {
        Error_RaiseMessage("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
        return;
    }
    const int64_t s = source.vertexSize;
    // The copy takes int32 lengths. Once the whole source fits, the start and the size fit too,
    // because the range check keeps first plus count within the vertex count. A larger source is
    // left uncopied without a message.
    if (s * source.info.vertexCount > INT32_MAX) return;
    // Grow buffers may be enlarged, and so may an empty buffer of another kind. A wrap buffer
    // continues at its start when the vertices pass its end; the source does not wrap.
    Buffer_Standard::CopyMemory(dest, source.info.data, int32_t(s * source.info.vertexCount), int32_t(s * first),
                                int32_t(s * count), destOffset, dest->m_kind == BUFFER_GROW || dest->m_size == 0,
                                dest->IsWrap(), false);
}

// The compressed or inflated block becomes a new buffer of the source's kind and alignment.
void SetBufferFromBlock(RValue* result, const Buffer_Standard& source, uint8_t* block, int32_t length)
{
    // A null block means the operation failed and leaves the caller's -1 in place. The flag true
    // makes the new buffer the owner of the block, so it must not be freed here.
    if (block) result->SetReal(CreateBufferFromData(block, length, true, int32_t(source.m_kind), source.m_alignment));
}

TWL_BUILTIN(F_BufferCompress)
{
    Arguments a(argc, args, 3);
    RValue_MakeReal(result, -1.0);
    Buffer_Standard* buffer = GetIBuffer(a.Int(0));
    if (!buffer) {
        Error_RaiseMessage("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    int32_t offset = a.Int(1);
    int32_t size = a.Int(2);
    // Left unset because it is read only when a block came back.
    int32_t length;
    uint8_t* block = buffer->Compress(offset, size, &length);
    SetBufferFromBlock(result, *buffer, block, length);
}

TWL_BUILTIN(F_BufferDecompress)
{
    Arguments a(argc, args, 1);
    RValue_MakeReal(result, -1.0);
    Buffer_Standard* buffer = GetIBuffer(a.Int(0));
    if (!buffer) {
        Error_RaiseMessage("Error in buffer_decompress(): Illegal Buffer Index");
        return;
    }
    int32_t length;
    // Inflation stops at Buffer_DecompressLimit; a stream that would pass it gives no new buffer,
    // and the script sees -1.
    uint8_t* block = buffer->Decompress(&length);
    SetBufferFromBlock(result, *buffer, block, length);
}

// Built-in ids follow this order; scripts can observe them.
const BuiltinFunctionRow kBufferFunctions[] = {
    {"buffer_create", F_BufferCreate, 3, 0},
    {"buffer_delete", F_BufferDelete, 1, 0},
    {"buffer_write", F_BufferWrite, 3, 0},
    {"buffer_read", F_BufferRead, 2, 0},
    {"buffer_poke", F_BufferPoke, 4, 0},
    {"buffer_peek", F_BufferPeek, 3, 0},
    {"buffer_seek", F_BufferSeek, 3, 0},
    {"buffer_save", F_BufferSave, 2, 0},
    {"buffer_save_ext", F_BufferSaveExt, 4, 0},
    {"buffer_load", F_BufferLoad, 1, 0},
    {"buffer_load_ext", F_BufferLoadExt, 3, 0},
    {"buffer_load_partial", F_BufferLoadPartial, 5, 0},
    {"buffer_save_async", F_BufferSaveAsync, 4, 0},
    {"buffer_load_async", F_BufferLoadAsync, 4, 0},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1, 0},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2, 0},
    {"buffer_copy", F_BufferCopy, 5, 0},
    {"buffer_exists", F_BufferExists, 1, 0},
    {"buffer_get_type", F_BufferGetType, 1, 0},
    {"buffer_get_alignment", F_BufferGetAlignment, 1, 0},
    {"buffer_fill", F_BufferFill, 5, 0},
    {"buffer_get_size", F_BufferGetSize, 1, 0},
    {"buffer_tell", F_BufferTell, 1, 0},
    {"buffer_resize", F_BufferResize, 2, 0},
    {"buffer_md5", F_BufferDigest<&Buffer_Standard::MD5>, 3, 0},
    {"buffer_sha1", F_BufferDigest<&Buffer_Standard::SHA1>, 3, 0},
    {"buffer_crc32", F_BufferDigest<&Buffer_Standard::CRC32>, 3, 0},
    {"buffer_base64_encode", F_BufferDigest<&Buffer_Standard::Base64Encode>, 3, 0},
    {"buffer_base64_decode", F_BufferBase64Decode, 1, 0},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3, 0},
    {"buffer_sizeof", F_BufferSizeof, 1, 0},
    {"buffer_get_address", F_BufferGetAddress, 1, 0},
    {"buffer_get_surface", F_BufferGetSurface, 3, 0},
    {"buffer_set_surface", F_BufferSetSurface, 3, 0},
    {"buffer_set_used_size", F_BufferSetUsedSize, 2, 0},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3, 0},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5, 0},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5, 0},
    {"buffer_compress", F_BufferCompress, 3, 0},
    {"buffer_decompress", F_BufferDecompress, 1, 0},
};
// A row added or lost by accident fails to build. A new row belongs at the end, since one inserted
// earlier shifts the id of each row after it. The argument count in a row has to agree with the
// number its function gives to Arguments.
static_assert(std::size(kBufferFunctions) == 41);

} // namespace

// The three byte helpers take converted indices and offsets and skip the argument block, but raise
// the same index message as the built-ins. This one also needs the 0 preset that ReadValue relies
// on.
void BufferReadByte_Fast(RValue* result, int32_t index)
{
    RValue_MakeReal(result, 0.0);
    if (Buffer_Standard* buffer = BufferAt(index)) ReadValue(buffer, BUFFER_U8, result);
}

void BufferPeekByte_Fast(RValue* result, int32_t index, int32_t offset)
{
    if (Buffer_Standard* buffer = BufferAt(index)) buffer->Peek(offset, BUFFER_U8, result);
}

// The value stays an RValue, as Poke does the conversion to a byte.
void BufferPokeByte_Fast(int32_t index, int32_t offset, const RValue* value)
{
    if (Buffer_Standard* buffer = BufferAt(index)) buffer->Poke(offset, BUFFER_U8, value);
}

void RegisterBufferFunctions()
{
    // The locks are set up before the functions are registered, so they exist by the time a script
    // can call a buffer built-in.
    BufferTable_InitLocks();
    Function_AddTable(kBufferFunctions);
}
