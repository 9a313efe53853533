// Reading back a 1024 x 1024 surface texture through GR_Texture_ReadPixels, against the device
// layer's own staging map of the same texture (staging texture, copy, map, row copy, release).
// On GL (SDL's offscreen driver when no display is set), since the null device has no pixels.
#include "core/MemoryManager.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/ReadBack.h"
#include "gfx/Texture.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times two ways of copying one texture back to the CPU. Both benchmarks get the texture from
// Device(), which makes the window, device and texture on the first call and keeps them for the
// rest of the run. A null texture is the sign that this failed, and each benchmark then skips
// itself. Both report bytes on the same basis, 4 MiB an iteration, so their rates compare
// directly.
constexpr int kSide = 1024;

struct Setup {
    std::unique_ptr<IWindow> window;
    Texture* texture = nullptr;

    // The device goes before the window that holds its GL context.
    ~Setup()
    {
        // The texture is freed while the device still exists. The window follows by itself, as
        // members are destroyed after this body.
        if (texture) GR_Texture_Free(texture);
        if (window) GR_Shutdown();
    }
};

Setup& Device()
{
    static Setup setup;
    // The lambda runs once, even when it fails: a failed start leaves the texture null and is not
    // tried again.
    static bool made = [] {
        // Must come before the window is made, since SDL reads the variable when its video starts.
        // A driver chosen by the user is kept.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowDesc desc;
        desc.title = "bench";
        desc.width = 64;
        desc.height = 48;
        std::string error;
        setup.window = Window_Create(desc, &error);
        if (!setup.window || !GR_D3D_Init(setup.window.get(), 64, 48, 0)) return false;
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0x5A);
        setup.texture = GR_Texture_Create(kSide, kSide, 0, kTextureCreateRenderTarget, 6);
        GR_Texture_EnsureGPU(setup.texture, true, -1);
        GR_Texture_WritePixels(pixels.data(), setup.texture, 0, 0, kSide, kSide);
        return true;
    }();
    (void)made;
    return setup;
}

void BM_ReadPixels(benchmark::State& state)
{
    Texture* texture = Device().texture;
    if (!texture) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        uint8_t* pixels = GR_Texture_ReadPixels(texture, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(pixels);
        // The caller owns the returned buffer. Freeing it inside the loop keeps memory from
        // growing by 4 MiB an iteration, and counts as part of the cost.
        MemoryManager::Free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

void BM_DeviceStagingMap(benchmark::State& state)
{
    Texture* texture = Device().texture;
    if (!texture) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        GpuTexture2DDesc desc;
        desc.width = desc.height = kSide;
        desc.usage = GpuUsage::Staging;
        desc.cpuAccessFlags = kGpuCpuAccessRead;
        GpuTextureHandle staging;
        GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging);
        GR_D3D_Context->CopySubresourceRegion(staging, 0, 0, 0, texture->record->texture, 0, nullptr);
        GpuMappedSubresource mapped;
        GR_D3D_Context->Map(staging, 0, GpuMap::Read, &mapped);
        // The mapped rows may be padded, so rowPitch can exceed the 4,096 bytes of a row and one
        // large copy would shift the rows. The source is read only before Unmap.
        for (int row = 0; row < kSide; ++row)
            std::memcpy(out.data() + size_t(row) * kSide * 4,
                        static_cast<uint8_t*>(mapped.data) + size_t(row) * mapped.rowPitch, size_t(kSide) * 4);
        GR_D3D_Context->Unmap(staging, 0);
        GR_D3D_Device->Release(staging);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_DeviceStagingMap)->Unit(benchmark::kMillisecond);

} // namespace
