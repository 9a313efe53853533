// The compiled test scripts (KitScripts.cpp) run as the runner would run them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/InstanceProvider.h"
#include "core/ObjectContainer.h"
#include "core/ScriptFrame.h"

using namespace twl;

namespace {

const Name n_value("value");
const Name n_made("made");
const Name n_name("name");
const Name n_slots("slots");
const Name n_spare("spare");
const Name n_cleaned("cleaned");
const Name n_steps("steps");
const Name n_lanes("lanes");
const Function f_Counter("twl_Script_Counter");

using Texts = std::vector<std::string>;

class KitScripts : public KitFixture {
protected:
    // A struct to run scripts on, with a value of its own.
    PTObjectBase* Caller(double value)
    {
        PTObjectBase* caller = NewStruct();
        set(caller, n_value, Real(value));
        return caller;
    }
};

// Three structs standing as the room's instances, in room order.
class ThreeInstances : public IInstanceProvider {
public:
    explicit ThreeInstances(std::vector<PTObjectBase*> room) : m_room(std::move(room)) { InstanceProvider_Set(this); }
    ~ThreeInstances() override { InstanceProvider_Set(nullptr); }

    void ForEach(InstanceList list, int32_t, InstanceVisitor visit) override
    {
        if (list != InstanceList::Room) return;
        for (PTObjectBase* instance : m_room)
            if (!visit(instance)) return;
    }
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
    PTObjectBase* caller = Caller(0);
    const Value first = New(f_Counter, caller, nullptr, Real(4));
    const Value second = New(f_Counter, caller, nullptr, Real(7));

    PTObjectBase* statics = GetScriptStaticObject(f_Counter.id());
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(first.raw()->pObj->m_prototype, statics);
    EXPECT_EQ(second.raw()->pObj->m_prototype, statics);
    EXPECT_TRUE(get(first, n_made) == Real(2)) << "both read the one statics struct";
    EXPECT_TRUE(get(statics, n_made) == Real(2));
    EXPECT_TRUE(get(first, n_value) == Real(4));
    EXPECT_TRUE(get(second, n_value) == Real(7));
    EXPECT_EQ(ScriptFrameHead, nullptr);
}

TEST_F(KitScripts, StaticsLiveWhereTheCollectorSeesThem)
{
    ObjectContainer_CreateRoot();
    const Value counter = New(f_Counter, Caller(0), nullptr, Real(1));
    PTObjectBase* statics = counter.raw()->pObj->m_prototype;
    ASSERT_NE(statics, nullptr);
    EXPECT_TRUE(PointerSet_Contains(&ObjectContainer_Root()->m_set, statics));
    ObjectContainer_ClearRoot();
}

TEST_F(KitScripts, BoundMethodsKeepTheirSelfAndUnboundOnesTakeTheCallers)
{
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
    PTObjectBase* callerOther = Caller(0);
    ThreeInstances room({Caller(1), Caller(2), Caller(3)});
    const Value result = twl::Call(twl_Script_visit_all, caller, callerOther, Real(TARGET_ALL));
    EXPECT_EQ(ElementTexts(result.at(0)), (Texts{"3", "2", "1"}));
    const Value others = result.at(1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(others.at(i).raw()->pObj, caller) << "other is the caller's self";
    EXPECT_EQ(result.at(2).raw()->pObj, caller);
}

TEST_F(KitScripts, WithBodyCanLeaveTheLoop)
{
    ThreeInstances room({Caller(1), Caller(-1), Caller(3)});
    const Value result = twl::Call(twl_Script_visit_all, Caller(0), nullptr, Real(TARGET_ALL));
    EXPECT_EQ(ElementTexts(result.at(0)), (Texts{"3"}));
}

TEST_F(KitScripts, WithOverAStructVisitsItOnce)
{
    PTObjectBase* target = Caller(8);
    const Value result = twl::Call(twl_Script_visit_all, Caller(0), nullptr, Object(target));
    EXPECT_EQ(ElementTexts(result.at(0)), (Texts{"8"}));
}

TEST_F(KitScripts, ErrorInsideWithRestoresSelfOtherAndTheFrameChain)
{
    PTObjectBase* caller = Caller(0);
    PTObjectBase* callerOther = Caller(0);
    ScriptFrameScope outer("twl_Script_host", caller);
    const Value result = twl::Call(twl_Script_with_raises, caller, callerOther, Object(Caller(5)));
    EXPECT_EQ(result.at(0).raw()->pObj, caller);
    EXPECT_EQ(result.at(1).raw()->pObj, callerOther);
    EXPECT_STREQ(ScriptFrameHead->name, "twl_Script_host");
    EXPECT_EQ(CurrentSelf, caller);
}

TEST_F(KitScripts, TryCatchFinallyInEveryOrder)
{
    struct Row {
        const char* name;
        Value n;
        const char* how;
        Texts log;
    };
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

TEST_F(KitScripts, FinallyRunsWhenTheCatchThrowsAgain)
{
    const Value caught = twl::Call(twl_Script_rethrows, Caller(0), nullptr);
    EXPECT_EQ(caught.ToText(), "inner!");
    EXPECT_TRUE(getGlobal(n_cleaned) == Bool(true));
}

TEST_F(KitScripts, ThrowWithoutATryGoesToTheRuntimesHandlerSearch)
{
    EXPECT_EQ(RaisedText([] { Throw(String("stray")); }), "Unable to find a handler for exception stray\n");
}

TEST_F(KitScripts, CatchPutsBackTheBuiltinAndTheParentStack)
{
    const int depth = PopGCParent(0);
    const Value message = twl::Call(twl_Script_push_and_raise_caught, Caller(0), nullptr);
    EXPECT_EQ(message.ToText(), "test_push_and_raise() - raised with the parent pushed");
    EXPECT_EQ(PopGCParent(0), depth);
    EXPECT_EQ(CurrentBuiltin, nullptr);
}

TEST_F(KitScripts, StructAndArrayLiterals)
{
    const Value lane = twl::Call(twl_Script_make_lane, Caller(0), nullptr, String("left"));
    EXPECT_EQ(get(lane, n_name).ToText(), "left");
    EXPECT_EQ(ElementTexts(get(lane, n_slots)), (Texts{"1", "2", "3"}));
    EXPECT_TRUE(get(lane, n_spare).IsUndefined());
    EXPECT_STREQ(get(lane, n_slots).at(0).KindName(), "number");
}

TEST_F(KitScripts, BuiltinArgumentErrorsNameTheBuiltin)
{
    EXPECT_TRUE(twl::Call(twl_Script_lane_width_of, Caller(0), nullptr, Real(3)) == Real(6));
    EXPECT_EQ(RaisedText([&] { twl::Call(twl_Script_lane_width_of, Caller(0), nullptr, String("wide")); }),
              "test_lane_width argument 1 incorrect type (string) expecting a Number (PTGR)");
    EXPECT_EQ(CurrentBuiltin, nullptr);
}

TEST_F(KitScripts, ErrorThreeCallsDeepCarriesTheStack)
{
    try {
        twl::Call(twl_Script_lane_outer, Caller(0), nullptr, Real(2));
        FAIL() << "lane 6 should not exist";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "lane 6 does not exist");
        EXPECT_EQ(error.Script(), "twl_Script_lane_inner");
        EXPECT_EQ(error.Stacktrace(), (Texts{"twl_Script_lane_inner (line 2)", "twl_Script_lane_middle (line 3)",
                                             "twl_Script_lane_outer (line 2)"}));
    }
    EXPECT_EQ(ScriptFrameHead, nullptr);
}

TEST_F(KitScripts, UncaughtErrorThreeCallsDeepPrintsTheStack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto runUncaught = [this] {
        Console_SetSystemDebugOutput(true); // the error console's text also reaches stderr
        ErrorReport_SetHeadless(true);
        PTObjectBase* caller = Caller(0);
        Script_CatchBoundary([&] { twl::Call(twl_Script_lane_outer, caller, nullptr, Real(2)); });
    };
    EXPECT_EXIT(runUncaught(), testing::ExitedWithCode(1),
                "lane 6 does not exist\n#+\ntwl_Script_lane_inner \\(line 2\\)\ntwl_Script_lane_middle \\(line 3\\)\n"
                "twl_Script_lane_outer \\(line 2\\)\n");
}

TEST_F(KitScripts, EventAndGlobalScriptEntriesRun)
{
    PTObjectBase* lane = Caller(0);
    set(lane, n_steps, Real(2));
    CompiledCode_Event(CompiledCode_Find("twl_Object_obj_lane_Step_0"))(lane, nullptr);
    EXPECT_TRUE(get(lane, n_steps) == Real(3));

    Value result = Undefined();
    CompiledCode_GlobalScript(CompiledCode_Find("twl_GlobalScript_lane_config"))(GlobalObject, nullptr, result.raw());
    EXPECT_TRUE(getGlobal(n_lanes) == Real(5));
}
