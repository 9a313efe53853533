#include "core/GC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GCTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "platform/FakeClock.h"

namespace {

// Each clock read moves on by a millisecond: every non-forced step stops at the first point it
// may (after 64 mark entries), the slowest pace the collector can be held to.
constexpr int64_t kSlowestReadStep = 1000;

class GCTest : public ::testing::Test {
protected:
    CollectorTestScope m_scope;
};

void Link(PTObjectBase* holder, const char* name, PTObjectBase* child)
{
    holder->AddObject(name, child, MEMBER_ATTRIBUTES_DEFAULT);
}

void Unlink(PTObjectBase* holder, const char* name)
{
    holder->AddReal(name, 0.0, MEMBER_ATTRIBUTES_DEFAULT);
}

// A chain of n structs hanging from the global object, each after the first with extraMembers
// numbers besides its link, all at table indices above `above`; answers the last.
PTObjectBase* Chain(const char* name, int n, int extraMembers = 0, int32_t above = -1)
{
    PTObjectBase* last = NewCollectedStructAbove(above);
    Link(GlobalObject, name, last);
    for (int i = 1; i < n; ++i) {
        PTObjectBase* next = NewCollectedStructAbove(above);
        for (int m = 0; m < extraMembers; ++m)
            next->AddReal(("m" + std::to_string(m)).c_str(), m, MEMBER_ATTRIBUTES_DEFAULT);
        Link(last, "next", next);
        last = next;
    }
    return last;
}

CScriptRef* NewMethod(CompiledFunction function)
{
    auto* method = new CScriptRef();
    method->m_callCompiled = function;
    return method;
}

bool GameRunning()
{
    return true;
}

// Dispose methods of the tests below; what they saw goes here.
int g_disposeCalls = 0;
bool g_resurrect = false;

RValue* ResurrectingDispose(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    ++g_disposeCalls;
    if (g_resurrect) Link(GlobalObject, "saved", self);
    return result;
}

RValue* RaisingDispose(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    ++g_disposeCalls;
    Error_RaiseMessage("dispose failed");
    return result;
}

RValue* CountingDispose(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    ++g_disposeCalls;
    return result;
}

class DebugConsoleCapture {
public:
    DebugConsoleCapture() : m_saved(g_DebugConsole) { g_DebugConsole = &m_console; }
    ~DebugConsoleCapture() { g_DebugConsole = m_saved; }
    const std::string& Text() const { return m_console.GetText(); }

private:
    TErrStreamConsole m_console;
    tagIConsole* m_saved;
};

} // namespace

TEST_F(GCTest, AStructOnlyAGlobalHoldsSurvivesAYoungCollection)
{
    PTObjectBase* held = NewCollectedStruct();
    Link(GlobalObject, "held", held);
    EXPECT_TRUE(GC_IsRemembered(0, held));
    for (int g = 1; g <= 3; ++g) EXPECT_TRUE(GC_IsRemembered(g, GlobalObject)) << "generation " << g;
    EXPECT_FALSE(GC_IsRemembered(4, held));
    Probe heldProbe(held);
    Probe garbage(NewCollectedStruct());

    CheckedStep(0);
    EXPECT_TRUE(heldProbe.Alive());
    EXPECT_FALSE(garbage.Alive());
    EXPECT_EQ(held->m_generation, 0) << "a young collection promotes nothing";
}

// The root container keeps what it holds through every collection, the deepest too, once the
// global object's "ObjectContainer" member holds something else (a script may assign it): held
// only through that member, the container went with the next collection that reached the oldest
// generation, and every object the runner keeps in it (a time source's argument array, a callback
// proxy) with it.
TEST_F(GCTest, TheRootContainerOutlivesTheGlobalMemberThatNamedIt)
{
    GCObjectContainer* root = ObjectContainer_Root();
    ASSERT_NE(root, nullptr);
    PTObjectBase* held = NewCollectedStruct();
    ObjectContainer_Add(held);
    // Weak references the global object holds: probes that do not depend on the container.
    const auto probe = [](const char* name, PTObjectBase* target) {
        auto* weak = new CWeakRef();
        CWeakRef::SetTarget(weak, target);
        target->AddWeakRef(weak);
        Link(GlobalObject, name, weak);
        return weak;
    };
    CWeakRef* rootProbe = probe("root_probe", root);
    CWeakRef* heldProbe = probe("held_probe", held);
    Link(GlobalObject, "ObjectContainer", NewCollectedStruct());
    for (int i = 0; i < 2; ++i) GCCollect();
    EXPECT_EQ(HeapFault(), "");
    ASSERT_EQ(rootProbe->m_target, root);
    EXPECT_EQ(ObjectContainer_Root(), root);
    EXPECT_EQ(heldProbe->m_target, held);
    EXPECT_TRUE(PointerSet_Contains(&root->m_set, held));
}

TEST_F(GCTest, AnObjectBornDuringATraversalSurvivesItAndTheNextCollectionFreesIt)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    Chain("chain", 300);
    CheckedStep();
    ASSERT_TRUE(GC_TraversalRunning()) << "300 objects take more than one step at this pace";

    Probe newborn(NewCollectedStruct());
    StepUntilCollected();
    EXPECT_TRUE(newborn.Alive()) << "born during the traversal, which decides only on older objects";
    StepUntilCollected();
    EXPECT_FALSE(newborn.Alive());
}

TEST_F(GCTest, TheBarrierKeepsAChildMovedIntoAMarkedObjectDuringATraversal)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    PTObjectBase* early = NewCollectedStruct();
    Link(GlobalObject, "early", early);
    PTObjectBase* end = Chain("chain", 300);
    PTObjectBase* moved = NewCollectedStruct();
    Link(end, "next", moved);
    Probe movedProbe(moved);

    CheckedStep();
    ASSERT_TRUE(GC_TraversalRunning());
    ASSERT_EQ(early->m_markEpoch, ObjectTable_Birth().epoch) << "a root, marked in the first step";
    ASSERT_NE(end->m_markEpoch, ObjectTable_Birth().epoch);
    Link(early, "moved", moved);
    Unlink(end, "next");
    StepUntilCollected();
    EXPECT_TRUE(movedProbe.Alive());
}

TEST_F(GCTest, ADisposeMethodCanResurrectItsObject)
{
    ObjectModel_Hooks().gameRunning = GameRunning;
    g_disposeCalls = 0;
    g_resurrect = true;
    PTObjectBase* object = NewCollectedStruct();
    Link(object, DISPOSE_MEMBER_NAME, NewMethod(ResurrectingDispose));
    Probe objectProbe(object);
    Probe garbage(NewCollectedStruct());

    CheckedStep(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_TRUE(objectProbe.Alive());
    EXPECT_FALSE(object->m_flags & OBJECT_FLAG_DISPOSED) << "marked again once it was reachable";
    EXPECT_FALSE(garbage.Alive()) << "the traversal resumes after the dispose pass, so the rest is freed";

    // The global object held it, so generation 0's remembered set keeps it; a deeper
    // collection finds it dead.
    g_resurrect = false;
    Unlink(GlobalObject, "saved");
    CheckedStep(1);
    EXPECT_EQ(g_disposeCalls, 2) << "a resurrected object is disposed again when it dies again";
    EXPECT_FALSE(objectProbe.Alive()) << "not resurrected: freed by the collection that disposed it";
}

TEST_F(GCTest, ARaisingDisposeMethodLeavesTheCollectorWhole)
{
    ObjectModel_Hooks().gameRunning = GameRunning;
    g_disposeCalls = 0;
    std::vector<Probe> probes;
    for (int i = 0; i < 2; ++i) {
        PTObjectBase* object = NewCollectedStruct();
        Link(object, DISPOSE_MEMBER_NAME, NewMethod(RaisingDispose));
        probes.emplace_back(object);
    }
    EXPECT_THROW(GCCollectStep(0), RuntimeError);
    EXPECT_EQ(g_disposeCalls, 2) << "the pass finishes before the raise leaves";
    EXPECT_FALSE(GC_TraversalRunning());
    EXPECT_EQ(HeapFault(), "");
    for (const Probe& probe : probes) EXPECT_FALSE(probe.Alive());
}

TEST_F(GCTest, APlainStructsDisposeMemberRunsOnlyWithThreadModeOff)
{
    struct Case {
        bool threadMode;
        int calls;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.threadMode ? "thread mode" : "thread mode off");
        GC_RequestThreadMode(c.threadMode);
        g_disposeCalls = 0;
        // The method is garbage of the same collection, at a lower index than its struct.
        CScriptRef* method = NewMethod(CountingDispose);
        PTObjectBase* object = NewCollectedStructAbove(method->m_objectSlot);
        Link(object, "dispose", method);
        Probe probe(object);
        CheckedStep(0);
        EXPECT_EQ(g_disposeCalls, c.calls);
        EXPECT_FALSE(probe.Alive());
    }
}

TEST_F(GCTest, WithCollectionDisabledOnlyARequestCollects)
{
    GC_SetEnabled(false);
    Probe garbage(NewCollectedStruct());
    const int32_t collections = GC_CollectionCount();
    for (int frame = 0; frame < 3; ++frame) CheckedStep();
    EXPECT_TRUE(garbage.Alive());
    EXPECT_EQ(GC_CollectionCount(), collections);

    GC_RequestCollect();
    CheckedStep();
    EXPECT_FALSE(garbage.Alive());
    EXPECT_FALSE(GC_TraversalRunning()) << "a requested collection completes in one frame";
    EXPECT_EQ(GC_GetStats().generationCollected, 3);
}

TEST_F(GCTest, OnlyCollectionsOfGenerationTwoAndDeeperPromoteAndCompact)
{
    struct Case {
        int32_t collected;
        int32_t after[4]; // generations of survivors born in 0, 1, 2, 3
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3}}, {1, {0, 1, 2, 3}}, {2, {1, 1, 2, 3}}, {3, {1, 2, 2, 3}}, {4, {1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("collecting generation " + std::to_string(c.collected));
        PTObjectBase* garbage = NewCollectedStruct();
        std::vector<PTObjectBase*> survivors;
        for (int32_t g = 0; g < 4; ++g) {
            GC_SetAllocGeneration(g);
            survivors.push_back(NewCollectedStructAbove(garbage->m_objectSlot));
            Link(GlobalObject, ("born" + std::to_string(g)).c_str(), survivors.back());
        }
        GC_SetAllocGeneration(0);
        const int32_t youngSlot = survivors[0]->m_objectSlot;
        CheckedStep(c.collected);
        for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(survivors[size_t(g)]->m_generation, c.after[g]) << "born in " << g;
        if (c.collected >= 2)
            EXPECT_LT(survivors[0]->m_objectSlot, youngSlot) << "moved down into a freed index";
        else
            EXPECT_EQ(survivors[0]->m_objectSlot, youngSlot);
    }
}

TEST(GCDepthTest, TheNextDepthFollowsTheSizeOfTheLastCollection)
{
    FakeClock clock(1'000'000, 1);
    ScopedClockSource source(clock);
    struct Case {
        int live;
        int32_t next;
    };
    for (const Case& c : {Case{10, 0}, Case{300, 1}}) {
        SCOPED_TRACE(std::to_string(c.live) + " live objects");
        CollectorTestScope scope;
        Chain("live", c.live);
        CheckedStep(0);
        EXPECT_EQ(GC_TargetGeneration(), c.next);
    }
}

TEST_F(GCTest, EveryRunOfCollectionsReachesGenerationThree)
{
    std::vector<int32_t> depths;
    for (int frame = 0; frame < 1000 && depths.size() < size_t(3 * GC_DEEP_COLLECTION_INTERVAL); ++frame) {
        const int32_t before = GC_CollectionCount();
        CheckedStep();
        if (GC_CollectionCount() != before) depths.push_back(GC_GetStats().generationCollected);
    }
    ASSERT_EQ(depths.size(), size_t(3 * GC_DEEP_COLLECTION_INTERVAL));
    for (size_t start = 0; start + GC_DEEP_COLLECTION_INTERVAL <= depths.size(); ++start) {
        bool deep = false;
        for (size_t i = start; i < start + GC_DEEP_COLLECTION_INTERVAL; ++i) deep = deep || depths[i] >= 3;
        EXPECT_TRUE(deep) << "collections " << start << " to " << start + GC_DEEP_COLLECTION_INTERVAL - 1;
    }
}

// The bound of docs/architecture.md: an object made after loading that becomes unreachable is
// freed within (GC_DEEP_COLLECTION_INTERVAL + 1) x (ceil(N / 32) + 1) frames, N the number of
// objects in the table, at the slowest pace the clock can impose. The object here is the hardest
// case: promoted once, and remembered because the global object held it.
TEST_F(GCTest, AnUnreachableStructIsReclaimedWithinTheStatedBound)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    Chain("live", 200);
    PTObjectBase* dropped = NewCollectedStruct();
    Link(GlobalObject, "dropped", dropped);
    CheckedStep(3);
    ASSERT_EQ(dropped->m_generation, 1);
    Probe probe(dropped);
    for (int frame = 0; frame < 5; ++frame) CheckedStep(); // some collection is under way

    Unlink(GlobalObject, "dropped");
    const int64_t objects = ObjectTable_LiveCount();
    const int64_t bound = (GC_DEEP_COLLECTION_INTERVAL + 1) * ((objects + 31) / 32 + 1);
    int64_t frames = 0;
    while (probe.Alive() && frames <= bound) {
        CheckedStep();
        ++frames;
    }
    EXPECT_FALSE(probe.Alive());
    EXPECT_LE(frames, bound);
}

// The end of a collection (dispose scans, sweep, promotion and compaction) runs a slice a step
// like the marking: no step frees much more than the minimum work of a step however many
// objects died.
TEST_F(GCTest, TheSweepFreesTheDeadASliceAStep)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    Chain("live", 20);
    for (int i = 0; i < 2000; ++i) NewCollectedStruct();
    constexpr int32_t kMostFreedInAStep = 128;
    int32_t steps = 0;
    int32_t mostFreed = 0;
    const int32_t before = GC_CollectionCount();
    while (GC_CollectionCount() == before && steps < 1000) {
        const int32_t live = ObjectTable_LiveCount();
        CheckedStep();
        mostFreed = std::max(mostFreed, live - ObjectTable_LiveCount());
        ++steps;
    }
    EXPECT_EQ(GC_GetStats().objectsCollected, 2000);
    EXPECT_GT(mostFreed, 0);
    EXPECT_LE(mostFreed, kMostFreedInAStep);
    EXPECT_GE(steps, 2000 / kMostFreedInAStep);
}

// Between the end of the marking and the sweep that frees an object, nothing may reach it
// again: a weak reference to it already reads as dead.
TEST_F(GCTest, AWeakReferenceToAnObjectAwaitingTheSweepReadsAsDead)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    PTObjectBase* first = NewCollectedStruct();
    for (int i = 0; i < 600; ++i) NewCollectedStruct();
    PTObjectBase* target = NewCollectedStructAbove(first->m_objectSlot + 500);
    auto* weak = new CWeakRef();
    Link(GlobalObject, "weak", weak);
    CWeakRef::SetTarget(weak, target);
    target->AddWeakRef(weak);
    RValue ref;
    RValue_MakeUndefined(&ref);

    int32_t steps = 0;
    while (!GC_IsCondemned(target) && steps++ < 1000) CheckedStep();
    ASSERT_TRUE(GC_IsCondemned(target)) << "the sweep reaches it a few steps after the marking ended";
    EXPECT_EQ(weak->m_target, target) << "not swept yet";
    EXPECT_EQ(weak->LiveTarget(), nullptr);
    WeakRef_GetRef(weak, weak, &ref, 0, nullptr);
    EXPECT_EQ(ref.Kind(), VALUE_UNDEFINED);

    StepUntilCollected();
    EXPECT_EQ(weak->m_target, nullptr);
    Unlink(GlobalObject, "weak");
}

TEST_F(GCTest, WeakReferencesDieWithTheirTarget)
{
    for (CollectorThreading threading : {CollectorThreading::Off, CollectorThreading::Inline}) {
        SCOPED_TRACE(ThreadingName(threading));
        GC_RequestThreadMode(threading != CollectorThreading::Off);
        auto* weak = new CWeakRef();
        Link(GlobalObject, "weak", weak);
        PTObjectBase* target = NewCollectedStruct();
        CWeakRef::SetTarget(weak, target);
        target->AddWeakRef(weak);
        // A weak reference that only its living target knows of stays alive with it.
        PTObjectBase* kept = NewCollectedStruct();
        Link(GlobalObject, "kept", kept);
        auto* onlyTheTargetKnows = new CWeakRef();
        CWeakRef::SetTarget(onlyTheTargetKnows, kept);
        kept->AddWeakRef(onlyTheTargetKnows);

        CheckedStep(0);
        EXPECT_EQ(weak->m_target, nullptr);
        RValue ref;
        RValue_MakeUndefined(&ref);
        WeakRef_GetRef(weak, weak, &ref, 0, nullptr);
        EXPECT_EQ(ref.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(ObjectTable_At(onlyTheTargetKnows->m_objectSlot), onlyTheTargetKnows);
        EXPECT_EQ(onlyTheTargetKnows->m_target, kept);
        Unlink(GlobalObject, "weak");
        Unlink(GlobalObject, "kept");
        CheckedStep(0);
    }
}

// What a weak reference's "ref" member reads, through its accessor as scripts read it.
RValue ReadRef(CWeakRef* weak)
{
    RValue read;
    RValue_MakeUndefined(&read);
    RValue* member = weak->FindValueByName("ref");
    if (member) RValue_GetElement(&read, member, weak, ARRAY_INDEX_NONE, false, false);
    return read;
}

CWeakRef* NewWeakRef(PTObjectBase* target)
{
    auto* weak = new CWeakRef();
    CWeakRef::SetTarget(weak, target);
    target->AddWeakRef(weak);
    return weak;
}

// "ref" reads the target while it lives and undefined once it is collected, also on weak
// references made after every earlier one (and whatever they held) was collected.
TEST_F(GCTest, AWeakReferencesRefReadsItsTargetUntilItIsCollected)
{
    for (CollectorThreading threading : {CollectorThreading::Off, CollectorThreading::Inline}) {
        SCOPED_TRACE(ThreadingName(threading));
        GC_RequestThreadMode(threading != CollectorThreading::Off);
        PTObjectBase* gone = NewCollectedStruct();
        for (int i = 0; i < 3; ++i) NewWeakRef(gone);
        CheckedStep(0);
        CheckedStep(0);

        PTObjectBase* kept = NewCollectedStruct();
        Link(GlobalObject, "kept", kept);
        CWeakRef* toKept = NewWeakRef(kept);
        Link(GlobalObject, "toKept", toKept);
        PTObjectBase* doomed = NewCollectedStruct();
        CWeakRef* toDoomed = NewWeakRef(doomed);
        Link(GlobalObject, "toDoomed", toDoomed);
        for (CWeakRef* weak : {toKept, toDoomed}) {
            const RValue read = ReadRef(weak);
            ASSERT_EQ(read.Kind(), VALUE_OBJECT);
            EXPECT_EQ(read.AsObject(), weak == toKept ? kept : doomed);
        }

        CheckedStep(0);
        const RValue keptRead = ReadRef(toKept);
        ASSERT_EQ(keptRead.Kind(), VALUE_OBJECT);
        EXPECT_EQ(keptRead.AsObject(), kept);
        EXPECT_EQ(ReadRef(toDoomed).Kind(), VALUE_UNDEFINED);
        for (const char* name : {"kept", "toKept", "toDoomed"}) Unlink(GlobalObject, name);
        CheckedStep(0);
    }
}

TEST_F(GCTest, DeadArraysAreReclaimedWhateverHoldsThem)
{
    for (CollectorThreading threading : {CollectorThreading::Off, CollectorThreading::Inline}) {
        SCOPED_TRACE(ThreadingName(threading));
        GC_RequestThreadMode(threading != CollectorThreading::Off);
        PTObjectBase* live = NewCollectedStruct();
        Link(GlobalObject, "live", live);
        live->AddString("text", "shared", MEMBER_ATTRIBUTES_DEFAULT);
        RValue* text = live->FindValueByName("text");

        // A cycle of arrays under a dead struct, the inner array made (and indexed) first, each
        // holding the text the living struct holds too.
        RefDynamicArrayOfRValue* inner = Array_Create();
        RefDynamicArrayOfRValue* outer = Array_Create();
        RValue innerValue = ObjectValueOf(inner);
        RValue outerValue = ObjectValueOf(outer);
        ArrayObject_Push(outer, &innerValue);
        ArrayObject_Push(inner, &outerValue);
        ArrayObject_Push(inner, text);
        PTObjectBase* holder = NewCollectedStruct();
        holder->AddValue("array", &outerValue, MEMBER_ATTRIBUTES_DEFAULT);
        holder->AddValue("text", text, MEMBER_ATTRIBUTES_DEFAULT);
        ASSERT_EQ(text->pRefString->m_refCount, 3);
        Probe innerProbe(inner);
        Probe holderProbe(holder);

        CheckedStep(0);
        GC_ProcessDecrefLists();
        EXPECT_FALSE(innerProbe.Alive());
        EXPECT_FALSE(holderProbe.Alive());
        EXPECT_EQ(text->pRefString->m_refCount, 1) << "every dead holder let go of the text once";
        Unlink(GlobalObject, "live");
    }
}

TEST_F(GCTest, ADeadObjectInTheWrongSlotIsReportedAndFreedWhereItWasFound)
{
    DebugConsoleCapture console;
    PTObjectBase* misplaced = NewCollectedStruct();
    const int32_t index = misplaced->m_objectSlot;
    misplaced->m_objectSlot = index + 1000;
    GCCollectStep(0);
    EXPECT_EQ(console.Text(), "Entry in wrong slot - entry = " + std::to_string(index) +
                                  ", actual = " + std::to_string(index + 1000) + "\n");
    EXPECT_EQ(ObjectTable_At(index), nullptr);
    EXPECT_EQ(HeapFault(), "");
}

TEST_F(GCTest, TheDeferralListsReportWhatTheyCannotRelease)
{
    DebugConsoleCapture console;
    RValue number;
    RValue_MakeReal(&number, 1.0);
    GCDeferralLists& lists = GCThread_Deferral();
    lists.members.releases.push_back({&number, 0});
    lists.arrays.push_back(nullptr);
    // A map slot that held an array value without an array (a saved state's missing array).
    RValue missing;
    RValue_MakeArray(&missing, nullptr);
    lists.members.values.push_back(missing);
    GC_ProcessDecrefLists();
    EXPECT_EQ(console.Text(), "Invalid rval found in decref list\nNULL array found in free list\n");
    EXPECT_EQ(number.Kind(), VALUE_UNSET);
    EXPECT_TRUE(lists.members.releases.empty() && lists.arrays.empty() && lists.members.values.empty());
}

// What the collector thread handed back is released a slice a step: on a clock already past the
// step's deadline a step stops after its minimum of releases (128, then a stride of the clock's
// reads), not after the 4,096 entries a step may pass over; the next steps go on with the rest.
TEST_F(GCTest, DeferredReleasesStopAtTheDeadline)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    constexpr size_t kReleases = 5000;
    std::vector<RValue> texts(kReleases);
    GCDeferralLists& lists = GCThread_Deferral();
    for (RValue& text : texts) {
        RValue_MakeString(&text, "a string the collector thread found dead");
        lists.members.releases.push_back({&text, 0});
    }
    GCCollectStep(-1);
    const size_t released = kReleases - lists.members.releases.size();
    EXPECT_GE(released, 128u);
    EXPECT_LE(released, 128u + 16u) << "the clock read only after the minimum of passed entries";
    for (int step = 0; step < 100 && !lists.members.releases.empty(); ++step) GCCollectStep(-1);
    EXPECT_TRUE(lists.members.releases.empty());
    for (const RValue& text : texts) EXPECT_EQ(text.Kind(), VALUE_UNSET);
}

TEST_F(GCTest, AnObjectFreedWhileQueuedLeavesTheTraversal)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    std::vector<PTObjectBase*> roots;
    for (int i = 0; i < 100; ++i) {
        roots.push_back(NewCollectedStruct());
        Link(GlobalObject, ("root" + std::to_string(i)).c_str(), roots.back());
    }
    CheckedStep();
    ASSERT_TRUE(GC_TraversalRunning());
    PTObjectBase* queued = nullptr;
    int index = 0;
    for (int i = 0; i < 100 && !queued; ++i)
        if (roots[size_t(i)]->m_flags & OBJECT_FLAG_ON_MARK_STACK) queued = roots[size_t(index = i)];
    ASSERT_NE(queued, nullptr);
    Unlink(GlobalObject, ("root" + std::to_string(index)).c_str());
    FreeObject(queued, false);
    EXPECT_FALSE(GC_IsRemembered(0, queued));
    StepUntilCollected();
}

TEST_F(GCTest, TheScriptContextObjectsAreRootsWhileARoomIsCurrent)
{
    static PTObjectBase* s_context = nullptr;
    static bool s_roomCurrent = false;
    GC_RootHooks().roomCurrent = [] { return s_roomCurrent; };
    GC_RootHooks().scriptContextObject = [](int32_t which) { return which == 1 ? s_context : nullptr; };
    for (bool roomCurrent : {true, false}) {
        SCOPED_TRACE(roomCurrent ? "room current" : "no room");
        s_roomCurrent = roomCurrent;
        s_context = NewCollectedStruct();
        Probe probe(s_context);
        CheckedStep(0);
        EXPECT_EQ(probe.Alive(), roomCurrent);
    }
    s_context = nullptr;
}

TEST_F(GCTest, StatisticsDescribeTheLastCollection)
{
    Chain("live", 5);
    for (int i = 0; i < 3; ++i) NewCollectedStruct();
    CheckedStep(0);
    const GCStats stats = GC_GetStats();
    EXPECT_EQ(stats.objectsCollected, 3);
    EXPECT_GE(stats.objectsTouched, 5);
    EXPECT_EQ(stats.generationCollected, 0);
    EXPECT_EQ(stats.gcFrame, GC_CollectionCount());
    EXPECT_EQ(stats.numGenerations, 5);
    EXPECT_GE(stats.objectsInGeneration[0], 5);
    EXPECT_EQ(stats.objectsInGeneration[4], 2 + m_scope.World().Earlier())
        << "the global object, the root container and what was there before them";
    GC_SetEnabled(false);
    CheckedStep();
    EXPECT_EQ(GC_GetStats().objectsTouched, 0) << "valid only after the step that completed a collection";
}

TEST_F(GCTest, RememberedSetsThatEmptiedOutShrinkBeforeADeeperCollection)
{
    // A reset keeps the sets' capacity: one an earlier test grew shrinks back first.
    CheckedStep(1);
    ASSERT_EQ(GC_Generation(0).m_remembered.capacity, 16u);
    for (int i = 0; i < 200; ++i) Link(GlobalObject, ("many" + std::to_string(i)).c_str(), NewCollectedStruct());
    const uint32_t grown = GC_Generation(0).m_remembered.capacity;
    ASSERT_GT(grown, 16u * 16u);
    for (int i = 0; i < 200; ++i) Unlink(GlobalObject, ("many" + std::to_string(i)).c_str());
    CheckedStep(1); // frees them, and with them their remembered entries
    EXPECT_EQ(GC_Generation(0).m_remembered.capacity, grown) << "shrinking happens before a collection";
    CheckedStep(1);
    EXPECT_EQ(GC_Generation(0).m_remembered.capacity, 16u);
}

#ifdef RUNNER_TEST_BUILD
TEST_F(GCTest, TheHeapCheckSeesAStoreThatBypassedTheBarrier)
{
    PTObjectBase* young = NewCollectedStruct();
    RValue* member = GlobalObject->FindOrCreateValueByName("bypassed");
    *member = ObjectValueOf(young);
    EXPECT_NE(GC_CheckHeap().find("not remembered"), std::string::npos);
    RValue_MakeUndefined(member);
    EXPECT_EQ(GC_CheckHeap(), "");
}
#endif

// The remembered set is read from its own table a batch at a time while the barrier enters
// objects into it (moving entries along, growing it) and freed objects leave it (moving entries
// back): none of the roots it held may be missed.
TEST_F(GCTest, RootsStayRootsWhileTheirSetChangesUnderTheTraversal)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    std::vector<std::string> names;
    std::vector<PTObjectBase*> held;
    auto hold = [&](PTObjectBase* child) {
        names.push_back("root" + std::to_string(names.size()));
        held.push_back(child);
        Link(GlobalObject, names.back().c_str(), child);
    };
    for (int i = 0; i < 3000; ++i) hold(NewCollectedStruct());
    CheckedStep();
    ASSERT_TRUE(GC_TraversalRunning());
    uint32_t seed = 7;
    for (int step = 0; step < 40 && GC_TraversalRunning(); ++step) {
        for (int k = 0; k < 60; ++k) {
            seed = seed * 1103515245u + 12345u;
            const size_t pick = (seed >> 8) % held.size();
            if (held[pick] && (seed & 1)) {
                Unlink(GlobalObject, names[pick].c_str());
                FreeObject(held[pick], false);
                held[pick] = nullptr;
            } else {
                hold(NewCollectedStruct());
            }
        }
        CheckedStep();
    }
    std::vector<Probe> probes;
    for (PTObjectBase* child : held)
        if (child) probes.emplace_back(child);
    StepUntilCollected();
    for (const Probe& probe : probes) ASSERT_TRUE(probe.Alive());
}

// A freed root whose removal moves the next root back behind the feed's cursor: that root is
// still queued.
TEST_F(GCTest, ARootMovedBehindTheFeedCursorIsStillQueued)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    // Roots in threes that share a home index in the table they will fill (at least 8192
    // entries for 2458-4915 of them), so that most sit displaced and a batch can end inside a
    // three.
    const PointerSet& set = GC_Generation(0).m_remembered;
    const uint32_t mask = std::max<uint32_t>(set.mask, 8191);
    std::vector<std::pair<PTObjectBase*, std::string>> held;
    std::vector<std::vector<PTObjectBase*>> atHome(mask + 1);
    while (held.size() < 3000) {
        PTObjectBase* object = NewCollectedStruct();
        std::vector<PTObjectBase*>& group = atHome[PointerSet_Hash(object) & mask];
        if (group.size() >= 3) continue;
        group.push_back(object);
        if (group.size() < 3) continue;
        for (PTObjectBase* root : group) {
            held.emplace_back(root, "root" + std::to_string(held.size()));
            Link(GlobalObject, held.back().second.c_str(), root);
        }
    }
    ASSERT_EQ(set.mask, mask);
    auto displaced = [&](uint32_t index) {
        const PointerSetEntry& entry = set.entries[index];
        return entry.hash != 0 && ((index - (entry.hash & set.mask)) & set.mask) != 0;
    };
    CheckedStep();
    for (int step = 0; step < 200 && !(GC_RootFeedCursor() > 0 && displaced(GC_RootFeedCursor())); ++step)
        CheckedStep();
    const uint32_t cursor = GC_RootFeedCursor();
    ASSERT_TRUE(cursor > 0 && displaced(cursor)) << "the cursor came to rest on a displaced entry";
    Probe moved(static_cast<PTObjectBase*>(set.entries[cursor].key));
    const void* behind = set.entries[cursor - 1].key;
    const auto freed = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == behind; });
    ASSERT_NE(freed, held.end());
    Unlink(GlobalObject, freed->second.c_str());
    FreeObject(freed->first, false);
    StepUntilCollected();
    EXPECT_TRUE(moved.Alive());
}

// A large member map is marked a stretch at a time; members added before its last stretch (the
// entries moving, the table growing) leave none of the others behind.
TEST_F(GCTest, ALargeMapMarkedAStretchAtATimeKeepsEveryMember)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    PTObjectBase* holder = NewCollectedStruct();
    Link(GlobalObject, "holder", holder);
    std::vector<PTObjectBase*> children;
    for (int i = 0; i < 2000; ++i) {
        children.push_back(NewCollectedStruct());
        Link(holder, ("m" + std::to_string(i)).c_str(), children.back());
    }
    CheckedStep();
    ASSERT_TRUE(GC_TraversalRunning());
    for (int step = 0; step < 3 && !(holder->m_flags & OBJECT_FLAG_ON_MARK_STACK); ++step) CheckedStep();
    ASSERT_TRUE(holder->m_flags & OBJECT_FLAG_ON_MARK_STACK) << "its map is being marked a stretch at a time";
    ASSERT_EQ(holder->m_markEpoch, ObjectTable_Birth().epoch);
    auto reached = [](const PTObjectBase* child) {
        return child->m_markEpoch == ObjectTable_Birth().epoch || (child->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    };
    ASSERT_FALSE(std::all_of(children.begin(), children.end(), reached)) << "part of the map is still to come";
    // An insertion (as a removal) moves entries: what is left of the map is visited before it.
    const std::vector<PTObjectBase*> before = children;
    for (int i = 2000; i < 4000; ++i) {
        children.push_back(NewCollectedStruct());
        Link(holder, ("m" + std::to_string(i)).c_str(), children.back());
    }
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), reached));
    EXPECT_FALSE(holder->m_flags & OBJECT_FLAG_ON_MARK_STACK) << "its stretch entry is dropped";
    std::vector<Probe> probes(children.begin(), children.end());
    StepUntilCollected();
    for (const Probe& probe : probes) ASSERT_TRUE(probe.Alive());
}

// Marking goes down several chains side by side: with fewer chains than it takes at once, as
// many, and more, each chain is followed to its end whatever its objects' member maps (a few
// members, or more than are fetched ahead), and a chain that hangs from nothing is freed.
TEST_F(GCTest, ChainsMarkedSideBySideAreFollowedToTheirEnds)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    for (int chains : {1, 15, 16, 17, 40}) {
        SCOPED_TRACE("chains " + std::to_string(chains));
        std::vector<Probe> ends;
        for (int c = 0; c < chains; ++c)
            ends.emplace_back(Chain(("chain" + std::to_string(c)).c_str(), 30, c % 3 == 0 ? 20 : c % 3));
        Probe dropped(Chain("dropped", 30, 1));
        Unlink(GlobalObject, "dropped");
        // A collection may leave objects born since the last sweep for the next one.
        for (int collection = 0; collection < 2; ++collection) {
            StepUntilCollected();
            for (const Probe& end : ends) EXPECT_TRUE(end.Alive());
        }
        EXPECT_FALSE(dropped.Alive());
        for (int c = 0; c < chains; ++c) Unlink(GlobalObject, ("chain" + std::to_string(c)).c_str());
    }
}

namespace {

// A collected object whose marking raises once it has queued its members, while raiseNext is set.
class RaisingMark final : public SelfDeletingObject {
public:
    static inline bool raiseNext = false;
    RaisingMark()
    {
        ObjectTable_Enter(this);
        m_kind = OBJECT_KIND_LIST_COUNT - 1;
    }
    bool Mark(uint32_t* bitmap, int32_t capacity) override
    {
        const bool marked = PTObjectBase::Mark(bitmap, capacity);
        if (raiseNext) {
            raiseNext = false;
            Error_RaiseMessage("mark failed");
        }
        return marked;
    }
};

// The structs a shape made, for its probes.
struct Shape {
    std::vector<Probe> reachable;
    std::vector<Probe> unreachable;
};

// Structs made, then linked from the last made to the first: each link leads to a lower table
// index than its holder's.
PTObjectBase* BackwardChain(const char* name, int n, std::vector<Probe>& probes)
{
    std::vector<PTObjectBase*> links;
    for (int i = 0; i < n; ++i) links.push_back(NewCollectedStruct());
    std::sort(links.begin(), links.end(),
              [](const PTObjectBase* a, const PTObjectBase* b) { return a->m_objectSlot > b->m_objectSlot; });
    Link(GlobalObject, name, links.front());
    for (int i = 1; i < n; ++i) Link(links[size_t(i - 1)], "next", links[size_t(i)]);
    for (PTObjectBase* link : links) probes.emplace_back(link);
    return links.back();
}

// Every way a pointer can run against the table's order, reachable from the global object and
// the same again dropped: a chain built forwards, one whose links lead back down the table, a
// cycle, a member map marked whole, a method's bound self and an array's elements.
Shape BuildShapes()
{
    Shape shape;
    for (int dropped = 0; dropped < 2; ++dropped) {
        std::vector<Probe>& probes = dropped ? shape.unreachable : shape.reachable;
        const std::string suffix = dropped ? "Dropped" : "";
        PTObjectBase* forward = Chain(("forward" + suffix).c_str(), 40, 2);
        probes.emplace_back(forward);
        PTObjectBase* last = BackwardChain(("backward" + suffix).c_str(), 40, probes);
        // The end of the backward chain holds the newest struct, and that one the oldest.
        PTObjectBase* cycleStart = NewCollectedStruct();
        Link(last, "cycle", cycleStart);
        PTObjectBase* cycleEnd = Chain(("cycle" + suffix).c_str(), 5);
        Link(cycleEnd, "next", cycleStart);
        probes.emplace_back(cycleStart);
        probes.emplace_back(cycleEnd);
        PTObjectBase* holder = NewCollectedStruct();
        Link(GlobalObject, ("holder" + suffix).c_str(), holder);
        for (int i = 0; i < 300; ++i) {
            PTObjectBase* member = NewCollectedStruct();
            Link(holder, ("m" + std::to_string(i)).c_str(), member);
            if (i % 50 == 0) probes.emplace_back(member);
        }
        CScriptRef* method = NewMethod(CountingDispose);
        PTObjectBase* self = NewCollectedStruct();
        method->m_boundSelf = ObjectValueOf(self);
        Link(GlobalObject, ("method" + suffix).c_str(), method);
        probes.emplace_back(self);
        RefDynamicArrayOfRValue* array = Array_Create();
        PTObjectBase* element = NewCollectedStruct();
        RValue elementValue = ObjectValueOf(element);
        ArrayObject_Push(array, &elementValue);
        RValue arrayValue = ObjectValueOf(array);
        GlobalObject->AddValue(("array" + suffix).c_str(), &arrayValue, MEMBER_ATTRIBUTES_DEFAULT);
        probes.emplace_back(element);
        if (dropped)
            for (const char* name : {"forward", "backward", "cycle", "holder", "method", "array"})
                Unlink(GlobalObject, (name + suffix).c_str());
    }
    return shape;
}

} // namespace

// A complete collection takes the objects it queues in table order: whichever way the pointers
// run against that order, what is reachable stays, what is not goes, in one collection and the
// next, with and without the collector thread.
TEST(GCTableOrderTest, ACompleteCollectionKeepsWhatIsReachableWhicheverWayPointersRun)
{
    for (CollectorThreading threading : {CollectorThreading::Off, CollectorThreading::Inline}) {
        SCOPED_TRACE(ThreadingName(threading));
        CollectorTestScope scope(threading);
        const Shape shape = BuildShapes();
        for (int collection = 0; collection < 2; ++collection) {
            CheckedStep(4);
            GC_ProcessDecrefLists();
            for (const Probe& probe : shape.reachable) ASSERT_TRUE(probe.Alive()) << "collection " << collection;
            for (const Probe& probe : shape.unreachable) ASSERT_FALSE(probe.Alive()) << "collection " << collection;
        }
    }
}

// A raise out of a marking in table order leaves nothing waiting unseen: the objects it had
// queued by index are on the stack, so the collection that goes on marks them.
TEST_F(GCTest, ARaiseInACompleteCollectionsMarkingLosesNoQueuedObject)
{
    // Below every chain in the table, so that it is marked while the chains wait.
    auto* raising = new RaisingMark();
    Link(GlobalObject, "raising", raising);
    std::vector<Probe> probes;
    for (int c = 0; c < 4; ++c)
        probes.emplace_back(Chain(("chain" + std::to_string(c)).c_str(), 30, 0, raising->m_objectSlot));
    RaisingMark::raiseNext = true;
    EXPECT_THROW(GCCollectStep(4), RuntimeError);
    EXPECT_FALSE(RaisingMark::raiseNext) << "the raising object was marked";
    StepUntilCollected();
    EXPECT_EQ(HeapFault(), "");
    for (const Probe& probe : probes) EXPECT_TRUE(probe.Alive());
    StepUntilCollected();
    for (const Probe& probe : probes) EXPECT_TRUE(probe.Alive());
}

// A collection of depth 2 or more enters the young remembered set into the next one a slice a
// step before it sweeps. Young objects stored into an old one meanwhile must end in the merged
// set (and in the promoted generation's set afterwards), and objects freed directly must leave
// both sets, or the merged one would keep pointers to freed memory.
TEST_F(GCTest, RememberedSetsStaySoundWhileAMergeSpansSteps)
{
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    const auto linkNew = [](const std::string& name) {
        PTObjectBase* object = NewCollectedStruct();
        Link(GlobalObject, name.c_str(), object);
        return object;
    };
    // 600 promoted to generation 2, 500 to generation 1, then 450 young: whether the next deep
    // collection is of depth 2 or 3, the smaller of the two sets it merges has hundreds of
    // entries, entered into the other a slice a step (and takes the new ones below without
    // growing, which would start the merge again from the beginning).
    for (int i = 0; i < 600; ++i) linkNew("oldest" + std::to_string(i));
    CheckedStep(3);
    CheckedStep(3);
    // Each older one holds another of its generation, which no set holds yet.
    std::vector<PTObjectBase*> held;
    for (int i = 0; i < 500; ++i) {
        held.push_back(NewCollectedStruct());
        Link(linkNew("older" + std::to_string(i)), "next", held.back());
    }
    CheckedStep(3);
    std::vector<PTObjectBase*> young;
    for (int i = 0; i < 450; ++i) young.push_back(linkNew("young" + std::to_string(i)));
    while (GC_TraversalRunning() || GC_TargetGeneration() < 2) CheckedStep();
    int steps = 0;
    while (!GC_MergingRememberedSets() && steps++ < 1000) CheckedStep();
    // Well into the merge, so that new entries land on both sides of its cursor.
    for (int i = 0; i < 2; ++i) CheckedStep();
    ASSERT_TRUE(GC_MergingRememberedSets()) << "the merge spans steps";
    ASSERT_FALSE(ObjectTable_PassRunning()) << "the sweep has not begun";

    // New entries for the set being entered, whichever it is: young objects (depth 2) and
    // objects of generation 1 (depth 3) stored into the global object.
    std::vector<PTObjectBase*> stored;
    std::vector<Probe> storedProbes;
    for (int i = 0; i < 50; ++i) {
        stored.push_back(linkNew("stored" + std::to_string(i)));
        storedProbes.emplace_back(stored.back());
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(held[size_t(i)]->m_generation, 1);
        Link(GlobalObject, ("held" + std::to_string(i)).c_str(), held[size_t(i)]);
    }
    for (int i = 0; i < 450; i += 15) {
        Unlink(GlobalObject, ("young" + std::to_string(i)).c_str());
        FreeObject(young[size_t(i)], false);
        for (int32_t g = 0; g < GC_GENERATIONS; ++g)
            EXPECT_FALSE(GC_IsRemembered(g, young[size_t(i)])) << "generation " << g;
    }

    const int32_t collections = GC_CollectionCount();
    while (GC_CollectionCount() == collections) CheckedStep();
    for (size_t i = 0; i < stored.size(); ++i) {
        ASSERT_TRUE(storedProbes[i].Alive());
        EXPECT_EQ(stored[i]->m_generation, 1) << "promoted with the survivors";
        EXPECT_TRUE(GC_IsRemembered(1, stored[i])) << "stored " << i;
    }
    for (int i = 0; i < 50; ++i) {
        PTObjectBase* object = held[size_t(i)];
        EXPECT_TRUE(GC_IsRemembered(object->m_generation, object)) << "held " << i;
    }
    for (int i = 0; i < 450; i += 15)
        for (int32_t g = 0; g < GC_GENERATIONS; ++g) EXPECT_FALSE(GC_IsRemembered(g, young[size_t(i)]));
    StepUntilCollected();
    for (const Probe& probe : storedProbes) EXPECT_TRUE(probe.Alive());
    EXPECT_EQ(HeapFault(), "");
}
