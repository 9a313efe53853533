// Member access through interned names, and calls through function links.

#include "script/Variables.h"

#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "core/Array.h"
#include "core/GC.h"

using namespace twl;

namespace {

const Name n_speed("speed");
const Name n_gate("gate");
const Name n_missing("missing_member");
const Function f_nowhere("no_such_function_anywhere");
const Function f_width("test_lane_width");

using KitVariables = KitFixture;

PTObjectBase* g_parentInSetter = nullptr;

RValue* RecordParent(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    g_parentInSetter = TopGCParent();
    return result;
}

} // namespace

TEST_F(KitVariables, NameResolvesItsIdOnce)
{
    const int32_t id = n_speed.id();
    EXPECT_GE(id, 100000);
    EXPECT_EQ(n_speed.link()->value, id);
    EXPECT_EQ(n_speed.id(), id);
    Links_Forget();
    EXPECT_EQ(n_speed.link()->value, -1);
    EXPECT_EQ(n_speed.id(), id) << "the registry keeps the name's id";
}

TEST_F(KitVariables, GetAndSetOnStructsGlobalsAndElements)
{
    PTObjectBase* lane = NewStruct();
    set(lane, n_speed, Real(2.5));
    EXPECT_TRUE(get(lane, n_speed) == Real(2.5));
    EXPECT_TRUE(get(Object(lane), n_speed) == Real(2.5)) << "a struct value reads the same member";

    set(lane, n_gate, Real(1), String("open"));
    EXPECT_EQ(get(lane, n_gate, Real(1)).ToText(), "open");
    EXPECT_TRUE(get(lane, n_gate, Real(0)) == Real(0));

    setGlobal(n_speed, Int64(9));
    EXPECT_TRUE(getGlobal(n_speed) == Int64(9));
    EXPECT_TRUE(get(lane, n_speed) == Real(2.5)) << "the global is the global object's own member";
}

TEST_F(KitVariables, ReadingAMissingMemberRaises)
{
    PTObjectBase* lane = NewStruct();
    const std::string text = RaisedText([&] { get(lane, n_missing); });
    EXPECT_EQ(text.rfind("Unable to get variable missing_member from object ", 0), 0u) << text;
}

TEST_F(KitVariables, SetRunsWithTheObjectOnTheParentStack)
{
    PTObjectBase* lane = NewStruct();
    RValue* member = lane->FindOrCreateVariable(n_gate.id());
    member->pObj = MakePropertyObject(nullptr, nullptr, RecordParent);
    member->flags = MEMBER_ATTRIBUTES_DEFAULT;
    member->kind = VALUE_OBJECT;
    const int depth = PopGCParent(0);
    g_parentInSetter = nullptr;
    set(lane, n_gate, Real(1));
    EXPECT_EQ(g_parentInSetter, lane);
    EXPECT_EQ(PopGCParent(0), depth);
}

TEST_F(KitVariables, AFunctionFoundNowhereRaisesWhenCalled)
{
    EXPECT_EQ(f_nowhere.id(), -1);
    EXPECT_EQ(RaisedText([] { twl::Call(f_nowhere, nullptr, nullptr); }),
              "attempting to call invalid function with script index -1");
}

TEST_F(KitVariables, MethodOfAFunctionLinkCallsTheBuiltin)
{
    const Value width = Method(f_width);
    EXPECT_STREQ(width.KindName(), "method");
    EXPECT_TRUE(CallMethod(width, nullptr, nullptr, Real(4)) == Real(8));
}
