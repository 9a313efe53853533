// Vertex buffers: the table, begin and end (which name the plain writers' target), the plain
// writers' lookup and growth, submission through the batch or from a frozen GPU buffer, and
// freezing.
#include "draw/VertexBuffer.h"

#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gfx/NativeShader.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "gfx/VertexSubmit.h"
#include "lib/BufferDevice.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The number of vertices in one primitive of a list kind. The answer 0 marks the kinds that cannot
// be cut into independent pieces, which VertexBuffer_SubmitCore relies on when a draw is too large
// for one batch.
int StepOf(int kind)
{
    switch (kind) {
    case ePrimPointList:
        return 1;
    case ePrimLineList:
        return 2;
    case ePrimTriangleList:
        return 3;
    default:
        return 0;
    }
}

void Queue(int kind, Texture* texture, uint32_t format, const uint8_t* bytes, uint32_t count, uint32_t stride)
{
    if (count == 0) return;
    // The batch is told the format but not the stride, so the stride passed in must be that
    // format's own or the copy would not match the room reserved. Without room the vertices are
    // dropped quietly.
    void* out = GR_VB_AllocVerts(kind, texture, format, int(count));
    if (out) std::memcpy(out, bytes, size_t(count) * stride);
}

// A buffer's index in this table is its handle, and null marks a free slot. The buffers are held
// by pointer, so growing the table does not move them and the plain writers' target stays valid.
std::vector<std::unique_ptr<VertexBuffer>> g_VertexBufferTable;
// Every slot below it is taken: a new buffer takes the lowest free slot, found from here, so that
// making n buffers looks at n slots and not n squared (a text of 100,000 pages makes a buffer a page).
size_t g_FirstFreeSlot = 0;

} // namespace

VertexWriteState* VertexBuffer_FindWriteTarget(double index)
{
    // Written as a negation so that NaN is refused as well, and done on the double before the
    // cast. A fraction is cut off: 2.7 finds slot 2.
    if (!(index >= 0 && index < double(g_VertexBufferTable.size()))) return nullptr;
    VertexBuffer* buffer = g_VertexBufferTable[size_t(index)].get();
    if (!buffer || buffer->frozen || buffer->buildingFormat == -1) return nullptr;
    // The table is read directly in this function because VertexBuffer_Get would stop the buffer
    // from being the target.
    VertexDirect_SetTarget(index, buffer);
    return buffer;
}

bool VertexBuffer_Grow(VertexWriteState* buffer, uint32_t bytes)
{
    // The sum is made in 64 bits because an offset near 4 GiB would wrap in 32 and look as if it
    // fitted.
    const uint64_t end = uint64_t(buffer->writeOffset) + std::max(buffer->stride, bytes);
    if (buffer->capacity >= end) return true;
    // Half again plus one stride, in 64 bits; a buffer that would pass 4 GiB is not grown and
    // the write is dropped.
    uint64_t grown = uint64_t(buffer->capacity) + buffer->capacity / 2 + buffer->stride;
    // With capacity 256, stride 24, offset 240 and 4 bytes to write, the end is 264 and the new
    // size 256 + 128 + 24 = 408. A write larger than that growth gets exactly what it needs.
    grown = std::max(grown, end);
    if (grown > UINT32_MAX) return false;
    // This may move the storage, so pointers into data taken earlier are no longer valid. The
    // capacity has to follow the vector's size, since the check above looks only at the capacity.
    buffer->data.resize(size_t(grown));
    buffer->capacity = uint32_t(grown);
    return true;
}

VertexBuffer::~VertexBuffer()
{
    if (gpu) {
        VertexBuffer_ReleaseGPU(gpu);
        delete gpu;
    }
}

int32_t VertexBuffer_Create(uint32_t capacity)
{
    auto buffer = std::make_unique<VertexBuffer>();
    buffer->data.assign(capacity, 0);
    buffer->capacity = capacity;
    // The search starts at the hint, which equals the table's size when the last slot was the one
    // taken; the range is then empty and the table grows.
    auto empty = std::find(g_VertexBufferTable.begin() +
                               ptrdiff_t(std::min(g_FirstFreeSlot, g_VertexBufferTable.size())),
                           g_VertexBufferTable.end(), nullptr);
    if (empty == g_VertexBufferTable.end()) {
        const size_t old = g_VertexBufferTable.size();
        // The table goes from 32 to 64 to 128 slots and so on. The added slots are null, and the
        // first of them is at the old size.
        g_VertexBufferTable.resize(old == 0 ? 32 : old * 2);
        empty = g_VertexBufferTable.begin() + ptrdiff_t(old);
    }
    *empty = std::move(buffer);
    // All slots below this one were taken and now this one is too, so the next search can start
    // just after it.
    g_FirstFreeSlot = size_t(empty - g_VertexBufferTable.begin()) + 1;
    return int32_t(empty - g_VertexBufferTable.begin());
}

VertexBuffer* VertexBuffer_Get(int32_t index)
{
    VertexBuffer* buffer = index >= 0 && size_t(index) < g_VertexBufferTable.size()
                               ? g_VertexBufferTable[size_t(index)].get()
                               : nullptr;
    // Whoever asks reads or changes the buffer's own fields, which lag behind the plain
    // writers' cursor while it is their target.
    if (buffer) VertexDirect_ForgetTarget(buffer);
    return buffer;
}

bool VertexBuffer_Delete(int32_t index)
{
    if (!VertexBuffer_Get(index)) return false;
    // The plain writers must not be left holding a pointer to the buffer destroyed next.
    VertexDirect_ForgetTarget(g_VertexBufferTable[size_t(index)].get());
    g_VertexBufferTable[size_t(index)].reset();
    // The hint only moves down here: with the hint at 10, deleting slot 3 makes it 3, while
    // deleting slot 12 leaves it at 10.
    g_FirstFreeSlot = std::min(g_FirstFreeSlot, size_t(index));
    return true;
}

int32_t VertexBuffer_Count()
{
    // This is the table's size with its free slots, so it bounds the valid indices and does not
    // count live buffers.
    return int32_t(g_VertexBufferTable.size());
}

double VertexBuffer_Freeze(VertexBuffer* buffer)
{
    // The local pointer owns the record until the upload is done, so the failure path frees it and
    // leaves the buffer's own fields alone.
    auto record = std::make_unique<GPUVertexBuffer>();
    if (buffer->dataFormat == -1 || buffer->vertexCount <= 0 ||
        !VertexBuffer_CreateGPU(record.get(), uint32_t(buffer->dataFormat), uint32_t(buffer->vertexCount), 0)) {
        VertexBuffer_ReleaseGPU(record.get());
        return -1.0;
    }
    // The write offset is read before the target is dropped, so the buffer should come from
    // VertexBuffer_Get, which brings its fields up to date.
    VertexBuffer_UpdateGPU(record.get(), buffer->data.data(),
                           std::min<uint32_t>(buffer->writeOffset, buffer->capacity));
    VertexDirect_ForgetTarget(buffer);
    buffer->gpu = record.release();
    buffer->frozen = true;
    // Swapping with an empty vector gives the memory back; clear() would keep it allocated.
    std::vector<uint8_t>().swap(buffer->data);
    return 0.0;
}

void VertexBuffer_ReleaseAllGPU()
{
    // The record itself stays with its buffer, so the destructor later passes it to
    // VertexBuffer_ReleaseGPU once more before deleting it.
    for (const std::unique_ptr<VertexBuffer>& buffer : g_VertexBufferTable)
        if (buffer && buffer->gpu) VertexBuffer_ReleaseGPU(buffer->gpu);
}

void VertexBuffer_FreeAll()
{
    // The target goes first, while the buffer it points to still exists.
    VertexDirect_ForgetTarget(nullptr);
    g_VertexBufferTable.clear();
    g_VertexBufferTable.shrink_to_fit();
    g_FirstFreeSlot = 0;
}

bool VertexBuffer_Describe(int32_t index, BufferVertexBufferInfo* out)
{
    const VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer) return false;
    // The pointer leads into the buffer's own storage and holds only until the buffer grows, is
    // frozen or is deleted. A frozen buffer has no such storage left.
    out->data = buffer->frozen ? nullptr : buffer->data.data();
    out->vertexCount = buffer->vertexCount;
    out->frozen = buffer->frozen;
    out->formatId = buffer->dataFormat;
    return true;
}

int32_t VertexBuffer_FormatSize(int32_t formatId)
{
    const VertexFormat* format = VertexFormat_Find(uint32_t(formatId));
    return format ? int32_t(format->stride) : -1;
}

void VertexBuffer_Begin(int32_t index, int32_t formatId)
{
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer || buffer->frozen) {
        Error_RaiseMessage("Illegal vertex buffer specified");
        return;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(formatId));
    if (!format) {
        Error_RaiseMessage("Illegal vertex format specified");
        return;
    }
    // Only the cursor and counts are reset. The old bytes and the capacity stay, so rebuilding a
    // buffer each frame needs no new memory until it outgrows its earlier size. Both error exits
    // come before this point and leave the earlier contents usable.
    buffer->writeOffset = 0;
    buffer->elementIndex = 0;
    buffer->writtenMask = 0;
    buffer->vertexCount = 0;
    buffer->elementsPerVertex = uint32_t(format->elements.size());
    buffer->buildingFormat = formatId;
    buffer->stride = format->stride;
    // This comes last so that the writers start from the reset cursor and the new stride.
    VertexDirect_SetTarget(double(index), buffer);
}

void VertexBuffer_End(int32_t index)
{
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer || buffer->frozen) {
        Error_RaiseMessage("Illegal vertex buffer specified.");
        return;
    }
    // Some elements of a vertex have been written but not all. The buffer stays open after the
    // error, so the vertex can be completed and the end repeated.
    if (buffer->writtenMask != 0) {
        Error_RaiseMessage("Must finish writing vertex before end.");
        return;
    }
    // Submitting and freezing read dataFormat, while the plain writers need buildingFormat; moving
    // the value across closes the buffer to them.
    buffer->dataFormat = buffer->buildingFormat;
    buffer->buildingFormat = -1;
    VertexDirect_ForgetTarget(buffer);
}

Texture* VertexBuffer_ResolveTexture(int64_t value)
{
    int32_t page = -1;
    // A number in the page id range whose page cannot be loaded draws untextured; it is not tried
    // as an address.
    if (value >= 0 && value <= INT32_MAX && TexturePage_EnsureLoaded(int32_t(value), false, false, false, true)) {
        page = int32_t(value);
    } else if (value > INT32_MAX || value < -1) {
        // Only an entry the page module knows is read; anything else draws untextured.
        const auto* candidate = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
        if (TexturePage_IsEntry(candidate)) page = static_cast<const TexturePageEntry*>(candidate)->page;
    }
    if (page < 0) return nullptr;
    const TexturePage* tp = TexturePage_Get(page, false, false, false, true);
    return tp ? tp->texture : nullptr;
}

void VertexBuffer_SubmitCore(VertexBuffer* buffer, int kind, Texture* texture, bool raise)
{
    if (buffer->frozen) {
        if (CanSubmitFrozen(kind) && buffer->gpu) {
            // Geometry already queued in the batch must be drawn before this direct draw, or the
            // drawing order would change.
            GR_VB_Flush();
            SubmitFrozenVertexBuffer(kind, uint32_t(buffer->vertexCount), 0, uint32_t(buffer->dataFormat), texture,
                                     buffer->gpu);
        }
        return;
    }
    const VertexFormat* format = VertexFormat_Find(uint32_t(buffer->dataFormat));
    if (!format) {
        if (raise) Error_RaiseMessage("vertex_submit: vertex format invalid");
        return;
    }
    // A current shader lifts the requirement for position and colour; only drawing without one
    // depends on them.
    if (!Shader_GetCurrent() && !VertexFormat_HasPositionAndColour(format->usageMask)) {
        if (raise)
            Error_RaiseMessage("vertex_submit: vertex format not supported by fixed function emulation (at a minimum "
                               "you need position and colour)");
        return;
    }
    const uint32_t stride = format->stride;
    // Never more vertices than the bytes written hold.
    uint64_t n = uint64_t(std::max(buffer->vertexCount, 0));
    if (stride == 0) return;
    // With 100 bytes written, a stride of 24 and a vertex count of 5, only 4 vertices are sent.
    n = std::min<uint64_t>(n, std::min(buffer->writeOffset, buffer->capacity) / stride);
    const int step = StepOf(kind);
    // Lists go in whole primitives: spare vertices would shift the next request in the batch.
    if (step > 1) n -= n % uint64_t(step);
    const uint8_t* bytes = buffer->data.data();
    const uint64_t maxBytes = GR_VB_GetMaxBatchBytes();
    const uint64_t maxVertices = uint64_t(GR_VB_GetMaxBatchVertices());
    // Both limits are strict, so a draw that would exactly fill a batch goes on to the splitting
    // below.
    if (maxBytes > n * stride && maxVertices > n) {
        Queue(kind, texture, format->id, bytes, uint32_t(n), stride);
        return;
    }
    if (step == 0) {
        g_DebugConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    uint64_t chunk = std::min<uint64_t>(maxBytes / stride, maxVertices);
    // Each piece must end on a whole primitive. With room for 1000 vertices and triangles, a piece
    // is 999, and 2499 vertices go out as 999, 999 and 501.
    chunk -= chunk % uint64_t(step);
    // A piece of no vertices would keep the loop below from ever ending.
    if (chunk == 0) return;
    for (uint64_t done = 0; done < n;) {
        const uint64_t count = std::min(n - done, chunk);
        Queue(kind, texture, format->id, bytes + done * stride, uint32_t(count), stride);
        done += count;
    }
}

// ---- compiled code's direct entries ----

void VertexFast_Begin(double vbuffer, double format)
{
    // Every negative number becomes -1, which is no valid buffer index, so it ends in the usual
    // illegal buffer error.
    VertexBuffer_Begin(std::max(Convert_ClampToInt32(vbuffer), -1), std::max(Convert_ClampToInt32(format), -1));
}

void VertexFast_End(double vbuffer)
{
    VertexBuffer_End(std::max(Convert_ClampToInt32(vbuffer), -1));
}
