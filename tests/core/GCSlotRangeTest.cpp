// The generations' slot ranges across collections that do not compact: the sweep narrows the
// range of each generation it covers to where its survivors (and objects born meanwhile) sit.
#include "core/GC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GCTestSupport.h"
#include "core/ObjectTable.h"
#include "platform/FakeClock.h"

namespace {

// Each clock read moves on by a millisecond: every non-forced step stops as early as it may.
constexpr int64_t kSlowestReadStep = 1000;

struct Span {
    int32_t lo = INT32_MAX;
    int32_t hi = -1;
    void Add(int32_t index)
    {
        lo = std::min(lo, index);
        hi = std::max(hi, index);
    }
};

// A holder hung from the global object with a chain of 300 young structs under it.
PTObjectBase* HangHolderWithChain()
{
    PTObjectBase* holder = NewCollectedStruct();
    GlobalObject->AddObject("holder", holder, MEMBER_ATTRIBUTES_DEFAULT);
    HangChain(holder, "next", 300);
    return holder;
}

// Steps until no collection runs and the next one reaches generation 2, so that it compacts.
void StepUntilACompactingCollectionIsNext()
{
    while (GC_TraversalRunning() || GC_TargetGeneration() < 2) CheckedStep();
}

TEST(GCSlotRangeTest, AYoungCollectionNarrowsTheRangeToItsSurvivors)
{
    struct Case {
        const char* name;
        int kept;  // young structs kept, chained from the global object
        int every; // one kept after this many garbage structs
    };
    const Case cases[] = {
        {"nothing kept", 0, 1},
        {"one kept among garbage", 1, 150},
        {"a few kept far apart", 3, 90},
        {"a run of 96 kept (whole words of marked objects)", 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectorTestScope scope;
        // Young objects from before the case (none unless the process made some) survive too.
        Span kept;
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
            if (const PTObjectBase* object = ObjectTable_At(i); object && object->m_generation == 0) kept.Add(i);
        const bool earlierYoung = kept.hi >= 0;
        std::vector<PTObjectBase*> garbageBefore;
        for (int i = 0; i < 100; ++i) garbageBefore.push_back(NewCollectedStruct());
        Span all;
        for (PTObjectBase* object : garbageBefore) all.Add(object->m_objectSlot);
        PTObjectBase* holder = GlobalObject;
        for (int k = 0; k < c.kept; ++k) {
            for (int g = 0; g < c.every; ++g) all.Add(NewCollectedStruct()->m_objectSlot);
            PTObjectBase* object = NewCollectedStruct();
            holder->AddObject(holder == GlobalObject ? "kept" : "next", object, MEMBER_ATTRIBUTES_DEFAULT);
            holder = object;
            kept.Add(object->m_objectSlot);
            all.Add(object->m_objectSlot);
        }
        for (int i = 0; i < 100; ++i) all.Add(NewCollectedStruct()->m_objectSlot);
        const GenerationSlotRange before = ObjectTable_GenerationRange(0);
        ASSERT_LE(before.lo, all.lo);
        ASSERT_GE(before.hi, all.hi);

        CheckedStep(0);
        const GenerationSlotRange after = ObjectTable_GenerationRange(0);
        if (c.kept == 0 && !earlierYoung) {
            EXPECT_GT(after.lo, after.hi) << "no young object is left";
            continue;
        }
        EXPECT_LE(after.lo, kept.lo);
        EXPECT_GE(after.hi, kept.hi);
        // Words of marked objects are not read one by one: the range may reach to their edges.
        EXPECT_GE(after.lo, kept.lo & ~31) << "garbage below the survivors left the range";
        EXPECT_LE(after.hi, kept.hi | 31) << "garbage above the survivors left the range";
    }
}

TEST(GCSlotRangeTest, ObjectsBornDuringACollectionStayInTheirRangeAndAreFreedByTheNext)
{
    for (const bool duringSweep : {false, true}) {
        SCOPED_TRACE(duringSweep ? "born while it sweeps" : "born while it marks");
        CollectorTestScope scope;
        FakeClock clock(1'000'000, kSlowestReadStep);
        ScopedClockSource source(clock);
        HangChain(GlobalObject, "chain", 300);
        for (int i = 0; i < 300; ++i) NewCollectedStruct();

        // Outside the range being swept, so they survive it; the range they are in must still be
        // their generation's once the sweep has narrowed it.
        CheckedStep();
        ASSERT_TRUE(GC_TraversalRunning()) << "300 objects take more than one step at this pace";
        std::vector<Probe> newborns;
        const int32_t collections = GC_CollectionCount();
        while (GC_CollectionCount() == collections) {
            if (ObjectTable_PassRunning() == duringSweep) newborns.emplace_back(NewCollectedStruct());
            CheckedStep();
        }
        ASSERT_FALSE(newborns.empty());
        const GenerationSlotRange range = ObjectTable_GenerationRange(0);
        for (const Probe& probe : newborns) {
            ASSERT_TRUE(probe.Alive());
            const int32_t slot = probe.Target()->m_objectSlot;
            EXPECT_TRUE(slot >= range.lo && slot <= range.hi) << "born at " << slot << ", outside its generation's range";
        }
        StepUntilCollected();
        for (const Probe& probe : newborns) EXPECT_FALSE(probe.Alive()) << "the next collection covers them";
    }
}

// Survivors and garbage with runs of empty entries between them, shorter than, as long as and
// longer than what the sweep passes in one go; at the slowest pace the young sweep's steps end
// inside those runs. Every piece of garbage is freed and every survivor kept, whether the
// collection only sweeps or also compacts.
TEST(GCSlotRangeTest, TheSweepPassesRunsOfEmptyEntriesAndMissesNoObject)
{
    const int32_t runs[] = {0, 1, 511, 512, 513, 1500, 3, 2000, 0};
    constexpr int kRepeats = 3;
    for (const int32_t depth : {0, 2}) {
        SCOPED_TRACE(depth == 0 ? "young collection, slowest pace" : "compacting collection");
        CollectorTestScope scope;
        FakeClock clock(1'000'000, kSlowestReadStep);
        ScopedClockSource source(clock);
        int32_t needed = 0;
        for (const int32_t run : runs) needed += run + 2;
        std::vector<PTObjectBase*> made;
        for (int32_t i = 0; i < needed * kRepeats; ++i) made.push_back(NewCollectedStruct());
        std::sort(made.begin(), made.end(),
                  [](const PTObjectBase* a, const PTObjectBase* b) { return a->m_objectSlot < b->m_objectSlot; });

        // In slot order: a survivor, a struct that becomes garbage later, then a run of fillers,
        // which the first collection frees to leave the run empty. Both chains hang from a young
        // holder: a young object stored into an old one stays a root until it is promoted.
        PTObjectBase* holder = NewCollectedStruct();
        GlobalObject->AddObject("holder", holder, MEMBER_ATTRIBUTES_DEFAULT);
        PTObjectBase* kept = holder;
        PTObjectBase* doomed = holder;
        std::vector<PTObjectBase*> survivors;
        int32_t garbage = 0;
        size_t at = 0;
        for (int r = 0; r < kRepeats; ++r) {
            for (const int32_t run : runs) {
                kept->AddObject(kept == holder ? "kept" : "next", made[at], MEMBER_ATTRIBUTES_DEFAULT);
                kept = made[at++];
                survivors.push_back(kept);
                doomed->AddObject(doomed == holder ? "doomed" : "next", made[at], MEMBER_ATTRIBUTES_DEFAULT);
                doomed = made[at++];
                ++garbage;
                at += size_t(run);
            }
        }
        CheckedStep(0);
        RValue_MakeUndefined(holder->FindValueByName("doomed"));

        const int32_t live = ObjectTable_LiveCount();
        if (depth == 0) {
            ASSERT_EQ(GC_TargetGeneration(), 0);
            EXPECT_GT(StepUntilCollected(), 2) << "steps end inside the runs";
        } else {
            CheckedStep(depth);
        }
        EXPECT_EQ(ObjectTable_LiveCount(), live - garbage);
        for (const PTObjectBase* survivor : survivors)
            ASSERT_EQ(ObjectTable_At(survivor->m_objectSlot), survivor) << "a survivor left the table";
    }
}

// Objects born while a compacting collection sweeps may take the entries it has just freed,
// inside its range; it neither promotes nor moves them, a held one survives the collections
// after it and an unheld one dies in the next.
TEST(GCSlotRangeTest, ObjectsBornWhileACompactingSweepRunsMayTakeItsFreedEntries)
{
    CollectorTestScope scope;
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    PTObjectBase* holder = HangHolderWithChain();
    StepUntilACompactingCollectionIsNext();
    ASSERT_EQ(holder->m_generation, 0);
    int32_t highest = 0;
    for (int i = 0; i < 300; ++i) highest = std::max(highest, NewCollectedStruct()->m_objectSlot);
    CheckedStep();
    ASSERT_TRUE(GC_TraversalRunning()) << "the compacting collection spans steps";
    std::vector<Probe> held;
    std::vector<Probe> unheld;
    const int32_t collections = GC_CollectionCount();
    while (GC_CollectionCount() == collections) {
        if (ObjectTable_PassRunning()) {
            PTObjectBase* kept = NewCollectedStruct();
            holder->AddObject(("born" + std::to_string(held.size())).c_str(), kept, MEMBER_ATTRIBUTES_DEFAULT);
            held.emplace_back(kept);
            unheld.emplace_back(NewCollectedStruct());
        }
        CheckedStep();
    }
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(holder->m_generation, 1) << "the survivors were promoted";
    bool inside = false;
    for (const Probe& probe : held) {
        ASSERT_TRUE(probe.Alive());
        EXPECT_EQ(probe.Target()->m_generation, 0) << "born during the sweep, not promoted by it";
        inside = inside || probe.Target()->m_objectSlot < highest;
    }
    EXPECT_TRUE(inside) << "no birth took an entry the sweep had freed";
    for (const Probe& probe : unheld) EXPECT_TRUE(probe.Alive());
    StepUntilCollected();
    StepUntilCollected();
    for (const Probe& probe : held) EXPECT_TRUE(probe.Alive());
    for (const Probe& probe : unheld) EXPECT_FALSE(probe.Alive());
}

// A survivor freed ahead of a compacting sweep gives its entry back at once. The object born into
// that entry was never marked, so the sweep must not settle it as the survivor marked there: it
// stays young and is kept only while held.
TEST(GCSlotRangeTest, AnObjectBornIntoTheEntryOfAFreedSurvivorIsNotPromoted)
{
    CollectorTestScope scope;
    FakeClock clock(1'000'000, kSlowestReadStep);
    ScopedClockSource source(clock);
    PTObjectBase* holder = HangHolderWithChain();
    PTObjectBase* survivor = NewCollectedStruct();
    holder->AddObject("survivor", survivor, MEMBER_ATTRIBUTES_DEFAULT);
    StepUntilACompactingCollectionIsNext();
    for (int i = 0; i < 300; ++i) NewCollectedStruct();
    while (!ObjectTable_PassRunning()) CheckedStep();
    ASSERT_EQ(survivor->m_generation, 0) << "the sweep has not settled the survivor yet";
    const int32_t entry = survivor->m_objectSlot;
    holder->AddReal("survivor", 0, MEMBER_ATTRIBUTES_DEFAULT);
    FreeObject(survivor, false);
    PTObjectBase* born = NewCollectedStruct();
    ASSERT_EQ(born->m_objectSlot, entry) << "the birth takes the entry just given back";
    holder->AddObject("born", born, MEMBER_ATTRIBUTES_DEFAULT);
    const Probe probe(born);
    const int32_t collections = GC_CollectionCount();
    while (GC_CollectionCount() == collections) CheckedStep();
    EXPECT_EQ(holder->m_generation, 1) << "the survivors were promoted";
    ASSERT_TRUE(probe.Alive());
    EXPECT_EQ(born->m_generation, 0);
    holder->AddReal("born", 0, MEMBER_ATTRIBUTES_DEFAULT);
    StepUntilCollected();
    EXPECT_FALSE(probe.Alive());
}

// A program that keeps making garbage while every collection spans several steps: the objects
// born during each collection must not push the young generation up the table for ever. Kept out
// of the range being marked, they sat above it, the next collection's range reached up to them,
// the births of that one went higher still, and the table grew with everything ever made.
TEST(GCSlotRangeTest, GarbageMadeWhileCollectionsSpanStepsKeepsTheTableSmall)
{
    for (const CollectorThreading threading : {CollectorThreading::Off, CollectorThreading::Inline}) {
        SCOPED_TRACE(ThreadingName(threading));
        CollectorTestScope scope(threading);
        FakeClock clock(1'000'000, kSlowestReadStep);
        ScopedClockSource source(clock);
        constexpr int kPerFrame = 30;
        constexpr int kFrames = 20'000;
        // A live chain that every collection marks, so that each one spans a few steps.
        HangChain(GlobalObject, "chain", 300);
        const int32_t capacityBefore = ObjectTable_Capacity();
        int32_t mostLive = 0;
        const int32_t collections = GC_CollectionCount();
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int i = 0; i < kPerFrame; ++i) NewCollectedStruct();
            GCCollectStep(-1);
            mostLive = std::max(mostLive, ObjectTable_LiveCount());
        }
        const int32_t completed = GC_CollectionCount() - collections;
        ASSERT_LT(completed, kFrames / 2) << "collections span steps";
        ASSERT_GT(completed, 50) << "and keep completing";
        EXPECT_LE(ObjectTable_Capacity(), std::max(capacityBefore, 4 * mostLive))
            << kFrames * kPerFrame << " structs made, at most " << mostLive << " in the table at once";
        EXPECT_EQ(HeapFault(), "");
    }
}

} // namespace
