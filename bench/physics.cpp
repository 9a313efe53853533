// The physics world's step. 1,000 boxes settling on a floor, whose object has collision events
// with the floor's and its own, through PhysicsWorld_Step (sub-step, read-back into the instances, contacts
// raised as events), beside the same scene under b2World::Step with the positions read in a
// loop; and 1,000 bodies without contacts both ways. Each pair is made and stepped the same way,
// so the two sides of a pair settle alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "BenchDevice.h"
#include "gfx/QuadVertex.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/data/format/TextureFormat.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/data/Code.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "sim/PhysicsFixture.h"
#include "sim/PhysicsParticleDraw.h"
#include "sim/PhysicsParticleSolver.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsRoom.h"
#include "sim/PhysicsWorld.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePageEntry.h"

namespace {

// Times rigid-body steps, particle steps and particle drawing, beside plainer code that does
// similar work. Scenes are built, and their particles warmed up, before the timing loop starts.
// RunnerScene works through process-wide state (the object table and Run_Room) and resets it in
// its destructor, so two of them must not live at once. The rigid steps run on from one another,
// while the particle steps go back to a saved state before each iteration. The two drawing
// benchmarks share one scene, built on first use, and neither of them steps it.
constexpr int32_t kBodies = 1000;
constexpr int32_t kColumns = 40;
// Metres per pixel: the half side of 4 pixels becomes 0.4 m, and dividing by this turns a Box2D
// position back into pixels.
constexpr float kScale = 0.1f;
constexpr float kHalf = 4.0f; // pixels

// Where body i starts, in pixels: a grid of columns above the floor (or spread out in the air,
// apart from each other, with no floor).
void Place(int32_t i, bool stacked, float* x, float* y)
{
    // Body 999 falls in column 39 of row 24: (410, 740) when stacked, (1190, 820) when spread out.
    // Stacked boxes are 8 pixels wide on a 10-pixel pitch, so they start 2 pixels apart, and the
    // lowest row's underside at 984 is 6 pixels above the floor's top at 990. Nothing overlaps at
    // the first step.
    const int32_t column = i % kColumns, row = i / kColumns;
    *x = 20.0f + float(column) * (stacked ? 10.0f : 30.0f);
    *y = stacked ? 980.0f - float(row) * 10.0f : 100.0f + float(row) * 30.0f;
}

class RunnerScene {
public:
    explicit RunnerScene(bool floor)
    {
        Wiring_Install();
        Object_Add();
        Object_Add();
        // Index 0 is the box and index 1 the floor. The collision events below and the calls to
        // Make refer to them by these numbers.
        Object_Insert(std::make_unique<CObject>(0));
        Object_Insert(std::make_unique<CObject>(1));
        // Boxes meet the floor and each other, as every body meets every other in the kit's scene.
        Object_Find(0)->AddOwnEvent(EVENT_COLLISION, 0, std::make_unique<CEvent>(nullptr, 0u));
        Object_Find(0)->AddOwnEvent(EVENT_COLLISION, 1, std::make_unique<CEvent>(nullptr, 0u));
        g_CollisionPairsNeeded = true;
        // Comes after both events are added, so that the lists can take them in.
        BuildObjectEventLists();
        // The benchmarks reach the physics world through this pointer, which is good only as long
        // as the scene that holds m_room.
        Run_Room = &m_room;
        Physics_CreateRoomWorld(&m_room, kScale, 60);
        // One fixture serves all 1,000 boxes. Its half sides are in metres and match the shape in
        // KitScene; change both together or the pair no longer compares.
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(kHalf * kScale, kHalf * kScale);
        box->m_density = 1.0f;
        for (int32_t i = 0; i < kBodies; ++i) {
            float x = 0, y = 0;
            Place(i, floor, &x, &y);
            Make(0, x, y, box);
        }
        if (floor) {
            CPhysicsFixture* ground = PhysicsFixture_Create();
            ground->SetBoxShape(1000.0f * kScale, 10.0f * kScale);
            Make(1, 500.0f, 1000.0f, ground);
        }
    }
    ~RunnerScene()
    {
        // The world goes first, while the instances its bodies were made for still exist. Each
        // instance then leaves the hash before it is deleted, so that no lookup can reach freed
        // memory. m_room itself is destroyed only after this body has ended.
        Physics_DestroyRoomWorld(&m_room);
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Runtime_Reset();
    }

private:
    void Make(int32_t object, float x, float y, CPhysicsFixture* fixture)
    {
        // m_instances is the owning list: the destructor deletes what is made here. Ids follow its
        // size before the push, so the boxes get 100001 to 101000 and the floor, made last,
        // 101001.
        auto* instance = new CInstance(x, y, 100001 + int32_t(m_instances.size()), object, true);
        m_room.AddInstance(instance);
        PhysicsWorld_CreateBody(m_room.m_physicsWorld, fixture, instance, 0.0f, 0.0f, false);
        m_instances.push_back(instance);
    }

    CRoom m_room;
    std::vector<CInstance*> m_instances;
};

class KitScene {
public:
    explicit KitScene(bool floor) : m_world(b2Vec2(0.0f, 10.0f))
    {
        b2PolygonShape box;
        box.SetAsBox(kHalf * kScale, kHalf * kScale);
        for (int32_t i = 0; i < kBodies; ++i) {
            float x = 0, y = 0;
            Place(i, floor, &x, &y);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(x * kScale, y * kScale);
            b2Body* body = m_world.CreateBody(&def);
            // CreateFixture copies the shape, so one local box serves each body and may then go
            // out of scope. Density 1 over 0.8 x 0.8 m gives a mass of 0.64 kg.
            body->CreateFixture(&box, 1.0f);
            m_bodies.push_back(body);
        }
        if (floor) {
            b2BodyDef def;
            // The type stays at Box2D's default, static, so the floor never moves. Its centre at y
            // = 100 m and half height of 1 m put its top at 99 m, which is pixel 990.
            def.position.Set(500.0f * kScale, 1000.0f * kScale);
            b2PolygonShape ground;
            ground.SetAsBox(1000.0f * kScale, 10.0f * kScale);
            m_world.CreateBody(&def)->CreateFixture(&ground, 0.0f);
        }
        m_out.resize(size_t(kBodies) * 3);
    }
    void Step()
    {
        m_world.Step(1.0f / 60.0f, 10, 10);
        m_world.ClearForces();
        // Three floats for each body: x and y in pixels, then the angle in radians, so body 2
        // fills slots 6 to 8. The buffer gets its size in the constructor, which keeps allocation
        // out of the timed step.
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            const b2Vec2 p = m_bodies[i]->GetPosition();
            m_out[3 * i] = p.x / kScale;
            m_out[3 * i + 1] = p.y / kScale;
            m_out[3 * i + 2] = m_bodies[i]->GetAngle();
        }
        // Nothing else reads m_out, so without this the compiler could drop the read-back loop.
        benchmark::DoNotOptimize(m_out.data());
    }

private:
    b2World m_world;
    std::vector<b2Body*> m_bodies;
    std::vector<float> m_out;
};

void BM_PhysicsStepSettling(benchmark::State& state)
{
    RunnerScene scene(true);
    for (auto _ : state) PhysicsWorld_Step(Run_Room->m_physicsWorld, 60.0f, false);
    state.SetItemsProcessed(state.iterations() * kBodies);
}
// A step's cost changes as the pile settles, so the average depends on how many steps are run. The
// fixed count of 600 makes both sides of the pair cover the same stretch; for the kit that is ten
// simulated seconds.
BENCHMARK(BM_PhysicsStepSettling)->Iterations(600);

void BM_KitStepSettling(benchmark::State& state)
{
    KitScene scene(true);
    for (auto _ : state) scene.Step();
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_KitStepSettling)->Iterations(600);

void BM_PhysicsStepFalling(benchmark::State& state)
{
    RunnerScene scene(false);
    for (auto _ : state) PhysicsWorld_Step(Run_Room->m_physicsWorld, 60.0f, false);
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_PhysicsStepFalling)->Iterations(600);

void BM_KitStepFalling(benchmark::State& state)
{
    // The boxes start at rest and fall under the same gravity, so their gaps stay as they were and
    // no contact forms.
    KitScene scene(false);
    for (auto _ : state) scene.Step();
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_KitStepFalling)->Iterations(600);

// Particles: 10,000 water particles (radius 0.25 m) in a 100 x 100 block over an open box 60 m
// wide, warmed up by 120 steps of the layer; both sides then step that same state. The mixed
// scene puts ten groups of other flags in the same places.
constexpr int32_t kParticleSide = 100;
constexpr float kParticleRadius = 0.25f;
constexpr float kBoxWidth = 60.0f, kBoxBottom = 60.0f;
constexpr int kWarmSteps = 120;
constexpr float kStep = 1.0f / 60.0f;

b2Vec2 ParticleStart(int32_t i)
{
    // Neighbours start exactly one diameter, 0.5 m, apart. Index 0 is the bottom left at (5, 59)
    // and index 9,999 the top right at (54.5, 9.5): y grows downwards, so higher rows have smaller
    // y.
    const float d = 2.0f * kParticleRadius;
    return b2Vec2(5.0f + d * float(i % kParticleSide), kBoxBottom - 1.0f - d * float(i / kParticleSide));
}

// The mixed scene's bands of 10 rows from the bottom, each one group: water, spring, elastic,
// viscous, powder, tensile, colour mixing, static pressure, repulsive (a solid group) and a spring
// barrier whose contacts are reported to a listener.
namespace Flag = PhysicsParticleFlags;
constexpr uint32_t kBandFlags[10] = {Flag::kWater,
                                     Flag::kSpring,
                                     Flag::kElastic,
                                     Flag::kViscous,
                                     Flag::kPowder,
                                     Flag::kTensile,
                                     Flag::kColourMixing,
                                     Flag::kStaticPressure,
                                     Flag::kRepulsive,
                                     Flag::kBarrier | Flag::kSpring | Flag::kFixtureContactListener |
                                         Flag::kParticleContactListener};
// Indexed by band like kBandFlags, so a band added or moved there must be added or moved here too.
constexpr uint32_t kBandGroupFlags[10] = {0, 0, 0, 0, 0, 0, 0, 0, Flag::kGroupSolid, 0};

// The callbacks only count, so the mixed scene's time covers the reporting and hardly any
// handling.
struct CountingListener : IPhysicsParticleListener {
    void BeginFixtureContact(int32_t, b2Fixture*) override { ++reports; }
    void EndFixtureContact(int32_t, b2Fixture*) override { ++reports; }
    void BeginParticleContact(int32_t, int32_t) override { ++reports; }
    void EndParticleContact(int32_t, int32_t) override { ++reports; }
    void ParticleDestroyed(int32_t) override { ++reports; }
    int64_t reports = 0;
};

struct ParticleScene {
    // Water particles made one by one, or the same places as the mixed scene's ten groups.
    explicit ParticleScene(bool mixed = false) : world(kScale, 60)
    {
        PhysicsParticles& p = world.m_particles;
        p.m_radius = kParticleRadius;
        b2BodyDef def;
        b2Body* body = world.Kit()->CreateBody(&def);
        const b2Vec2 corners[4] = {{0, 0}, {0, kBoxBottom}, {kBoxWidth, kBoxBottom}, {kBoxWidth, 0}};
        b2ChainShape chain;
        // The corners run down the left wall, along the bottom and up the right one, leaving the
        // top open. Box2D's chains collide on the right of their direction, which is the inside
        // here: the edge from (0, 0) to (0, 60) has the normal (1, 0). The two extra points carry
        // the walls on upwards, so the end corners do not act as free tips.
        chain.CreateChain(corners, 4, b2Vec2(0, -1), b2Vec2(kBoxWidth, -1));
        body->CreateFixture(&chain, 0.0f);
        if (mixed) {
            p.m_listener = &listener;
            const float d = 2.0f * kParticleRadius;
            for (int band = 0; band < 10; ++band) {
                PhysicsParticleGroupDef group;
                group.flags = kBandFlags[band];
                group.groupFlags = kBandGroupFlags[band];
                // From band 8 on the product needs more than 24 bits, but the OR still leaves the
                // top byte at 0xFF.
                group.colour = 0xFF000000u | (0x1F3D5Bu * uint32_t(band + 1));
                // Rows 10 x band .. 10 x band + 9 of ParticleStart, half a diameter inside the box.
                b2PolygonShape box;
                // Band 0 gets half sides of 25 and 2.5 m around (29.75, 56.75), so it spans y from
                // 54.25 to 59.25 and holds the rows at 54.5 to 59. The quarter-metre margin keeps
                // the outermost places off the edge, where rounding could lose them, and adjoining
                // bands meet without overlapping.
                box.SetAsBox(0.5f * d * kParticleSide, 0.5f * d * 10,
                             b2Vec2(5.0f + 0.5f * d * (kParticleSide - 1), kBoxBottom - 1.0f - d * (10 * band + 4.5f)),
                             0.0f);
                p.CreateGroup(group, box);
            }
        } else {
            for (int32_t i = 0; i < kParticleSide * kParticleSide; ++i)
                p.Create(0, ParticleStart(i), b2Vec2(0, 0), 0xFFFF8040u, 0);
        }
        for (int k = 0; k < kWarmSteps; ++k) Step();
    }
    // Calls Box2D and the particle solver directly and not through PhysicsWorld_Step, so these two
    // are all that is timed. The solver runs second and sees the bodies as this step left them.
    void Step()
    {
        world.Kit()->Step(kStep, 10, 10);
        PhysicsParticleSolver_Step(world.m_particles, *world.Kit(), kStep);
    }
    // Declared before world, so it is destroyed after it and the pointer in m_listener stays valid
    // for the world's whole life.
    CountingListener listener;
    CPhysicsWorld world;
};

// Each iteration steps the same warmed-up state, on both sides.
void StepFromTheWarmState(benchmark::State& state, ParticleScene& scene)
{
    PhysicsParticles& p = scene.world.m_particles;
    // Full copies taken once, with one entry for each particle. Putting them back is only right if
    // stepping neither adds nor removes particles.
    const std::vector<b2Vec2> positions = p.m_position, velocities = p.m_velocity;
    for (auto _ : state) {
        state.PauseTiming();
        p.m_position = positions;
        p.m_velocity = velocities;
        state.ResumeTiming();
        scene.Step();
    }
    state.SetItemsProcessed(state.iterations() * kParticleSide * kParticleSide);
}

void BM_PhysicsParticleStep(benchmark::State& state)
{
    ParticleScene scene;
    StepFromTheWarmState(state, scene);
}
BENCHMARK(BM_PhysicsParticleStep)->Iterations(120);

// The same 10,000 places as ten groups of mixed flags (their bonds made once), stepped the same way.
void BM_PhysicsParticleStepMixed(benchmark::State& state)
{
    ParticleScene scene(true);
    // The groups choose their own places inside each box, so the count is checked: with another
    // number of particles the time could not be set against the 10,000 of the other benchmarks.
    if (scene.world.m_particles.Count() != kParticleSide * kParticleSide)
        return state.SkipWithError("the groups missed a place");
    StepFromTheWarmState(state, scene);
}
BENCHMARK(BM_PhysicsParticleStepMixed)->Iterations(120);

// The same work on plain arrays: gravity and the predicted move, cell keys sorted, the pairs of
// each cell with its right neighbour and the three cells below, three averaged push passes,
// velocities from the moves and the box as clamps.
struct PlainWater {
    PlainWater()
    {
        const size_t n = size_t(kParticleSide) * kParticleSide;
        x.resize(n), y.resize(n), vx.assign(n, 0), vy.assign(n, 0), sx.resize(n), sy.resize(n);
        dx.resize(n), dy.resize(n), moves.resize(n);
        // These places only hold until BM_PhysicsParticleStepFloor writes the warmed-up positions
        // and velocities over them.
        for (size_t i = 0; i < n; ++i) {
            const b2Vec2 at = ParticleStart(int32_t(i));
            x[i] = at.x, y[i] = at.y;
        }
    }
    void Step()
    {
        const size_t n = x.size();
        // With d = 0.5 a cell is one diameter wide and limit is 0.5625, the square of 0.75. Pairs
        // up to 1.5 diameters apart are kept because the list is built once, and the push passes
        // can bring such a pair into touch.
        const float d = 2.0f * kParticleRadius, inverse = 1.0f / d, limit = 2.25f * d * d;
        for (size_t i = 0; i < n; ++i) {
            // The position before the move is kept, since the new velocity is worked out from it
            // at the end of the step.
            sx[i] = x[i], sy[i] = y[i];
            vy[i] += 10.0f * kStep;
            x[i] += vx[i] * kStep, y[i] += vy[i] * kStep;
        }
        keys.clear();
        for (size_t i = 0; i < n; ++i) {
            // Adding 2^31 keeps cells left of or above the origin non-negative: x = -0.3 gives
            // cell -1, stored as 2^31 - 1. With the row in the high half, sorted keys run row by
            // row and from left to right.
            const uint64_t cx = uint64_t(int64_t(std::floor(x[i] * inverse)) + (int64_t(1) << 31));
            const uint64_t cy = uint64_t(int64_t(std::floor(y[i] * inverse)) + (int64_t(1) << 31));
            keys.push_back({(cy << 32) | cx, int32_t(i)});
        }
        // Ties are broken by index, because std::sort does not keep equal keys in order and the
        // pair list should come out the same for the same positions.
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.key < b.key || (a.key == b.key && a.index < b.index); });
        pairs.clear();
        size_t below = 0;
        for (size_t a = 0; a < keys.size(); ++a) {
            const uint64_t key = keys[a].key, cx = key & 0xFFFFFFFFu, cy = key >> 32;
            const auto consider = [&](int32_t i, int32_t j) {
                const float ex = x[size_t(j)] - x[size_t(i)], ey = y[size_t(j)] - y[size_t(i)];
                if (ex * ex + ey * ey < limit) pairs.push_back({i, j});
            };
            // Starting at a + 1 takes each pair within a cell once. No key lies between a cell and
            // its right neighbour, so one run covers both.
            for (size_t b = a + 1; b < keys.size() && keys[b].key <= ((cy << 32) | (cx + 1)); ++b)
                consider(keys[a].index, keys[b].index);
            // Cells to the left and above are left out, since they reach this one from their own
            // side. Keys ascend, so first never decreases and below only moves forward; the inner
            // loop uses its own b because the next particle may need the same run again.
            const uint64_t first = ((cy + 1) << 32) | (cx - 1), last = ((cy + 1) << 32) | (cx + 1);
            while (below < keys.size() && keys[below].key < first) ++below;
            for (size_t b = below; b < keys.size() && keys[b].key <= last; ++b) consider(keys[a].index, keys[b].index);
        }
        for (int pass = 0; pass < 3; ++pass) {
            std::fill(dx.begin(), dx.end(), 0.0f), std::fill(dy.begin(), dy.end(), 0.0f);
            std::fill(moves.begin(), moves.end(), 0);
            for (const Pair& p : pairs) {
                const size_t i = size_t(p.a), j = size_t(p.b);
                float ex = x[j] - x[i], ey = y[j] - y[i];
                const float length = std::sqrt(ex * ex + ey * ey);
                // Pairs that do not touch are left alone, and two particles on the same spot have
                // no direction to part in and would divide by zero.
                if (length >= d || length <= 0.0f) continue;
                // Each side takes half the overlap. At a length of 0.4 the factor is 0.5 x 0.1 /
                // 0.4 = 0.125, which moves each by 0.05 and leaves them 0.5 apart.
                const float move = 0.5f * (d - length) / length;
                dx[i] -= move * ex, dy[i] -= move * ey, dx[j] += move * ex, dy[j] += move * ey;
                ++moves[i], ++moves[j];
            }
            // Pushes are summed first and applied here, so within a pass each pair sees the same
            // positions whatever its order. Dividing by the count stops a particle with many
            // neighbours from being thrown too far.
            for (size_t i = 0; i < n; ++i)
                if (moves[i] > 0) x[i] += dx[i] / float(moves[i]), y[i] += dy[i] / float(moves[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            // The clamps come before the velocities, so a wall also takes away the speed into it:
            // a particle held at y = 59.75 ends where it began and gets vy = 0, which cancels the
            // gravity added above.
            x[i] = std::clamp(x[i], kParticleRadius, kBoxWidth - kParticleRadius);
            y[i] = std::min(y[i], kBoxBottom - kParticleRadius);
            vx[i] = (x[i] - sx[i]) / kStep, vy[i] = (y[i] - sy[i]) / kStep;
        }
        benchmark::DoNotOptimize(x.data());
    }
    struct Key {
        uint64_t key;
        int32_t index;
    };
    struct Pair {
        int32_t a, b;
    };
    std::vector<float> x, y, vx, vy, sx, sy, dx, dy;
    std::vector<int32_t> moves;
    std::vector<Key> keys;
    std::vector<Pair> pairs;
};

void BM_PhysicsParticleStepFloor(benchmark::State& state)
{
    // Only supplies the warmed-up state and is never stepped here, so each iteration copies the
    // same values, with the timer paused.
    const ParticleScene scene;
    const PhysicsParticles& p = scene.world.m_particles;
    PlainWater water;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < water.x.size(); ++i) {
            water.x[i] = p.m_position[i].x, water.y[i] = p.m_position[i].y;
            water.vx[i] = p.m_velocity[i].x, water.vy[i] = p.m_velocity[i].y;
        }
        state.ResumeTiming();
        water.Step();
    }
    state.SetItemsProcessed(state.iterations() * kParticleSide * kParticleSide);
}
BENCHMARK(BM_PhysicsParticleStepFloor)->Iterations(120);

// Drawing: the 10,000 particles with an 8 x 8 sprite frame on the null device.
struct DrawScene {
    DrawScene()
    {
        // Without a device, page and spriteIndex stay at -1, so users must test ready first.
        ready = Bench_StartNullDevice(640, 480);
        if (!ready) return;
        static uint8_t pixels[16 * 16 * 4] = {};
        page = TexturePage_CreateFromRGBA(16, 16, pixels, sizeof pixels);
        auto* sprite = new CSprite();
        sprite->m_width = sprite->m_height = 8;
        sprite->m_frameCount = 1;
        sprite->m_originX = sprite->m_originY = 4;
        entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
        sprite->m_entries.push_back(entry);
        sprite->m_ownsEntries = true;
        spriteIndex = Sprite_Add(sprite, "spr_water");
    }
    bool ready = false;
    int32_t page = -1, spriteIndex = -1;
    TexturePageEntry* entry = nullptr;
    ParticleScene water;
};

DrawScene& Drawing()
{
    // Built on the first call and kept until the program ends, so the device is started and the
    // particles warmed up once for both benchmarks.
    static DrawScene scene;
    return scene;
}

void BM_PhysicsParticleDraw(benchmark::State& state)
{
    DrawScene& scene = Drawing();
    if (!scene.ready) return state.SkipWithError("no device");
    for (auto _ : state) {
        PhysicsParticle_Draw(&scene.water.world, 0xFFFFFFFFu, 0, scene.spriteIndex, 0, nullptr);
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kParticleSide * kParticleSide);
}
BENCHMARK(BM_PhysicsParticleDraw);

// The same quads written straight into the batch, 2,730 a request.
void BM_PhysicsParticleDrawFloor(benchmark::State& state)
{
    DrawScene& scene = Drawing();
    if (!scene.ready) return state.SkipWithError("no device");
    const PhysicsParticles& p = scene.water.world.m_particles;
    const TexturePage* page = TexturePage_Get(scene.page, false, false, false, true);
    // Two triangles that share the diagonal from top left to bottom right. The 8 x 8 frame sits in
    // the corner of a 16 x 16 page, hence 0.5, and the origin at 4 puts the corners 4 pixels
    // either side of the particle.
    const float u[6] = {0, 0.5f, 0.5f, 0.5f, 0, 0}, v[6] = {0, 0, 0.5f, 0.5f, 0.5f, 0};
    const float ox[6] = {-4, 4, 4, 4, -4, -4}, oy[6] = {-4, -4, 4, 4, 4, -4};
    for (auto _ : state) {
        const float z = GR_GetDrawDepth();
        for (int32_t first = 0; first < p.Count(); first += 2730) {
            // The last request takes what is left: 10,000 particles make three of 2,730 and one of
            // 1,810.
            const int32_t batch = std::min(2730, p.Count() - first);
            auto* out = static_cast<uint8_t*>(
                GR_VB_AllocVerts(ePrimTriangleList, page->texture, kQuadVertexBytes, batch * 6));
            for (int32_t i = first; i < first + batch; ++i) {
                const float px = p.m_position[size_t(i)].x / kScale, py = p.m_position[size_t(i)].y / kScale;
                for (int k = 0; k < 6; ++k)
                    QuadVertex_Write(out + k * kQuadVertexBytes, px + ox[k], py + oy[k], z, p.m_colour[size_t(i)], u[k],
                                     v[k]);
                out += 6 * kQuadVertexBytes;
            }
        }
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kParticleSide * kParticleSide);
}
BENCHMARK(BM_PhysicsParticleDrawFloor);

} // namespace
