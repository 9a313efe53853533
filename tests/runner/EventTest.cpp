// Event maps and event dispatch: Robin Hood placement and growth, self and other in nested
// dispatch, the nesting limit and what a raise leaves behind, the room-request filter, event
// globals, and async passes.

#include "WorldTestSupport.h"
#include "core/Error.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "runner/world/Timeline.h"

namespace {

// Five distinct keys stay in capacity 8 although that is one more than the threshold of 4, so the
// threshold is not a hard limit on entries. Once a sixth distinct key is in, the capacity has
// doubled to 16.
TEST(EventMaps, ReplaceKeepsTheCountAndGrowthComesOnTheSixthInsertion)
{
    EventMap map(8);
    EXPECT_EQ(map.Threshold(), 4u);
    // Sized up front and never resized, because the map is given addresses of its elements.
    std::vector<CEvent> events(8);
    for (uint32_t i = 0; i < 5; ++i) map.Insert(Event_Key(3, int32_t(i)), &events[i]);
    EXPECT_EQ(map.Capacity(), 8u);
    // Inserting a key that is already present swaps the stored pointer, from events[0] to
    // events[7], and leaves the count at 5.
    map.Insert(Event_Key(3, 0), &events[7]);
    EXPECT_EQ(map.Count(), 5u);
    EXPECT_EQ(map.Get(Event_Key(3, 0)), &events[7]);
    map.Insert(Event_Key(4, 1), &events[5]);
    EXPECT_EQ(map.Capacity(), 16u);
    EXPECT_EQ(map.Count(), 6u);
    // Growth gives the entries new places, so each older key must still lead to its own event and
    // not merely be present.
    for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(map.Get(Event_Key(3, int32_t(i))), &events[i]);
    EXPECT_TRUE(map.Remove(Event_Key(3, 2)));
    EXPECT_FALSE(map.Contains(Event_Key(3, 2)));
    EXPECT_EQ(map.Count(), 5u);
    // Taking an entry out of a probed table can cut off keys placed beyond it, so the surviving
    // neighbours are looked up again after the removal.
    for (uint32_t i : {1u, 3u, 4u}) EXPECT_EQ(map.Get(Event_Key(3, int32_t(i))), &events[i]);
    EXPECT_EQ(map.Find(Event_Key(9, 9)), -1);
}

TEST(EventMaps, ManyKeysSurviveGrowthAndRemoval)
{
    EventMap map(8);
    CEvent event;
    // The second part of the key is the loop counter, so all 500 keys differ while the first part
    // repeats every 15; counter 37 gives (7, 37). One event serves them all because only
    // membership is checked.
    for (int32_t key = 0; key < 500; ++key) map.Insert(Event_Key(key % 15, key), &event);
    for (int32_t key = 0; key < 500; key += 2) ASSERT_TRUE(map.Remove(Event_Key(key % 15, key)));
    for (int32_t key = 0; key < 500; ++key) EXPECT_EQ(map.Contains(Event_Key(key % 15, key)), key % 2 == 1) << key;
}

class Dispatch : public WorldTest {};

TEST_F(Dispatch, NestedDispatchSetsSelfOtherAndTheEventGlobalsAndRestoresThem)
{
    CObject& parent = AddObject(0);
    AddObject(1, 0);
    Object_ResolveInheritance();
    CInstance* a = MakeInstance(1, 100001);
    CInstance* b = MakeInstance(0, 100002);
    std::vector<std::string> seen;
    // The parent's Step runs on both; on a it performs User Defined 0 of b with a as other.
    AddEvent(parent, EVENT_STEP, 0, [&](PTObjectBase* self, PTObjectBase* other) {
        seen.push_back("step " + std::to_string(Instance_Of(self)->m_id) + " object " + std::to_string(g_EventObject));
        // The nested event runs in the middle of a's handler. For a, the two checks below
        // therefore run after it has returned, and the type must read as Step again. The
        // comparison with `a` also stops b from starting a nested event of its own.
        if (self == a) PerformEvent(b, self, 0, EVENT_OTHER, 10);
        EXPECT_EQ(self, other);
        EXPECT_EQ(g_EventType, EVENT_STEP);
    });
    AddEvent(parent, EVENT_OTHER, 10, [&](PTObjectBase* self, PTObjectBase* other) {
        // The running Step counts as depth 1 and the event performed inside it as 2. Here `other`
        // is a, the instance whose handler asked for the event.
        seen.push_back("user " + std::to_string(Instance_Of(self)->m_id) + " from " +
                       std::to_string(Instance_Of(other)->m_id) + " depth " + std::to_string(EventDispatch_Depth()));
        EXPECT_EQ(g_EventNumber, 10);
    });
    // Resolved a second time because the handlers were added to the parent after the first call,
    // and object 1 has to inherit them.
    Object_ResolveInheritance();
    g_EventType = 0;
    g_EventNumber = 0;
    // The handlers see object 0, so a starting value of -1 lets the check at the end tell a
    // restored global from one left over by an event.
    g_EventObject = -1;
    PerformEventAll(EVENT_STEP, 0);
    // Both Step lines name object 0, though a belongs to object 1: the global holds the object
    // that owns the event, not the instance's own. The nested line falls between them because a's
    // handler performs it before b's turn comes.
    EXPECT_EQ(seen, (std::vector<std::string>{"step 100001 object 0", "user 100002 from 100001 depth 2",
                                              "step 100002 object 0"}));
    EXPECT_EQ(a->m_objectIndex, 1); // the inherited event ran for the child's instance
    EXPECT_EQ(g_EventObject, -1);
    EXPECT_EQ(EventDispatch_Depth(), 0);
}

TEST_F(Dispatch, TheThirtyThirdNestedDispatchIsRefusedAndLaterEventsStillRun)
{
    CObject& object = AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    int32_t runs = 0;
    int32_t deepest = 0;
    AddEvent(object, EVENT_OTHER, 10, [&](PTObjectBase* self, PTObjectBase*) {
        ++runs;
        deepest = std::max(deepest, EventDispatch_Depth());
        // The handler performs itself without a stopping condition, so the dispatcher's limit is
        // what ends the recursion. The call made from the 32nd run raises the error, which then
        // unwinds through all the open handlers.
        PerformEvent(self, self, 0, EVENT_OTHER, 10);
    });
    try {
        PerformEvent(instance, instance, 0, EVENT_OTHER, 10);
        FAIL() << "no recursion error";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("PerformEvent recursion depth failure - check for infinite loops, "
                            "check objects for parenting"),
                  std::string::npos);
    }
    // The refused dispatch never reaches the handler, so runs and greatest depth agree at 32. The
    // depth must be 0 after the unwinding, or later events would start with part of the limit used
    // up.
    EXPECT_EQ(runs, 32);
    EXPECT_EQ(deepest, 32);
    EXPECT_EQ(EventDispatch_Depth(), 0);

    // The next frame: a plain event runs as usual.
    int32_t steps = 0;
    AddEvent(object, EVENT_STEP, 0, [&](PTObjectBase*, PTObjectBase*) { ++steps; });
    PerformEventAll(EVENT_STEP, 0);
    EXPECT_EQ(steps, 1);
}

TEST_F(Dispatch, APendingRoomChangeLetsOnlyPersistentLifecycleEventsRun)
{
    CObject& object = AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    std::vector<int32_t> ran;
    // The type is captured by value since the loop variable is gone by the time the handler runs.
    for (int32_t type : {EVENT_CREATE, EVENT_DESTROY, EVENT_STEP, EVENT_CLEANUP, EVENT_PRECREATE, EVENT_DRAW})
        AddEvent(object, type, 0, [&ran, type](PTObjectBase*, PTObjectBase*) { ran.push_back(type); });
    struct Case {
        const char* name;
        bool persistentInstance;
        bool persistentRoom;
        std::vector<int32_t> expected;
    };
    // Persistence of either the instance or the room adds Create, Destroy and Pre-Create to Clean
    // Up, which runs in every case. Step and Draw run in none. The expected lists follow the order
    // in which the events are performed below.
    const Case cases[] = {
        {"plain", false, false, {EVENT_CLEANUP}},
        {"persistent instance", true, false, {EVENT_CREATE, EVENT_DESTROY, EVENT_CLEANUP, EVENT_PRECREATE}},
        {"persistent room", false, true, {EVENT_CREATE, EVENT_DESTROY, EVENT_CLEANUP, EVENT_PRECREATE}},
    };
    g_PendingRoomRequest = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        instance->SetFlag(INSTANCE_PERSISTENT, c.persistentInstance);
        m_room.m_persistent = c.persistentRoom;
        for (int32_t type : {EVENT_CREATE, EVENT_DESTROY, EVENT_STEP, EVENT_CLEANUP, EVENT_PRECREATE, EVENT_DRAW})
            PerformEvent(instance, instance, 0, type, 0);
        EXPECT_EQ(ran, c.expected);
    }
    ran.clear();
    // The room is still persistent from the last case, so Create performed directly on the
    // instance would run here. The pass over all instances is held back even so.
    PerformEventAll(EVENT_CREATE, 0); // nothing at all while the request is pending
    EXPECT_TRUE(ran.empty());
}

TEST_F(Dispatch, RefusesNonInstancesAndSkipsWhatIsMissing)
{
    AddObject(0);
    // A struct is an object but not an instance, so performing an event on it raises an error,
    // while a missing object, event or room is passed over quietly.
    PTObjectBase* plain = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    EXPECT_THROW(PerformEvent(plain, plain, 0, EVENT_STEP, 0), RuntimeError);
    FreeObject(plain, false);
    CInstance* instance = MakeInstance(0, 100001);
    PerformEvent(instance, instance, 7, EVENT_STEP, 0); // no such object
    PerformEvent(instance, instance, 0, EVENT_STEP, 0); // no such event
    Run_Room = nullptr;
    PerformEvent(instance, instance, 0, EVENT_STEP, 0);
    Run_Room = &m_room;
    // Neither the raised error nor the early returns may leave a level of nesting counted.
    EXPECT_EQ(EventDispatch_Depth(), 0);
}

TEST_F(Dispatch, AsyncPassesSkipInstancesCreatedDuringThem)
{
    CObject& object = AddObject(0);
    MakeInstance(0, 100001);
    int32_t runs = 0;
    AddEvent(object, EVENT_OTHER, 62, [&](PTObjectBase*, PTObjectBase*) {
        ++runs;
        // Limited to the first run, so exactly one instance is added, while the pass is under way.
        // The count of 1 afterwards shows that this pass did not reach it.
        if (runs == 1) MakeInstance(0, 100002);
    });
    AddEvent(object, EVENT_OTHER, 65, [&](PTObjectBase*, PTObjectBase*) { ++runs; });
    BuildObjectEventLists();
    PerformAsyncEvent(62);
    EXPECT_EQ(runs, 1);
    // Number 65 has a handler and still does not run through this call; 59 has none. The count
    // stays at 1 for both.
    PerformAsyncEvent(65);
    PerformAsyncEvent(59);
    EXPECT_EQ(runs, 1);
    PerformAsyncEvent(62); // both instances now
    EXPECT_EQ(runs, 3);
}

struct MomentSeen {
    int32_t type, number, object, depth;
};
// The recorder is bound as a compiled code entry, a plain function that cannot capture, so what it
// sees goes into this shared list. The test clears it before use.
std::vector<MomentSeen> s_moments;

void RecordMoment(PTObjectBase*, PTObjectBase*)
{
    s_moments.push_back({g_EventType, g_EventNumber, g_EventObject, EventDispatch_Depth()});
}

TEST_F(Dispatch, TimelineMomentsSetTheEventGlobalsAndPutThemBack)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    CompiledCodeEntry entry{"twl_Object_timeline_moment", CodeFunction_Of(&RecordMoment), nullptr};
    auto code = std::make_unique<CCode>(-1, 0);
    code->Bind(&entry);
    CEvent event(std::move(code), 0);
    CTimeline timeline;
    // Each moment pairs a time with an event's address held as an integer, and 0 means no event.
    // `event` must therefore outlive the calls below.
    timeline.moments = {{15, reinterpret_cast<uintptr_t>(&event)}, {30, 0}};
    const int32_t index = Timeline_Add(timeline);
    g_EventType = 3;
    g_EventNumber = 1;
    g_EventObject = 0;
    s_moments.clear();
    // The last argument is the moment's position in the list, not its time: position 0 is the
    // moment at time 15, and 15 is what the event number global shows.
    PerformTimelineMoment(instance, instance, index, 0);
    PerformTimelineMoment(instance, instance, index, 1); // no entry
    PerformTimelineMoment(instance, instance, index, 2); // no such moment
    PerformTimelineMoment(instance, instance, index + 1, 0);
    // The same call that ran above does nothing while a room request is pending, which is why one
    // recorded moment is expected in the end.
    g_PendingRoomRequest = 1;
    PerformTimelineMoment(instance, instance, index, 0);
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    ASSERT_EQ(s_moments.size(), 1u);
    EXPECT_EQ(s_moments[0].type, EVENT_TIMELINE);
    EXPECT_EQ(s_moments[0].number, 15);
    EXPECT_EQ(s_moments[0].object, index);
    // A moment does not count as a level of event nesting, unlike an event run through
    // PerformEvent.
    EXPECT_EQ(s_moments[0].depth, 0);
    EXPECT_EQ(g_EventType, 3);
    EXPECT_EQ(g_EventNumber, 1);
    EXPECT_EQ(g_EventObject, 0);
}

} // namespace
