// Collisions: 2,000 instances of two objects with collision events for each other, 16 x 16
// sprites, each moving every step by a random walk in a 4,096 x 4,096 room. The collision-event
// pass through the spatial index (its refresh of moved boxes included) against a brute-force
// pass over every pair of the same instances; and collision_line_list's query with its ordering
// against the 2,000.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "runner/data/Code.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/SpatialIndex.h"
#include "script/CodeTable.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// Each benchmark builds its own Scene, which sets up the global runtime state and tears it down
// again, so scenes must not overlap. The generator has a fixed seed, so the indexed and the
// brute-force benchmark start from the same positions and walk the same steps. Both time Walk
// together with their pass, so the movement is part of either figure. The collision handler adds
// to s_events, which each of the two clears before its loop and divides by its iterations
// afterwards.
constexpr int32_t kInstanceCount = 2000;
constexpr float kRoomSize = 4096.0f;
int64_t s_events = 0;

// The handler does nothing but count, so the time measured is that of finding pairs and
// dispatching events.
void Count(PTObjectBase*, PTObjectBase*)
{
    ++s_events;
}

CompiledCodeEntry s_entry = {"twl_Object_bench_Collision_0", CodeFunction_Of(&Count), nullptr};

class Scene {
public:
    Scene()
    {
        Wiring_Install();
        auto* sprite = new CSprite();
        sprite->m_width = sprite->m_height = 16;
        sprite->m_frameCount = 1;
        // The edges are inclusive: 0 to 15 covers the 16 pixels of each side.
        sprite->m_bbox = SpriteBox{0, 0, 15, 15};
        sprite->m_precise = false;
        const int32_t spriteIndex = Sprite_Add(sprite, "spr_bench");
        for (int32_t index = 0; index < 2; ++index) {
            Object_Add();
            auto object = std::make_unique<CObject>(index);
            object->m_spriteIndex = spriteIndex;
            auto code = std::make_unique<CCode>(-1, 0);
            code->Bind(&s_entry);
            // Object 0 gets an event for object 1 (1 - 0) and object 1 one for object 0 (1 - 1).
            // Two touching instances of the same object therefore raise nothing.
            object->AddOwnEvent(EVENT_COLLISION, 1 - index, std::make_unique<CEvent>(std::move(code), uint32_t(index)));
            object->m_flags |= OBJECT_IN_COLLISION_EVENTS;
            Object_Insert(std::move(object));
        }
        // Has to follow the loop, as the lists are built from the events that both objects now
        // carry.
        BuildObjectEventLists();
        Run_Room = &m_room;
        m_room.m_width = m_room.m_height = int32_t(kRoomSize);
        std::uniform_real_distribution<float> where(0.0f, kRoomSize);
        for (int32_t i = 0; i < kInstanceCount; ++i) {
            // Ids run from 100001 to 102000, and i % 2 alternates the objects, which gives 1,000
            // instances of each.
            auto* instance = new CInstance(where(m_random), where(m_random), 100001 + i, i % 2, true);
            m_room.AddInstance(instance);
            m_instances.push_back(instance);
        }
    }

    ~Scene()
    {
        // An instance leaves the id index before it is deleted, so the index keeps no pointer to
        // freed memory.
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Runtime_Reset();
        Sprite_Reset();
    }

    // Moves each instance by up to 2 pixels on each axis. Positions are not clamped, so an
    // instance near an edge can leave the room.
    void Walk()
    {
        std::uniform_real_distribution<float> step(-2.0f, 2.0f);
        for (CInstance* instance : m_instances)
            instance->SetPosition(instance->m_x + step(m_random), instance->m_y + step(m_random));
    }

    // Every pair tested, each touching pair's events raised where the objects define them.
    void BruteForcePass()
    {
        for (size_t i = 0; i < m_instances.size(); ++i) {
            CInstance* a = m_instances[i];
            // Starting at i + 1 meets each pair once and never an instance with itself: 2000 *
            // 1999 / 2 = 1,999,000 tests a pass.
            for (size_t j = i + 1; j < m_instances.size(); ++j) {
                CInstance* b = m_instances[j];
                if (!Instance_CollidesWith(a, b, true)) continue;
                if (a->m_object->HasEvent(EVENT_COLLISION, b->m_objectIndex))
                    Instance_PerformEvent(a, b, EVENT_COLLISION, b->m_objectIndex);
                // The pair is not met again the other way round, so b's event has to be raised
                // here too.
                if (b->m_object->HasEvent(EVENT_COLLISION, a->m_objectIndex))
                    Instance_PerformEvent(b, a, EVENT_COLLISION, a->m_objectIndex);
            }
        }
    }

    std::mt19937& Random() { return m_random; }

private:
    CRoom m_room;
    std::vector<CInstance*> m_instances;
    std::mt19937 m_random{2024};
};

void BM_CollisionEventsIndexed(benchmark::State& state)
{
    Scene scene;
    // The counter outlives a run, and the library may call this function several times while it
    // settles the iteration count; without the reset, earlier events would be counted in.
    s_events = 0;
    for (auto _ : state) {
        scene.Walk();
        Collision_ProcessEvents();
    }
    state.counters["events_per_step"] = double(s_events) / double(state.iterations());
}
BENCHMARK(BM_CollisionEventsIndexed)->Unit(benchmark::kMicrosecond);

void BM_CollisionEventsBruteForce(benchmark::State& state)
{
    Scene scene;
    s_events = 0;
    for (auto _ : state) {
        scene.Walk();
        scene.BruteForcePass();
    }
    state.counters["events_per_step"] = double(s_events) / double(state.iterations());
}
BENCHMARK(BM_CollisionEventsBruteForce)->Unit(benchmark::kMicrosecond);

void BM_CollisionLineList(benchmark::State& state)
{
    Scene scene;
    scene.Walk();
    // Run once before the loop, so that the work of indexing the scene's first positions is not
    // timed as part of the queries.
    Collision_ProcessEvents();
    std::uniform_real_distribution<float> where(0.0f, kRoomSize);
    std::vector<CInstance*> hits;
    int64_t found = 0;
    for (auto _ : state) {
        CollisionQuery query;
        query.shape = SHAPE_LINE;
        query.x1 = where(scene.Random());
        query.y1 = where(scene.Random());
        // Every line has the same slope and length, and only its start varies. It may end outside
        // the room: a start at (4000, 4000) ends at (4600, 4300).
        query.x2 = query.x1 + 600.0f;
        query.y2 = query.y1 + 300.0f;
        // An object index, as instance ids start at 100001; half of the instances belong to object
        // 1.
        query.target = 1;
        query.precise = true;
        query.notMe = true;
        // Drops the previous query's hits, which would otherwise be counted again, but keeps the
        // vector's storage for reuse.
        hits.clear();
        Command_Collision(query, &hits);
        Collision_OrderHits(&hits, query.x1, query.y1);
        found += int64_t(hits.size());
    }
    state.counters["hits_per_query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_CollisionLineList)->Unit(benchmark::kMicrosecond);

} // namespace
