// States and events: defining states, default events and event methods, the names that may be
// events, default functions, the event queries and the "state changed" callback.

#include "StateKitTestSupport.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

using StatesAndEvents = StateKitTest;

// Exercises the way event records spread between states: a state's own struct, the shared defaults
// and the default functions all feed the record that a machine method such as step runs. Scripts
// like twl_Script_sk_a log their arguments, self, other, current state and time, so the order and
// binding of calls can be read from NewLines. Adding the initial state may also enter it, which is
// why many tests expect a line straight after the first add. The clock moves only through
// m_clock.Advance, which makes the logged times exact.
TEST_F(StatesAndEvents, AddingTheInitialStateMakesItsEventsAndRunsItsEnterOnce)
{
    NewMachine("idle"_s);
    m_clock.Advance(300);
    EXPECT_TRUE(Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}})) == Machine());
    EXPECT_EQ(Origins("idle"), (Lines{"enter=0", "leave=0", "step=1"}));
    EXPECT_TRUE(Get(GetByName(Member(n___defaultEvents), "step"_s), n_exists) == Int64(0));
    EXPECT_TRUE(Call(f_is_method, nullptr, nullptr, Member(n_step))) << "the machine gained a step method";
    EXPECT_EQ(Member(n___stateStartTime).ToText(), "300") << "the enter restarted the clock";
    EXPECT_TRUE(Member(n___currEvent) == "enter"_s) << "the (empty) enter ran";
    EXPECT_TRUE(Do(n_event_exists, "step"_s) == Int64(1));
    EXPECT_TRUE(Do(n_event_exists, "enter"_s) == Int64(0));

    // Without execute_enter nothing runs and the clock keeps its construction value.
    NewMachine("idle"_s, Bool(false));
    // The clock already stood at 300 when this second machine was built and now reads 600. A start
    // time of 300 therefore means the add did not restart it, whereas for the first machine the
    // same 300 means that it did.
    m_clock.Advance(300);
    Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_a}}));
    EXPECT_EQ(Member(n___stateStartTime).ToText(), "300");
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(StatesAndEvents, ANewEventNameReachesEveryStateThroughTheDefaults)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
    // New names travel both ways: walk receives step from the defaults, and idle, though defined
    // earlier, is given an empty draw. Either event can then be called whichever of the two states
    // is current.
    Do(n_add, "walk"_s, Events({{"draw", twl_Script_sk_b}}));
    EXPECT_EQ(Origins("walk"), (Lines{"draw=1", "enter=0", "leave=0", "step=0"}));
    EXPECT_EQ(Origins("idle"), (Lines{"draw=0", "enter=0", "leave=0", "step=1"}));

    // The event method passes on however many arguments it gets, none or two here, and returns
    // undefined itself.
    EXPECT_TRUE(Do(n_step).IsUndefined());
    Do(n_step, Real(1), Real(2));
    EXPECT_EQ(NewLines(),
              (Lines{"a() self=owner other=fsm state=idle time=0", "a(1,2) self=owner other=fsm state=idle time=0"}));
}

TEST_F(StatesAndEvents, AMemberOfTheMachineCannotBeAnEventUnlessItIsADefaultEvent)
{
    NewMachine("idle"_s);
    // These names are methods or a field of the machine, and an event method of the same name
    // would overwrite them. The name enter is a member as well, but it is accepted below because
    // it is among the default events.
    for (const char* name : {"add", "change", "__states", "get_time"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] {
                      Do(n_add, "idle"_s, Events({{name, twl_Script_sk_a}}));
                  }),
                  StateKitError(std::string("Can not use \"") + name + "\" as an event."));
    }
    // This add enters idle and logs no replacement trace, which shows that the four refused adds
    // above did not leave idle defined.
    EXPECT_EQ(ErrorOf([&] { Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_a}})); }), "(no error)");
    EXPECT_EQ(NewLines(), Lines{"a() self=owner other=fsm state=idle time=0"});
}

TEST_F(StatesAndEvents, AStateStructMustBeAStructAndMayBeLeftOut)
{
    NewMachine("idle"_s);
    EXPECT_EQ(ErrorOf([&] { Do(n_add, "idle"_s, Real(5)); }), StateKitError("State struct should be a struct."));
    EXPECT_EQ(ErrorOf([&] { Do(n_add, ""_s); }), StateKitError("State name should be a non-empty string."));
    Do(n_add, "idle"_s);
    EXPECT_EQ(Origins("idle"), (Lines{"enter=0", "leave=0"}));
}

// Defining the initial state again replaces its events and says so, but neither enters it again
// nor restarts its clock.
TEST_F(StatesAndEvents, ARedefinitionIsTracedAndEntersNothing)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_a}}));
    EXPECT_EQ(NewLines(), Lines{"a() self=owner other=fsm state=idle time=0"});
    // Moving the clock between the two definitions makes a restart visible: get_time would give 0
    // instead of 700 if the second add had entered the state again.
    m_clock.Advance(700);
    Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_b}}));
    EXPECT_EQ(NewLines(),
              Lines{StateKitTrace("State \"idle\" has been defined already. Replacing the previous definition.")});
    EXPECT_EQ(Do(n_get_time).ToText(), "700");
    Do(n_enter);
    EXPECT_EQ(NewLines(), Lines{"b() self=owner other=fsm state=idle time=700"}) << "the new definition stands";

    // The initial state defined only after the machine left it is not entered either.
    NewMachine("idle"_s);
    Do(n_add, "walk"_s);
    // The leave passed here runs before the move, so its line still shows state=idle.
    Do(n_change, "walk"_s, Method(twl_Script_sk_d)); // a leave of the caller's: idle is not defined
    Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_a}}));
    EXPECT_EQ(NewLines(), Lines{"d(undefined) self=fsm other=owner state=idle time=0"});
}

TEST_F(StatesAndEvents, ADefaultFunctionReachesTheStatesThatLackTheEvent)
{
    NewMachine("idle"_s);
    EXPECT_TRUE(Do(n_event_set_default_function, "step"_s, Method(twl_Script_sk_c)) == Machine());
    EXPECT_EQ(NewLines(), Lines{}) << "no state yet: no trace";
    Do(n_add, "idle"_s);
    Do(n_step);
    // Origin 4 marks an event filled from a default function, as opposed to 1 for a function in
    // the state's own struct and 0 for an empty default.
    EXPECT_TRUE(Do(n_event_exists, "step"_s) == Int64(4));
    EXPECT_EQ(NewLines(), Lines{"c() self=owner other=fsm state=idle time=0"});

    // Set after states exist: one trace, and a state that held a record keeps it.
    Do(n_add, "walk"_s, Events({{"draw", twl_Script_sk_a}}));
    // Order matters here: adding walk with a draw has already given idle an empty draw record, and
    // a default function set afterwards does not replace existing records. That is why draw stays
    // silent in idle, while walk runs the function from its own struct.
    Do(n_event_set_default_function, "draw"_s, Method(twl_Script_sk_d));
    EXPECT_EQ(NewLines(),
              Lines{StateKitTrace("event_set_default_function() should be called before defining any state.")});
    Do(n_draw);
    EXPECT_EQ(NewLines(), Lines{}) << "idle holds its own (empty) draw record from before";
    Do(n_change, "walk"_s);
    Do(n_draw);
    EXPECT_EQ(NewLines(), Lines{"a() self=owner other=fsm state=walk time=0"});
}

TEST_F(StatesAndEvents, ADefaultEnterReplacesTheMachinesEnterByAnEventMethod)
{
    NewMachine("idle"_s);
    // enter is both a machine method and a default event. Setting its default function before the
    // first add means that adding idle already runs sk_a as its enter.
    Do(n_event_set_default_function, "enter"_s, Method(twl_Script_sk_a));
    Do(n_add, "idle"_s);
    EXPECT_EQ(NewLines(), Lines{"a() self=owner other=fsm state=idle time=0"});
    EXPECT_TRUE(Do(n_enter).IsUndefined()) << "an event method returns undefined";
}

TEST_F(StatesAndEvents, TheDefaultFunctionsArgumentsAreChecked)
{
    NewMachine("idle"_s);
    EXPECT_EQ(ErrorOf([&] { Do(n_event_set_default_function, ""_s, Method(twl_Script_sk_a)); }),
              StateKitError("Event should be a non-empty string."));
    EXPECT_EQ(ErrorOf([&] { Do(n_event_set_default_function, Real(3), Method(twl_Script_sk_a)); }),
              StateKitError("Event should be a non-empty string."));
    EXPECT_EQ(ErrorOf([&] { Do(n_event_set_default_function, "step"_s, Struct({})); }),
              StateKitError("Default function should be a function."));
}

TEST_F(StatesAndEvents, EventExistsGivesTheOriginOfTheCurrentStatesEvent)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s);
    // An empty name is traced and an unknown one is answered silently, both with 0. Since an empty
    // default event also gives 0, that result alone does not tell whether a record exists.
    EXPECT_TRUE(Do(n_event_exists, ""_s) == Int64(0));
    EXPECT_EQ(NewLines(), Lines{StateKitTrace("Event should be a non-empty string.")});
    EXPECT_TRUE(Do(n_event_exists, "jump"_s) == Int64(0));
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(StatesAndEvents, TheStateChangedCallbackIsSetWithOn)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s);
    Do(n_add, "walk"_s);
    EXPECT_TRUE(Do(n_on, "state changed"_s, Method(twl_Script_sk_a)) == Machine());
    // The callback gets the new state first and the old one second, and runs after the move, as
    // state=walk shows. A direct change passes just these two; a trigger adds the transition's
    // name as a third.
    Do(n_change, "walk"_s);
    EXPECT_EQ(NewLines(), Lines{"a(walk,idle) self=fsm other=owner state=walk time=0"});

    // The optional third argument becomes the callback's self in place of the machine; other
    // remains the owner. Setting the callback again replaces the previous one, so sk_a logs
    // nothing for this change.
    Do(n_on, "state changed"_s, Method(twl_Script_sk_b), Object(InstanceOwner()));
    Do(n_change, "idle"_s);
    EXPECT_EQ(NewLines(), Lines{"b(idle,walk) self=instance other=owner state=idle time=0"});

    // An unknown event name is merely traced and the machine is still returned, whereas a name
    // that is not a string, or a callback that is not a function, raises an error.
    EXPECT_TRUE(Do(n_on, "changed"_s, Method(twl_Script_sk_a)) == Machine());
    EXPECT_EQ(NewLines(), Lines{StateKitTrace("Event \"changed\" does not exist.")});
    EXPECT_EQ(ErrorOf([&] { Do(n_on, Real(5), Method(twl_Script_sk_a)); }),
              StateKitError("Event name should be a string."));
    EXPECT_EQ(ErrorOf([&] { Do(n_on, "state changed"_s, Real(-7)); }), StateKitError("Callback should be a function."));
}

} // namespace
