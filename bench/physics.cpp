// The physics world's step. 1,000 boxes settling on a floor, whose object has collision events
// with the floor's and its own, through PhysicsWorld_Step (sub-step, read-back into the instances, contacts
// raised as events), beside the same scene under b2World::Step with the positions read in a
// loop; and 1,000 bodies without contacts both ways. Each pair is made and stepped the same way,
// so the two sides of a pair settle alike.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/data/Code.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "sim/PhysicsFixture.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsRoom.h"
#include "sim/PhysicsWorld.h"

namespace {

constexpr int32_t kBodies = 1000;
constexpr int32_t kColumns = 40;
constexpr float kScale = 0.1f;
constexpr float kHalf = 4.0f; // pixels

// Where body i starts, in pixels: a grid of columns above the floor (or spread out in the air,
// apart from each other, with no floor).
void Place(int32_t i, bool stacked, float* x, float* y)
{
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
        Object_Insert(std::make_unique<CObject>(0));
        Object_Insert(std::make_unique<CObject>(1));
        // Boxes meet the floor and each other, as every body meets every other in the kit's scene.
        Object_Find(0)->AddOwnEvent(EVENT_COLLISION, 0, std::make_unique<CEvent>(nullptr, 0u));
        Object_Find(0)->AddOwnEvent(EVENT_COLLISION, 1, std::make_unique<CEvent>(nullptr, 0u));
        g_CollisionPairsNeeded = true;
        BuildObjectEventLists();
        Run_Room = &m_room;
        Physics_CreateRoomWorld(&m_room, kScale, 60);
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
            body->CreateFixture(&box, 1.0f);
            m_bodies.push_back(body);
        }
        if (floor) {
            b2BodyDef def;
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
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            const b2Vec2 p = m_bodies[i]->GetPosition();
            m_out[3 * i] = p.x / kScale;
            m_out[3 * i + 1] = p.y / kScale;
            m_out[3 * i + 2] = m_bodies[i]->GetAngle();
        }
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
    KitScene scene(false);
    for (auto _ : state) scene.Step();
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_KitStepFalling)->Iterations(600);

} // namespace
