// Bunnymark: N sprites (one 32 x 32 frame on one page) move and bounce in an 800 x 600 room and
// are drawn every frame, for N = 1,000, 10,000 and 50,000. The window is 1 x 1 so that
// rasterisation does not dominate, the view covers the whole room so that no sprite is culled,
// and the swap interval is 0. One iteration is one whole frame: the step, the draw calls, the
// final flush and the present. Two variants: draw_sprite_ext called through the built-in table
// as the kit calls it, and DrawSpriteExt_Fast. Process CPU time (llvmpipe's threads included, as
// the driver starts them) with real time beside it, for comparison with other runtimes' figures.
#include "BenchDevice.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/SpriteDrawBuiltins.h"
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

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr float kRoomWidth = 800.0f;
constexpr float kRoomHeight = 600.0f;
constexpr float kSide = 32.0f;

struct Setup {
    std::unique_ptr<IWindow> window;
    int32_t sprite = -1;
    bool ready = false;

    // The device goes before the window that holds its GL context.
    ~Setup()
    {
        if (!window) return;
        Sprite_FreeAll();
        TexturePage_FreeAll();
        GR_Shutdown();
    }
};

Setup& Device()
{
    static Setup setup;
    static bool made = [] {
        setup.window = Bench_StartWindowDevice(1, 1);
        setup.ready = setup.window != nullptr;
        if (!setup.ready) return false;
        g_FramePacing.sleepTiming = true;
        g_FramePacing.swapInterval = 0;
        std::vector<uint8_t> pixels(32 * 32 * 4, 255);
        const int32_t page = TexturePage_CreateFromRGBA(32, 32, pixels.data(), pixels.size());
        auto* sprite = new CSprite();
        sprite->m_width = 32;
        sprite->m_height = 32;
        sprite->m_frameCount = 1;
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, int16_t(page)};
        sprite->m_entries.push_back(entry);
        sprite->m_ownsEntries = true;
        sprite->ComputeBoundingRadius();
        setup.sprite = Sprite_Add(sprite, "spr_bunny");
        RegisterSpriteDrawFunctions();
        return true;
    }();
    (void)made;
    return setup;
}

// The bunnies: positions and speeds, moved as the anchors move theirs (gravity 0.5, a bounce
// losing 15% with a random kick, clamped at the edges).
struct Bunnies {
    explicit Bunnies(int n) : x(size_t(n)), y(size_t(n)), vx(size_t(n)), vy(size_t(n))
    {
        for (int i = 0; i < n; ++i) {
            x[size_t(i)] = Random() * (kRoomWidth - kSide);
            y[size_t(i)] = Random() * (kRoomHeight - kSide);
            vx[size_t(i)] = Random() * 10.0f;
            vy[size_t(i)] = Random() * 10.0f - 5.0f;
        }
    }
    float Random() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random); }
    void Step()
    {
        const float right = kRoomWidth - kSide, bottom = kRoomHeight - kSide;
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] += vx[i];
            y[i] += vy[i];
            vy[i] += 0.5f;
            if (x[i] > right) {
                vx[i] = -vx[i];
                x[i] = right;
            } else if (x[i] < 0) {
                vx[i] = -vx[i];
                x[i] = 0;
            }
            if (y[i] > bottom) {
                vy[i] *= -0.85f;
                y[i] = bottom;
                if (Random() > 0.5f) vy[i] -= Random() * 6.0f;
            } else if (y[i] < 0) {
                vy[i] = 0;
                y[i] = 0;
            }
        }
    }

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
    for (auto _ : state) {
        GR_BeginFrame();
        GR_SetView2D(0, 0, kRoomWidth, kRoomHeight, 0);
        bunnies.Step();
        for (size_t i = 0; i < size_t(n); ++i) draw(setup.sprite, bunnies.x[i], bunnies.y[i]);
        GR_VB_Flush();
        draws = GR_VB_GetStats().draws;
        GR_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["draws"] = double(draws);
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
