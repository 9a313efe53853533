// The event pass: a bound compiled event runs on an object's instances by direct calls, and
// everything a dispatch of each instance would see or do holds: the event globals, the nesting
// level, instances made, destroyed or taken off the list during the pass, a room change asked
// for, events changed, an instance changed to another object.

#include "WorldTestSupport.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runner/data/CommandLine.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/EventPass.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/StepStages.h"

namespace {

constexpr int32_t kFirstId = 100001;
constexpr int32_t kStep = 0;

class EventPass : public WorldTest {
protected:
    void TearDown() override
    {
        g_PendingRoomRequest = ROOM_REQUEST_NONE;
        g_Switches.codeExecution = true;
        Instance_ClearChangeLists();
        WorldTest::TearDown();
    }

    // Logs "<letter>" (A for the instance made with letter 0) and runs the test's action on that
    // instance.
    void LoggingStep(CObject& object, const std::string& tag = "")
    {
        AddEvent(object, EVENT_STEP, kStep, [this, tag](PTObjectBase* self, PTObjectBase*) {
            CInstance* instance = Instance_Of(self);
            m_log.push_back(tag + char('A' + (instance->m_id - kFirstId) % kIdsEachRound));
            if (m_action) m_action(instance);
        });
    }

public:
    using WorldTest::AddEvent;
    // Ids of one round of instances: a new round takes ids no earlier one had.
    static constexpr int32_t kIdsEachRound = 10;
    CInstance* Make(int32_t object, int32_t letter) { return MakeInstance(object, kFirstId + m_round + letter); }
    void NextRound() { m_round += kIdsEachRound; }

protected:
    std::vector<std::string> TakeLog() { return std::exchange(m_log, {}); }

    std::vector<std::string> m_log;
    std::function<void(CInstance*)> m_action;
    int32_t m_round = 0;
};

struct SeenGlobals {
    int32_t type, number, object, depth;
    bool relative;
    bool operator==(const SeenGlobals&) const = default;
};

// The event sees the globals a dispatch sets (an inherited event names the object that defines
// it), the relative flag cleared and one nesting level; afterwards the caller's are back.
TEST_F(EventPass, TheEventSeesTheGlobalsADispatchSetsAndTheCallersComeBack)
{
    CObject& parent = AddObject(0);
    AddObject(1, 0);
    std::vector<SeenGlobals> seen;
    AddEvent(parent, EVENT_STEP, kStep, [&](PTObjectBase*, PTObjectBase*) {
        seen.push_back({g_EventType, g_EventNumber, g_EventObject, EventDispatch_Depth(), g_ArgumentRelative});
        g_ArgumentRelative = true; // left set by the event: the next still starts cleared
    });
    Object_ResolveInheritance();
    BuildObjectEventLists();
    Make(0, 0);
    Make(0, 1);
    Make(1, 2);
    g_EventType = 77;
    g_EventNumber = 5;
    g_EventObject = 9;
    g_ArgumentRelative = true;
    ProcessStepEvents(kStep);
    const SeenGlobals expected{EVENT_STEP, kStep, 0, 1, false};
    EXPECT_EQ(seen, (std::vector<SeenGlobals>{expected, expected, expected}));
    EXPECT_EQ(g_EventType, 77);
    EXPECT_EQ(g_EventNumber, 5);
    EXPECT_EQ(g_EventObject, 9);
    EXPECT_TRUE(g_ArgumentRelative);
    EXPECT_EQ(EventDispatch_Depth(), 0);
    g_ArgumentRelative = false;
}

// What A's event does to the world, and the instances whose events run in that pass (A, B, C,
// D of object 0; object 1 has a Step event of its own, logged with "1:").
TEST_F(EventPass, WhatAnEventDoesHoldsForTheRestOfThePass)
{
    struct Case {
        const char* name;
        std::function<void(EventPass&, CInstance* a, CInstance* b)> action;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"nothing", {}, {"A", "B", "C", "D"}},
        {"B destroyed",
         [](EventPass&, CInstance*, CInstance* b) { b->SetFlag(INSTANCE_DESTROYED, true); },
         {"A", "C", "D"}},
        {"B deactivated",
         [](EventPass&, CInstance*, CInstance* b) { b->SetFlag(INSTANCE_DEACTIVATED, true); },
         {"A", "C", "D"}},
        {"B off the object's lists",
         [](EventPass&, CInstance*, CInstance* b) { b->m_object->RemoveInstance(b); },
         {"A", "C", "D"}},
        {"A off the object's lists",
         [](EventPass&, CInstance* a, CInstance*) { a->m_object->RemoveInstance(a); },
         {"A", "B", "C", "D"}},
        {"an instance made", [](EventPass& test, CInstance*, CInstance*) { test.Make(0, 9); }, {"A", "B", "C", "D"}},
        {"a room change asked for",
         [](EventPass&, CInstance*, CInstance*) { g_PendingRoomRequest = ROOM_REQUEST_RESTART; },
         {"A"}},
        {"code execution off", [](EventPass&, CInstance*, CInstance*) { g_Switches.codeExecution = false; }, {"A"}},
        {"the object's events changed",
         [](EventPass& test, CInstance* a, CInstance*) {
             test.AddEvent(*a->m_object, EVENT_OTHER, 10, [](PTObjectBase*, PTObjectBase*) {});
         },
         {"A", "B", "C", "D"}},
        {"B changed to object 1",
         [](EventPass&, CInstance*, CInstance* b) { b->ChangeObject(1); },
         {"A", "1:B", "C", "D"}},
    };
    AddObject(0);
    AddObject(1);
    LoggingStep(*Object_Find(0));
    LoggingStep(*Object_Find(1), "1:");
    BuildObjectEventLists();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on instances of its own; the earlier cases' are gone from the lists.
        for (int32_t o = 0; o < 2; ++o) {
            Object_Find(o)->m_ownInstances.Clear();
            Object_Find(o)->m_familyInstances.Clear();
        }
        Instance_ClearChangeLists();
        NextRound();
        CInstance* a = Make(0, 0);
        CInstance* b = Make(0, 1);
        Make(0, 2);
        Make(0, 3);
        bool done = false;
        m_action = [&](CInstance* instance) {
            if (instance == a && !done && c.action) c.action(*this, a, b);
            done = true;
        };
        ProcessStepEvents(kStep);
        EXPECT_EQ(TakeLog(), c.log);
        const CInstanceList& list = Object_Find(0)->m_ownInstances;
        EXPECT_EQ(list.SlotCount(), size_t(list.Count())) << "the holes are closed after the pass";
        g_PendingRoomRequest = ROOM_REQUEST_NONE;
        g_Switches.codeExecution = true;
        m_action = nullptr;
    }
}

} // namespace
