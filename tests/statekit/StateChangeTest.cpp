// State change, history and time.

#include "StateKitTestSupport.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

// The tests read the order of calls from the recorded lines. A change from A to B shows as a b
// line with state=A followed by an a line with state=B.
class StateChange : public StateKitTest {
protected:
    // A machine whose states each record their enter and leave (a: enter, b: leave).
    void MachineOf(std::initializer_list<const char*> states)
    {
        // The first name becomes the initial state, so the list must not be empty.
        NewMachine(String(*states.begin()));
        for (const char* state : states)
            Do(n_add, String(state), Events({{"enter", twl_Script_sk_a}, {"leave", twl_Script_sk_b}}));
        // Drops the lines of the set-up, so a test's first NewLines holds only what the test did.
        NewLines();
    }
};

TEST_F(StateChange, ANewMachineIsInItsInitialStateWithoutHistory)
{
    NewMachine("idle"_s);
    m_clock.Advance(40);
    EXPECT_TRUE(Do(n_get_current_state) == "idle"_s);
    EXPECT_TRUE(Do(n_get_previous_state).IsUndefined());
    EXPECT_EQ(Do(n_get_time).ToText(), "40") << "counted from the construction";
    EXPECT_EQ(Texts(Do(n_history_get)), Lines{});
    EXPECT_EQ(NewLines(), Lines{StateKitTrace("History is disabled, can not get_history().")});
    Do(n_history_enable);
    // The initial state was recorded although history was disabled at the time; enabling it only
    // lets history_get show the list.
    EXPECT_EQ(Texts(Do(n_history_get)), Lines{"idle"});
    // The initial state is current but was never added, so it is not among the states.
    EXPECT_EQ(Texts(Do(n_get_states)), Lines{});
}

TEST_F(StateChange, AChangeLeavesEntersRecordsRestartsTheClockAndAnnounces)
{
    MachineOf({"A", "B", "C"});
    Do(n_on, "state changed"_s, Method(twl_Script_sk_c));
    m_clock.Advance(90);
    EXPECT_TRUE(Do(n_change, "B"_s, Undefined(), Undefined(), Array(Real(1), Real(2))) == Machine());
    // The leave line still has time 90 and the enter line has 0, so the clock restarts between the
    // two. The argument array goes to both functions, while the callback gets the new state and
    // then the old one.
    EXPECT_EQ(NewLines(),
              (Lines{"b(1,2) self=owner other=fsm state=A time=90", "a(1,2) self=owner other=fsm state=B time=0",
                     "c(B,A) self=fsm other=owner state=B time=0"}));
    Do(n_change, "C"_s);
    // With history disabled two names are still kept, the current and the previous state. A, the
    // oldest, has dropped out.
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"C", "B"}));
    EXPECT_TRUE(Do(n_get_previous_state) == "B"_s);
    NewLines();
    // To the state that is current: left, entered and recorded again.
    Do(n_change, "C"_s);
    EXPECT_EQ(NewLines(), (Lines{"b() self=owner other=fsm state=C time=0", "a() self=owner other=fsm state=C time=0",
                                 "c(C,C) self=fsm other=owner state=C time=0"}));
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"C", "C"}));
}

TEST_F(StateChange, TheCallbackIsWhateverOnEventsHoldsUnderStateChanged)
{
    struct Case {
        const char* name;
        // Runs on the finished machine just before the change, so each case can set up the
        // callback its own way.
        void (*arrange)(const Value& machine);
        bool called;
    };
    const Case cases[] = {
        {"set by on",
         [](const Value& machine) { CallMember(machine, n_on, nullptr, "state changed"_s, Method(twl_Script_sk_c)); },
         true},
        {"written into the struct",
         [](const Value& machine) {
             SetByName(Get(machine, n___on_events), "state changed"_s, Method(twl_Script_sk_c));
         },
         true},
        {"none set", [](const Value&) {}, false},
        {"the member removed",
         [](const Value& machine) {
             Call(f_variable_struct_remove, nullptr, nullptr, Get(machine, n___on_events), "state changed"_s);
         },
         false},
        {"a struct without the member", [](const Value& machine) { Set(machine, n___on_events, Struct({})); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineOf({"A", "B"});
        c.arrange(Machine());
        EXPECT_TRUE(Do(n_change, "B"_s) == Machine());
        Lines expected{"b() self=owner other=fsm state=A time=0", "a() self=owner other=fsm state=B time=0"};
        if (c.called) expected.push_back("c(B,A) self=fsm other=owner state=B time=0");
        EXPECT_EQ(NewLines(), expected);
        // The change is complete in the cases without a callback too; a missing one is no error.
        EXPECT_EQ(Texts(Member(n___history)), (Lines{"B", "A"}));
    }
}

TEST_F(StateChange, TheEnabledHistoryGrowsToItsSizeAndIsTrimmedWhenTheSizeShrinks)
{
    MachineOf({"A", "B", "C", "D", "E", "F", "G"});
    Do(n_history_enable);
    // Row i is the list after change i, newest first. No size has been set, so the default of five
    // applies: entering F makes six names and A drops out.
    const std::vector<Lines> expected = {{"B", "A"},
                                         {"C", "B", "A"},
                                         {"D", "C", "B", "A"},
                                         {"E", "D", "C", "B", "A"},
                                         {"F", "E", "D", "C", "B"},
                                         {"G", "F", "E", "D", "C"}};
    const char* states[] = {"B", "C", "D", "E", "F", "G"};
    for (size_t i = 0; i < 6; ++i) {
        Do(n_change, String(states[i]));
        EXPECT_EQ(Texts(Member(n___history)), expected[i]) << states[i];
    }
    EXPECT_EQ(Texts(Do(n_history_get)), expected[5]);
    // A smaller size cuts the list at once, without waiting for the next change.
    Do(n_history_set_max_size, Real(3));
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"G", "F", "E"}));
    // Disabling cuts the list to the current and the previous state. The size set before is kept,
    // as the last check shows.
    Do(n_history_disable);
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"G", "F"}));
    Do(n_history_enable);
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"G", "F"})) << "what was dropped does not come back";
    EXPECT_TRUE(Do(n_history_is_enabled) == Bool(true));
    EXPECT_TRUE(Do(n_history_get_max_size) == Real(3));
}

TEST_F(StateChange, TheHistorySizeMustBeARealAndIsNeverNegative)
{
    MachineOf({"A", "B"});
    Do(n_change, "B"_s);
    NewLines();
    // Both would read as 3, but a string and a 64-bit integer are refused; only a real is taken.
    for (const Value& size : {"3"_s, Int64(3)})
        EXPECT_EQ(ErrorOf([&] { Do(n_history_set_max_size, size); }), StateKitError("Size should be a number."));
    EXPECT_TRUE(Do(n_history_set_max_size, Real(-3)) == Machine());
    EXPECT_EQ(NewLines(),
              Lines{StateKitTrace("History size should non-negative. Setting the size to 0 instead of -3.")});
    EXPECT_TRUE(Do(n_history_get_max_size) == Real(0));
    // The size of 0 leaves the two names kept while history is disabled.
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"B", "A"}));
    Do(n_history_enable);
    // Even at size 0 the enabled history returns the current state.
    EXPECT_EQ(Texts(Do(n_history_get)), Lines{"B"});
}

TEST_F(StateChange, TheCallersFunctionsStandInForTheMachinesLeaveAndEnter)
{
    MachineOf({"A", "B"});
    // Kept for comparing identity at the end: a change given other functions must leave the
    // machine's own leave and enter in place.
    const Value ownLeave = Member(n_leave);
    const Value ownEnter = Member(n_enter);
    // The caller's leave runs the machine's own leave through event_get_current_function.
    Do(n_change, "B"_s, Method(twl_Script_sk_run_own), Undefined(), Real(4));
    // The caller's function runs with the machine as self and the owner as other, the reverse of a
    // state's functions. The value 4 reaches the caller's leave, A's leave and B's enter.
    EXPECT_EQ(NewLines(),
              (Lines{"run_own(4) self=fsm other=owner state=A time=0", "b(4) self=owner other=fsm state=A time=0",
                     "a(4) self=owner other=fsm state=B time=0"}));
    Do(n_change, "A"_s, Method(twl_Script_sk_d));
    EXPECT_EQ(NewLines(),
              (Lines{"d(undefined) self=fsm other=owner state=B time=0", "a() self=owner other=fsm state=A time=0"}))
        << "without the call the machine's own leave does not run";
    EXPECT_TRUE(Member(n_leave) == ownLeave) << "leave is the machine's own again";
    EXPECT_TRUE(Member(n_enter) == ownEnter);
    EXPECT_TRUE(Member(n___tempEvent).IsUndefined());
    // Undefined means that no function is given; any other value that is not a function is refused
    // by the name of its parameter.
    EXPECT_EQ(ErrorOf([&] { Do(n_change, "B"_s, Real(-7)); }),
              StateKitError("Invalid value for \"leave_func\" in change(). Should be a function."));
    EXPECT_EQ(ErrorOf([&] { Do(n_change, "B"_s, Undefined(), "x"_s); }),
              StateKitError("Invalid value for \"enter_func\" in change(). Should be a function."));
}

TEST_F(StateChange, AChangeFromAnEnterRunsWholeBeforeTheOuterChangeAnnounces)
{
    NewMachine("A"_s);
    Do(n_add, "A"_s);
    // This enter changes the machine again, to the state held in sk_target, while the change to B
    // is still under way.
    Do(n_add, "B"_s, Events({{"enter", twl_Script_sk_change}}));
    Do(n_add, "C"_s, Events({{"enter", twl_Script_sk_a}}));
    Do(n_on, "state changed"_s, Method(twl_Script_sk_c));
    SetGlobal(n_sk_target, "C"_s);
    const Value ownEnter = Member(n_enter);
    NewLines();
    Do(n_change, "B"_s);
    // The inner change announces C,B first. The outer one then announces its own pair, B,A, though
    // the machine is already in C, so a callback should take the states from its arguments.
    EXPECT_EQ(NewLines(),
              (Lines{"change() self=owner other=fsm state=B time=0", "a() self=owner other=fsm state=C time=0",
                     "c(C,B) self=fsm other=owner state=C time=0", "c(B,A) self=fsm other=owner state=C time=0"}));
    // B was recorded before its enter ran, so C lands in front of it and the order is right.
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"C", "B"}));
    EXPECT_TRUE(Member(n_enter) == ownEnter);
    EXPECT_TRUE(Member(n___tempEvent).IsUndefined());
}

TEST_F(StateChange, TheClockCountsMicrosecondsOrFramesAndCanBeSet)
{
    MachineOf({"A", "B"});
    Do(n_change, "B"_s);
    m_clock.Advance(500'000);
    // At 60 frames a second, 500,000 microseconds are 0.5 x 60 = 30 frames.
    EXPECT_EQ(Do(n_get_time, Bool(false)).ToText(), "30");
    Do(n_set_time, Real(2'000'000));
    EXPECT_EQ(Do(n_get_time).ToText(), "2000000");
    Do(n_set_time, Real(120), Bool(false));
    EXPECT_EQ(Do(n_get_time, Bool(false)).ToText(), "120");
    m_clock.Advance(16'667);
    // 16,667 microseconds are 1.00002 frames, so the sum is just above 121. The decimals in the
    // text show that it is no whole number.
    EXPECT_EQ(Do(n_get_time, Bool(false)).ToText(), "121.00") << "frames are not rounded";
    EXPECT_EQ(ErrorOf([&] { Do(n_set_time, "5"_s); }), StateKitError("Time should be a number"));
}

TEST_F(StateChange, StateIsHoldsForTheStateAndItsAncestors)
{
    NewMachine("base"_s);
    Do(n_add, "base"_s);
    Do(n_add_child, "base"_s, "idle"_s);
    Do(n_add_child, "idle"_s, "walk"_s);
    // idle sits in the middle of the chain base, idle, walk, so the table can ask about an
    // ancestor and a descendant of the current state.
    Do(n_change, "idle"_s);
    struct Case {
        const char* name;
        Value state;
        bool expected;
    };
    // An undefined state stands for the current one. The relation runs one way: walk is a base,
    // but base is not an idle.
    const Case cases[] = {
        {"idle", Undefined(), true}, {"base", Undefined(), true}, {"walk", Undefined(), false},
        {"base", "walk"_s, true},    {"walk", "walk"_s, true},    {"idle", "base"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + c.state.ToText());
        EXPECT_TRUE(Do(n_state_is, String(c.name), c.state) == Bool(c.expected));
    }
    EXPECT_EQ(ErrorOf([&] { Do(n_state_is, ""_s); }), StateKitError("State name should be a non-empty string."));
    EXPECT_EQ(ErrorOf([&] { Do(n_state_is, "*"_s); }), StateKitError("State name can not be \"*\"."));
}

TEST_F(StateChange, StateExistsLooksTheNameUp)
{
    NewMachine("idle"_s);
    Do(n_add, "5"_s);
    EXPECT_TRUE(Do(n_state_exists, Real(5)) == Bool(true)) << "a number is looked up by its text";
    // The name given to the constructor does not count as a state until it is added.
    EXPECT_TRUE(Do(n_state_exists, "idle"_s) == Bool(false));
    EXPECT_NE(ErrorOf([&] { Do(n_state_exists, Undefined()); }), "(no error)") << "the built-in's argument error";
    EXPECT_EQ(Texts(Do(n_get_states)), Lines{"5"});
}

// A change to a state that was never added is refused before anything moves when the machine's
// own enter would run; with a caller's enter it goes ahead.
TEST_F(StateChange, AChangeToAnUndefinedStateChangesNothing)
{
    MachineOf({"A", "B"});
    Do(n_on, "state changed"_s, Method(twl_Script_sk_c));
    m_clock.Advance(10);
    EXPECT_EQ(ErrorOf([&] { Do(n_change, "nowhere"_s); }), StateKitError("State \"nowhere\" is not defined."));
    EXPECT_EQ(NewLines(), Lines{}) << "no leave, no announcement";
    // No change has happened yet, so the second place, for the previous state, is still undefined.
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"A", "undefined"}));
    EXPECT_EQ(Do(n_get_time).ToText(), "10");

    // With the caller's enter, nothing has to be looked up in the missing state. A is left at time
    // 10, the clock restarts and the callback is told of the new name.
    Do(n_change, "nowhere"_s, Undefined(), Method(twl_Script_sk_d));
    EXPECT_EQ(NewLines(), (Lines{"b() self=owner other=fsm state=A time=10",
                                 "d(undefined) self=fsm other=owner state=nowhere time=0",
                                 "c(nowhere,A) self=fsm other=owner state=nowhere time=0"}));
}

} // namespace
