// get_timer and its platform name read the runner's clock in microseconds; show_error raises its
// message as it stands, whatever the abort flag.

#include <gtest/gtest.h>

#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/FunctionTable.h"
#include "input/ShowErrorBuiltin.h"
#include "input/TimerBuiltins.h"
#include "platform/FakeClock.h"

namespace {

using TV = TestValue;

class TimerShowError : public testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        Function_Add("get_timer", F_GetTimer, 0, 0);
        Function_Add("Pelto_GetTimer", F_GetTimer, 0, 0);
        RegisterShowErrorFunction();
    }
    void TearDown() override { Code_Function_Free(); }
};

TEST_F(TimerShowError, TheTimerReadsTheClockInMicroseconds)
{
    FakeClock clock(1'000'000, 0); // time moves only when the test moves it
    ScopedClockSource source(clock);
    std::vector<TV> none;
    const double start = CallBuiltinByName("get_timer", none).get()->AsReal();
    EXPECT_EQ(start, double(Clock_Microseconds()));
    clock.Advance(33);
    EXPECT_EQ(CallBuiltinByName("get_timer", none).get()->AsReal(), start + 33);
    EXPECT_EQ(CallBuiltinByName("Pelto_GetTimer", none).get()->AsReal(), start + 33);
}

TEST_F(TimerShowError, ShowErrorRaisesItsTextAsItStands)
{
    for (bool abort : {false, true}) {
        std::vector<TV> args = {TV::String("100% broken: %s %d"), TV::Real(abort ? 1 : 0)};
        EXPECT_EQ(RaisedText([&] { CallBuiltinByName("show_error", args); }), "100% broken: %s %d");
    }
}

} // namespace
