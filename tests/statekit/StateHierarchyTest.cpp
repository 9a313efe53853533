// The state hierarchy: children defined from their parents' records, inherit, and the parent
// links that may never close a cycle.

#include "StateKitTestSupport.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

using StateHierarchy = StateKitTest;

// The number after each event is the origin code in its record: 1 for a function the state brought
// itself, 2 for one copied from the parent, 0 for the empty default and 4 for the machine's
// default function. So walk shows step=1 from its own struct, enter=2 from idle, leave=0 because
// nothing defined it, and draw=4 from the default set before any state was added.
TEST_F(StateHierarchy, AChildCopiesItsParentsRecordsUnderItsOwnFunctions)
{
    NewMachine("idle"_s);
    Do(n_event_set_default_function, "draw"_s, Method(twl_Script_sk_d));
    Do(n_add, "idle"_s, Events({{"enter", twl_Script_sk_a}, {"step", twl_Script_sk_b}}));
    NewLines();
    EXPECT_TRUE(Do(n_add_child, "idle"_s, "walk"_s, Events({{"step", twl_Script_sk_c}})) == Machine());
    EXPECT_EQ(Origins("walk"), (Lines{"draw=4", "enter=2", "leave=0", "step=1"}));
    Do(n_add_child, "idle"_s, "still"_s);
    EXPECT_EQ(Origins("still"), (Lines{"draw=4", "enter=2", "leave=0", "step=2"}));
    // The code tells how this state got the function, not where it began: walk's step has code 1
    // in walk and code 2 in run.
    Do(n_add_child, "walk"_s, "run"_s);
    EXPECT_EQ(Origins("run"), (Lines{"draw=4", "enter=2", "leave=0", "step=2"}))
        << "a grandparent's functions reach on";
    // __execute runs a named state's function without changing to that state, so the lines still
    // say state=idle. Enter reaches idle's a through walk, while step stops at walk's c.
    Do(n___execute, "enter"_s, "run"_s);
    Do(n___execute, "step"_s, "run"_s);
    EXPECT_EQ(NewLines(),
              (Lines{"a() self=owner other=fsm state=idle time=0", "c() self=owner other=fsm state=idle time=0"}));
}

TEST_F(StateHierarchy, TheParentMustBeDefinedAndAnotherStateAndTheStructAStruct)
{
    NewMachine("idle"_s);
    EXPECT_EQ(ErrorOf([&] { Do(n_add_child, "idle"_s, "walk"_s); }), StateKitError("State \"idle\" is not defined."));
    // The check that the parent is defined comes before the check against self-parenting, so the
    // same call gives a different error once idle has been added.
    EXPECT_EQ(ErrorOf([&] { Do(n_add_child, "idle"_s, "idle"_s); }), StateKitError("State \"idle\" is not defined."));
    Do(n_add, "idle"_s);
    EXPECT_EQ(ErrorOf([&] { Do(n_add_child, "idle"_s, "idle"_s); }),
              StateKitError("Cannot set a state as a parent to itself."));
    EXPECT_EQ(ErrorOf([&] { Do(n_add_child, "idle"_s, "walk"_s, Real(3)); }),
              StateKitError("State struct should be a struct."));
    EXPECT_EQ(ErrorOf([&] { Do(n_add_child, "idle"_s, "*"_s); }), StateKitError("State name can not be \"*\"."));
    EXPECT_EQ(Texts(Do(n_get_states)), Lines{"idle"}) << "nothing changed";
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Member(n___parent)).ToInt32(), 0);
    // Undefined counts as a struct left out, unlike the 3 refused above. Since idle has no
    // functions to hand on, walk holds only the empty defaults.
    Do(n_add_child, "idle"_s, "walk"_s, Undefined());
    EXPECT_EQ(Origins("walk"), (Lines{"enter=0", "leave=0"}));
}

TEST_F(StateHierarchy, DefiningAChildAgainOrMovingItIsTraced)
{
    NewMachine("a"_s);
    Do(n_add, "a"_s);
    Do(n_add, "b"_s, Events({{"step", twl_Script_sk_b}}));
    Do(n_add_child, "a"_s, "c"_s);
    // Repeating the same parent gives two traces, one for the replaced definition and one for the
    // unchanged link. The later move to b gives only the first, because there the link does
    // change.
    Do(n_add_child, "a"_s, "c"_s);
    EXPECT_EQ(NewLines(),
              (Lines{StateKitTrace("State \"c\" has been defined already. The previous definition has been replaced."),
                     StateKitTrace("State \"c\" is already a child of \"a\".")}));
    Do(n_add_child, "b"_s, "c"_s);
    EXPECT_EQ(NewLines(),
              Lines{StateKitTrace("State \"c\" has been defined already. The previous definition has been replaced.")});
    EXPECT_TRUE(GetByName(Member(n___parent), "c"_s) == "b"_s);
    EXPECT_EQ(Origins("c"), (Lines{"enter=0", "leave=0", "step=2"}));
}

TEST_F(StateHierarchy, RedefiningAParentOrAChildWithAddCopiesNothing)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_a}}));
    Do(n_add_child, "idle"_s, "walk"_s);
    // Copies are taken when the child is defined. Walk gains an entry for the new event name draw,
    // but an empty one with code 0, and its step stays the copy of a.
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_b}, {"draw", twl_Script_sk_b}}));
    EXPECT_EQ(Origins("walk"), (Lines{"draw=0", "enter=0", "leave=0", "step=2"}));
    Do(n___execute, "step"_s, "walk"_s);
    EXPECT_EQ(NewLines().back(), "a() self=owner other=fsm state=idle time=0") << "walk keeps the copy it took";

    // Plain add replaces walk's records without consulting the parent: step goes from code 2 to 1,
    // and draw stays 0 although idle now has a function for it.
    Do(n_add, "walk"_s, Events({{"step", twl_Script_sk_c}}));
    EXPECT_EQ(Origins("walk"), (Lines{"draw=0", "enter=0", "leave=0", "step=1"}));
    EXPECT_TRUE(Do(n_state_is, "idle"_s, "walk"_s) == Bool(true)) << "the link stays";
    Do(n_change, "walk"_s);
    NewLines();
    Do(n_step);
    EXPECT_EQ(NewLines(), Lines{"c() self=owner other=fsm state=walk time=0"});
    Set(Machine(), n___currEvent, "step"_s);
    // Unlike a copied record, inherit looks in the parent's present definition when it runs. It
    // therefore reaches b, which idle received in its redefinition, and not the a that walk once
    // copied.
    Do(n_add, "walk"_s, Events({{"step", twl_Script_sk_inherit}}));
    Do(n_step);
    EXPECT_EQ(NewLines(),
              (Lines{StateKitTrace("State \"walk\" has been defined already. Replacing the previous definition."),
                     "inherit() self=owner other=fsm state=walk time=0", "b() self=owner other=fsm state=walk time=0"}))
        << "inherit still reaches the parent";
}

TEST_F(StateHierarchy, InheritRunsTheParentsFunctionForTheRunningEventOnce)
{
    NewMachine("base"_s);
    Do(n_add, "base"_s, Events({{"step", twl_Script_sk_a}}));
    Do(n_add_child, "base"_s, "idle"_s, Events({{"step", twl_Script_sk_inherit}}));
    // Each sk_inherit climbs one level from the state whose function is running: walk to idle,
    // then idle to base. If the climb started from the current state each time, idle's function
    // would call itself again.
    Do(n_add_child, "idle"_s, "walk"_s, Events({{"step", twl_Script_sk_inherit}}));
    Do(n_change, "walk"_s);
    NewLines();
    Do(n_step, Real(9));
    EXPECT_EQ(NewLines(),
              (Lines{"inherit(9) self=owner other=fsm state=walk time=0",
                     "inherit() self=owner other=fsm state=walk time=0", "a() self=owner other=fsm state=walk time=0"}))
        << "the parents' functions get no arguments; the current state stays walk";
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"walk", "base"}));
    EXPECT_EQ(Texts(Member(n___childQueue)), Lines{});

    // From the owner's own code, inherit runs the parent's function for the event that ran last.
    Do(n_change, "idle"_s);
    // This step makes "step" the event that ran last, which the inherit call below then uses. Its
    // own lines are thrown away.
    Do(n_step);
    NewLines();
    EXPECT_TRUE(Do(n_inherit) == Machine());
    EXPECT_EQ(NewLines(), Lines{"a() self=owner other=fsm state=idle time=0"});
    Do(n_change, "base"_s);
    NewLines();
    // A missing parent is only traced, and the call still returns the machine.
    EXPECT_TRUE(Do(n_inherit) == Machine());
    EXPECT_EQ(NewLines(), Lines{StateKitTrace("State \"base\" has no parent state.")});
}

TEST_F(StateHierarchy, DuringAnInheritedCallTheHistoryNamesTheParentAndTheQueueTheChild)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_peek}}));
    Do(n_add_child, "idle"_s, "walk"_s, Events({{"step", twl_Script_sk_inherit}}));
    Do(n_change, "walk"_s);
    NewLines();
    // While idle's function runs for walk, idle takes the top of the history and walk waits in the
    // queue. The current state must still be answered as walk, and both arrays must be restored
    // after the call.
    Do(n_step);
    EXPECT_EQ(NewLines(), (Lines{"inherit() self=owner other=fsm state=walk time=0",
                                 "peek() history=idle queue=[ \"walk\" ] state=walk"}));
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"walk", "idle"}));
    EXPECT_EQ(Texts(Member(n___childQueue)), Lines{});
}

TEST_F(StateHierarchy, AChangeFromAnInheritedFunctionLeavesTheParentAndRecordsTheChild)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_change}, {"leave", twl_Script_sk_b}}));
    Do(n_add_child, "idle"_s, "walk"_s, Events({{"step", twl_Script_sk_inherit}, {"leave", twl_Script_sk_a}}));
    Do(n_add, "rest"_s);
    Do(n_change, "walk"_s);
    SetGlobal(n_sk_target, "rest"_s);
    NewLines();
    // The change happens while idle stands at the top of the history, so idle's leave, b, runs
    // instead of walk's a. The new history must still record walk as the state left, and the queue
    // must end empty, or later calls would take walk for the running child.
    Do(n_step);
    EXPECT_EQ(NewLines(),
              (Lines{"inherit() self=owner other=fsm state=walk time=0",
                     "change() self=owner other=fsm state=walk time=0", "b() self=owner other=fsm state=walk time=0"}))
        << "the leave of idle, which stood in the history";
    EXPECT_EQ(Texts(Member(n___history)), (Lines{"rest", "walk"}));
    EXPECT_EQ(Texts(Member(n___childQueue)), Lines{});
}

// A link that would close a cycle is refused whole: the machine is as it was, and every upward
// walk still ends.
TEST_F(StateHierarchy, ALinkThatClosesACycleIsRefused)
{
    NewMachine("a"_s);
    Do(n_add, "a"_s);
    Do(n_add_child, "a"_s, "b"_s);
    Do(n_add_child, "b"_s, "c"_s);
    const Value parents = Member(n___parent);
    EXPECT_EQ(ErrorOf([&] { Do(n_add_child, "c"_s, "a"_s); }),
              StateKitError(
                  "Circular inheritance found. Inheritance chain: (-> reads as \"inherits from\")\na -> c -> b -> a"));
    EXPECT_EQ(
        ErrorOf([&] {
            Do(n_add_child, "c"_s, "b"_s, Events({{"step", twl_Script_sk_a}}));
        }),
        StateKitError("Circular inheritance found. Inheritance chain: (-> reads as \"inherits from\")\nb -> c -> b"));
    EXPECT_TRUE(Member(n___parent) == parents);
    // The parents are also checked by content, since comparing the struct with itself would not
    // show an added link. Only the links of b and c may exist.
    EXPECT_EQ(Texts(Call(f_variable_struct_get_names, nullptr, nullptr, parents)).size(), 2u);
    EXPECT_TRUE(GetByName(parents, "b"_s) == "a"_s);
    EXPECT_FALSE(ExistsByName(parents, "a"_s));
    // The refused call brought a step function for b. Its absence here shows that the cycle is
    // found before the records are replaced.
    EXPECT_EQ(Origins("b"), (Lines{"enter=0", "leave=0"}));
    EXPECT_TRUE(Do(n_state_is, "a"_s, "c"_s) == Bool(true));
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(StateHierarchy, AHundredLevelChainAnswersStateIsAndTrigger)
{
    NewMachine("s0"_s);
    Do(n_add, "s0"_s);
    // Each state is the child of the one before, from s1 under s0 to s99 under s98, so a walk from
    // s99 to s0 follows 99 links.
    for (int i = 1; i < 100; ++i)
        Do(n_add_child, String(("s" + std::to_string(i - 1)).c_str()), String(("s" + std::to_string(i)).c_str()));
    Do(n_add, "done"_s, Events({{"enter", twl_Script_sk_a}}));
    Do(n_add_transition, "go"_s, "s0"_s, "done"_s);
    Do(n_change, "s99"_s);
    EXPECT_TRUE(Do(n_state_is, "s0"_s) == Bool(true));
    EXPECT_TRUE(Do(n_state_is, "done"_s) == Bool(false));
    // The transition belongs to s0 alone. For s99 the answer is 2, the same number that marks an
    // inherited event, and not a plain true.
    EXPECT_TRUE(Do(n_transition_exists, "go"_s, "s99"_s) == Int64(2));
    NewLines();
    EXPECT_TRUE(Do(n_trigger, "go"_s) == Bool(true));
    EXPECT_EQ(NewLines(), Lines{"a() self=owner other=fsm state=done time=0"});
}

} // namespace
