/*
 * Splits the CPU time of a stretch of frames between the program and the graphics driver.
 * DriverTime puts two wrappers behind the global context and swap chain pointers; the calls they
 * time run inside Timed, whose DriverScope adds their thread CPU time to one running total.
 * CpuSplit::Now reads that total beside the thread and process clocks, and the difference of two
 * such readings gives the per-frame figures. Take both readings on the thread that makes the
 * graphics calls: the thread clock is the caller's own, and the total is a plain integer with no
 * lock.
 */
#pragma once
// The driver's share of a frame, told apart from ours: the device's immediate context and swap
// chain are wrapped in forwarders that add up the calling thread's CPU time spent inside them (the
// GL driver's work on the main thread: state validation, vertex processing, binning, the swap),
// and the process's other threads (the driver's raster threads) are all driver time.
//
// Install() after the device has started and Remove() before it shuts down; every draw of the
// runner goes through GR_D3D_Context and every present through g_SwapChain, so nothing is missed.

#include "gfx/GraphicsDevice.h"
#include "platform/Gpu.h"

#include <ctime>
#include <memory>
#include <string>

namespace bench {

// CPU time and not wall time: a thread that sleeps or blocks adds nothing while it waits. Subtract
// only readings taken on the same thread.
inline int64_t ThreadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The sum over all threads of the process, so it can advance faster than the wall clock: two
// threads busy for 5 ms add about 10 ms.
inline int64_t ProcessCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Thread CPU spent inside the wrapped calls since start.
inline int64_t& DriverMainThreadNanoseconds()
{
    // One total for the whole process, shared by the files that include this header because the
    // function is inline. Install() and Remove() leave it as it is, so a reader subtracts an
    // earlier value instead of expecting it to start at zero.
    static int64_t total = 0;
    return total;
}

// Counts from construction to destruction, also when the call leaves by an exception. Scopes must
// not nest: the inner one adds its stretch and the outer one then adds the same stretch again. A
// copy would do likewise, hence the deleted copy operations.
class DriverScope {
public:
    DriverScope() : m_start(ThreadCpuNanoseconds()) {}
    ~DriverScope() { DriverMainThreadNanoseconds() += ThreadCpuNanoseconds() - m_start; }
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

private:
    int64_t m_start;
};

// Runs the call with its thread CPU time counted as the driver's.
template <class Call>
auto Timed(Call&& call)
{
    // Declared before the call, so it is destroyed after the return value is made and the whole
    // call falls inside the measured stretch.
    DriverScope scope;
    return call();
}

// Each override hands its arguments on unchanged and runs the inner call under Timed. The inner
// context is borrowed and must outlive the wrapper. Work that the driver passes to its own threads
// is not counted here; it shows up in the process clock instead.
class TimedContext final : public IGpuContext {
public:
    explicit TimedContext(IGpuContext& inner) : m_inner(inner) {}
    IGpuContext& Inner() { return m_inner; }

    GpuResult Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped) override
    {
        // Only the mapping itself is timed. What the caller then writes through the mapped pointer
        // runs after the scope has closed, so filling the buffer counts as ours.
        return Timed([&] { return m_inner.Map(buffer, type, mapped); });
    }
    void Unmap(GpuBufferHandle buffer) override
    {
        Timed([&] { m_inner.Unmap(buffer); });
    }
    GpuResult Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type, GpuMappedSubresource* mapped) override
    {
        return Timed([&] { return m_inner.Map(texture, subresource, type, mapped); });
    }
    void Unmap(GpuTextureHandle texture, uint32_t subresource) override
    {
        Timed([&] { m_inner.Unmap(texture, subresource); });
    }
    void UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data) override
    {
        Timed([&] { m_inner.UpdateSubresource(buffer, box, data); });
    }
    void UpdateSubresource(GpuTextureHandle texture, uint32_t subresource, const GpuBox* box, const void* data,
                           uint32_t rowPitch) override
    {
        Timed([&] { m_inner.UpdateSubresource(texture, subresource, box, data, rowPitch); });
    }
    void CopySubresourceRegion(GpuTextureHandle dest, uint32_t destSubresource, uint32_t destX, uint32_t destY,
                               GpuTextureHandle source, uint32_t sourceSubresource, const GpuBox* sourceBox) override
    {
        Timed([&] {
            m_inner.CopySubresourceRegion(dest, destSubresource, destX, destY, source, sourceSubresource, sourceBox);
        });
    }
    void ResolveSubresource(GpuTextureHandle dest, uint32_t destSubresource, GpuTextureHandle source,
                            uint32_t sourceSubresource, GpuFormat format) override
    {
        Timed([&] { m_inner.ResolveSubresource(dest, destSubresource, source, sourceSubresource, format); });
    }
    void IASetInputLayout(GpuInputLayoutHandle layout) override
    {
        Timed([&] { m_inner.IASetInputLayout(layout); });
    }
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers, const uint32_t* strides,
                            const uint32_t* offsets) override
    {
        Timed([&] { m_inner.IASetVertexBuffers(startSlot, count, buffers, strides, offsets); });
    }
    void IASetIndexBuffer(GpuBufferHandle buffer, GpuFormat format, uint32_t offset) override
    {
        Timed([&] { m_inner.IASetIndexBuffer(buffer, format, offset); });
    }
    void IASetPrimitiveTopology(GpuTopology topology) override
    {
        Timed([&] { m_inner.IASetPrimitiveTopology(topology); });
    }
    void VSSetShader(GpuVertexShaderHandle shader) override
    {
        Timed([&] { m_inner.VSSetShader(shader); });
    }
    void PSSetShader(GpuPixelShaderHandle shader) override
    {
        Timed([&] { m_inner.PSSetShader(shader); });
    }
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers) override
    {
        Timed([&] { m_inner.VSSetConstantBuffers(startSlot, count, buffers); });
    }
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers) override
    {
        Timed([&] { m_inner.PSSetConstantBuffers(startSlot, count, buffers); });
    }
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, const GpuShaderResourceViewHandle* views) override
    {
        Timed([&] { m_inner.PSSetShaderResources(startSlot, count, views); });
    }
    void PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerStateHandle* samplers) override
    {
        Timed([&] { m_inner.PSSetSamplers(startSlot, count, samplers); });
    }
    void OMSetRenderTargets(uint32_t count, const GpuRenderTargetViewHandle* views,
                            GpuDepthStencilViewHandle depth) override
    {
        Timed([&] { m_inner.OMSetRenderTargets(count, views, depth); });
    }
    void OMSetBlendState(GpuBlendStateHandle state, const float blendFactor[4], uint32_t sampleMask) override
    {
        Timed([&] { m_inner.OMSetBlendState(state, blendFactor, sampleMask); });
    }
    void OMSetDepthStencilState(GpuDepthStencilStateHandle state, uint32_t stencilRef) override
    {
        Timed([&] { m_inner.OMSetDepthStencilState(state, stencilRef); });
    }
    void RSSetState(GpuRasterizerStateHandle state) override
    {
        Timed([&] { m_inner.RSSetState(state); });
    }
    void RSSetViewports(uint32_t count, const GpuViewport* viewports) override
    {
        Timed([&] { m_inner.RSSetViewports(count, viewports); });
    }
    void RSSetScissorRects(uint32_t count, const GpuRect* rects) override
    {
        Timed([&] { m_inner.RSSetScissorRects(count, rects); });
    }
    void ClearRenderTargetView(GpuRenderTargetViewHandle view, const float colour[4]) override
    {
        Timed([&] { m_inner.ClearRenderTargetView(view, colour); });
    }
    void ClearDepthStencilView(GpuDepthStencilViewHandle view, uint32_t clearFlags, float depth,
                               uint8_t stencil) override
    {
        Timed([&] { m_inner.ClearDepthStencilView(view, clearFlags, depth, stencil); });
    }
    void Draw(uint32_t vertexCount, uint32_t startVertex) override
    {
        Timed([&] { m_inner.Draw(vertexCount, startVertex); });
    }
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override
    {
        Timed([&] { m_inner.DrawIndexed(indexCount, startIndex, baseVertex); });
    }
    void Flush() override
    {
        Timed([&] { m_inner.Flush(); });
    }

private:
    IGpuContext& m_inner;
};

// Times only the present and the copy into the back buffer. The other calls go straight through,
// so the main-thread CPU time they use stays in our share.
class TimedSwapChain final : public IGpuSwapChain {
public:
    explicit TimedSwapChain(IGpuSwapChain& inner) : m_inner(inner) {}
    IGpuSwapChain& Inner() { return m_inner; }

    GpuResult GetBuffer(uint32_t index, GpuTextureHandle* texture) override
    {
        return m_inner.GetBuffer(index, texture);
    }
    GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format, uint32_t flags) override
    {
        return m_inner.ResizeBuffers(count, width, height, format, flags);
    }
    GpuResult SetFullscreenState(bool fullscreen) override { return m_inner.SetFullscreenState(fullscreen); }
    GpuResult GetFullscreenState(bool* fullscreen) override { return m_inner.GetFullscreenState(fullscreen); }
    GpuResult Present(uint32_t syncInterval, uint32_t flags) override
    {
        return Timed([&] { return m_inner.Present(syncInterval, flags); });
    }
    bool CopyIntoBackBuffer(GpuTextureHandle texture) override
    {
        return Timed([&] { return m_inner.CopyIntoBackBuffer(texture); });
    }
    bool ShowAtNextPresent(GpuTextureHandle texture) override { return m_inner.ShowAtNextPresent(texture); }
    GpuResult GetContainingOutput(std::unique_ptr<IGpuOutput>* output) override
    {
        return m_inner.GetContainingOutput(output);
    }

private:
    IGpuSwapChain& m_inner;
};

// The forwarders in place of the device's context and swap chain, for as long as it lives.
class DriverTime {
public:
    void Install()
    {
        // The two pointers are wrapped together or not at all. A second Install() is ignored: it
        // would wrap the wrappers, then destroy the wrapped ones when the members are assigned.
        if (!GR_D3D_Context || !g_SwapChain || m_context) return;
        m_context = std::make_unique<TimedContext>(*GR_D3D_Context);
        m_swapChain = std::make_unique<TimedSwapChain>(*g_SwapChain);
        GR_D3D_Context = m_context.get();
        g_SwapChain = m_swapChain.get();
    }
    void Remove()
    {
        if (!m_context) return;
        // Put back only where the global still holds our wrapper, so a pointer replaced in the
        // meantime is kept. This comes before the resets, because Inner() is read from the wrapper
        // and the global must not be left pointing at a freed one.
        if (GR_D3D_Context == m_context.get()) GR_D3D_Context = &m_context->Inner();
        if (g_SwapChain == m_swapChain.get()) g_SwapChain = &m_swapChain->Inner();
        m_context.reset();
        m_swapChain.reset();
    }

private:
    std::unique_ptr<TimedContext> m_context;
    std::unique_ptr<TimedSwapChain> m_swapChain;
};

// CPU time of one stretch of frames, split into ours and the driver's.
struct CpuSplit {
    int64_t process = 0, mainThread = 0, driverMain = 0;

    static CpuSplit Now() { return {ProcessCpuNanoseconds(), ThreadCpuNanoseconds(), DriverMainThreadNanoseconds()}; }
    CpuSplit operator-(const CpuSplit& o) const
    {
        return {process - o.process, mainThread - o.mainThread, driverMain - o.driverMain};
    }
    // Ours: the main thread outside the driver. The driver: its calls on the main thread and
    // every other thread of the process.
    double OursMs(int64_t frames) const { return double(mainThread - driverMain) / 1e6 / double(frames); }
    // For 10 frames with process at 30 ms, mainThread at 20 ms and driverMain at 8 ms, OursMs
    // gives 1.2 and this 1.8; their sum, 3.0, is the whole process per frame. A helper thread of
    // the benchmark's own would be counted here too. The frame count must not be zero.
    double DriverMs(int64_t frames) const { return double(process - mainThread + driverMain) / 1e6 / double(frames); }
    // The part of DriverMs spent off the main thread, already included in it: 1.0 in the same
    // example.
    double DriverThreadsMs(int64_t frames) const { return double(process - mainThread) / 1e6 / double(frames); }
};

} // namespace bench
