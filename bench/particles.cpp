// Built-in-disk particles with gravity, colour over their life and wiggles, updated and drawn per
// frame on the null device, each beside a plain C++ floor that does the same work: particles as
// structs in one vector with the same motion, colour and alpha maths, and the same vertices
// written into the batch. The update runs at 10,000 and 100,000 alive, as a burst (particles that
// outlive any run, made at once) and as a stream (an emitter over the field making a hundredth
// of the count each step, each particle living 100 steps, so the count stays put once the first
// ones die); the drawing and the frame at 10,000 of the burst. bench/anchors/particles_love is the
// same field and crowds in LÖVE 11.4.
#include "BenchDevice.h"
#include "core/Random.h"
#include "draw/Colour.h"
#include "gfx/QuadVertex.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sim/ParticleDraw.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sim/SimMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCount = 10'000;
constexpr int kWidth = 640, kHeight = 360;
constexpr int kLife = 1'000'000'000;
constexpr double kDegreesToRadians = 3.1415927 / 180.0;
constexpr uint32_t kFrom = 0x2040FF, kTo = 0xFFE020;

constexpr int32_t kStreamLife = 100;

struct Field {
    bool ready = false;
    int32_t system = -1;
    int32_t type = -1;
    int32_t count = 0;
    bool stream = false;
};

// The type every scene uses, with the given life.
int32_t MakeType(int32_t life)
{
    const int32_t t = ParticleType_Create();
    ParticleType_SetShape(t, 1);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0.05f);
    ParticleType_SetColour2(t, kFrom, kTo);
    ParticleType_SetAlpha2(t, 1, 0.5f);
    ParticleType_SetSpeed(t, 0.5f, 2, 0, 0.3f);
    ParticleType_SetDirection(t, 0, 360, 0, 10);
    ParticleType_SetGravity(t, 0.01f, 270);
    ParticleType_SetLife(t, life, life);
    return t;
}

// A fresh field of count particles, burst or stream; the device is made once.
Field MakeField(int32_t count, bool stream)
{
    Field field;
    static const bool device = Bench_StartNullDevice(kWidth, kHeight);
    field.ready = device;
    if (!field.ready) return field;
    static const bool shapes = [] {
        Particle_ClearAll();
        Particle_CreateShapeTextures();
        return true;
    }();
    (void)shapes;
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    Random_SetSeed(7);
    field.count = count;
    field.stream = stream;
    field.type = MakeType(stream ? kStreamLife : kLife);
    field.system = ParticleSystem_Create(-1, 1);
    if (!stream) {
        for (int i = 0; i < count; ++i)
            ParticleSystem_CreateParticles(field.system, float(Random_Real(kWidth)), float(Random_Real(kHeight)),
                                           field.type, 1);
        return field;
    }
    const int32_t emitter = ParticleEmitter_Create(field.system);
    ParticleEmitter_SetRegion(field.system, emitter, 0, kWidth, 0, kHeight, 0, 0);
    ParticleEmitter_SetStream(field.system, emitter, field.type, count / kStreamLife);
    // Past the first deaths, so that each step makes as many as die.
    for (int32_t i = 0; i <= kStreamLife; ++i) ParticleSystem_Update(field.system);
    return field;
}

// The drawing's field: 10,000 of the burst.
Field Particles()
{
    return MakeField(kCount, false);
}

// The floor's particle and type: the same fields the step reads and writes, in one vector.
struct Plain {
    float x, y, speed, direction, angle, size, alpha;
    uint32_t colour;
    int32_t age, lifetime, wigglePhase;
};

std::vector<Plain> PlainParticles(int32_t count = kCount)
{
    std::vector<Plain> out(static_cast<size_t>(count));
    Random_SetSeed(7);
    for (Plain& p : out) {
        p.x = float(Random_Real(kWidth));
        p.y = float(Random_Real(kHeight));
        p.speed = float(0.5 + Random_Real(1.5));
        p.direction = float(Random_Real(360));
        p.angle = 0;
        p.size = float(0.1 + Random_Real(0.1));
        p.alpha = 1;
        p.colour = kFrom;
        p.age = 0;
        p.lifetime = kLife;
        p.wigglePhase = int32_t(Random_Int(100000));
    }
    return out;
}

// Arguments: stream (0 burst, 1 stream) and the count alive.
void BM_ParticleUpdate(benchmark::State& state)
{
    Field field = MakeField(int32_t(state.range(1)), state.range(0) != 0);
    if (!field.ready) return state.SkipWithError("no device");
    for (auto _ : state) ParticleSystem_Update(field.system);
    state.SetItemsProcessed(state.iterations() * field.count);
    state.counters["alive"] = double(ParticleSystem_ParticleCount(field.system));
    Particle_ClearAll();
}

// The step's work on plain structs: age and death, speed, gravity, the wiggles, the move, size,
// colour and alpha. Argument: the count.
void BM_ParticleUpdateFloor(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    std::vector<Plain> particles = PlainParticles(count);
    const float gravity = 0.01f, gravityDirection = 270, directionWiggle = 10, speedWiggle = 0.3f;
    for (auto _ : state) {
        for (Plain& p : particles) {
            if (++p.age >= p.lifetime) p.age = 0;
            const double d = double(p.direction) * kDegreesToRadians;
            const double g = double(gravityDirection) * kDegreesToRadians;
            const double vx = std::cos(d) * p.speed + std::cos(g) * gravity;
            const double vy = -std::sin(d) * p.speed - std::sin(g) * gravity;
            const double a = std::atan2(vy, vx) / kDegreesToRadians;
            p.direction = float(a <= 0 ? -a : 360 - a);
            p.direction -= std::floor(p.direction / 360) * 360;
            p.speed = float(std::sqrt(vx * vx + vy * vy));
            const float w = Sim_Wave(int64_t(p.age) + 3 * int64_t(p.wigglePhase), 24, 6);
            const float sw = Sim_Wave(int64_t(p.age) + 4 * int64_t(p.wigglePhase), 20, 5);
            const double e = double(p.direction + w * directionWiggle) * kDegreesToRadians;
            const double m = p.speed + sw * speedWiggle;
            p.x += float(std::cos(e) * m);
            p.y -= float(std::sin(e) * m);
            const float f = float(p.age) / float(p.lifetime);
            p.colour = MergeColour(kFrom, kTo, f);
            const float u = 2.0f * f;
            p.alpha = u < 1 ? (1 - u) + u * 0.5f : (u - 1) * 1 + (2 - u) * 0.5f;
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ParticleDraw(benchmark::State& state)
{
    const Field field = Particles();
    if (!field.ready) return state.SkipWithError("no device");
    for (auto _ : state) {
        ParticleSystem_DrawIt(field.system);
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The same 60,000 vertices: each particle's square about its truncated centre, six vertices with
// the size wiggle and the alpha byte, written into the batch with the disk's texture.
void BM_ParticleDrawFloor(benchmark::State& state)
{
    const Field field = Particles();
    if (!field.ready) return state.SkipWithError("no device");
    const std::vector<Plain> particles = PlainParticles();
    Texture* texture = Particle_ShapeTexture(1);
    const float sizeWiggle = 0.05f;
    static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    for (auto _ : state) {
        const float z = GR_GetDrawDepth();
        for (const Plain& p : particles) {
            const float size = p.size + Sim_Wave(int64_t(p.age) + p.wigglePhase, 16, 4) * sizeWiggle;
            const float cx = std::trunc(p.x), cy = std::trunc(p.y);
            const float left = -32 * size, right = left + 64 * size, top = -32 * size, bottom = top + 64 * size;
            const float px[4] = {cx + left, cx + right, cx + right, cx + left};
            const float py[4] = {cy + top, cy + top, cy + bottom, cy + bottom};
            const uint32_t c = (p.colour & 0xFFFFFF) | (uint32_t(p.alpha * 255) << 24);
            auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, texture, kQuadVertexBytes, 6));
            for (int i = 0; i < 6; ++i) {
                const int k = kCorner[i];
                QuadVertex_Write(out + i * kQuadVertexBytes, px[k], py[k], z, c, kU[k], kV[k]);
            }
        }
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// A whole frame of the runner's particles: the step, then the drawing.
void BM_ParticleFrame(benchmark::State& state)
{
    const Field field = Particles();
    if (!field.ready) return state.SkipWithError("no device");
    for (auto _ : state) {
        ParticleSystem_Update(field.system);
        ParticleSystem_DrawIt(field.system);
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

} // namespace

BENCHMARK(BM_ParticleUpdate)->ArgNames({"stream", "alive"})->ArgsProduct({{0, 1}, {10'000, 100'000}});
BENCHMARK(BM_ParticleUpdateFloor)->ArgName("alive")->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_ParticleDraw);
BENCHMARK(BM_ParticleDrawFloor);
BENCHMARK(BM_ParticleFrame);
