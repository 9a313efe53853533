// Bunnymark on the field of the peer anchor's scaled variant: N bunnies (a 26 x 37 sprite with
// soft alpha edges, drawn like the anchor's) move and bounce in a 640 x 360 field that the view
// scales into a 2 x 2 window, so every bunny reaches the driver as a sub-pixel quad and almost
// nothing is shaded, for N = 1,000, 10,000 and 50,000. The swap interval is 0. One iteration is
// one whole frame: the clear, the step, the draw calls, the final flush and the present.
//
// Two variants: draw_sprite_ext called through the built-in table as the kit calls it, and
// DrawSpriteExt_Fast. The time is process CPU (the driver's raster threads included) with real
// time beside it, for comparison with the anchor's cpu_ms_per_frame; the counters split it per
// frame into ours (the main thread outside the device's calls) and the driver's (inside them,
// and every other thread), so the driver's share shows apart.
//
// Run it under an X server as the anchor runs (SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1
// xvfb-run -a -s "-screen 0 1280x720x24"); without SDL_VIDEODRIVER it takes SDL's offscreen
// driver.
#include "BenchDevice.h"
#include "DriverTime.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/SpriteDrawBuiltins.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr float kFieldWidth = 640.0f;
constexpr float kFieldHeight = 360.0f;
constexpr int kBunnyWidth = 26;
constexpr int kBunnyHeight = 37;
constexpr int kWindowSide = 2;
// The anchor's background, cornflower blue (0.39, 0.58, 0.93), opaque.
constexpr uint32_t kBackground = 0xFFED9463;

// The anchor's bunny: ears, head and body as ellipses with a soft outline, two eyes and pink
// inner ears, on a transparent background. RGBA bytes, row by row.
std::vector<uint8_t> BunnyPixels()
{
    auto ellipse = [](float px, float py, float cx, float cy, float rx, float ry) {
        const float dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy;
    };
    std::vector<uint8_t> pixels(size_t(kBunnyWidth * kBunnyHeight * 4), 0);
    for (int y = 0; y < kBunnyHeight; ++y) {
        for (int x = 0; x < kBunnyWidth; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float d = std::min({ellipse(px, py, 8.5f, 7.5f, 3.2f, 7.5f), ellipse(px, py, 17.5f, 7.5f, 3.2f, 7.5f),
                                      ellipse(px, py, 13.0f, 17.5f, 8.0f, 6.5f),
                                      ellipse(px, py, 13.0f, 28.5f, 10.0f, 8.0f)});
            if (d > 1.15f) continue;
            float r = 1, g = 1, b = 1, a = d > 0.85f ? (1.15f - d) / 0.3f : 1.0f;
            if (ellipse(px, py, 10.0f, 16.5f, 1.4f, 1.6f) <= 1 || ellipse(px, py, 16.0f, 16.5f, 1.4f, 1.6f) <= 1) {
                r = g = 0.1f;
                b = 0.15f;
                a = 1;
            } else if (d > 0.7f) {
                r = g = 0.35f;
                b = 0.4f;
            } else if (ellipse(px, py, 8.5f, 8.0f, 1.3f, 5.0f) <= 1 || ellipse(px, py, 17.5f, 8.0f, 1.3f, 5.0f) <= 1) {
                g = 0.7f;
                b = 0.75f;
                a = 1;
            }
            uint8_t* out = &pixels[size_t((y * kBunnyWidth + x) * 4)];
            const float rgba[4] = {r, g, b, a};
            for (int c = 0; c < 4; ++c) out[c] = uint8_t(std::lround(rgba[c] * 255.0f));
        }
    }
    return pixels;
}

struct Setup {
    std::unique_ptr<IWindow> window;
    bench::DriverTime driverTime;
    int32_t sprite = -1;
    bool ready = false;

    // The device goes before the window that holds its GL context.
    ~Setup()
    {
        if (!window) return;
        driverTime.Remove();
        Sprite_FreeAll();
        TexturePage_FreeAll();
        GR_Shutdown();
    }
};

Setup& Device()
{
    static Setup setup;
    static bool made = [] {
        setup.window = Bench_StartWindowDevice(kWindowSide, kWindowSide);
        setup.ready = setup.window != nullptr;
        if (!setup.ready) return false;
        g_FramePacing.sleepTiming = true;
        g_FramePacing.swapInterval = 0;
        const std::vector<uint8_t> pixels = BunnyPixels();
        const int32_t page = TexturePage_CreateFromRGBA(kBunnyWidth, kBunnyHeight, pixels.data(), pixels.size());
        auto* sprite = new CSprite();
        sprite->m_width = kBunnyWidth;
        sprite->m_height = kBunnyHeight;
        sprite->m_frameCount = 1;
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{
            0, 0, kBunnyWidth, kBunnyHeight, 0, 0, kBunnyWidth, kBunnyHeight, kBunnyWidth, kBunnyHeight, int16_t(page)};
        sprite->m_entries.push_back(entry);
        sprite->m_ownsEntries = true;
        sprite->ComputeBoundingRadius();
        setup.sprite = Sprite_Add(sprite, "spr_bunny");
        RegisterSpriteDrawFunctions();
        setup.driverTime.Install();
        return true;
    }();
    (void)made;
    return setup;
}

// The bunnies: positions and speeds, moved as the anchor moves its own (gravity 0.5 a frame, a
// bounce at the floor losing 15% with a random kick half the time, stopped at the ceiling,
// turned back at the sides, clamped to the field).
struct Bunnies {
    explicit Bunnies(int n) : x(size_t(n)), y(size_t(n)), vx(size_t(n)), vy(size_t(n))
    {
        for (size_t i = 0; i < size_t(n); ++i) {
            x[i] = Random() * kRight;
            y[i] = Random() * kBottom;
            vx[i] = Random() * 10.0f;
            vy[i] = Random() * 10.0f - 5.0f;
        }
    }
    float Random() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random); }
    void Step()
    {
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] += vx[i];
            y[i] += vy[i];
            vy[i] += 0.5f;
            if (x[i] > kRight) {
                vx[i] = -vx[i];
                x[i] = kRight;
            } else if (x[i] < 0) {
                vx[i] = -vx[i];
                x[i] = 0;
            }
            if (y[i] > kBottom) {
                vy[i] *= -0.85f;
                y[i] = kBottom;
                if (Random() > 0.5f) vy[i] -= Random() * 6.0f;
            } else if (y[i] < 0) {
                vy[i] = 0;
                y[i] = 0;
            }
        }
    }

    static constexpr float kRight = kFieldWidth - float(kBunnyWidth);
    static constexpr float kBottom = kFieldHeight - float(kBunnyHeight);
    std::vector<float> x, y, vx, vy;

private:
    std::mt19937 m_random{12345};
};

template <class Draw>
void Frames(benchmark::State& state, Draw draw)
{
    Setup& setup = Device();
    if (!setup.ready) {
        state.SkipWithError("no device");
        return;
    }
    const int n = int(state.range(0));
    Bunnies bunnies(n);
    // The frame's batches, counted before the present starts the next frame's count.
    uint32_t draws = 0;
    const bench::CpuSplit start = bench::CpuSplit::Now();
    for (auto _ : state) {
        GR_BeginFrame();
        GR_SetView2D(0, 0, kFieldWidth, kFieldHeight, 0);
        GR_D3D_Clear(kBackground, 1.0f, 0, kClearTarget);
        bunnies.Step();
        for (size_t i = 0; i < size_t(n); ++i) draw(setup.sprite, bunnies.x[i], bunnies.y[i]);
        GR_VB_Flush();
        draws = GR_VB_GetStats().draws;
        GR_EndFrame(true);
    }
    const bench::CpuSplit took = bench::CpuSplit::Now() - start;
    const auto frames = int64_t(state.iterations());
    state.SetItemsProcessed(frames * n);
    state.counters["draws"] = double(draws);
    state.counters["ours_ms"] = took.OursMs(frames);
    state.counters["driver_ms"] = took.DriverMs(frames);
    state.counters["driver_threads_ms"] = took.DriverThreadsMs(frames);
    state.counters["driver_share"] = took.DriverMs(frames) / (took.OursMs(frames) + took.DriverMs(frames));
}

// The three crowd sizes, in milliseconds of process CPU with real time beside it.
void Bunnymark(benchmark::internal::Benchmark* b)
{
    b->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

void BM_DrawSpriteExtThroughTheTable(benchmark::State& state)
{
    const int32_t index = Function_FindBuiltin("draw_sprite_ext");
    RValue args[9];
    for (RValue& arg : args) RValue_MakeReal(&arg, 0);
    Frames(state, [&](int32_t sprite, float x, float y) {
        RValue result;
        RValue_MakeUndefined(&result);
        RValue_MakeReal(&args[0], sprite);
        RValue_MakeReal(&args[2], x);
        RValue_MakeReal(&args[3], y);
        RValue_MakeReal(&args[4], 1);
        RValue_MakeReal(&args[5], 1);
        RValue_MakeReal(&args[7], 0xFFFFFF);
        RValue_MakeReal(&args[8], 1);
        RValue* pointers[9];
        for (int a = 0; a < 9; ++a) pointers[a] = &args[a];
        CallBuiltinByIndex(nullptr, nullptr, &result, 9, index, pointers);
    });
}
BENCHMARK(BM_DrawSpriteExtThroughTheTable)->Apply(Bunnymark);

void BM_DrawSpriteExtFast(benchmark::State& state)
{
    Frames(state, [](int32_t sprite, float x, float y) {
        DrawSpriteExt_Fast(nullptr, sprite, 0, x, y, 1, 1, 0, 0xFFFFFF, 1);
    });
}
BENCHMARK(BM_DrawSpriteExtFast)->Apply(Bunnymark);

} // namespace
