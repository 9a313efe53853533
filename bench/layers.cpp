// The draw pass's layer walk against scripts drawing the same sprites: 10,000 instances without
// Draw events on 4 instance layers, drawn by DrawLayers through their sprites' default drawing,
// and the same 10,000 sprites drawn as draw_sprite_ext does from one Draw event (CSprite::Draw
// with each instance's position, scale, angle, blend and alpha). Both on the null device, with
// the batch flushed once a frame. The instances are made layer by layer, as a room's are, so both
// loops meet them a layer's run at a time.
//
// Also a tilemap of 16-pixel tiles drawn through a 1280 x 720 view (3,726 cells in sight), at
// 1,000 x 1,000 and at 100 x 100 cells, beside the same 3,726 quads written by TPE_Draw.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchTileset.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "layer/LayerElementDraw.h"
#include "layer/LayerInstances.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/TexturedQuad.h"

namespace {

constexpr int kInstances = 10000;
constexpr int kLayers = 4;

struct LayeredRoom {
    LayeredRoom()
    {
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
        ready = Bench_StartNullDevice(1280, 720);
        static const uint8_t kPixels[16 * 16 * 4] = {};
        const int page = TexturePage_CreateFromRGBA(16, 16, kPixels, sizeof kPixels);
        auto* sprite = new CSprite();
        sprite->m_width = sprite->m_height = 16;
        sprite->m_frameCount = 1;
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
        sprite->m_entries.push_back(entry);
        sprite->m_ownsEntries = true;
        sprite->ComputeBoundingRadius();
        spriteIndex = Sprite_Add(sprite, "spr_bench");
        this->sprite = sprite;
        Layers_Reset();
        for (int i = 0; i < kLayers; ++i) layers.push_back(Room_CreateLayer(&room, i * 100, "layer"));
        Run_Room = &room;
        for (int i = 0; i < kInstances; ++i) {
            auto* instance = new CInstance(float(i % 1280), float((i / 1280) * 90), 100001 + i, -1, false);
            instance->m_spriteIndex = spriteIndex;
            instance->m_instanceFlags |= INSTANCE_VISIBLE;
            room.InsertInstanceByDepth(instance);
            Layer_AddInstance(&room, layers[size_t(i / (kInstances / kLayers))], instance);
            instances.push_back(instance);
        }
        GR_SetCullRect(0, 0, 1280, 720, 0);
    }
    // Before the tables this used go at exit.
    ~LayeredRoom()
    {
        Room_ClearLayers(&room);
        for (CInstance* instance : instances) room.UnlinkInstance(instance);
        for (CInstance* instance : instances) delete instance;
        Run_Room = nullptr;
        Sprite_FreeAll();
        TexturePage_FreeAll();
    }

    CRoom room;
    std::vector<CLayer*> layers;
    std::vector<CInstance*> instances;
    const CSprite* sprite = nullptr;
    int32_t spriteIndex = -1;
    bool ready = false;
};

LayeredRoom& Room()
{
    static LayeredRoom room;
    return room;
}

void BM_InstancesOnLayers(benchmark::State& state)
{
    LayeredRoom& world = Room();
    if (!world.ready) return state.SkipWithError("no device");
    const float rect[4] = {0, 0, 1280, 720};
    for (auto _ : state) {
        DrawLayers(&world.room, rect);
        GR_VB_Flush();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_InstancesOnLayers)->Unit(benchmark::kMicrosecond);

void BM_DrawSpriteExtInOneEvent(benchmark::State& state)
{
    LayeredRoom& world = Room();
    if (!world.ready) return state.SkipWithError("no device");
    for (auto _ : state) {
        for (const CInstance* instance : world.instances)
            world.sprite->Draw(instance->m_imageIndex, instance->m_x, instance->m_y, instance->m_imageXScale,
                               instance->m_imageYScale, instance->m_imageAngle, instance->m_imageBlend,
                               instance->m_imageAlpha);
        GR_VB_Flush();
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_DrawSpriteExtInOneEvent)->Unit(benchmark::kMicrosecond);

// Tile set 0: 16 tiles of 16 x 16 pixels cut from one 64 x 64 page entry, untrimmed.
struct Tileset {
    Tileset()
    {
        LayeredRoom& world = Room();
        ready = world.ready;
        if (!ready) return;
        static const uint8_t kPixels[64 * 64 * 4] = {};
        const int page = TexturePage_CreateFromRGBA(64, 64, kPixels, sizeof kPixels);
        entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(page)};
        PackTileset set;
        set.name = "ts_bench";
        set.tiles = BackgroundTilesRecord{16, 16, 0, 0, 4, 1, 16, 0};
        for (uint32_t tile = 0; tile < 16; ++tile) set.tileIds.push_back(tile);
        Bench_LoadTilesets({set}, &image);
        CBackground* background = Background_Get(0);
        ready = background != nullptr;
        if (ready) background->m_image = entry;
    }
    ~Tileset() { Background_Shutdown(); }

    std::vector<uint8_t> image;
    TexturePageEntry* entry = nullptr;
    bool ready = false;
};

Tileset& TheTileset()
{
    static Tileset tileset;
    return tileset;
}

// A square map whose every cell shows one of tiles 1 to 15.
CLayerElement TilemapOf(int32_t side)
{
    CLayerElement element;
    element.kind = kLayerElementTilemap;
    LayerTilemapData& map = element.tilemap;
    map.tileset = 0;
    map.width = map.height = side;
    map.cells.resize(size_t(side) * size_t(side));
    for (size_t i = 0; i < map.cells.size(); ++i) map.cells[i] = uint32_t(1 + i % 15);
    return element;
}

constexpr float kView[4] = {0, 0, 1280, 720};
constexpr int kVisibleTiles = 81 * 46;

void Tilemap(benchmark::State& state, int32_t side)
{
    if (!TheTileset().ready) return state.SkipWithError("no device");
    const CLayerElement element = TilemapOf(side);
    for (auto _ : state) {
        LayerTilemap_Draw(element, 0, 0, kView);
        GR_VB_Flush();
    }
    state.SetItemsProcessed(state.iterations() * kVisibleTiles);
}

void BM_Tilemap1000x1000(benchmark::State& state)
{
    Tilemap(state, 1000);
}
BENCHMARK(BM_Tilemap1000x1000)->Unit(benchmark::kMicrosecond);

void BM_Tilemap100x100(benchmark::State& state)
{
    Tilemap(state, 100);
}
BENCHMARK(BM_Tilemap100x100)->Unit(benchmark::kMicrosecond);

// The same quads one TPE_Draw each, the whole entry at every cell position.
void BM_VisibleTilesByTPEDraw(benchmark::State& state)
{
    Tileset& tileset = TheTileset();
    if (!tileset.ready) return state.SkipWithError("no device");
    for (auto _ : state) {
        for (int row = 0; row < 46; ++row)
            for (int column = 0; column < 81; ++column)
                TPE_Draw(tileset.entry, 0, 0, float(column * 16), float(row * 16), 0.25f, 0.25f, 0, 0xFFFFFF, 1);
        GR_VB_Flush();
    }
    state.SetItemsProcessed(state.iterations() * kVisibleTiles);
}
BENCHMARK(BM_VisibleTilesByTPEDraw)->Unit(benchmark::kMicrosecond);

} // namespace
