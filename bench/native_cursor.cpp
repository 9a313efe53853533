// The native cursor scripts on llvmpipe (SDL's offscreen driver): window_set_cursor_sprite of a
// 32 x 32 sprite of 8 frames, through the packed game's compiled scripts and its real extension
// beside game.dat (which keeps the cursor and, without X11, shows nothing): 8 draws onto the
// working surface, each read back into the staging buffer and handed over, the cursor shown and
// the one before destroyed.
//
// Beside it the floor: the same 8 clears, blend settings, sprite draws and read-backs made directly
// in C++ on one new surface (Surface_PushTarget, GR_Draw_ClearAlpha, the render states,
// CSprite::Draw, Surface_PopTarget, Surface_GetPixels into a staging vector).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "GameBenchSupport.h"
#include "core/MemoryManager.h"
#include "draw/DrawShapes.h"
#include "game/GameInternal.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

namespace fs = std::filesystem;
using namespace twl;
using namespace game;

TWL_FUNCTION(asset_get_index);

constexpr int kSide = 32;
constexpr int kFrames = 8;

// 8 frames of 32 x 32 with some of every alpha, each its own.
std::vector<uint8_t> BenchFrame(int frame)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool clear = (x + y + frame) % 5 == 0;
            rgba.push_back(clear ? 0 : uint8_t(x * 8));
            rgba.push_back(clear ? 0 : uint8_t(y * 8));
            rgba.push_back(clear ? 0 : uint8_t(frame * 30));
            rgba.push_back(clear ? 0 : (x + y) % 2 ? 255 : 128);
        }
    return rgba;
}

// The game packed with an empty room first and the bench's sprite after its own, started on a
// window's GL device with the extension beside its data file.
class CursorScene {
public:
    CursorScene()
    {
        Wiring_Install();
        m_window = Bench_StartWindowDevice(int(kPlayfieldWidth), int(kPlayfieldHeight));
        if (!m_window) return;
        Background_InitTextures();
        Sprite_InitTextures();
        m_ready = m_folder.AddNativeCursorLibrary("bench_native_cursor", NATIVE_CURSOR_LIBRARY) &&
                  m_folder.Pack("bench_native_cursor", AddSprite) && Startup_LoadGame() == 0;
        if (!m_ready) return;
        Run_Start();
        m_sprite = Call(f_asset_get_index, nullptr, nullptr, String("spr_bench_cursor"));
        m_ready = m_sprite.ToInt32() >= 0;
    }
    ~CursorScene() { BenchGame_End(m_window != nullptr); }
    bool Ready() const { return m_ready; }
    const Value& SpriteIndex() const { return m_sprite; }

private:
    static bool AddSprite(PackGame& game)
    {
        PackSprite sprite;
        sprite.name = "spr_bench_cursor";
        sprite.width = sprite.height = kSide;
        sprite.originX = 4;
        sprite.originY = 2;
        sprite.playbackSpeed = 0.25f;
        sprite.playbackSpeedType = 1;
        for (int frame = 0; frame < kFrames; ++frame)
            sprite.frames.push_back(Pack_AddImage(&game.textures, "spr_bench_cursor_" + std::to_string(frame),
                                                  "default", kSide, kSide, BenchFrame(frame)));
        game.sprites.push_back(sprite);
        std::string error;
        if (!Pack_LayOutTextures(&game.textures, &error)) {
            std::fprintf(stderr, "bench_native_cursor: %s\n", error.c_str());
            return false;
        }
        Pack_PrepareSprites(&game.sprites, game.textures);
        return true;
    }

    // Made first and gone last: the save area outlives the run.
    BenchGameFolder m_folder{"bench_native_cursor"};
    std::unique_ptr<IWindow> m_window;
    bool m_ready = false;
    Value m_sprite;
};

CursorScene& Scene()
{
    static CursorScene scene;
    return scene;
}

void SetBlend(uint32_t source, uint32_t destination)
{
    g_RenderStateManager.SetRenderState(eRS_SrcBlend, source);
    g_RenderStateManager.SetRenderState(eRS_DestBlend, destination);
    g_RenderStateManager.SetRenderState(eRS_SrcBlendAlpha, source);
    g_RenderStateManager.SetRenderState(eRS_DestBlendAlpha, destination);
    g_RenderStateManager.SetRenderState(eRS_SeparateAlphaBlendEnable, 0);
}

void BM_WindowSetCursorSprite(benchmark::State& state)
{
    CursorScene& scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("the game did not start on the GL device");
        return;
    }
    const Value sprite = scene.SpriteIndex();
    for (auto _ : state) Call(twl_Script_window_set_cursor_sprite, nullptr, nullptr, sprite, Undefined());
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_WindowSetCursorSprite)->Unit(benchmark::kMicrosecond);

void BM_CursorFramesFloor(benchmark::State& state)
{
    CursorScene& scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("the game did not start on the GL device");
        return;
    }
    const CSprite* sprite = Sprite_Get(scene.SpriteIndex().ToInt32());
    std::vector<uint8_t> staging(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        const int32_t surface = Surface_Create(kSide, kSide, -1);
        for (int frame = 0; frame < kFrames; ++frame) {
            Surface_PushTarget(0, surface);
            GR_Draw_ClearAlpha(0, 0);
            SetBlend(2, 1);
            sprite->Draw(float(frame), 4, 2, 1, 1, 0, 0xFFFFFF, 1);
            SetBlend(5, 6);
            Surface_PopTarget();
            uint8_t* pixels = Surface_GetPixels(surface, 0, 0, kSide, kSide);
            if (pixels != nullptr) std::memcpy(staging.data(), pixels, staging.size());
            MemoryManager::Free(pixels);
            benchmark::DoNotOptimize(staging.data());
        }
        Surface_Free(surface, false);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CursorFramesFloor)->Unit(benchmark::kMicrosecond);

} // namespace
