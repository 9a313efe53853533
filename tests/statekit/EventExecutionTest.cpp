// Event execution: the current (or a given) state's function for an event, its argument value
// spread into separate arguments, and what enter and leave return.

#include "StateKitTestSupport.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

using EventExecution = StateKitTest;

// An array of the reals 1 to n.
Value Numbers(int n)
{
    Value numbers = Array();
    for (int i = 0; i < n; ++i) numbers.SetAt(i, Real(i + 1));
    return numbers;
}

// Sixteen is the last count that works: the table ends there, and seventeen is tried apart because
// it raises an error.
TEST_F(EventExecution, TheArgumentValueIsSpreadIntoAtMostSixteenArguments)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_a}}));
    // Drops what has been recorded so far, so that the first case compares only its own line.
    NewLines();
    struct Case {
        const char* name;
        // Tells enter called with no argument at all from enter called with undefined; both must
        // reach the function as a().
        bool given;
        Value args;
        std::string line;
    };
    const Case cases[] = {
        {"no value", false, Undefined(), "a()"},
        {"undefined", true, Undefined(), "a()"},
        {"an array of two", true, Array(Real(1), Real(2)), "a(1,2)"},
        {"a value that is no array", true, Real(7), "a(7)"},
        {"an empty array", true, Array(), "a()"},
        {"sixteen elements", true, Numbers(16), "a(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value result = c.given ? Do(n_enter, c.args) : Do(n_enter);
        EXPECT_TRUE(result == Machine()) << "enter returns the machine";
        EXPECT_EQ(NewLines(), Lines{c.line + " self=owner other=fsm state=idle time=0"});
    }
    // The count is checked before the function is called, so no shortened call with the first
    // sixteen values shows in the lines below.
    EXPECT_EQ(ErrorOf([&] { Do(n_enter, Numbers(17)); }), StateKitError("Can't use more than 16 arguments."));
    EXPECT_EQ(NewLines(), Lines{}) << "seventeen call nothing";
}

// The state is added without events, so leave and enter fall to functions that record no line; the
// current event's name is the only trace of them.
TEST_F(EventExecution, ADefaultFunctionRunsLikeAnyOtherAndOnlyTheEventIsRecorded)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s);
    EXPECT_TRUE(Do(n_leave) == Machine());
    EXPECT_TRUE(Member(n___currEvent) == "leave"_s);
    EXPECT_TRUE(Do(n___execute, "enter"_s) == Machine());
    EXPECT_TRUE(Member(n___currEvent) == "enter"_s);
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(EventExecution, AnUndefinedStateIsReportedAndRunsNothing)
{
    NewMachine("idle"_s);
    // The constructor only takes the name of the initial state; until add has made its record,
    // running an event in it is refused.
    EXPECT_EQ(ErrorOf([&] { Do(n_enter); }), StateKitError("State \"idle\" is not defined."))
        << "the initial state before it was added";
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
    // The third argument names the state to run in. Its text appears in the message, so the real 5
    // is reported as "5".
    EXPECT_EQ(ErrorOf([&] { Do(n___execute, "step"_s, Real(5)); }), StateKitError("State \"5\" is not defined."));
    EXPECT_TRUE(Member(n___currEvent) == "enter"_s) << "the failed call left the event alone";
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(EventExecution, AStateIsAStringNamingAMemberOfTheStatesStructWhateverTheMemberHolds)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
    const Value states = Member(n___states);
    // Files idle's record under "5" as well, so that only the type of the real 5 is left as a
    // reason to refuse it.
    SetByName(states, "5"_s, GetByName(states, "idle"_s));
    EXPECT_EQ(ErrorOf([&] { Do(n___execute, "step"_s, Real(5)); }), StateKitError("State \"5\" is not defined."))
        << "a number is no state name, even where its text names a record";
    EXPECT_TRUE(Member(n___currEvent) == "enter"_s);
    // The name now exists but holds a number. It passes the lookup and fails only when the event
    // is read from it, which is why the event is already recorded, unlike in the refusal above.
    SetByName(states, "ghost"_s, Real(0));
    const std::string error = ErrorOf([&] { Do(n___execute, "step"_s, "ghost"_s); });
    EXPECT_NE(error, StateKitError("State \"ghost\" is not defined.")) << "a member that holds no record is a state";
    EXPECT_TRUE(Member(n___currEvent) == "step"_s) << "the event was recorded before its record was read";
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(EventExecution, AnEventRecordOfAnotherShapeIsReadAsTheRuntimeReadsIt)
{
    struct Case {
        const char* name;
        Value record;
    };
    const Case cases[] = {
        {"a struct without func", Struct({{n_exists, Int64(1)}})},
        {"a number", Real(1)},
        {"undefined", Undefined()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMachine("idle"_s);
        Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
        // Replaces the record behind the machine's back, after add has accepted a proper one.
        SetByName(GetByName(Member(n___states), "idle"_s), "step"_s, c.record);
        // What the runtime makes of record.func() for that record.
        const std::string expected = ErrorOf([&] { CallMethod(Get(c.record, n_func), nullptr, nullptr); });
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ErrorOf([&] { Do(n_step); }), expected);
        EXPECT_TRUE(Member(n___currEvent) == "step"_s) << "recorded before the record was read";
    }
    // A record whose func its prototype holds is read through the prototype.
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
    const Value events = GetByName(Member(n___states), "idle"_s);
    const Value inherited = New(twl_Script_sk_record, nullptr, nullptr);
    SetByName(events, "step"_s, inherited);
    NewLines();
    Do(n_step);
    // Called through the record, the function has the machine as self, where a function handed to
    // add has the owner.
    EXPECT_EQ(NewLines(), Lines{"b() self=fsm other=fsm state=idle time=0"});
}

TEST_F(EventExecution, AGivenStateRunsEvenWhenItIsNotCurrent)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
    Do(n_add, "walk"_s, Events({{"step", twl_Script_sk_b}}));
    // The state's name comes before the argument array. The line shows walk's function running
    // while the machine still reports idle, so the call changes no state.
    Do(n___execute, "step"_s, "walk"_s, Array("x"_s));
    EXPECT_EQ(NewLines(), Lines{"b(x) self=owner other=fsm state=idle time=0"});
}

// The step function calls leave on its own machine while step is still running. The inner event's
// name stays after both return: it is not put back to "step".
TEST_F(EventExecution, AnEventFunctionThatLeavesItsOwnMachineLeavesTheEventNamedLeave)
{
    NewMachine("idle"_s, Undefined(), InstanceOwner());
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_leave_own}, {"leave", twl_Script_sk_b}}));
    Do(n_step);
    EXPECT_EQ(NewLines(), (Lines{"leave_own() self=instance other=fsm state=idle time=0",
                                 "b() self=instance other=fsm state=idle time=0"}));
    EXPECT_TRUE(Member(n___currEvent) == "leave"_s);
}

} // namespace
