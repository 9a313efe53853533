#include "core/GCThread.h"

#include <gtest/gtest.h>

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
#endif
