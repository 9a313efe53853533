// Whole frames of shapes on GL (SDL's offscreen driver when no display is set) in a 1 x 1
// window, so that rasterisation does not dominate: 10,000 filled rectangles, 1,000 health bars
// and 1,000 circles at precision 24 per frame, presented with swap interval 0. Process CPU time,
// with llvmpipe's rasteriser threads off unless LP_NUM_THREADS is set; the draws of each frame are
// reported as a counter.
#include "draw/DrawShapes.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexBatch.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

struct Setup {
    std::unique_ptr<IWindow> window;
    bool ready = false;

    // The device goes before the window that holds its GL context.
    ~Setup()
    {
        if (window) GR_Shutdown();
    }
};

Setup& Device()
{
    static Setup setup;
    static bool made = [] {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // One pixel needs no rasteriser threads: their wake-ups would be most of the process time.
        setenv("LP_NUM_THREADS", "0", 0);
        WindowDesc desc;
        desc.title = "bench";
        desc.width = 1;
        desc.height = 1;
        std::string error;
        setup.window = Window_Create(desc, &error);
        setup.ready = setup.window && GR_D3D_Init(setup.window.get(), 1, 1, 0);
        g_FramePacing.sleepTiming = true;
        g_FramePacing.swapInterval = 0;
        GR_Draw_SetColour(0x3366CC);
        return setup.ready;
    }();
    (void)made;
    return setup;
}

void Frames(benchmark::State& state, int shapes, const std::function<void(int)>& draw)
{
    if (!Device().ready) {
        state.SkipWithError("no device");
        return;
    }
    uint32_t draws = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        for (int i = 0; i < shapes; ++i) draw(i);
        GR_VB_Flush();
        draws = GR_VB_GetStats().draws;
        GR_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * shapes);
    state.counters["draws"] = double(draws);
}

void BM_FilledRectangles(benchmark::State& state)
{
    Frames(state, 10'000, [](int i) {
        const float x = float(i % 100) * 6, y = float(i / 100) * 4;
        GR_Draw_Rectangle(x, y, x + 4, y + 3, 0);
    });
}
BENCHMARK(BM_FilledRectangles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_HealthBars(benchmark::State& state)
{
    Frames(state, 1'000, [](int i) {
        const float x = float(i % 20) * 30, y = float(i / 20) * 8;
        GR_Draw_Healthbar(x, y, x + 28, y + 6, float(i % 101), 0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 0, 1, 1);
    });
}
BENCHMARK(BM_HealthBars)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Circles(benchmark::State& state)
{
    GR_Draw_SetCirclePrecision(24);
    Frames(state, 1'000, [](int i) { GR_Draw_Circle(float(i % 40) * 16, float(i / 40) * 16, 7, 0); });
}
BENCHMARK(BM_Circles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
