// The faults the library had and no longer has: an error out of a change or an inherited call
// leaves the machine as it was, a refused cycle changes nothing, an enter that changes into its
// own state ends in a script error instead of the machine stack, an error in a state's step
// reports the whole call stack, and a destroyed owner's machine is collected.

#include "StateKitTestSupport.h"

#include "core/Error.h"
#include "core/GC.h"
#include "core/ScriptFrame.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

class Faults : public StateKitTest {
protected:
    // The text of every data member and the identity of leave and enter.
    struct Snapshot {
        Lines members;
        Value leave;
        Value enter;
    };
    Snapshot Take() const
    {
        const Name* names[] = {
            &n___owner,         &n___states,           &n___transitions, &n___wildTransitions, &n___on_events,
            &n___initState,     &n___execEnter,        &n___currEvent,   &n___tempEvent,       &n___parent,
            &n___childQueue,    &n___stateStartTime,   &n___history,     &n___historyMaxSize,  &n___historyEnabled,
            &n___defaultEvents, &n___invalidStateNames};
        Snapshot snapshot;
        for (const Name* name : names)
            snapshot.members.push_back(std::string(name->Text()) + "=" + Member(*name).ToText());
        snapshot.leave = Member(n_leave);
        snapshot.enter = Member(n_enter);
        return snapshot;
    }
    void ExpectUnchanged(const Snapshot& before) const
    {
        const Snapshot after = Take();
        EXPECT_EQ(after.members, before.members);
        EXPECT_TRUE(after.leave == before.leave) << "leave is the machine's own";
        EXPECT_TRUE(after.enter == before.enter) << "enter is the machine's own";
        EXPECT_EQ(ScriptFrameHead, nullptr);
    }
};

TEST_F(Faults, AnErrorOutOfAChangeLeavesEveryMemberAsItWas)
{
    struct Case {
        const char* name;
        const char* failing; // the event that raises: in "b", or the callback of the inner change
        bool callersFunctions;
        int changesBefore = 0; // between "a" and "c", with room for twelve names in the history
    };
    const Case cases[] = {
        {"the new state's enter", "enter", false},
        {"the old state's leave", "leave", false},
        {"the caller's enter", "enter", true},
        {"the callback of a change made by the enter", "callback", false},
        {"the new state's enter, after a history of five", "enter", false, 4},
        {"the new state's enter, after a history of ten", "enter", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMachine("a"_s);
        Do(n_history_enable);
        const std::string failing = c.failing;
        Do(n_add, "a"_s, Events({{"leave", failing == "leave" ? twl_Script_sk_raise : twl_Script_sk_b}}));
        Do(n_add, "b"_s, Events({{"enter", failing == "enter" ? twl_Script_sk_raise : twl_Script_sk_change}}));
        Do(n_add, "c"_s);
        SetGlobal(n_sk_target, "c"_s);
        if (failing == "callback") Do(n_on, "state changed"_s, Method(twl_Script_sk_raise));
        Do(n_history_set_max_size, Real(12));
        for (int i = 0; i < c.changesBefore; ++i) Do(n_change, i % 2 == 0 ? "c"_s : "a"_s);
        if (c.changesBefore % 2 == 1) Do(n_change, "a"_s);
        m_clock.Advance(25);
        const Snapshot before = Take();
        const std::string error = ErrorOf([&] {
            if (c.callersFunctions)
                Do(n_change, "b"_s, Method(twl_Script_sk_b), Method(twl_Script_sk_raise));
            else
                Do(n_change, "b"_s);
        });
        EXPECT_EQ(error, "state function failed");
        ExpectUnchanged(before);
    }
}

TEST_F(Faults, AnErrorOutOfAnInheritedStepLeavesEveryMemberAsItWas)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_raise}}));
    Do(n_add_child, "idle"_s, "walk"_s, Events({{"step", twl_Script_sk_inherit}}));
    Do(n_change, "walk"_s);
    Set(Machine(), n___currEvent, "step"_s); // as the step itself sets it before it inherits
    const Snapshot before = Take();
    EXPECT_EQ(ErrorOf([&] { Do(n_step); }), "state function failed");
    ExpectUnchanged(before);
    EXPECT_TRUE(Member(n___history).At(0) == "walk"_s);
}

TEST_F(Faults, ARefusedCycleChangesNothing)
{
    NewMachine("a"_s);
    Do(n_add, "a"_s);
    Do(n_add_child, "a"_s, "b"_s);
    const Snapshot before = Take();
    EXPECT_NE(ErrorOf([&] { Do(n_add_child, "b"_s, "a"_s, Events({{"step", twl_Script_sk_a}})); }), "(no error)");
    ExpectUnchanged(before);
}

// Each level of the recursion passes through the machine's change, its enter and the state's
// function; the nesting limit ends it with a script error, and each level puts back what it took.
TEST_F(Faults, AnEnterThatChangesIntoItsOwnStateEndsInAScriptError)
{
    NewMachine("a"_s);
    Do(n_add, "a"_s);
    Do(n_add, "loop"_s, Events({{"enter", twl_Script_sk_change_to_itself}}));
    const Snapshot before = Take();
    EXPECT_EQ(ErrorOf([&] { Do(n_change, "loop"_s); }),
              "script call stack overflow: more than " + std::to_string(kFrameDepthLimit) + " nested calls");
    ExpectUnchanged(before);
    EXPECT_EQ(detail::frameDepth, 0);
}

TEST_F(Faults, AnErrorInAStatesStepReportsTheWholeCallStackWithLines)
{
    PTObjectBase* owner = InstanceOwner();
    const Value machine = NewMachine("idle"_s, Undefined(), owner);
    Set(owner, n_fsm, machine);
    Do(n_add, "idle"_s, Events({{"step", twl_Script_sk_raise}}));
    std::vector<std::string> stack;
    try {
        twl_Object_obj_sk_owner_Step_0(owner, owner);
    } catch (const RuntimeError& error) {
        stack = error.Stacktrace();
    }
    EXPECT_EQ(stack,
              (std::vector<std::string>{"twl_Script_sk_raise (line 3)", "twl_Script_StateKit___func_exec (line 2)",
                                        "twl_Script_StateKit___execute (line 6)", "twl_Script_StateKit_step (line 7)",
                                        "twl_Object_obj_sk_owner_Step_0 (line 1)"}));
}

TEST_F(Faults, ADestroyedOwnersMachineIsCollected)
{
    {
        // Held by a struct that the global object holds: it lives.
        const Value machine = NewMachine("idle"_s);
        Set(StructOwner(), n_fsm, machine);
        SetGlobal(n_fsm, Undefined());
        SetGlobal(n_sk_weak, Call(f_weak_ref_create, nullptr, nullptr, machine));
    }
    GCCollect();
    EXPECT_TRUE(Call(f_weak_ref_alive, nullptr, nullptr, GetGlobal(n_sk_weak)));

    PTObjectBase* owner = InstanceOwner();
    {
        const Value machine = NewMachine("idle"_s, Undefined(), owner);
        Set(owner, n_fsm, machine);
        SetGlobal(n_fsm, Undefined());
        SetGlobal(n_sk_weak, Call(f_weak_ref_create, nullptr, nullptr, machine));
    }
    DestroyInstanceOwner();
    GCCollect();
    EXPECT_FALSE(Call(f_weak_ref_alive, nullptr, nullptr, GetGlobal(n_sk_weak)));
}

} // namespace
