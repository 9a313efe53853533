#include "core/GCThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "GCTestSupport.h"
#include "core/Array.h"

namespace {

class GCThreadTest : public ::testing::TestWithParam<CollectorThreading> {
protected:
    CollectorTestScope m_scope{GetParam()};
};

} // namespace

TEST(GCThreadPacing, TheWindowIsAtMostOneFrameAndFortyMilliseconds)
{
    struct Case {
        double fps;
        int64_t elapsed;
        bool hasWork;
        int64_t budget;
        int64_t window;
    };
    const Case cases[] = {
        {60.0, 5'000, true, 16'666, 5'000},     // working: the time since the last look
        {60.0, 5'000, false, 16'666, 16'666},   // idle: a whole frame
        {60.0, 90'000, true, 16'666, 16'666},   // never more than a frame
        {1.5, 5'000, false, 1'000'000, 40'000}, // below 2 fps the frame is a second; capped
        {0.0, 5'000, false, 1'000'000, 40'000}, // no frame rate yet: the slowest
        {1000.0, 50'000, true, 1'000, 1'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps, " << c.elapsed << " us elapsed");
        const int64_t budget = GCThread_FrameBudget(c.fps);
        EXPECT_EQ(budget, c.budget);
        EXPECT_EQ(GCThread_Window(budget, c.elapsed, c.hasWork), c.window);
    }
}

TEST(GCThreadPacing, TheSleepFollowsTheFreeTimeSlowlyAndDropsAtOnce)
{
    struct Case {
        int64_t remaining;
        int64_t sleep;
    };
    // The first sleep is 0; then 2 % of the gap per turn; 70 % of what is left when that is
    // less than the last sleep; never negative.
    const Case turns[] = {{10'000, 0}, {10'000, 200}, {10'000, 396}, {300, 210}, {-50, 0}};
    int64_t sleep = 0;
    bool first = true;
    for (const Case& turn : turns) {
        sleep = GCThread_NextSleep(sleep, turn.remaining, first);
        first = false;
        EXPECT_EQ(sleep, turn.sleep) << "remaining " << turn.remaining;
    }
}

TEST(GCThreadPacing, TheThreadPollsOnlyWhileBatchesComeFastAndAnotherProcessorIsThere)
{
    struct Case {
        int64_t batchInterval;
        unsigned processors;
        int64_t poll;
    };
    const Case cases[] = {
        {150, 16, 250},     // an unpaced loop: a frame is a fraction of a millisecond
        {999, 2, 250},      // two processors are enough
        {1'000, 16, 0},     // a millisecond apart: the wake is cheap beside that
        {16'666, 16, 0},    // a game at 60 frames a second
        {INT64_MAX, 16, 0}, // the first batch
        {150, 1, 0},        // one processor: polling would take the main thread's time
        {150, 0, 0},        // the count unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(GCThread_PollTime(c.batchInterval, c.processors), c.poll)
            << c.batchInterval << " us apart on " << c.processors << " processors";
}

TEST_P(GCThreadTest, BatchesAreHandedOverOnlyInThreadMode)
{
    std::vector<Probe> garbage;
    for (int i = 0; i < 10; ++i) garbage.emplace_back(NewCollectedStruct());
    const int32_t requested = GCThread_Requested();
    CheckedStep(0);
    for (const Probe& probe : garbage) EXPECT_FALSE(probe.Alive());
    if (GetParam() == CollectorThreading::Off)
        EXPECT_EQ(GCThread_Requested(), requested);
    else
        EXPECT_EQ(GCThread_Requested(), requested + 1);
    GC_ProcessDecrefLists();
    EXPECT_EQ(GCThread_Done(), GCThread_Requested());
}

TEST_P(GCThreadTest, NoStringOrArrayCountChangesOnTheCollectorThread)
{
    PTObjectBase* live = NewCollectedStruct();
    live->AddString("text", "shared", MEMBER_ATTRIBUTES_DEFAULT);
    GlobalObject->AddObject("live", live, MEMBER_ATTRIBUTES_DEFAULT);
    RValue* text = live->FindValueByName("text");
    RefDynamicArrayOfRValue* sharedArray = Array_Create();
    RValue sharedValue = ObjectValueOf(sharedArray);
    live->AddValue("array", &sharedValue, MEMBER_ATTRIBUTES_DEFAULT);
    for (int i = 0; i < 50; ++i) {
        PTObjectBase* dead = AllocObject(2, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
        dead->AddValue("text", text, MEMBER_ATTRIBUTES_DEFAULT);
        dead->AddValue("array", &sharedValue, MEMBER_ATTRIBUTES_DEFAULT);
        RValue_Assign(&dead->m_slots[0], text);
        RefDynamicArrayOfRValue* deadArray = Array_Create();
        ArrayObject_Push(deadArray, text);
        ArrayObject_Push(deadArray, &sharedValue);
        RValue deadArrayValue = ObjectValueOf(deadArray);
        GCParentScope parent(dead);
        RValue_Assign(&dead->m_slots[1], &deadArrayValue);
    }
    ASSERT_EQ(text->pRefString->m_refCount, 1 + 50 * 3);
    GCCollect();
    EXPECT_EQ(text->pRefString->m_refCount, 1);
    EXPECT_EQ(sharedArray->m_refCount, 2) << "its creation and the living struct";
    EXPECT_EQ(GCThread_Done(), GCThread_Requested());
}

TEST_P(GCThreadTest, OnlyAMainThreadSweepParksTheDeadStructs)
{
    // Parked structs would be handed out before any pool element, apart from the members made
    // beside them: the collector thread gives their memory back to the pools instead.
    ProcessDeferredDeletes(nullptr, nullptr);
    std::vector<PTObjectBase*> garbage;
    for (int i = 0; i < 10; ++i) {
        garbage.push_back(NewCollectedStruct());
        garbage.back()->AddReal("member", i, MEMBER_ATTRIBUTES_DEFAULT);
    }
    GCCollect();
    int parked = 0;
    for (PTObjectBase* object = ObjectTable_FreeListHead(OBJECT_KIND_STRUCT); object; object = object->m_next)
        parked += int(std::count(garbage.begin(), garbage.end(), object));
    EXPECT_EQ(parked, GetParam() == CollectorThreading::Off ? 10 : 0);
    EXPECT_EQ(GCThread_Done(), GCThread_Requested());
}

INSTANTIATE_TEST_SUITE_P(Threading, GCThreadTest,
                         ::testing::Values(CollectorThreading::Off, CollectorThreading::Inline,
                                           CollectorThreading::Thread),
                         [](const ::testing::TestParamInfo<CollectorThreading>& info) {
                             switch (info.param) {
                             case CollectorThreading::Off:
                                 return "Off";
                             case CollectorThreading::Inline:
                                 return "Inline";
                             case CollectorThreading::Thread:
                                 return "Thread";
                             }
                             return "Unknown";
                         });

#ifdef RUNNER_TEST_BUILD
namespace {

void WaitForThread()
{
    while (GCThread_Done() < GCThread_Requested()) std::this_thread::yield();
}

} // namespace

TEST(GCThreadBusyTest, ANonForcedCollectionWaitsForTheThreadBeforeItSweeps)
{
    CollectorTestScope scope(CollectorThreading::Thread);
    GCThread_HoldForTests(true);
    Probe first(NewCollectedStruct());
    CheckedStep(0);
    EXPECT_FALSE(first.Alive());
    ASSERT_EQ(GCThread_Done() + 1, GCThread_Requested()) << "the batch waits for the held thread";

    Probe second(NewCollectedStruct());
    for (int frame = 0; frame < 5; ++frame) CheckedStep();
    EXPECT_TRUE(GC_TraversalRunning()) << "the traversal is complete but the sweep must wait";
    EXPECT_TRUE(second.Alive());

    GCThread_HoldForTests(false);
    WaitForThread();
    CheckedStep();
    EXPECT_FALSE(GC_TraversalRunning());
    EXPECT_FALSE(second.Alive());
}

// A step whose budget outlasts the thread's batch waits for it and sweeps in the same step,
// instead of leaving the collection to a later frame (whose garbage would join the next batch).
TEST(GCThreadBusyTest, AStepWithBudgetLeftWaitsForTheThreadAndSweeps)
{
    CollectorTestScope scope(CollectorThreading::Thread);
    GCThread_HoldForTests(true);
    Probe first(NewCollectedStruct());
    CheckedStep(0);
    ASSERT_EQ(GCThread_Done() + 1, GCThread_Requested()) << "the batch waits for the held thread";
    const int32_t requested = GCThread_Requested();

    struct BudgetScope {
        int64_t saved = GC_TargetFrameTime();
        ~BudgetScope() { GC_SetTargetFrameTime(saved); }
    } budget;
    GC_SetTargetFrameTime(10'000'000); // ten seconds a step: only the thread can end the wait
    Probe second(NewCollectedStruct());
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        GCThread_HoldForTests(false);
    });
    CheckedStep();
    release.join();
    EXPECT_FALSE(GC_TraversalRunning()) << "the step waited for the thread, then swept";
    EXPECT_FALSE(second.Alive());
    EXPECT_EQ(GCThread_Requested(), requested + 1) << "and handed its own batch over";
    WaitForThread();
}

// The thread's pacing may have it sleep for most of a frame (28 ms with no frame rate known);
// a batch handed over meanwhile is freed at once, not when the sleep ends. The stop wakes it too.
TEST(GCThreadWakeTest, AHandOverWakesTheSleepingThread)
{
    struct SleepScope {
        SleepScope() { GCThread_SetSleepForTests(int64_t(600) * 1'000'000); }
        ~SleepScope() { GCThread_SetSleepForTests(-1); }
    } sleep;
    CollectorTestScope scope(CollectorThreading::Thread);
    // Past its first iteration, which never sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Probe garbage(NewCollectedStruct());
    CheckedStep(0);
    EXPECT_FALSE(garbage.Alive());
    const auto start = std::chrono::steady_clock::now();
    while (GCThread_Done() < GCThread_Requested() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(GCThread_Done(), GCThread_Requested()) << "the batch waited out the ten-minute sleep";
}
#endif
