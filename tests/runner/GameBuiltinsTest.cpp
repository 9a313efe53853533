/*
 * Calls room built-ins by script name through the function table and checks what they do to the
 * scheduler period and to a fake clock. The fixture registers them before each test, and
 * CallByName looks up the id, makes the call and reduces the result to a plain number. Teardown
 * sets the scheduler period back to 0.
 */
#include "runner/builtins/RoomBuiltins.h"

#include <gtest/gtest.h>

#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "platform/FakeClock.h"
#include "runner/data/Scheduler.h"
#include "runner/data/Session.h"
#include "runner/shell/Startup.h"

namespace {

// Calls a registered built-in by its script name, as compiled code does through the table.
double CallByName(const char* name, int argc, RValue* args)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue result;
    RValue_MakeUndefined(&result);
    // At most two arguments are passed on; unused places are null.
    RValue* pointers[2] = {argc > 0 ? &args[0] : nullptr, argc > 1 ? &args[1] : nullptr};
    CallBuiltinByIndex(nullptr, nullptr, &result, argc, id, pointers);
    // A result that is not a real becomes -999, which no check here expects.
    const double value = result.Kind() == VALUE_REAL ? result.val : -999.0;
    RValue_Free(&result);
    return value;
}

class GameBuiltins : public ::testing::Test {
protected:
    void SetUp() override { RegisterRoomFunctions(); }
    // The scheduler's period is the process's, which the reset leaves.
    void TearDown() override { SetSchedulerResolution(0); }
};

TEST_F(GameBuiltins, SchedulerResolutionReadsBackWhatWasSet)
{
    RValue period;
    RValue_MakeReal(&period, 2);
    CallByName("scheduler_resolution_set", 1, &period);
    EXPECT_EQ(CallByName("scheduler_resolution_get", 0, nullptr), 2.0);
    EXPECT_EQ(GetSchedulerResolution(), 2u);
}

TEST_F(GameBuiltins, SleepWaitsItsMillisecondsOnTheClockWithoutPumping)
{
    FakeClock clock;
    ScopedClockSource source(clock);
    // Static because the pump callback captures nothing.
    static int s_pumps = 0;
    Clock_SetMessagePump([] { ++s_pumps; });
    const int64_t before = Clock_Microseconds();
    RValue milliseconds;
    RValue_MakeReal(&milliseconds, 25);
    CallByName("sleep", 1, &milliseconds);
    EXPECT_GE(Clock_Microseconds() - before, 25000);
    EXPECT_EQ(s_pumps, 0);
}

} // namespace
