// The vertex batch's CPU cost: a frame of 1,000,000 vertices in 6-vertex requests of one key,
// against copying the same bytes straight into mapped vertex buffers of the same size. Both run
// on the null device back end, so the time is the runner's and the copies', not a driver's.
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexBatch.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kVerticesPerFrame = 1'000'002; // whole 6-vertex requests
constexpr int kStride = 24;

// A quad of the 24-byte vertex, as a sprite writes it.
std::vector<uint8_t> Quad()
{
    std::vector<uint8_t> bytes(6 * kStride);
    for (int i = 0; i < 6; ++i) {
        const float uv[2] = {float(i & 1), float(i >> 1)};
        const uint32_t colour = 0xFFFFFFFFu;
        const float xyz[3] = {float(i * 3), float(i * 5), 0.0f};
        std::memcpy(bytes.data() + i * kStride, uv, 8);
        std::memcpy(bytes.data() + i * kStride + 8, &colour, 4);
        std::memcpy(bytes.data() + i * kStride + 12, xyz, 12);
    }
    return bytes;
}

bool StartDevice()
{
    g_GraphicsDevice.backEnd = "null";
    return GR_D3D_Init(nullptr, 64, 48, 0);
}

void BM_BatchFrame(benchmark::State& state)
{
    if (!StartDevice()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> quad = Quad();
    for (auto _ : state) {
        for (int v = 0; v < kVerticesPerFrame; v += 6) {
            auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, kStride, 6));
            std::memcpy(out, quad.data(), quad.size());
        }
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kVerticesPerFrame);
    GR_Shutdown();
}
BENCHMARK(BM_BatchFrame)->Unit(benchmark::kMillisecond);

// The same bytes written into a ring of dynamic buffers of the batch's size, each mapped with a
// discard map and filled to its end.
void BM_CopyIntoMappedBuffers(benchmark::State& state)
{
    if (!StartDevice()) {
        state.SkipWithError("no device");
        return;
    }
    const uint32_t capacity = kMaxBatchBytes / kStride * kStride;
    std::vector<GpuBufferHandle> ring;
    GpuBufferDesc desc;
    desc.byteWidth = capacity;
    desc.usage = GpuUsage::Dynamic;
    desc.bindFlags = kGpuBindVertexBuffer;
    desc.cpuAccessFlags = kGpuCpuAccessWrite;
    std::vector<uint8_t> quad = Quad();
    for (auto _ : state) {
        size_t next = 0;
        uint8_t* mapped = nullptr;
        uint32_t used = capacity;
        for (int v = 0; v < kVerticesPerFrame; v += 6) {
            if (used + quad.size() > capacity) {
                if (mapped) GR_D3D_Context->Unmap(ring[next - 1]);
                if (next == ring.size()) {
                    ring.emplace_back();
                    GR_D3D_Device->CreateBuffer(desc, nullptr, &ring.back());
                }
                GpuMappedSubresource map;
                GR_D3D_Context->Map(ring[next++], GpuMap::WriteDiscard, &map);
                mapped = static_cast<uint8_t*>(map.data);
                used = 0;
            }
            std::memcpy(mapped + used, quad.data(), quad.size());
            used += uint32_t(quad.size());
        }
        GR_D3D_Context->Unmap(ring[next - 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVerticesPerFrame);
    for (GpuBufferHandle buffer : ring) GR_D3D_Device->Release(buffer);
    GR_Shutdown();
}
BENCHMARK(BM_CopyIntoMappedBuffers)->Unit(benchmark::kMillisecond);

} // namespace
