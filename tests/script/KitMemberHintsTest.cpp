// Where a name's reads, writes and method calls look first: the slot or table entry where its
// member was last found, on whatever struct. Each case changes what the guess points at between
// two accesses; the access must then find what the runtime's own lookup finds. (A collection
// between calls: tests/statekit/FaultsTest.cpp, in a collector's world.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"

using namespace twl;
using namespace kit_tests;

namespace {

TWL_NAME(hint_m0);
TWL_NAME(hint_m1);
TWL_NAME(hint_m2);
TWL_NAME(hint_m3);
TWL_NAME(hint_m4);
TWL_NAME(hint_m5);
TWL_NAME(hint_m6);
TWL_NAME(hint_m7);
TWL_NAME(hint_m8);
TWL_NAME(hint_m9);
TWL_NAME(hint_count);
TWL_NAME(hint_total);
TWL_NAME(hint_global);

TWL_FUNCTION(variable_struct_get);
TWL_FUNCTION(variable_struct_remove);

// Ten members: the first six in the map's block, the rest in pooled nodes.
const Name* const kMembers[] = {&n_hint_m0, &n_hint_m1, &n_hint_m2, &n_hint_m3, &n_hint_m4,
                                &n_hint_m5, &n_hint_m6, &n_hint_m7, &n_hint_m8, &n_hint_m9};

} // namespace

// static total = function() { return count; };
TWL_SCRIPT(HintTally_total)
{
    return Get(self, n_hint_count);
}

// A member made over the shared one.
TWL_SCRIPT(HintTally_own_total)
{
    return Real(-1);
}

// What the shared member is replaced with.
TWL_SCRIPT(HintTally_new_total)
{
    return Real(-2);
}

namespace {

const MethodMember kTallyMethods[] = {{n_hint_total, twl_Script_HintTally_total}};

} // namespace

// function HintTally(count) constructor { static total = ...; count = argument0; }
TWL_CONSTRUCTOR(HintTally)
{
    if (frame.FirstRun()) SetSharedMethods(frame.Statics(), kTallyMethods);
    Set(self, n_hint_count, frame.Arg(0));
    return Undefined();
}

namespace {

using KitMemberHints = KitFixture;

// A struct with the members in the order given, member k holding base + k.
PTObjectBase* StructOf(const std::vector<int>& order, double base)
{
    RValue made;
    RValue_MakeUndefined(&made);
    JS_CreateObject(&made);
    PTObjectBase* object = made.pObj;
    for (int k : order) Set(object, *kMembers[k], Real(base + k));
    return object;
}

// What the runtime's own lookup reads.
Value RuntimeRead(PTObjectBase* object, const Name& name)
{
    return twl::Call(f_variable_struct_get, nullptr, nullptr, Object(object), String(name.Text()));
}

void Remove(PTObjectBase* object, const Name& name)
{
    twl::Call(f_variable_struct_remove, nullptr, nullptr, Object(object), String(name.Text()));
}

TEST_F(KitMemberHints, AGuessLetsGoOfWhatItNoLongerPointsAt)
{
    const std::vector<int> kInOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<int> kReversed = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    struct Case {
        const char* what;
        // Makes the struct the second access reads, given the one the first access read.
        PTObjectBase* (*change)(PTObjectBase* first);
    };
    static std::vector<int> s_inOrder = kInOrder, s_reversed = kReversed;
    const Case kCases[] = {
        {"the same struct again", [](PTObjectBase* first) { return first; }},
        {"another struct of the same shape", [](PTObjectBase*) { return StructOf(s_inOrder, 100); }},
        {"a struct of another shape", [](PTObjectBase*) { return StructOf(s_reversed, 200); }},
        {"a struct of fewer members",
         [](PTObjectBase*) {
             return StructOf({8, 2}, 300);
         }},
        {"each member deleted and made again",
         [](PTObjectBase* first) {
             for (int k = 0; k < 10; ++k) {
                 Remove(first, *kMembers[k]);
                 Set(first, *kMembers[k], Real(400 + k));
             }
             return first;
         }},
        {"a struct grown past its table's room",
         [](PTObjectBase* first) {
             for (int i = 0; i < 60; ++i) SetByName(first, String(("hint_more_" + std::to_string(i)).c_str()), Real(i));
             return first;
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PTObjectBase* first = StructOf(kInOrder, 0);
        const Value keepFirst = Object(first);
        for (const Name* name : kMembers) EXPECT_TRUE(Get(first, *name) == RuntimeRead(first, *name)) << name->Text();
        PTObjectBase* second = c.change(first);
        const Value keepSecond = Object(second);
        for (const Name* name : kMembers) {
            SCOPED_TRACE(name->Text());
            const Value expected = RuntimeRead(second, *name);
            EXPECT_TRUE(GetByName(second, String(name->Text())) == expected);
            EXPECT_EQ(ExistsByName(second, String(name->Text())), !expected.IsUndefined());
            if (expected.IsUndefined()) continue;
            EXPECT_TRUE(Get(second, *name) == expected);
            // A write lands in the member the runtime reads, and nowhere else.
            Set(second, *name, expected + Real(1000));
            EXPECT_TRUE(RuntimeRead(second, *name) == expected + Real(1000));
            if (second != first) {
                EXPECT_TRUE(Get(first, *name) == RuntimeRead(first, *name));
            }
        }
    }
}

TEST_F(KitMemberHints, AGlobalsGuessFollowsItsMember)
{
    // The global object holds many members, most in pooled nodes.
    for (int i = 0; i < 40; ++i)
        SetByName(Object(GlobalObject), String(("hint_g" + std::to_string(i)).c_str()), Real(i));
    SetGlobal(n_hint_global, Real(1));
    EXPECT_TRUE(GetGlobal(n_hint_global) == Real(1));
    for (int i = 40; i < 200; ++i)
        SetByName(Object(GlobalObject), String(("hint_g" + std::to_string(i)).c_str()), Real(i));
    EXPECT_TRUE(GetGlobal(n_hint_global) == Real(1)) << "after the table grew";
    Remove(GlobalObject, n_hint_global);
    SetGlobal(n_hint_global, Real(2));
    EXPECT_TRUE(GetGlobal(n_hint_global) == Real(2)) << "made again";
    EXPECT_TRUE(RuntimeRead(GlobalObject, n_hint_global) == Real(2));
    Remove(GlobalObject, n_hint_global);
}

TEST_F(KitMemberHints, AMethodCallFindsTheMethodTheStructHoldsNow)
{
    PTObjectBase* caller = NewStruct();
    struct Case {
        const char* what;
        void (*change)(const Value& tally, PTObjectBase* prototype);
        double expected;
    };
    const Case kCases[] = {
        {"the shared method, again", [](const Value&, PTObjectBase*) {}, 5},
        {"an own member made over it",
         [](const Value& tally, PTObjectBase*) { Set(tally, n_hint_total, Method(twl_Script_HintTally_own_total)); },
         -1},
        {"the own member made and deleted",
         [](const Value& tally, PTObjectBase*) {
             Set(tally, n_hint_total, Method(twl_Script_HintTally_own_total));
             EXPECT_TRUE(CallMember(tally, n_hint_total, nullptr) == Real(-1));
             Remove(tally.Raw()->AsObject(), n_hint_total);
         },
         5},
        {"the shared method replaced",
         [](const Value&, PTObjectBase* prototype) {
             Set(prototype, n_hint_total, Method(twl_Script_HintTally_new_total));
         },
         -2},
        {"the struct grown past its room",
         [](const Value& tally, PTObjectBase*) {
             for (int i = 0; i < 30; ++i) SetByName(tally, String(("hint_more_" + std::to_string(i)).c_str()), Real(i));
         },
         5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Value tally = New(twl_Script_HintTally, caller, nullptr, Real(5));
        const Value other = New(twl_Script_HintTally, caller, nullptr, Real(7));
        PTObjectBase* prototype = tally.Raw()->AsObject()->m_prototype;
        const Value shared = Get(Object(prototype), n_hint_total);
        EXPECT_TRUE(CallMember(tally, n_hint_total, caller) == Real(5));
        EXPECT_TRUE(CallMember(other, n_hint_total, caller) == Real(7)) << "another struct of the same shape";
        c.change(tally, prototype);
        EXPECT_TRUE(CallMember(tally, n_hint_total, caller) == Real(c.expected));
        EXPECT_TRUE(CallMember(other, n_hint_total, caller) == Real(c.expected == -2 ? -2 : 7));
        Set(Object(prototype), n_hint_total, shared);
    }
}

} // namespace
