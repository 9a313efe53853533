#include "runner/shell/MainLoop.h"

#include <gtest/gtest.h>

#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "platform/FakeClock.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/RoomRequest.h"

namespace {

TEST(FramePacing, BudgetIsTheFrameLessTheWorkWithinOneSecond)
{
    struct Case {
        const char* name;
        int32_t rate;
        int64_t work;
        int64_t budget;
    } cases[] = {
        {"rate 60, work 5 ms", 60, 5000, 11666},      {"no work", 60, 0, 16666},
        {"work longer than the frame", 60, 20000, 0}, {"rate 1 is one second", 1, 0, 1000000},
        {"no rate counts as rate 1", 0, 0, 1000000},  {"rate 30", 30, 1000, 32333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FramePacing_Budget(c.rate, c.work), c.budget);
    }
}

TEST(FramePacing, PresentationPacesWhenTheRefreshIsASmallWholeMultiple)
{
    struct Case {
        const char* name;
        float refresh;
        int32_t rate;
        int32_t multiple;
    } cases[] = {
        {"60 Hz at 60", 60.0f, 60, 1},
        {"59.94 Hz at 60", 59.94f, 60, 1},
        {"120 Hz at 60", 120.0f, 60, 2},
        {"144 Hz at 60 keeps the wait", 144.0f, 60, 0},
        {"75 Hz at 60 keeps the wait", 75.0f, 60, 0},
        {"60 Hz at 200 keeps the wait", 60.0f, 200, 0},
        {"240 Hz at 60 is four refreshes", 240.0f, 60, 4},
        {"300 Hz at 60 is too many", 300.0f, 60, 0},
        {"60 Hz at 1000 is no whole refresh", 60.0f, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FramePacing_RefreshMultiple(c.refresh, c.rate), c.multiple);
    }
}

// A frame loop on a fake clock: time passes by the work a test adds, the waits the frame makes
// and one microsecond per read, which lets the precise sleep's spin end. Waits are therefore
// compared within a few microseconds.
constexpr int64_t kReadSlack = 40;

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_GeneralInfo.majorVersion = 2;
        m_savedPacing = g_FramePacing;
        m_savedVsync = g_GraphicsDevice.vsync;
        Clock_SetSleepMargin(1);
        g_GameSpeed.Set(60);
        g_RunState = 1;
        MainLoop_StartClock();
    }
    // The graphics device's pacing and the clock's margin are the process's: the reset leaves them.
    void TearDown() override
    {
        g_FramePacing = m_savedPacing;
        g_GraphicsDevice.vsync = m_savedVsync;
        Clock_SetSleepMargin(10);
    }

    // Runs a frame after `work` microseconds of the previous one; the time the frame waited.
    int64_t FrameAfter(int64_t work)
    {
        m_clock.Advance(work);
        const int64_t before = m_clock.Peek();
        RunFrame();
        return m_clock.Peek() - before;
    }

    FakeClock m_clock{1'000'000, 1};
    ScopedClockSource m_source{m_clock};
    FramePacingState m_savedPacing;
    bool m_savedVsync = false;
};

TEST_F(MainLoopTest, AFrameWaitsOutTheRestOfItsBudgetOnTheTimer)
{
    g_FramePacing.displayRefreshRate = 144.0f; // no whole multiple: the timer paces
    g_GraphicsDevice.vsync = false;
    EXPECT_NEAR(FrameAfter(5000), 11666, kReadSlack);
    EXPECT_EQ(g_FramePacing.swapInterval, 0);
    EXPECT_NEAR(FrameAfter(16666), 0, kReadSlack); // a frame's worth of work leaves nothing to wait
    EXPECT_NEAR(FrameAfter(0), 16666, kReadSlack);
    EXPECT_EQ(g_FrameClock.frameCount, 3u);
    EXPECT_EQ(g_FrameClock.targetRate, 60);
    EXPECT_GE(m_clock.TimerWaits(), 2); // the bulk of each wait is a timer sleep, not a spin
}

TEST_F(MainLoopTest, VsyncAtAWholeMultipleSetsTheSwapIntervalAndDoesNotWait)
{
    struct Case {
        const char* name;
        float refresh;
        bool vsync;
        bool sleepTiming;
        int64_t waited;
        int swapInterval;
    } cases[] = {
        {"120 Hz with vsync", 120.0f, true, false, 0, 2},
        {"60 Hz without vsync", 60.0f, false, false, 0, 1},
        {"75 Hz with vsync keeps the wait", 75.0f, true, false, 11666, 1},
        {"the alternative timing method skips the rule", 120.0f, true, true, 11666, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FramePacing.displayRefreshRate = c.refresh;
        g_GraphicsDevice.vsync = c.vsync;
        g_FramePacing.sleepTiming = c.sleepTiming;
        g_FramePacing.swapInterval = 7;
        EXPECT_NEAR(FrameAfter(5000), c.waited, kReadSlack);
        EXPECT_EQ(g_FramePacing.swapInterval, c.swapInterval);
    }
}

TEST_F(MainLoopTest, AGameSpeedOfZeroRunsFramesWithoutWaiting)
{
    g_FramePacing.displayRefreshRate = 144.0f;
    g_GameSpeed.Set(0);
    EXPECT_NEAR(FrameAfter(100), 0, kReadSlack);
    EXPECT_NEAR(FrameAfter(100), 0, kReadSlack);
    EXPECT_EQ(m_clock.TimerWaits(), 0);
}

TEST_F(MainLoopTest, PacingSwitchedOffNeitherWaitsNorTouchesTheSwapInterval)
{
    g_FramePacing.displayRefreshRate = 144.0f;
    g_FrameClock.pacingOn = false;
    g_FramePacing.swapInterval = 3;
    EXPECT_NEAR(FrameAfter(1000), 0, kReadSlack);
    EXPECT_EQ(g_FramePacing.swapInterval, 3);
}

TEST_F(MainLoopTest, FramesAreCountedPerWholeSecondAndGameEndStopsTheCount)
{
    g_FramePacing.displayRefreshRate = 144.0f;
    g_GraphicsDevice.vsync = false;
    for (int i = 0; i < 70; ++i) FrameAfter(1000);
    EXPECT_NEAR(g_FrameClock.measuredFps, 60, 1);
    EXPECT_EQ(g_FrameClock.frameCount, 70u);

    g_PendingRoomRequest = ROOM_REQUEST_GAME_END;
    FrameAfter(1000);
    EXPECT_EQ(g_FrameClock.frameCount, 70u); // the frame that ends the game is not completed
    EXPECT_EQ(g_FrameClock.drawnFrames, 70);
}

TEST_F(MainLoopTest, AStoppedRunEndsTheFrameAfterItsWait)
{
    g_FramePacing.displayRefreshRate = 144.0f;
    g_RunState = 0;
    EXPECT_NEAR(FrameAfter(5000), 11666, kReadSlack);
    EXPECT_EQ(g_FrameClock.framesThisSecond, 0);
}

TEST_F(MainLoopTest, OlderDataFilesPaceAtTheRoomSpeed)
{
    g_FramePacing.displayRefreshRate = 144.0f;
    g_GeneralInfo.majorVersion = 1;
    MainLoop_Services().roomSpeed = [] { return int32_t(30); };
    EXPECT_NEAR(FrameAfter(0), 33333, kReadSlack);
    MainLoop_Services().roomSpeed = [] { return int32_t(0); };
    EXPECT_NEAR(FrameAfter(0), 16666, kReadSlack);
}

TEST_F(MainLoopTest, WhileWaitingForADebuggerOnlyTheLinkIsServiced)
{
    static int polls = 0;
    static int textureUpdates = 0;
    polls = 0;
    textureUpdates = 0;
    MainLoop_Services().debuggerPoll = [] { ++polls; };
    MainLoop_Services().textureLoadUpdate = [] { ++textureUpdates; };
    g_FramePacing.displayRefreshRate = 144.0f;
    g_FrameClock.waitingForDebugger = true;
    FrameAfter(1000);
    FrameAfter(1000);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(g_FrameClock.drawnFrames, 0);
    EXPECT_EQ(textureUpdates, 0);

    g_FrameClock.waitingForDebugger = false;
    FrameAfter(1000);
    EXPECT_EQ(polls, 3); // once more after the room request
    EXPECT_EQ(g_FrameClock.drawnFrames, 1);
    EXPECT_EQ(textureUpdates, 1);

    g_PendingRoomRequest = ROOM_REQUEST_GAME_END; // the frame that ends the game draws nothing
    FrameAfter(1000);
    EXPECT_EQ(textureUpdates, 1);
    EXPECT_EQ(polls, 3);
    // Fields the wiring leaves empty, which it therefore does not put back.
    MainLoop_Services().debuggerPoll = nullptr;
    MainLoop_Services().textureLoadUpdate = nullptr;
}

} // namespace
