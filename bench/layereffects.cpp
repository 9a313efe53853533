// Layer effects: one single-layer filter (the layer drawn into a temporary surface, composited
// through the shader) and one whole-target filter (the target run through the shader into a
// temporary surface and copied back) per frame, with the effects' step and the pool's sweep, on
// the null device in a 1 x 1 target so that rasterisation does not dominate. And one frame
// profiler marker pair (Profiler_Begin and Profiler_End), with the overlay's bar hidden (no clock
// read) and shown.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchDevice.h"
#include "ShaderTestSupport.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "draw/EffectsManager.h"
#include "draw/FilterHost.h"
#include "draw/FilterInfo.h"
#include "draw/ShaderAsset.h"
#include "gfx/DebugOverlay.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "runner/data/CommandLine.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Room.h"

namespace {

constexpr const char* kFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform float g_Strength;
uniform vec2 tw_pSurfaceDimensions;
uniform float tw_pTime;
void main()
{
    vec4 c = texture(tw_BaseTexture, v_uv);
    o_colour = vec4(mix(c.rgb, vec3(c.a) - c.rgb, g_Strength), c.a) + vec4(tw_pSurfaceDimensions, tw_pTime, 0.0) * 0.0;
}
)";

struct Scene {
    std::vector<uint8_t> image;
    std::unique_ptr<CRoom> room;
    FilterHost* single = nullptr;
    FilterHost* whole = nullptr;
    int32_t target = -1;
    bool ready = false;
};

FilterHost* Host(const char* name, int32_t singleLayer)
{
    EffectInstance* instance = Effects_CreateFilterHost(name);
    if (instance == nullptr) return nullptr;
    // Kept for the run: the instance sits in the root container.
    ObjectContainer_Add(instance);
    FX_SetParamValue(instance, "twAffectsSingleLayerOnly", 2, 1, std::vector<double>{double(singleLayer)}.data(),
                     nullptr);
    return FilterHost_Of(instance->host);
}

Scene& Setup()
{
    static Scene scene;
    static bool made = [] {
        if (!Bench_StartNullDevice(1, 1)) return false;
        GR_TextureServices().texturePageCreateRenderTarget = [](int width, int height, bool renderTarget) {
            return TexturePage_CreateRenderTarget(uint32_t(width), uint32_t(height), renderTarget, 0);
        };
        GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        ObjectContainer_CreateRoot();
        GC_Init();
        std::vector<PackShader> shaders(1);
        shaders[0].name = "fx_bench_shader";
        Pack_CompileShaderTexts(kFilterVertexShader, kFragment, &shaders[0]);
        scene.image = PackShaders(shaders);
        if (!LoadShaders(scene.image)) return false;
        auto info = std::make_unique<FilterInfo>();
        FilterInfo_Parse(info.get(), R"({"name": "fx_bench", "type": "filter", "parameters": [
            {"name": "g_Strength", "type": "float", "elements": 1, "default": 1}]})");
        Effects_Definitions().Insert("fx_bench", std::move(info));
        scene.single = Host("fx_bench", 1);
        scene.whole = Host("fx_bench", 0);
        scene.room = std::make_unique<CRoom>();
        scene.target = Surface_Create(1, 1, -1);
        return scene.single != nullptr && scene.whole != nullptr && scene.target >= 0;
    }();
    scene.ready = made;
    return scene;
}

void BM_LayerFilters(benchmark::State& state)
{
    Scene& scene = Setup();
    if (!scene.ready) {
        state.SkipWithError("no device or shader");
        return;
    }
    g_EventType = 8;
    g_EventNumber = 0;
    for (auto _ : state) {
        Effects_StepLayerFX(scene.room.get());
        Surface_PushTarget(0, scene.target);
        scene.single->LayerBegin(-1);
        scene.single->LayerEnd(-1);
        scene.whole->LayerBegin(-1);
        scene.whole->LayerEnd(-1);
        Surface_PopTarget();
        GR_VB_Flush();
    }
    g_EventType = g_EventNumber = 0;
}
BENCHMARK(BM_LayerFilters)->MeasureProcessCPUTime()->UseRealTime();

// Argument 1: the overlay's bar shows, so the markers read the clock.
void BM_ProfilerMarkerPair(benchmark::State& state)
{
    g_Switches.debugOverlayFlags = state.range(0) != 0 ? kOverlayRate : 0;
    Profiler_BeginFrame();
    int64_t pairs = 0;
    for (auto _ : state) {
        Profiler_Begin(0xFF00FFFF, "Draw");
        Profiler_End();
        // A frame holds 1,024 markers; a new frame now and then keeps every pair a kept one.
        if (++pairs % 1000 == 0) Profiler_BeginFrame();
    }
}
BENCHMARK(BM_ProfilerMarkerPair)->Arg(0)->Arg(1);

} // namespace
