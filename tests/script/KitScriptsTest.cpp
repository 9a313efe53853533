// The compiled test scripts (KitScripts.cpp) run as the runner would run them. They are called
// by their names alone: the program's compiled-code step declares every entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/GC.h"
#include "core/InstanceProvider.h"
#include "core/ObjectContainer.h"
#include "core/ScriptFrame.h"

using namespace twl;
using namespace kit_tests;

namespace {

using Texts = std::vector<std::string>;

// Gives the tests their callers. A caller's own `value` is what a script reads when its self is
// the caller, so a test can tell from a number whose self was in force.
class KitScripts : public KitFixture {
protected:
    // A struct to run scripts on, with a value of its own.
    PTObjectBase* Caller(double value)
    {
        PTObjectBase* caller = NewStruct();
        Set(caller, n_value, Real(value));
        return caller;
    }
};

// Structs standing as the room's instances, in room order.
class Room : public IInstanceProvider {
public:
    // Installs itself as the instance provider for as long as it lives. The destructor sets null,
    // not the provider that was there before, so two rooms must not overlap: the end of the inner
    // one would leave the outer one uninstalled. The structs are held by plain pointer and not
    // owned.
    explicit Room(std::vector<PTObjectBase*> room) : m_room(std::move(room)) { InstanceProvider_Set(this); }
    ~Room() override { InstanceProvider_Set(nullptr); }

    // Walks the vector front to back and stops as soon as the visitor answers false. The
    // last-first order the tests expect is therefore the work of the kit's With, not of this
    // provider.
    void ForEach(InstanceList list, int32_t, InstanceVisitor visit) override
    {
        if (list != InstanceList::Room) return;
        for (PTObjectBase* instance : m_room)
            if (!visit(instance)) return;
    }
    // The scripts here name their targets by TARGET_ALL, by a struct or by undefined, so lookups
    // by id or object index can answer that nothing is there.
    PTObjectBase* FindById(int32_t) override { return nullptr; }
    uint32_t Flags(const PTObjectBase*) override { return 0; }
    int32_t ObjectIndexOf(const PTObjectBase*) override { return 0; }
    bool ObjectExists(int32_t) override { return false; }
    const char* ObjectName(int32_t) override { return nullptr; }
    bool IsOrDescendsFrom(int32_t, int32_t) override { return false; }
    bool ObjectIsManaged(int32_t) override { return false; }

private:
    std::vector<PTObjectBase*> m_room;
};

} // namespace

TEST_F(KitScripts, ConstructorBuildsOnItsStaticsAndCountsInThem)
{
    // The exact count of 2 below needs statics that start fresh: the constructor's first run sets
    // made to 0, then each New adds 1. Counters left over from another test would raise it.
    PTObjectBase* caller = Caller(0);
    const Value first = New(twl_Script_Counter, caller, nullptr, Real(4));
    const Value second = New(twl_Script_Counter, caller, nullptr, Real(7));

    PTObjectBase* statics = GetScriptStaticObject(FunctionIdOf(twl_Script_Counter));
    ASSERT_NE(statics, nullptr);
    // The instances hold no `made` or `peek` of their own. They find them through the prototype,
    // which has to be the very struct that frame.Statics() gave the constructor.
    EXPECT_EQ(first.Raw()->AsObject()->m_prototype, statics);
    EXPECT_EQ(second.Raw()->AsObject()->m_prototype, statics);
    EXPECT_TRUE(Get(first, n_made) == Real(2)) << "both read the one statics struct";
    EXPECT_TRUE(Get(statics, n_made) == Real(2));
    EXPECT_TRUE(Get(first, n_value) == Real(4));
    EXPECT_TRUE(Get(second, n_value) == Real(7));
    EXPECT_EQ(ScriptFrameHead, nullptr);
}

TEST_F(KitScripts, StaticsLiveWhereTheCollectorSeesThem)
{
    // The root exists before the constructor first runs. The statics come into being during that
    // run, so finding them in the root's set shows that the kit put them there.
    ObjectContainer_CreateRoot();
    const Value counter = New(twl_Script_Counter, Caller(0), nullptr, Real(1));
    PTObjectBase* statics = counter.Raw()->AsObject()->m_prototype;
    ASSERT_NE(statics, nullptr);
    EXPECT_TRUE(PointerSet_Contains(&ObjectContainer_Root()->m_set, statics));
    ObjectContainer_ClearRoot();
}

TEST_F(KitScripts, BoundMethodsKeepTheirSelfAndUnboundOnesTakeTheCallers)
{
    // 99 is a value neither counter holds. `peek` is read from b but was made without a self, so
    // the bare call reads the caller's 99 and not b's 10. `bump` was bound to a when a was built,
    // so inside `with (b)` it still turns a's 1 into 6.
    PTObjectBase* caller = Caller(99);
    const Value result = twl::Call(twl_Script_counters_bound_and_unbound, caller, nullptr);
    // a.value after a.bump(5) ran inside `with (b)`; b untouched; peek() on the caller, on a,
    // on b; two counters made.
    EXPECT_EQ(ElementTexts(result), (Texts{"6", "10", "[ 99,6,10 ]", "2"}));
    EXPECT_EQ(CurrentSelf, nullptr) << "the caller's array owner comes back";
}

TEST_F(KitScripts, WithVisitsTheRoomLastFirstAndRestoresSelfAndOther)
{
    PTObjectBase* caller = Caller(0);
    // A second struct, distinct from the caller: inside the with, other must be the caller and not
    // the other that the script itself was given.
    PTObjectBase* callerOther = Caller(0);
    Room room({Caller(1), Caller(2), Caller(3)});
    const Value result = twl::Call(twl_Script_visit_all, caller, callerOther, Real(TARGET_ALL));
    EXPECT_EQ(ElementTexts(result.At(0)), (Texts{"3", "2", "1"}));
    const Value others = result.At(1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(others.At(i).Raw()->AsObject(), caller) << "other is the caller's self";
    EXPECT_EQ(result.At(2).Raw()->AsObject(), caller);
}

TEST_F(KitScripts, WithOverAStructVisitsItOnce)
{
    PTObjectBase* target = Caller(8);
    const Value result = twl::Call(twl_Script_visit_all, Caller(0), nullptr, Object(target));
    EXPECT_EQ(ElementTexts(result.At(0)), (Texts{"8"}));
}

// A with over one struct runs its body once however the body ends, and self and other come
// back after it: as the general loop over a room of that one instance does.
TEST_F(KitScripts, WithOverOneStructEndsEveryWayAsTheLoopDoes)
{
    PTObjectBase* caller = Caller(0);
    PTObjectBase* callerOther = Caller(0);
    struct Case {
        const char* what;
        double value;
        Texts seen;
    };
    // visit_all leaves its body in three ways, chosen by the sign of `value`: 8 is recorded, 0
    // continues and -1 breaks. The last two leave before the recording lines, so their lists stay
    // empty.
    const Case cases[] = {{"to its end", 8, {"8"}}, {"by continue", 0, {}}, {"by break", -1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PTObjectBase* target = Caller(c.value);
        const Value result = twl::Call(twl_Script_visit_all, caller, callerOther, Object(target));
        EXPECT_EQ(ElementTexts(result.At(0)), c.seen);
        // With nothing recorded, the list of others is empty too and has no element 0 to look at.
        if (!c.seen.empty()) {
            EXPECT_EQ(result.At(1).At(0).Raw()->AsObject(), caller) << "other is the caller's self";
        }
        EXPECT_EQ(result.At(2).Raw()->AsObject(), caller);
        EXPECT_EQ(result.At(3).Raw()->AsObject(), callerOther);
        // Built inside the loop so that it is uninstalled before the next case installs its own.
        Room room({Caller(c.value)});
        const Value looped = twl::Call(twl_Script_visit_all, caller, callerOther, Real(TARGET_ALL));
        EXPECT_EQ(ElementTexts(looped.At(0)), c.seen) << "the loop over one instance agrees";
    }
    // 7 passes the limit of 4 and is returned from inside the with; 1 does not, so the script goes
    // on to its closing return of -1.
    for (const double value : {7.0, 1.0}) {
        SCOPED_TRACE(value);
        const Value result = twl::Call(twl_Script_first_at_least, caller, callerOther, Object(Caller(value)), Real(4));
        EXPECT_TRUE(result == Real(value >= 4 ? value : -1)) << "a return leaves the with and the function";
        // Written by the script's finally, which runs after the with has ended, so it must hold
        // the caller's pair and not the visited struct.
        const Value seenInFinally = GetGlobal(n_cleaned);
        EXPECT_EQ(seenInFinally.At(0).Raw()->AsObject(), caller);
        EXPECT_EQ(seenInFinally.At(1).Raw()->AsObject(), callerOther);
    }
    const Value none = twl::Call(twl_Script_visit_all, caller, callerOther, Undefined());
    EXPECT_EQ(ElementTexts(none.At(0)), Texts{}) << "undefined names nothing to visit";
}

// Every way out of a kit scope leaves self, other, the frame chain and the array owner as the
// function had them: the script reports self and other after the scope, the test looks at the
// frame chain and CurrentSelf after the call.
TEST_F(KitScripts, EveryFlowRestoresSelfOtherAndTheFrameChain)
{
    PTObjectBase* caller = Caller(0);
    PTObjectBase* callerOther = Caller(0);
    // Gives the calls a frame to come back to. Without it the frame head and CurrentSelf would be
    // null after a call, as in the tests above, and clearing them could not be told from restoring
    // them.
    ScriptFrameScope host("twl_Script_host", caller);
    const auto expectRestored = [&](const Value& self, const Value& other) {
        EXPECT_EQ(self.Raw()->AsObject(), caller);
        EXPECT_EQ(other.Raw()->AsObject(), callerOther);
        EXPECT_STREQ(ScriptFrameHead->name, "twl_Script_host");
        EXPECT_EQ(ScriptFrameHead->previous, nullptr);
        EXPECT_EQ(CurrentSelf, caller);
    };
    {
        SCOPED_TRACE("break and continue out of a with");
        // Visited from the end: 3 is recorded, 0 skipped, -1 breaks. The 1 in front shows that the
        // break holds, since it would join the list if the loop went on.
        Room room({Caller(1), Caller(-1), Caller(0), Caller(3)});
        const Value result = twl::Call(twl_Script_visit_all, caller, callerOther, Real(TARGET_ALL));
        EXPECT_EQ(ElementTexts(result.At(0)), (Texts{"3"})) << "0 is skipped, -1 ends the loop";
        expectRestored(result.At(2), result.At(3));
    }
    {
        SCOPED_TRACE("break out of a with from inside a try");
        // 3 and 2 are counted before -1 breaks. The break is a flow returned by the try's body,
        // and the try has to hand it on to the with for the loop to stop.
        Room room({Caller(-1), Caller(2), Caller(3)});
        const Value result = twl::Call(twl_Script_count_until_negative, caller, callerOther, Real(TARGET_ALL));
        EXPECT_TRUE(result.At(0) == Real(2));
        expectRestored(result.At(1), result.At(2));
    }
    {
        SCOPED_TRACE("return from a with, through a finally");
        // Both 7 and 5 pass the limit, so the result depends on the order: 5 is met first from the
        // end, where a walk from the front would give 7.
        Room room({Caller(1), Caller(7), Caller(5)});
        const Value result = twl::Call(twl_Script_first_at_least, caller, callerOther, Real(TARGET_ALL), Real(4));
        EXPECT_TRUE(result == Real(5)) << "the room is visited last first";
        const Value seenInFinally = GetGlobal(n_cleaned);
        expectRestored(seenInFinally.At(0), seenInFinally.At(1));
    }
    {
        SCOPED_TRACE("a with that ends without a return");
        Room room({Caller(1)});
        EXPECT_TRUE(twl::Call(twl_Script_first_at_least, caller, callerOther, Real(TARGET_ALL), Real(4)) == Real(-1));
    }
    {
        SCOPED_TRACE("a raise thrown through a with");
        // The catch stands outside the with, so the error has to unwind the with before the script
        // can report its self and other.
        const Value result = twl::Call(twl_Script_with_raises, caller, callerOther, Object(Caller(5)));
        expectRestored(result.At(0), result.At(1));
    }
    {
        SCOPED_TRACE("return from a try body and from its catch");
        // 3 is positive and comes back doubled from the body; 0 raises, and the catch returns the
        // message. The two arguments differ so that a value left by the first finally cannot pass
        // for the second's.
        EXPECT_TRUE(twl::Call(twl_Script_returns_from_try, caller, callerOther, Real(3)) == Real(6));
        EXPECT_TRUE(GetGlobal(n_cleaned) == Real(3)) << "the finally ran";
        EXPECT_EQ(twl::Call(twl_Script_returns_from_try, caller, callerOther, Real(0)).ToText(), "lane 0 is empty");
        EXPECT_TRUE(GetGlobal(n_cleaned) == Real(0));
        // This script reports neither self nor other, so the caller's own pointers are passed in
        // and just the checks on the frame chain and CurrentSelf count here.
        expectRestored(Object(caller), Object(callerOther));
    }
    {
        SCOPED_TRACE("return from an event's with");
        // The lane's own value is 0, which is not negative. The first event can return early only
        // if its with reads the other it was given, whose value is -1.
        PTObjectBase* lane = Caller(0);
        Set(lane, n_steps, Real(0));
        CompiledCode_Event(CompiledCode_Find("twl_Object_obj_lane_Alarm_0"))(lane, Caller(-1));
        EXPECT_TRUE(Get(lane, n_steps) == Real(0)) << "returned before steps += 1";
        CompiledCode_Event(CompiledCode_Find("twl_Object_obj_lane_Alarm_0"))(lane, Caller(1));
        EXPECT_TRUE(Get(lane, n_steps) == Real(1));
        expectRestored(Object(caller), Object(callerOther));
    }
}

TEST_F(KitScripts, TryCatchFinallyInEveryOrder)
{
    struct Row {
        const char* name;
        Value n;
        const char* how;
        Texts log;
    };
    // Slot 1 of the log is filled either by the end of the body or by the catch, so each row has
    // three entries. A raised error reaches the catch as something with a message, a thrown value
    // as itself: hence "7".
    const Row rows[] = {
        {"no error", Real(1), "none", {"try", "done", "finally"}},
        {"runtime error", Real(3), "raise", {"try", "lane 3 is out of range", "finally"}},
        {"thrown value", Real(7), "throw", {"try", "7", "finally"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value log = twl::Call(twl_Script_guarded, Caller(0), nullptr, row.n, String(row.how));
        EXPECT_EQ(ElementTexts(log), row.log);
        EXPECT_EQ(ScriptFrameHead, nullptr);
    }
}

TEST_F(KitScripts, FinallyRunsWhenTheCatchThrowsAgainAndTheOuterCatchReturns)
{
    // The inner catch throws "inner" + "!" while its finally is still to run. That finally sets
    // the global before the outer catch gets the new value.
    const Value caught = twl::Call(twl_Script_rethrows, Caller(0), nullptr);
    EXPECT_EQ(caught.ToText(), "inner!");
    EXPECT_TRUE(GetGlobal(n_cleaned) == Bool(true));
}

TEST_F(KitScripts, AFinallyThatReturnsEndsTheTryAndDropsThePassingError)
{
    // Popping zero parents is the way these tests read the depth of the parent stack without
    // changing it.
    const int depth = PopGCParent(0);
    // "none" reaches the finally after a clean body, "raise" with an error on its way out. The
    // finally's return must win in both, so no error may reach the test.
    for (const char* how : {"none", "raise"}) {
        SCOPED_TRACE(how);
        EXPECT_EQ(twl::Call(twl_Script_finally_keeps, Caller(0), nullptr, String(how)).ToText(), "kept");
        EXPECT_EQ(PopGCParent(0), depth) << "the parent the built-in left is popped";
        EXPECT_EQ(CurrentBuiltin, nullptr);
        EXPECT_EQ(ScriptFrameHead, nullptr);
    }
}

TEST_F(KitScripts, ThrowWithoutATryGoesToTheRuntimesHandlerSearch)
{
    EXPECT_EQ(RaisedText([] { Throw("stray"_s); }), "Unable to find a handler for exception stray\n");
}

TEST_F(KitScripts, CatchPutsBackTheBuiltinAndTheParentStack)
{
    const int depth = PopGCParent(0);
    // The built-in pushes one parent and raises before any pop. Unless the catch restores the
    // stack, the depth below would be one too high.
    const Value message = twl::Call(twl_Script_push_and_raise_caught, Caller(0), nullptr);
    EXPECT_EQ(message.ToText(), "test_push_and_raise() - raised with the parent pushed");
    EXPECT_EQ(PopGCParent(0), depth);
    EXPECT_EQ(CurrentBuiltin, nullptr);
}

TEST_F(KitScripts, StructAndArrayLiterals)
{
    const Value lane = twl::Call(twl_Script_make_lane, Caller(0), nullptr, String("left"));
    EXPECT_EQ(Get(lane, n_name).ToText(), "left");
    EXPECT_EQ(ElementTexts(Get(lane, n_slots)), (Texts{"1", "2", "3"}));
    EXPECT_TRUE(Get(lane, n_spare).IsUndefined());
    // The texts above would look the same if the slots held strings, so the kind of an element is
    // checked as well.
    EXPECT_STREQ(Get(lane, n_slots).At(0).KindName(), "number");
}

TEST_F(KitScripts, StructLiteralPrintsItsMembers)
{
    // A literal made by compiled code reads as its members, as the interpreter's literal does.
    EXPECT_EQ(Struct({{n_value, Real(1)}}).ToText(), "{ value : 1 }");
    // Strings inside a struct's text are quoted, unlike the bare text of the member itself. An
    // empty struct keeps the blank beside each brace, which makes two in a row.
    EXPECT_EQ(Struct({{n_name, String("left")}}).ToText(), "{ name : \"left\" }");
    EXPECT_EQ(Struct({}).ToText(), "{  }");
}

TEST_F(KitScripts, BuiltinArgumentErrorsNameTheBuiltin)
{
    EXPECT_TRUE(twl::Call(twl_Script_lane_width_of, Caller(0), nullptr, Real(3)) == Real(6));
    // The built-in reads index 0, and the message counts from 1. It passes no name to the argument
    // getter, so the name in the text depends on the kit having marked the running built-in.
    EXPECT_EQ(RaisedText([&] { twl::Call(twl_Script_lane_width_of, Caller(0), nullptr, String("wide")); }),
              "test_lane_width argument 1 incorrect type (string) expecting a Number (PTGR)");
    EXPECT_EQ(CurrentBuiltin, nullptr);
}

TEST_F(KitScripts, AFirstRunThatRaisesRunsAgainAndALaterRaiseKeepsTheStatics)
{
    // Calls of lane_width_kept in turn: its static is made from the argument of the first call
    // that gets past it; a raise after it (the return's own call) leaves it as made.
    const std::string kWrongKind = "test_lane_width argument 1 incorrect type (string) expecting a Number (PTGR)";
    struct Case {
        const char* what;
        Value width;
        std::string raised; // empty: the call returns result
        double result;
    };
    // The order of the rows matters, as they share one static. It becomes 6 from the width 3 and
    // stays so: width 5 gives 6 + 10 = 16, where a static made anew would give 20. The two opening
    // rows raise inside the first-run block, the later "wide" in the return's own call.
    const Case cases[] = {
        {"the first run raises", String("wide"), kWrongKind, 0},
        {"and raises again, with the same error", String("wide"), kWrongKind, 0},
        {"the static is made from this call", Real(3), "", 6 + 6},
        {"and kept", Real(5), "", 6 + 10},
        {"a raise past the static", String("wide"), kWrongKind, 0},
        {"keeps it", Real(4), "", 6 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.raised.empty()) {
            EXPECT_EQ(RaisedText([&] { twl::Call(twl_Script_lane_width_kept, Caller(0), nullptr, c.width); }),
                      c.raised);
        } else {
            EXPECT_EQ(twl::Call(twl_Script_lane_width_kept, Caller(0), nullptr, c.width).ToText(),
                      Real(c.result).ToText());
        }
        EXPECT_EQ(ScriptFrameHead, nullptr);
    }
}

TEST_F(KitScripts, ErrorThreeCallsDeepCarriesTheStack)
{
    try {
        // 2 becomes 3 in lane_outer and 6 in lane_middle, which is above the limit of 4 in
        // lane_inner.
        twl::Call(twl_Script_lane_outer, Caller(0), nullptr, Real(2));
        FAIL() << "lane 6 should not exist";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "lane 6 does not exist");
        EXPECT_EQ(error.Script(), "twl_Script_lane_inner");
        // Innermost call first. The lines are those last given to frame.Line() in each function,
        // so a change to the numbering in a script has to be made here too.
        EXPECT_EQ(error.Stacktrace(), (Texts{"twl_Script_lane_inner (line 2)", "twl_Script_lane_middle (line 3)",
                                             "twl_Script_lane_outer (line 2)"}));
    }
    EXPECT_EQ(ScriptFrameHead, nullptr);
}

TEST_F(KitScripts, UncaughtErrorThreeCallsDeepPrintsTheStack)
{
    // In this style the child process runs the test again from its start instead of going on from
    // a fork in the middle of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto runUncaught = [this] {
        Console_SetSystemDebugOutput(true); // the error console's text also reaches stderr
        ErrorReport_SetHeadless(true);
        PTObjectBase* caller = Caller(0);
        // Nothing inside catches the error, so it reaches this boundary, where it is reported and
        // ends the process with code 1.
        Script_CatchBoundary([&] { twl::Call(twl_Script_lane_outer, caller, nullptr, Real(2)); });
    };
    // The expected text is a regular expression matched against stderr: the parentheses are
    // escaped, and #+ accepts a rule of hash signs of any length.
    EXPECT_EXIT(runUncaught(), testing::ExitedWithCode(1),
                "lane 6 does not exist\n#+\ntwl_Script_lane_inner \\(line 2\\)\ntwl_Script_lane_middle \\(line 3\\)\n"
                "twl_Script_lane_outer \\(line 2\\)\n");
}

TEST_F(KitScripts, ScriptsCallAScriptLibraryByName)
{
    // lanes_of_both sets the global lane_factor to 10 before it calls the library, and 30 is 10
    // times 1 + 2.
    EXPECT_TRUE(twl::Call(twl_Script_lanes_of_both, Caller(0), nullptr, Real(1), Real(2)) == Real(30));
    // The lookup gives an index into the table, and 0 is a valid one.
    EXPECT_GE(CompiledCode_Find("twl_Script_lanes_total"), 0) << "the library's entries are in the program's table";
    EXPECT_GE(CompiledCode_Find("twl_Script_lanes_scale"), 0);
}

TEST_F(KitScripts, EventAndGlobalScriptEntriesRun)
{
    PTObjectBase* lane = Caller(0);
    Set(lane, n_steps, Real(2));
    // The Step event does not use other, so null will do for it here.
    CompiledCode_Event(CompiledCode_Find("twl_Object_obj_lane_Step_0"))(lane, nullptr);
    EXPECT_TRUE(Get(lane, n_steps) == Real(3));

    Value result = Undefined();
    // Runs with the global object as self. What the test looks at is the global the script sets,
    // not the result it writes through the pointer.
    CompiledCode_GlobalScript(CompiledCode_Find("twl_GlobalScript_lane_config"))(GlobalObject, nullptr, result.Raw());
    EXPECT_TRUE(GetGlobal(n_lanes) == Real(5));
}
