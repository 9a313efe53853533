// The batch and its ring of dynamic vertex buffers.
//
// The CPU array only grows (powers of two) and never shrinks, so the continuing path allocates
// nothing. Its capacity in vertices is taken again whenever the stride changes, so a batch of a
// wider format never writes past the array.
#include "gfx/VertexBatch.h"

#include "core/Console.h"
#include "gfx/BuiltinShaders.h"
#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/NativeShader.h"
#include "gfx/Texture.h"
#include "gfx/VertexFormat.h"
#include "gfx/VertexSubmit.h"

#include <algorithm>
#include <cstring>
#include <memory>

VertexBatchState g_VertexBatch;

namespace {

constexpr const char* kSourceFile = "VertexBuilderM";
// No single request may ask for more than this many bytes.
constexpr uint64_t kMaxRequestBytes = 0x40000000;
// The array starts large enough for a whole vertex buffer, so requests join from the first
// frame on rather than once the array has grown.
constexpr uint64_t kInitialArrayBytes = 0x100000;

// The CPU array: only grows, in powers of two.
std::vector<uint8_t> s_array;

std::vector<std::unique_ptr<GPUVertexBuffer>> s_ring;
size_t s_current = 0;
VertexBatchStats s_stats;
int s_baseStage = 0;
std::vector<uint8_t> s_fan;
// Where each fan after the first of the open batch starts: consecutive fans of one key share a
// batch and are each expanded around their own first vertex at the flush.
std::vector<uint32_t> s_fanStarts;
#ifdef RUNNER_TEST_BUILD
std::vector<VertexBatchFlushRecord>* s_recorder = nullptr;
#endif

bool IsStrip(int primitive)
{
    return primitive == ePrimLineStrip || primitive == ePrimTriangleStrip || primitive == ePrimTriangleFan;
}

void Close()
{
    g_VertexBatch.primitive = ePrimNone;
    g_VertexBatch.texture = nullptr;
    g_VertexBatch.count = 0;
    g_VertexBatch.strip = true;
    s_fanStarts.clear();
}

uint64_t NextPowerOfTwo(uint64_t value)
{
    uint64_t size = 1;
    while (size < value) size <<= 1;
    return size;
}

// The buffer for bytes more, with its write offset; null when none is free and none could be made.
GPUVertexBuffer* ChooseBuffer(uint32_t bytes, uint32_t stride, uint32_t format, uint32_t* offset)
{
    if (!s_ring.empty()) {
        GPUVertexBuffer& current = *s_ring[s_current];
        uint64_t rounded = (uint64_t(current.used) + stride - 1) / stride * stride;
        if (rounded + bytes <= current.capacity) {
            *offset = uint32_t(rounded);
            return &current;
        }
        uint32_t searched = 0;
        for (size_t step = 1; step <= s_ring.size(); ++step) {
            size_t index = (s_current + step) % s_ring.size();
            ++searched;
            GPUVertexBuffer& candidate = *s_ring[index];
            if (candidate.capacity >= bytes && candidate.lastFrame < s_stats.frame) {
                s_stats.longestSearch = std::max(s_stats.longestSearch, searched);
                s_current = index;
                *offset = 0;
                return &candidate;
            }
        }
        s_stats.longestSearch = std::max(s_stats.longestSearch, searched);
    }
    auto made = std::make_unique<GPUVertexBuffer>();
    uint32_t vertices = std::max(bytes, kMaxBatchBytes) / stride;
    // A buffer that could not be made is never kept, so no later flush maps it.
    if (!VertexBuffer_CreateGPU(made.get(), format, vertices, kVertexBufferDynamic)) return nullptr;
    s_ring.push_back(std::move(made));
    s_current = s_ring.size() - 1;
    s_stats.buffers = uint32_t(s_ring.size());
    *offset = 0;
    return s_ring.back().get();
}

// Where fan k of the open batch ends, and how many triangles a fan from start to end has (none
// for fewer than three vertices: such a fan is dropped, never drawn short).
uint32_t FanEnd(size_t k)
{
    return k < s_fanStarts.size() ? s_fanStarts[k] : g_VertexBatch.count;
}

uint32_t FanTriangles(uint32_t start, uint32_t end)
{
    return end >= start + 3 ? end - start - 2 : 0;
}

// The bytes to send: the batch itself, or its fans as lists of triangles, each around its own
// first vertex.
const uint8_t* DrawnVertices(uint32_t* count)
{
    const uint32_t stride = g_VertexBatch.stride;
    if (g_VertexBatch.primitive == ePrimQuadList) {
        // A quad left short by a rewind is not drawn.
        *count = g_VertexBatch.count - g_VertexBatch.count % 4;
        return s_array.data();
    }
    if (g_VertexBatch.primitive != ePrimTriangleFan) {
        *count = g_VertexBatch.count;
        return s_array.data();
    }
    uint32_t triangles = 0;
    for (size_t k = 0, start = 0; k <= s_fanStarts.size(); start = FanEnd(k++))
        triangles += FanTriangles(uint32_t(start), FanEnd(k));
    s_fan.resize(size_t(triangles) * 3 * stride);
    uint8_t* out = s_fan.data();
    for (size_t k = 0, start = 0; k <= s_fanStarts.size(); start = FanEnd(k++)) {
        const uint8_t* from = s_array.data() + start * stride;
        for (uint32_t i = 1; i <= FanTriangles(uint32_t(start), FanEnd(k)); ++i, out += 3 * stride) {
            std::memcpy(out, from, stride);
            std::memcpy(out + stride, from + size_t(i) * stride, stride);
            std::memcpy(out + 2 * stride, from + size_t(i + 1) * stride, stride);
        }
    }
    *count = triangles * 3;
    return s_fan.data();
}

#ifdef RUNNER_TEST_BUILD
// The triangles' vertices one after another: a quad's corners 0, 1, 2, 2, 3, 0.
std::vector<uint8_t> RecordedVertices(const uint8_t* vertices, uint32_t count)
{
    const uint32_t stride = g_VertexBatch.stride;
    if (g_VertexBatch.primitive != ePrimQuadList) return {vertices, vertices + size_t(count) * stride};
    std::vector<uint8_t> out;
    out.reserve(size_t(count) / 4 * 6 * stride);
    for (uint32_t quad = 0; quad < count / 4; ++quad)
        for (uint32_t corner : {0u, 1u, 2u, 2u, 3u, 0u}) {
            const uint8_t* from = vertices + (size_t(quad) * 4 + corner) * stride;
            out.insert(out.end(), from, from + stride);
        }
    return out;
}
#endif

void FlushOpenBatch()
{
    s_stats.largestBatch = std::max(s_stats.largestBatch, g_VertexBatch.count);
    bool drawable = g_VertexBatch.count > 0 && g_VertexBatch.stride > 0 && GR_D3D_Device;
    if (!drawable) return;
    uint32_t count = 0;
    const uint8_t* vertices = DrawnVertices(&count);
    if (count == 0) return;
    uint64_t bytes64 = uint64_t(count) * g_VertexBatch.stride;
    if (bytes64 > 0xFFFFFFFFull) return;
    uint32_t bytes = uint32_t(bytes64);

    uint32_t offset = 0;
    GPUVertexBuffer* buffer = ChooseBuffer(bytes, g_VertexBatch.stride, g_VertexBatch.format, &offset);
    if (!buffer) return;
    GpuMappedSubresource mapped;
    GpuMap mapType = offset != 0 ? GpuMap::WriteNoOverwrite : GpuMap::WriteDiscard;
    if (!GR_D3D_CheckHR(GR_D3D_Context->Map(buffer->buffer, mapType, &mapped), "GR_D3D_Context->Map", kSourceFile,
                        __LINE__) ||
        !mapped.data)
        return;
    buffer->lastFrame = s_stats.frame;
    std::memcpy(static_cast<uint8_t*>(mapped.data) + offset, vertices, bytes);
    GR_D3D_Context->Unmap(buffer->buffer);

    GR_D3D_SetTexture(s_baseStage, g_VertexBatch.texture);
    const int primitive = g_VertexBatch.primitive;
    SubmitBatch(primitive == ePrimTriangleFan ? ePrimTriangleList : primitive, count, offset, g_VertexBatch.format,
                buffer->buffer);
#ifdef RUNNER_TEST_BUILD
    if (s_recorder) {
        const bool lists = primitive == ePrimTriangleFan || primitive == ePrimQuadList;
        s_recorder->push_back(VertexBatchFlushRecord{primitive, lists ? int(ePrimTriangleList) : primitive,
                                                     g_VertexBatch.texture, g_VertexBatch.format, g_VertexBatch.stride,
                                                     offset, RecordedVertices(vertices, count), g_StateBlock});
    }
#endif
    buffer->used = offset + bytes;
    s_stats.vertices += count;
    ++s_stats.draws;
    ++s_stats.totalDraws;
}

} // namespace

void* GR_VB_AllocVertsNewBatch(int primitive, Texture* texture, uint32_t format, int count)
{
    if (count <= 0 || primitive < ePrimPointList || primitive > ePrimQuadList) return nullptr;
    // A batch opens under the shader its vertices draw with. A postponed change flushed the batch
    // when it was made, so none is open here while one waits.
    Shader_ApplyPostponed();
    VertexBatchState& b = g_VertexBatch;
    ++b.requests;
    uint64_t n = uint64_t(count);
    uint64_t sized;
    const bool sameKey = primitive == b.primitive && texture == b.texture && format == b.format &&
                         !g_RenderStateManager.AnyDirty() && b.count + n <= b.capacityVertices;
    // Strips never take a second request; fans do, each remembered where it starts.
    const bool fanJoins = sameKey && primitive == ePrimTriangleFan;
    if (fanJoins) s_fanStarts.push_back(b.count);
    if ((sameKey && !b.strip) || fanJoins) {
        sized = b.count + n;
    } else {
        uint64_t previous = b.count;
        GR_VB_Flush();
        uint32_t stride = VertexFormat_GetStride(format);
        if (stride == 0) {
            g_DebugConsole->Output("Invalid vertex format: 0x%x\n", format);
            return nullptr;
        }
        b.primitive = primitive;
        b.texture = texture;
        b.format = format;
        b.strip = IsStrip(primitive);
        if (stride != b.stride) {
            b.stride = stride;
            b.capacityVertices = uint32_t(s_array.size() / stride);
        }
        if (previous + n <= b.capacityVertices) {
            sized = n;
        } else if (previous + n <= uint64_t(kMaxBatchVertices)) {
            sized = previous + n;
        } else {
            sized = n;
        }
    }
    uint64_t bytes = sized * b.stride;
    if (bytes > kMaxRequestBytes) {
        g_DebugConsole->Output("Vertex request of %d vertices is too large\n", count);
        Close();
        return nullptr;
    }
    if (bytes > s_array.size()) {
        s_array.resize(size_t(NextPowerOfTwo(std::max(bytes, kInitialArrayBytes))));
        b.array = s_array.data();
        b.capacityVertices = uint32_t(s_array.size() / b.stride);
    }
    uint8_t* out = b.array + size_t(b.count) * b.stride;
    b.count += uint32_t(n);
    return out;
}

void GR_VB_Flush()
{
    if (g_VertexBatch.primitive != ePrimNone) {
        FlushOpenBatch();
        Close();
    }
    // Most flushes (a shader's uniform write, a matrix change, a frozen buffer) find every state
    // already sent.
    if (g_RenderStateManager.AnyDirty()) g_RenderStateManager.Flush();
}

void GR_VB_Rewind(int count)
{
    if (count <= 0) return;
    g_VertexBatch.count -= std::min(uint32_t(count), g_VertexBatch.count);
    while (!s_fanStarts.empty() && s_fanStarts.back() >= g_VertexBatch.count) s_fanStarts.pop_back();
}

int GR_VB_GetMaxBatchVertices()
{
    return kMaxBatchVertices;
}

uint32_t GR_VB_GetMaxBatchBytes()
{
    return kMaxBatchBytes;
}

void GR_VB_EndFrame()
{
    ++s_stats.frame;
    Close();
    s_stats.peakVertices = std::max(s_stats.peakVertices, s_stats.vertices);
    s_stats.vertices = 0;
    g_VertexBatch.requests = 0;
    s_stats.draws = 0;
}

void GR_VB_ReleaseAll()
{
    Close();
    for (std::unique_ptr<GPUVertexBuffer>& buffer : s_ring) VertexBuffer_ReleaseGPU(buffer.get());
    s_ring.clear();
    s_current = 0;
    s_stats.buffers = 0;
    s_stats.longestSearch = 0;
    VertexSubmit_ReleaseQuadIndices();
    GR_VB_ReleaseBuiltinShaders();
}

void GR_VB_ShutdownStub()
{}

Texture* GR_VB_GetBatchTexture()
{
    return g_VertexBatch.primitive != ePrimNone ? g_VertexBatch.texture : nullptr;
}

void GR_VB_SetBaseTextureStage(int stage)
{
    s_baseStage = stage;
}

int GR_VB_GetBaseTextureStage()
{
    Shader_ApplyPostponed();
    return s_baseStage;
}

const VertexBatchStats& GR_VB_GetStats()
{
    return s_stats;
}

void GR_VB_CountDraw(uint32_t vertices)
{
    s_stats.vertices += vertices;
    ++s_stats.draws;
    ++s_stats.totalDraws;
}

uint64_t GR_VB_GetDrawCount()
{
    return s_stats.totalDraws;
}

#ifdef RUNNER_TEST_BUILD
void GR_VB_SetFlushRecorder(std::vector<VertexBatchFlushRecord>* records)
{
    s_recorder = records;
}
#endif
