// The collector's pacing: a program that makes objects faster than steps of the target's length
// can free them still has a table within a small multiple of what it keeps alive, and every step
// stays inside the limit the pacing may stretch it to.
#include "core/GC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GCTestSupport.h"
#include "core/ObjectTable.h"
#include "core/VariableNames.h"
#include "platform/FakeClock.h"

namespace {

// A microsecond a clock read: a step's fake time counts its clock reads, one every few units of
// work, so the target of 100 us is a fixed amount of work.
constexpr int64_t kReadStep = 1;
constexpr int64_t kTarget = 100;
// The most a step may take when it owes work, with the two strides a step may overrun its aim by.
constexpr int64_t kPacedLimit = 4 * kTarget + 8;

// A collector world on a clock that moves a microsecond a read, the target set, and a live chain
// of the given length under the global object.
struct PacedWorld {
    PacedWorld(int live, CollectorThreading threading = CollectorThreading::Off) : scope(threading)
    {
        GC_SetTargetFrameTime(kTarget);
        HangChain(GlobalObject, "chain", live);
    }
    // What the table may hold besides the world's own objects.
    int32_t Earlier() const { return scope.World().Earlier(); }

    CollectorTestScope scope;
    FakeClock clock{1'000'000, kReadStep};
    ScopedClockSource source{clock};
};

struct Churn {
    int32_t mostInTable = 0;
    int64_t longestStep = 0;
    int32_t collections = 0;
};

// frames frames of perFrame garbage structs each, with the frame's step; what the table and the
// steps came to.
Churn RunChurn(FakeClock& clock, int frames, int perFrame)
{
    Churn churn;
    const int32_t before = GC_CollectionCount();
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < perFrame; ++i) NewCollectedStruct();
        churn.mostInTable = std::max(churn.mostInTable, ObjectTable_LiveCount());
        const int64_t start = clock.Peek();
        GCCollectStep(-1);
        churn.longestStep = std::max(churn.longestStep, clock.Peek() - start);
    }
    churn.collections = GC_CollectionCount() - before;
    return churn;
}

// Young structs held by old ones fill the young generation's remembered set; dropped, they leave it
// large and empty.
void GrowAndEmptyTheYoungRememberedSet()
{
    std::vector<PTObjectBase*> holders;
    GC_SetAllocGeneration(3);
    for (int i = 0; i < 20'000; ++i) holders.push_back(NewCollectedStruct());
    GC_SetAllocGeneration(0);
    for (PTObjectBase* holder : holders) holder->AddObject("young", NewCollectedStruct(), MEMBER_ATTRIBUTES_DEFAULT);
    GCCollectStep(0);
    for (PTObjectBase* holder : holders) holder->AddReal("young", 0, MEMBER_ATTRIBUTES_DEFAULT);
}

TEST(GCPacingTest, ReclamationKeepsUpWithAllocationThatOutrunsTheTarget)
{
    // 2,000 births a frame need some 6,000 units of work a frame (each is swept once, and the
    // deep collections mark the chain as well); a step of the target does about 1,600, and one
    // that owes work at most four times that. With thread mode off, once a member named "dispose"
    // exists (anywhere, ever: names stay for the process, and earlier tests make that one), each
    // collection also scans its dead for that member, a unit each: at 2,000 births a frame that is
    // more than steps may do, so that case makes 1,000 a frame, still past what the target does.
    struct Case {
        CollectorThreading threading;
        int perFrame;
    };
    const Case cases[] = {{CollectorThreading::Off, 1000}, {CollectorThreading::Inline, 2000}};
    Code_Variable_FindOrAdd("dispose");
    for (const auto& [threading, perFrame] : cases) {
        SCOPED_TRACE(ThreadingName(threading));
        constexpr int kLive = 2000;
        PacedWorld world(kLive, threading);
        const Churn churn = RunChurn(world.clock, 1500, perFrame);
        EXPECT_GT(churn.collections, 20);
        // The live chain, what the collection under way may not free (born during it, up to
        // about the pacing's floor of 8,192 births), and the last collection's leftovers.
        EXPECT_LE(churn.mostInTable, world.Earlier() + kLive + 3 * 8192) << 1500 * perFrame << " structs made";
        EXPECT_LE(churn.longestStep, kPacedLimit);
        EXPECT_EQ(HeapFault(), "");
    }
}

TEST(GCPacingTest, StepsOfAProgramThatMakesFewObjectsKeepToTheTarget)
{
    PacedWorld world(20'000);
    // Making the chain was allocation faster than the target can follow: the first collections
    // are paced to it.
    const Churn start = RunChurn(world.clock, 100, 20);
    EXPECT_LE(start.longestStep, kPacedLimit);
    const Churn churn = RunChurn(world.clock, 400, 20);
    EXPECT_GT(churn.collections, 0);
    // The target and the strides a step may overrun its aim by.
    EXPECT_LE(churn.longestStep, kTarget + 8);
    EXPECT_EQ(HeapFault(), "");
}

// A remembered set that grew and emptied keeps its table, which a merge reads whole: a step that
// owed a few units of work, meeting only its empty entries, ran on to the paced limit.
TEST(GCPacingTest, StepsThatOweLittleKeepToTheTargetAcrossAnEmptiedRememberedSet)
{
    PacedWorld world(2000);
    GrowAndEmptyTheYoungRememberedSet();
    RunChurn(world.clock, 100, 20);
    const Churn churn = RunChurn(world.clock, 400, 20);
    EXPECT_GT(churn.collections, 0);
    EXPECT_LE(churn.longestStep, kTarget + 8);
    EXPECT_EQ(HeapFault(), "");
}

// A reset collector (a game restarted) starts with remembered sets of the first size: one that kept
// the large empty table of a set from before the reset read it whole at every merge, work its
// collections' pacing does not count, and reclamation fell behind allocation.
TEST(GCPacingTest, AResetCollectorKeepsNoEmptiedRememberedSetFromBefore)
{
    {
        PacedWorld before(2000);
        GrowAndEmptyTheYoungRememberedSet();
    }
    constexpr int kLive = 2000;
    PacedWorld world(kLive);
    Code_Variable_FindOrAdd("dispose");
    const Churn churn = RunChurn(world.clock, 1500, 1000);
    EXPECT_LE(churn.mostInTable, world.Earlier() + kLive + 3 * 8192);
    EXPECT_EQ(HeapFault(), "");
}

TEST(GCPacingTest, ABacklogOfBirthsIsCollectedWithoutAStepPastTheLimit)
{
    PacedWorld world(2000);
    GC_SetEnabled(false);
    for (int i = 0; i < 30'000; ++i) NewCollectedStruct();
    GC_SetEnabled(true);
    // The births are owed, but no step takes more than the limit for them.
    const Churn churn = RunChurn(world.clock, 300, 0);
    EXPECT_LE(churn.longestStep, kPacedLimit);
    EXPECT_LE(ObjectTable_LiveCount(), world.Earlier() + 2000 + 8192) << "the backlog was collected";
    EXPECT_EQ(HeapFault(), "");
}

} // namespace
