// Decode throughput of a 2048 x 2048 texture page, in megapixels per second (the "MP" rate):
// PNG through the main thread's decoder, and the runner's own "fioq" and "2zoq" page forms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sprite/Qoi.h"
#include "sprite/QoiEncode.h"
#include "sprite/ReadPNG.h"
#include "sprite/WritePNG.h"

namespace {

constexpr int kPageSize = 2048;

// Something like a packed page: 64 x 64 sprites with gradients, flat areas and soft alpha
// edges, on transparent gutters.
const std::vector<uint8_t>& Page()
{
    // Built on the first call and then shared by the PNG and both QOI rows, so all of them decode
    // the same picture.
    static const std::vector<uint8_t> page = [] {
        std::vector<uint8_t> pixels(size_t(kPageSize) * kPageSize * 4, 0);
        for (int y = 0; y < kPageSize; ++y)
            for (int x = 0; x < kPageSize; ++x) {
                // Sprites are numbered row by row, 2048 / 64 = 32 to a row: pixel (130, 70) lies
                // in cell 1 * 32 + 2 = 34. Every third cell is flat, and 34 % 3 = 1 makes this one
                // a gradient.
                const int cell = (y / 64) * 32 + x / 64;
                // The centre lies between pixels 31 and 32, so offsets run evenly from -31.5 to
                // 31.5.
                const double dx = (x % 64) - 31.5;
                const double dy = (y % 64) - 31.5;
                const double r = std::sqrt(dx * dx + dy * dy);
                // Outside the disc the pixel keeps the zeros of the vector's fill, which gives the
                // transparent gutter.
                if (r > 30) continue;
                uint8_t* p = &pixels[(size_t(y) * kPageSize + size_t(x)) * 4];
                const bool flat = cell % 3 == 0;
                p[0] = uint8_t(flat ? 200 : (x * 3 + cell) & 0xFF);
                p[1] = uint8_t(flat ? 80 : (y * 2 + cell * 7) & 0xFF);
                p[2] = uint8_t(flat ? 40 : (x + y) & 0xFF);
                // Alpha falls from just under 254 to 0 as r goes from 28 to 30: r = 29 gives 127.
                // The product stays below 255, so the cast cannot wrap.
                p[3] = uint8_t(r > 28 ? (30 - r) * 127 : 255);
            }
        return pixels;
    }();
    return page;
}

void SetRate(benchmark::State& state)
{
    // One pass counts 2048 * 2048 / 1e6 = 4.19 megapixels, and kIsRate divides the total by the
    // elapsed time.
    state.counters["MP"] = benchmark::Counter(double(state.iterations()) * kPageSize * kPageSize / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_DecodePNG(benchmark::State& state)
{
    std::vector<uint8_t> png;
    // Encoding happens once, outside the loop; only decoding is timed.
    WritePNG_ToMemory(Page().data(), kPageSize, kPageSize, &png);
    state.counters["bytes"] = double(png.size());
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        benchmark::DoNotOptimize(ReadPNG_Decode(png.data(), uint32_t(png.size()), &width, &height, false));
        ReadPNG_FreeContext();
    }
    SetRate(state);
}

void BM_DecodeQoi(benchmark::State& state, bool packed)
{
    const std::vector<uint8_t> block = packed ? Qoi_EncodePacked(Page().data(), kPageSize, kPageSize)
                                              : Qoi_Encode(Page().data(), kPageSize, kPageSize);
    state.counters["bytes"] = double(block.size());
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        uint8_t* pixels = DecodeQoiTexture(block.data(), uint32_t(block.size()), &width, &height);
        benchmark::DoNotOptimize(pixels);
        // Released in every pass, as the loop would otherwise pile up one decoded page per
        // iteration; the release is part of the measured time.
        ImageData_Free(pixels);
    }
    SetRate(state);
}

} // namespace

BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);
// The second argument only names the row; the third is passed as packed and picks the encoder that
// makes the block.
BENCHMARK_CAPTURE(BM_DecodeQoi, fioq, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeQoi, 2zoq, true)->Unit(benchmark::kMillisecond);
