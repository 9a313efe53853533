// Transitions and triggers: adding them from one or many sources, wildcard and reflexive ones,
// the existence queries and firing by name with its order of precedence.

#include "StateKitTestSupport.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

// Covers how transitions are stored, looked up and fired. Adding files a record under its source
// state and name, or under the name alone for wildcards; trigger then tries the candidates in
// order until a condition holds, and makes the change with the trigger's data. Machine4 gives
// every test the same four states with a current, and Destinations reads the stored records back
// without firing them. Since a state's enter, the conditions and the callback all log, the lines
// from NewLines show both what ran and in which order. Machine4 must come first in a test, as it
// replaces the machine.
class Transitions : public StateKitTest {
protected:
    // States a, b, c and the child "kid" of a, each entering with sk_a; a is current; the
    // callback (sk_c) records every change.
    void Machine4()
    {
        // The first pass of the loop adds the initial state and so enters it; the closing NewLines
        // discards that line, and tests start with an empty log.
        NewMachine("a"_s);
        for (const char* state : {"a", "b", "c"}) Do(n_add, String(state), Events({{"enter", twl_Script_sk_a}}));
        Do(n_add_child, "a"_s, "kid"_s);
        Do(n_on, "state changed"_s, Method(twl_Script_sk_c));
        NewLines();
    }
    // The destinations of the records of a transition name from a source ("*" for wildcards).
    Lines Destinations(const char* source, const char* name)
    {
        // Wildcard records are keyed by transition name directly, the others by source state and
        // then by name, so the two lookups start at different depths. A source without any
        // transitions has no entry and yields an empty list, just as an unknown name does.
        const Value byName = std::string(source) == "*" ? Member(n___wildTransitions)
                                                        : GetByName(Member(n___transitions), String(source));
        if (byName.IsUndefined() || !ExistsByName(byName, String(name))) return {};
        Lines destinations;
        const Value records = GetByName(byName, String(name));
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, records).ToInt32(); ++i)
            destinations.push_back(Get(records.At(i), n_to).ToText());
        return destinations;
    }
};

TEST_F(Transitions, ASourceArrayAddsForEveryGoodNameAndTracesTheOthers)
{
    Machine4();
    // A bad name in the array is traced and skipped without stopping the rest: b comes after both
    // bad entries and still gets its record.
    EXPECT_TRUE(Do(n_add_transition, "go"_s, Array("a"_s, ""_s, "="_s, "b"_s), "c"_s) == Machine());
    EXPECT_EQ(NewLines(),
              (Lines{StateKitTrace("State name should be a non-empty string. Transition not added."),
                     StateKitTrace("Source state name can not be the same as STATEKIT_REFLEXIVE_TRANSITION_NAME. "
                                   "Transition not added.")}));
    EXPECT_EQ(Destinations("a", "go"), Lines{"c"});
    EXPECT_EQ(Destinations("b", "go"), Lines{"c"});
    EXPECT_TRUE(Do(n_add_transition, "none"_s, Array(), "c"_s) == Machine());
    EXPECT_EQ(NewLines(), Lines{});
    // Two entries, a and b: neither the refused names nor the empty array created a source.
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Member(n___transitions)).ToInt32(), 2);
}

TEST_F(Transitions, AWildcardSourceAndTheWildcardMethodStoreTheSameRecords)
{
    Machine4();
    Do(n_add_transition, "go"_s, "*"_s, "b"_s);
    Do(n_add_wildcard_transition, "go"_s, "c"_s, Undefined(), Undefined(), Undefined());
    EXPECT_EQ(Destinations("*", "go"), (Lines{"b", "c"}));
    const Value records = GetByName(Member(n___wildTransitions), "go"_s);
    for (int32_t i = 0; i < 2; ++i) {
        const Value record = records.At(i);
        // Leaving out leave and enter stores the machine's own methods in the record, and a
        // left-out condition becomes a function that returns true, so firing needs no special case
        // for missing values.
        EXPECT_TRUE(Get(record, n_leave) == Member(n_leave)) << "defaults resolved when added";
        EXPECT_TRUE(Get(record, n_enter) == Member(n_enter));
        EXPECT_TRUE(CallMethod(Get(record, n_condition), nullptr, nullptr) == Bool(true));
    }
    // The record keeps "=" itself as its destination, not b; the real target is worked out when
    // the transition fires.
    Do(n_add_reflexive_transition, "again"_s, "b"_s);
    EXPECT_EQ(Destinations("b", "again"), Lines{"="});
}

TEST_F(Transitions, TheChecksRefuseBeforeAnythingIsAdded)
{
    Machine4();
    struct Case {
        const char* name;
        Value transition;
        Value destination;
        Value condition;
        Value leave;
        Value enter;
        std::string message;
    };
    const Case cases[] = {
        {"an empty name", ""_s, "b"_s, Undefined(), Undefined(), Undefined(),
         "Transition name should be a non-empty string."},
        {"a number as name", Real(1), "b"_s, Undefined(), Undefined(), Undefined(),
         "Transition name should be a non-empty string."},
        {"an empty destination", "go"_s, ""_s, Undefined(), Undefined(), Undefined(),
         "State name should be a non-empty string."},
        {"the wildcard as destination", "go"_s, "*"_s, Undefined(), Undefined(), Undefined(),
         "Destination state name can not be the same as STATEKIT_WILDCARD_TRANSITION_NAME."},
        {"a condition", "go"_s, "b"_s, Real(-7), Undefined(), Undefined(),
         "Invalid value for \"condition\" in add_transition(). Should be a function."},
        {"a leave", "go"_s, "b"_s, Undefined(), "x"_s, Undefined(),
         "Invalid value for \"leave_func\" in add_transition(). Should be a function."},
        {"an enter", "go"_s, "b"_s, Undefined(), Undefined(), Struct({}),
         "Invalid value for \"enter_func\" in add_transition(). Should be a function."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is a valid "a" in every case, so the error can come only from the argument
        // that the case names. Undefined counts as left out for the three functions and is
        // accepted.
        EXPECT_EQ(
            ErrorOf([&] { Do(n_add_transition, c.transition, "a"_s, c.destination, c.condition, c.leave, c.enter); }),
            StateKitError(c.message));
    }
    // Checked after all the cases, this count shows that none of the refused calls left even an
    // empty entry for a.
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Member(n___transitions)).ToInt32(), 0);
    Do(n_add_transition, "stay"_s, "a"_s, "="_s);
    EXPECT_EQ(Destinations("a", "stay"), Lines{"="}) << "the reflexive name is a destination";
}

TEST_F(Transitions, TheFirstRecordWhoseConditionHoldsFires)
{
    Machine4();
    Do(n_add_transition, "go"_s, "a"_s, "b"_s, Method(twl_Script_sk_false));
    Do(n_add_transition, "go"_s, "a"_s, "c"_s, Method(twl_Script_sk_true));
    Do(n_add_transition, "go"_s, "a"_s, "b"_s, Method(twl_Script_sk_true));
    // Records are tried in the order they were added: the first is false, the second is true and
    // leads to c. The third would also hold but is never asked, so no second "true" line appears.
    EXPECT_TRUE(Do(n_trigger, "go"_s, Real(8)) == Bool(true));
    // An unbound condition runs with its record as self; the data goes on to the machine's enter.
    EXPECT_EQ(NewLines(),
              (Lines{"false(8) self=? other=fsm state=a time=0", "true(8) self=? other=fsm state=a time=0",
                     "a(8) self=owner other=fsm state=c time=0", "c(c,a,go) self=fsm other=owner state=c time=0"}));
}

TEST_F(Transitions, OwnTransitionsComeFirstThenWildcardsThenTheParents)
{
    Machine4();
    // The machine must be in kid for its parent a to count. Its own transition is tried first and
    // fails, the wildcard to c fires, and a's transition to b is not reached, although it was
    // added after the wildcard and would hold.
    Do(n_change, "kid"_s);
    Do(n_add_transition, "go"_s, "kid"_s, "b"_s, Method(twl_Script_sk_false));
    Do(n_add_wildcard_transition, "go"_s, "c"_s);
    Do(n_add_transition, "go"_s, "a"_s, "b"_s);
    NewLines();
    Do(n_trigger, "go"_s);
    EXPECT_TRUE(Do(n_get_current_state) == "c"_s) << "the wildcard before the parent's";

    Machine4();
    Do(n_change, "kid"_s);
    Do(n_add_transition, "go"_s, "a"_s, "b"_s, Method(twl_Script_sk_d));
    // The answer tells where the transition was found: 2 for the parent, 1 for the state itself
    // and 0 for nowhere.
    EXPECT_TRUE(Do(n_transition_exists, "go"_s, "kid"_s) == Int64(2));
    EXPECT_TRUE(Do(n_transition_exists, "go"_s, "a"_s) == Int64(1));
    EXPECT_TRUE(Do(n_transition_exists, "go"_s, "c"_s) == Int64(0));
    NewLines();
    // An undefined result counts as not holding. The single logged line shows that the condition
    // ran once, and that neither an enter nor the callback followed.
    EXPECT_TRUE(Do(n_trigger, "go"_s, "x"_s) == Bool(false)) << "the parent's condition (sk_d) gives undefined";
    EXPECT_EQ(NewLines(), Lines{"d(x) self=? other=fsm state=kid time=0"});
}

TEST_F(Transitions, AReflexiveTransitionLeadsBackIntoTheStateThatWasCurrent)
{
    Machine4();
    // The transition belongs to a but is triggered from kid, which finds it through its parent.
    // "=" then stands for the current state, so the machine re-enters kid rather than moving up to
    // a, and the callback gets kid as both new and old state. The enter that runs is a's, with
    // state=kid.
    Do(n_add_reflexive_transition, "again"_s, "a"_s, Method(twl_Script_sk_true));
    Do(n_change, "kid"_s);
    NewLines();
    EXPECT_TRUE(Do(n_trigger, "again"_s) == Bool(true));
    EXPECT_EQ(NewLines(),
              (Lines{"true(undefined) self=? other=fsm state=kid time=0", "a() self=owner other=fsm state=kid time=0",
                     "c(kid,kid,again) self=fsm other=owner state=kid time=0"}));
}

TEST_F(Transitions, TransitionExistsAnswersForAnyWildcardAndReportsOnlyAnEmptyName)
{
    Machine4();
    // A wildcard source gives true without looking for the name: no transition has been added at
    // all here.
    EXPECT_TRUE(Do(n_transition_exists, "anything"_s, "*"_s) == Bool(true));
    EXPECT_TRUE(Do(n_transition_exists, Real(5), "a"_s) == Bool(false));
    EXPECT_TRUE(Do(n_transition_exists, "go"_s, Real(5)) == Bool(false));
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_TRUE(Do(n_transition_exists, ""_s, "a"_s) == Bool(false));
    EXPECT_EQ(NewLines(), Lines{StateKitTrace("Transition name should be a non-empty string.")});
}

TEST_F(Transitions, TriggeringAListStopsAtTheFirstThatFires)
{
    Machine4();
    Do(n_add_transition, "first"_s, "a"_s, "b"_s);
    Do(n_add_transition, "second"_s, "b"_s, "c"_s);
    EXPECT_TRUE(Do(n_trigger, Array()) == Bool(false));
    // "none" matches nothing and is passed over, then "first" moves a to b. "second" would now be
    // possible from b, yet the current state stays b because the list ends at the first success.
    EXPECT_TRUE(Do(n_trigger, Array("none"_s, "first"_s, "second"_s)) == Bool(true));
    EXPECT_TRUE(Do(n_get_current_state) == "b"_s);
    EXPECT_TRUE(Do(n_trigger, "first"_s) == Bool(false)) << "nothing fires: nothing changes, nothing is announced";
    EXPECT_EQ(ErrorOf([&] { Do(n_trigger, ""_s); }), StateKitError("Transition name should be a non-empty string."));
}

TEST_F(Transitions, TheDataReachesTheConditionAndTheChangesFunctions)
{
    Machine4();
    // The functions given here stand in for the states' own: b's enter would log an "a" line, and
    // none appears. They run with the machine as self and the owner as other, the reverse of a
    // state's own events.
    Do(n_add_transition, "go"_s, "a"_s, "b"_s, Method(twl_Script_sk_true), Method(twl_Script_sk_b),
       Method(twl_Script_sk_d));
    NewLines();
    // The array arrives as one argument and is not spread out. The state in each line shows the
    // order: condition and leave while a is current, then enter and callback in b.
    Do(n_trigger, "go"_s, Array(Real(1), Real(2)));
    EXPECT_EQ(
        NewLines(),
        (Lines{"true([ 1,2 ]) self=? other=fsm state=a time=0", "b([ 1,2 ]) self=fsm other=owner state=a time=0",
               "d([ 1,2 ]) self=fsm other=owner state=b time=0", "c(b,a,go) self=fsm other=owner state=b time=0"}));
}

// A transition whose destination was never added is refused before anything moves.
TEST_F(Transitions, ATransitionToAnUndefinedStateChangesNothing)
{
    Machine4();
    // Adding does not require the destination to exist, so states may be defined after the
    // transitions that lead to them; the check comes when the transition is triggered.
    Do(n_add_transition, "lost"_s, "a"_s, "nowhere"_s);
    EXPECT_EQ(ErrorOf([&] { Do(n_trigger, "lost"_s); }), StateKitError("State \"nowhere\" is not defined."));
    // The history still has a at its head and no trace of "nowhere", and the empty log shows that
    // no leave, enter or callback ran before the error.
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"a", "undefined"}));
    EXPECT_EQ(NewLines(), Lines{});
}

} // namespace
