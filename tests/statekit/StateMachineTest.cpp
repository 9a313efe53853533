// The machine object: what the constructor makes, the reporters, the test whether a value can be
// called, and what the library's global scripts say at start-up.

#include "StateKitTestSupport.h"

#include "core/GC.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

using StateMachine = StateKitTest;

TEST_F(StateMachine, TheConstructorMakesEveryMemberWithItsFirstValueForAStructAndAnInstance)
{
    for (bool byInstance : {false, true}) {
        SCOPED_TRACE(byInstance ? "made by an instance" : "made by a struct");
        // The fixture's clock starts at 1,000,000, so a machine made at 1,250,000 must store a
        // start time of 250,000: the library's time counts from the start of the run, not from the
        // clock's zero.
        m_clock.Set(1'250'000);
        PTObjectBase* owner = byInstance ? InstanceOwner() : StructOwner();
        const Value machine = NewMachine("idle"_s, Undefined(), owner);
        EXPECT_EQ(Member(n___owner).Raw()->AsObject(), owner);
        EXPECT_EQ(Texts(Member(n___history)), (Lines{"idle", "undefined"}));
        EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Member(n___states)).ToInt32(), 0);
        EXPECT_EQ(Texts(Call(f_variable_struct_get_names, nullptr, nullptr, Member(n___on_events))),
                  Lines{"state changed"});
        // The name "state changed" is present from the start with undefined as its value, so the
        // known callback names can be told from unknown ones before any callback is set.
        EXPECT_TRUE(GetByName(Member(n___on_events), "state changed"_s).IsUndefined());
        const Value defaults = Member(n___defaultEvents);
        EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, defaults).ToInt32(), 2);
        // An event nobody defined still has a callable function that returns undefined. The origin
        // code's kind is checked beside its value, because it must be an int64, while the history
        // size below must be a plain number.
        for (const Value* name : {&kEnter, &kLeave}) {
            const Value record = GetByName(defaults, *name);
            EXPECT_STREQ(Get(record, n_exists).KindName(), "int64");
            EXPECT_TRUE(Get(record, n_exists) == Int64(0));
            EXPECT_TRUE(CallMethod(Get(record, n_func), nullptr, nullptr).IsUndefined());
        }
        EXPECT_STREQ(Member(n___historyMaxSize).KindName(), "number");
        EXPECT_TRUE(Member(n___historyMaxSize) == Real(5));
        EXPECT_TRUE(Member(n___historyEnabled) == Bool(false));
        EXPECT_EQ(Member(n___stateStartTime).ToText(), "250000");
        EXPECT_EQ(Texts(Member(n___invalidStateNames)), (Lines{"*", "="}));
        EXPECT_EQ(Texts(Member(n___childQueue)), Lines{});
        EXPECT_TRUE(Member(n___currEvent).IsUndefined());
        EXPECT_TRUE(Member(n___tempEvent).IsUndefined());
        // The members must come to 70 in all, so adding or dropping one in the constructor means
        // changing this sum.
        EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, machine).ToInt32(), 17 + 53);
        // Every method is bound to its own machine.
        EXPECT_TRUE(Do(n_history_enable) == machine);
        EXPECT_EQ(NewLines(), Lines{}) << "the constructor runs no event and reports nothing";
    }
}

// A call of a machine's method finds the method the machine holds at the call, whatever was
// called on it, or on another machine, before.
TEST_F(StateMachine, ItsMethodCallsFindWhatTheMachineHoldsNow)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // its machine as the argument.
        void (*change)(const Value& machine);
        bool replaced;
    };
    const Case cases[] = {
        {"the same machine again", [](const Value&) {}, false},
        {"after a collection", [](const Value&) { GCCollect(); }, false},
        {"its method replaced", [](const Value& machine) { Set(machine, n_get_current_state, Method(twl_Script_StateKit_always)); },
         true},
        {"its method replaced, then a collection",
         [](const Value& machine) {
             Set(machine, n_get_current_state, Method(twl_Script_StateKit_always));
             GCCollect();
         },
         true},
    };
    // Both machines are called before the change, so anything remembered from those lookups is
    // already in place when the method is replaced or the collector runs. The calls afterwards
    // must then show the replacement on the first machine and the old method on the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value second = NewMachine("walk"_s);
        // The second machine needs a global of its own: the next NewMachine overwrites global.fsm,
        // and the collection in some cases could otherwise free it.
        SetGlobal(n_sk_target, second);
        const Value first = NewMachine("idle"_s);
        EXPECT_TRUE(Do(n_get_current_state) == "idle"_s);
        EXPECT_TRUE(CallMember(second, n_get_current_state, m_caller) == "walk"_s) << "a machine of the same shape";
        c.change(first);
        EXPECT_TRUE(CallMember(second, n_get_current_state, m_caller) == "walk"_s);
        // The replacement script answers true whatever the state is, so a result of "idle" here
        // would mean the old method was still being called.
        EXPECT_TRUE(Do(n_get_current_state) == (c.replaced ? Bool(true) : "idle"_s));
        EXPECT_TRUE(CallMember(second, n_state_is, m_caller, "walk"_s) == Bool(true));
        SetGlobal(n_sk_target, Undefined());
        NewLines();
    }
}

TEST_F(StateMachine, ExecuteEnterIsTrueUnlessGivenFalse)
{
    struct Case {
        const char* name;
        bool passed;
        Value executeEnter;
        bool expected;
    };
    // Leaving the argument out and passing undefined are separate cases, and the passed flag
    // chooses between the two NewMachine overloads to make them so. Both must end as true.
    const Case cases[] = {
        {"left out", false, Undefined(), true},
        {"undefined", true, Undefined(), true},
        {"false", true, Bool(false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.passed)
            NewMachine("idle"_s, c.executeEnter);
        else
            NewMachine("idle"_s);
        EXPECT_TRUE(Member(n___execEnter) == Bool(c.expected));
    }
}

TEST_F(StateMachine, AnInvalidInitialStateEndsTheConstructorInTheNameCheck)
{
    struct Case {
        Value initial;
        std::string message;
    };
    // An empty string and a value that is no string share one message, while the reserved names
    // "*" and "=" each get a message that quotes them.
    const Case cases[] = {
        {""_s, "State name should be a non-empty string."},
        {"*"_s, "State name can not be \"*\"."},
        {"="_s, "State name can not be \"=\"."},
        {Real(5), "State name should be a non-empty string."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorOf([&] { NewMachine(c.initial); }), StateKitError(c.message));
    }
}

TEST_F(StateMachine, TheReportersJoinTheirValuesWithNothingBetween)
{
    NewMachine("idle"_s);
    // The number is joined as "1", without decimals, and no space is put between the pieces.
    Do(n___statekit_trace, "a"_s, Real(1), "b"_s);
    EXPECT_EQ(NewLines(), Lines{"[StateKit] a1b"});
    // With no values the text is empty but its frame stays: one line break after the tag and three
    // at the end make the four seen here.
    EXPECT_EQ(ErrorOf([&] { Do(n___statekit_error); }), "[StateKit]\n\n\n\n");
    // The joined text is data: a '%' in a piece is never read as a format.
    Do(n___statekit_trace, "100%s"_s, "%d"_s);
    EXPECT_EQ(NewLines(), Lines{"[StateKit] 100%s%d"});
}

TEST_F(StateMachine, OnlyWhatMethodTurnsIntoAMethodIsReallyAMethod)
{
    NewMachine("idle"_s);
    struct Case {
        const char* name;
        Value value;
        bool expected;
    };
    // A number passes when it is the id of a script, because method() can turn it into a method.
    // Text, structs and arrays must be refused without raising an error.
    const Case cases[] = {
        {"a method value", Method(twl_Script_sk_a), true},
        {"a script's function id", Real(FunctionIdOf(twl_Script_sk_a)), true},
        {"undefined", Undefined(), false},
        {"a string of letters", "abc"_s, false},
        {"a struct", Struct({}), false},
        {"an array", Array(Real(1)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(Do(n___is_really_a_method, c.value)), c.expected);
    }
}

TEST_F(StateMachine, StartUpReportsTheVersionLineAndNothingElse)
{
    Lines reports;
    // Loading may write other lines to the console, so only those that begin with the library's
    // tag are kept; rfind with position 0 tests just the start of the line.
    for (const std::string& line : m_loadLines)
        if (line.rfind("[StateKit]", 0) == 0) reports.push_back(line);
    EXPECT_EQ(reports, Lines{"[StateKit] Using StateKit v3.1.4 (26-10-2022)."});
    // The global holds the constructor, unbound.
    EXPECT_TRUE(Call(f_is_method, nullptr, nullptr, GetGlobal(n_StateKit)));
    // This machine is made through the global's method value instead of the script itself, and it
    // is never stored in global.fsm, so its history is read from the returned value.
    const Value machine = New(GetGlobal(n_StateKit), StructOwner(), nullptr, "idle"_s);
    EXPECT_EQ(Texts(Get(machine, n___history)), (Lines{"idle", "undefined"}));
}

} // namespace
