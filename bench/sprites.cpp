// Sprites on their hot paths.
//
// BM_SpriteDraw: a frame of 10,000 rotated, scaled CSprite::Draw calls alternating between two
// pages, half of them outside the view and culled, written into the batch and flushed on the null
// device back end (the runner's CPU cost).
// BM_CollideSprite against BM_AndMaskRows: two fully overlapping 64 x 64 precise sprites whose
// masks share one pixel only (the test scans nearly everything), unrotated, one side turned and
// both turned, beside ANDing the two masks' overlapping rows.
#include "BenchDevice.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "sprite/CBitmap32.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kDraws = 10'000;

void BM_SpriteDraw(benchmark::State& state)
{
    if (!Bench_StartNullDevice(640, 480)) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
    CSprite sprites[2];
    for (CSprite& sprite : sprites) {
        const int page = TexturePage_CreateFromRGBA(64, 64, pixels.data(), pixels.size());
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{2, 2, 30, 30, 1, 1, 30, 30, 32, 32, int16_t(page)};
        sprite.m_entries.push_back(entry);
        sprite.m_ownsEntries = true;
        sprite.m_width = sprite.m_height = 32;
        sprite.m_originX = sprite.m_originY = 16;
        sprite.m_frameCount = 1;
        sprite.ComputeBoundingRadius();
    }
    const Matrix identity = Matrix_Identity();
    GR_SetMatrix(eMatrixWorld, &identity);
    GR_SetCullRect(0, 0, 640, 480, 0);
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            // Every other sprite lies far right of the view.
            const float x = float(i % 640) + (i % 2 == 1 ? 5000.0f : 0.0f);
            sprites[(i / 2) % 2].Draw(0, x, float(i / 640 * 20), 1.5f, 1.25f, 30.0f + float(i) * 0.1f, 0xFFFFFF, 1);
        }
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    for (CSprite& sprite : sprites) sprite.Free();
    TexturePage_FreeAll();
    GR_Shutdown();
}
BENCHMARK(BM_SpriteDraw)->Unit(benchmark::kMicrosecond);

// A 64 x 64 precise sprite whose only solid pixel is (x, y).
std::unique_ptr<CSprite> OnePixel(int32_t x, int32_t y)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = sprite->m_height = 64;
    sprite->m_frameCount = 1;
    auto bitmap = std::make_unique<CBitmap32>(64, 64, 0);
    int32_t bytes = 0;
    uint32_t* pixels = bitmap->GetData(&bytes);
    for (int32_t i = 0; i < 64 * 64; ++i) pixels[i] = 0x00FFFFFFu;
    pixels[y * 64 + x] = 0xFFFFFFFFu;
    sprite->m_bitmaps.push_back(std::move(bitmap));
    sprite->ComputeMasks();
    sprite->m_bbox = {0, 0, 63, 63};
    return sprite;
}

void BM_CollideSprite(benchmark::State& state)
{
    const float angle = float(state.range(0));
    auto a = OnePixel(63, 63);
    auto b = OnePixel(62, 63);
    const float box[4] = {0, 0, 64, 64};
    for (auto _ : state)
        benchmark::DoNotOptimize(a->CollideSprite(0, box, 0, 0, 1, 1, 0, b.get(), 0, box, 0, 0, 1, 1, angle));
}
BENCHMARK(BM_CollideSprite)->Arg(0)->Arg(90)->Unit(benchmark::kMicrosecond);

// Both sides turned: neither side's columns or rows can be passed over as a whole.
void BM_CollideSpriteBothTurned(benchmark::State& state)
{
    auto a = OnePixel(63, 63);
    auto b = OnePixel(62, 63);
    const float box[4] = {0, 0, 64, 64};
    for (auto _ : state)
        benchmark::DoNotOptimize(a->CollideSprite(0, box, 0, 0, 1, 1, 90, b.get(), 0, box, 0, 0, 1, 1, 90));
}
BENCHMARK(BM_CollideSpriteBothTurned)->Unit(benchmark::kMicrosecond);

void BM_AndMaskRows(benchmark::State& state)
{
    auto a = OnePixel(63, 63);
    auto b = OnePixel(62, 63);
    const uint8_t* ma = a->GetMask(0);
    const uint8_t* mb = b->GetMask(0);
    const size_t bytes = a->MaskBytes();
    for (auto _ : state) {
        bool hit = false;
        for (size_t i = 0; i < bytes && !hit; ++i) hit = (ma[i] & mb[i]) != 0;
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_AndMaskRows)->Unit(benchmark::kMicrosecond);

} // namespace
