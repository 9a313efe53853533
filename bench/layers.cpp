// The draw pass's layer walk against scripts drawing the same sprites: 10,000 instances without
// Draw events on 4 instance layers, drawn by DrawLayers through their sprites' default drawing,
// and the same 10,000 sprites drawn as draw_sprite_ext does from one Draw event (CSprite::Draw
// with each instance's position, scale, angle, blend and alpha). Both on the null device, with
// the batch flushed once a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "layer/LayerInstances.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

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
            Layer_AddInstance(&room, layers[size_t(i % kLayers)], instance);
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

} // namespace
