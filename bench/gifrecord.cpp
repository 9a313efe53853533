// Adding a 640 x 360 frame to a GIF recording from pixels already read back: with the fixed
// palette (goal below 2 ms) and quantised by NeuQuant with sampling factor 10 (goal below 40 ms).
#include "sprite/GifRecorder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "lib/BufferTable.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

const std::vector<uint8_t>& Pixels()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> made(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &made[(size_t(y) * kWidth + size_t(x)) * 4];
                p[0] = uint8_t(x * 255 / kWidth);
                p[1] = uint8_t(y * 255 / kHeight);
                p[2] = uint8_t((x ^ y) & 0xFF);
                p[3] = 255;
            }
        return made;
    }();
    return pixels;
}

void AddFrame(benchmark::State& state, int32_t factor)
{
    const std::vector<uint8_t>& pixels = Pixels();
    int32_t gif = GifRecorder_Open(kWidth, kHeight, nullptr);
    int frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GifRecorder_AddFrame(gif, pixels.data(), kWidth, kHeight, 4, 0, 0, factor));
        // A long recording holds every frame; start a new one now and then to bound memory.
        if (++frames == 64) {
            state.PauseTiming();
            GifRecorder_FreeAll();
            gif = GifRecorder_Open(kWidth, kHeight, nullptr);
            frames = 0;
            state.ResumeTiming();
        }
    }
    GifRecorder_FreeAll();
    BufferTable_Reset();
}

void GifAddSurface_FixedPalette(benchmark::State& state)
{
    AddFrame(state, 0);
}
BENCHMARK(GifAddSurface_FixedPalette)->Unit(benchmark::kMillisecond);

void GifAddSurface_Quantised10(benchmark::State& state)
{
    AddFrame(state, 10);
}
BENCHMARK(GifAddSurface_Quantised10)->Unit(benchmark::kMillisecond);

} // namespace
