// The shell's behaviours that were built short: collection is off in headless runs, the collector
// thread paces itself by the frame rate the main loop publishes, and release mode switches the
// grid built-ins' checks.

#include <gtest/gtest.h>

#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/GCThread.h"
#include "lib/DsGrid.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/data/CommandLine.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/FrameClock.h"

namespace {

TEST(ShellRepairs, CollectionIsOffInHeadlessRunsOnly)
{
    ASSERT_TRUE(ParseCommandLine("runner -headless"));
    EXPECT_FALSE(GC_Enabled());
    ASSERT_TRUE(ParseCommandLine("runner"));
    EXPECT_TRUE(GC_Enabled());
    g_Switches = RunnerSwitches{};
}

TEST(ShellRepairs, TheCollectorThreadIsGivenTheFrameRate)
{
    Wiring_Install();
    EXPECT_EQ(GCThread_FrameRate(), 0.0); // before the first frame: the slowest pace
    FrameClock_PublishFrameRate(60.0);
    EXPECT_EQ(GCThread_FrameRate(), 60.0);
    EXPECT_EQ(GCThread_FrameBudget(GCThread_FrameRate()), 16666);
    FrameClock_Reset();
    EXPECT_EQ(GCThread_FrameRate(), 0.0);
}

TEST(ShellRepairs, ReleaseModeSwitchesTheGridChecksAndTheResetTurnsThemOn)
{
    Runner_SetReleaseMode(false);
    EXPECT_FALSE(DsGrid_ErrorChecking());
    Runner_SetReleaseMode(true);
    EXPECT_TRUE(DsGrid_ErrorChecking());
    Runner_SetReleaseMode(false);
    Runtime_Reset();
    EXPECT_TRUE(Runner_GetReleaseMode());
    EXPECT_TRUE(DsGrid_ErrorChecking());
}

// The shared prototypes are held by the root; the reset's collection frees them, so the next run
// must make them afresh rather than hand out the freed ones.
TEST(ShellRepairs, TheResetForgetsThePrototypesItsCollectionFreed)
{
    PTObjectBase* plain = PTObjectBase_PlainPrototype();
    ASSERT_NE(plain, nullptr);
    Runtime_Reset();
    PTObjectBase* again = PTObjectBase_PlainPrototype();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->m_className, "[[Object]]");
    Runtime_Reset();
}

} // namespace
