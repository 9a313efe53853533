// The kit's forms that the first script library (the state machine) asked for: a constructor's
// methods from one table in a member map sized once, the call's own arguments as an array, a call
// taking its arguments from an array, the existence of a member named by a value, a shared body
// named after what it runs, the nesting limit, and the direct entry of show_debug_message.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/ScriptFrame.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"

using namespace twl;
using namespace kit_tests;

namespace {

using Texts = std::vector<std::string>;
using KitLibraryForms = KitFixture;

TWL_FUNCTION(variable_struct_get);
TWL_FUNCTION(variable_struct_set);
TWL_FUNCTION(variable_struct_exists);

// A console that keeps each call's text apart.
class PieceConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override
    {
        char text[8192];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        pieces.push_back(text);
    }
    std::vector<std::string> pieces;
};

TEST_F(KitLibraryForms, AConstructorsMethodsComeFromOneTableBoundToTheNewStruct)
{
    const Value gauge = New(twl_Script_Gauge, NewStruct(), nullptr, Real(10));
    EXPECT_TRUE(CallMember(gauge, n_fill, nullptr, Real(5)) == gauge);
    // Bound: a call from anywhere works on the gauge.
    EXPECT_TRUE(CallMethod(Get(gauge, n_drain), NewStruct(), nullptr, Real(3)) == gauge);
    EXPECT_TRUE(CallMethod(Get(gauge, n_read), NewStruct(), nullptr) == Real(12));
    const Value other = New(twl_Script_Gauge, NewStruct(), nullptr, Real(1));
    EXPECT_FALSE(Get(gauge, n_read) == Get(other, n_read)) << "each struct gets method values of its own";
}

TEST_F(KitLibraryForms, ReservedMembersFitWithoutTheMapGrowing)
{
    PTObjectBase* object = NewStruct();
    for (int i = 0; i < 3; ++i) SetByName(object, String(("early" + std::to_string(i)).c_str()), Real(i));
    ReserveMembers(object, 70);
    const uint32_t capacity = object->m_variables->capacity;
    EXPECT_GE(VariableMap_Threshold(capacity) + 1, 70u);
    for (int i = 3; i < 70; ++i) SetByName(object, String(("late" + std::to_string(i)).c_str()), Real(i));
    EXPECT_EQ(object->m_variables->capacity, capacity) << "70 members fit in the map made for them";
    EXPECT_EQ(object->m_variables->count, 70u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(GetByName(object, String(("early" + std::to_string(i)).c_str())) == Real(i));
    ReserveMembers(object, 10);
    EXPECT_EQ(object->m_variables->capacity, capacity) << "a map never shrinks";
}

TEST_F(KitLibraryForms, TheCallsOwnArgumentsAndACallFromAnArray)
{
    PTObjectBase* caller = NewStruct();
    EXPECT_EQ(ElementTexts(twl::Call(twl_Script_arguments_of, caller, nullptr, Real(1), "two"_s, Undefined())),
              (Texts{"1", "two", "undefined"}));
    const Value none = twl::Call(twl_Script_arguments_of, caller, nullptr);
    EXPECT_STREQ(none.KindName(), "array");
    EXPECT_EQ(ElementTexts(none), Texts{});

    const Value echo = Method(twl_Script_arguments_of);
    Value twenty = Array();
    for (int i = 0; i < 20; ++i) twenty.SetAt(i, Real(i));
    struct Case {
        const char* name;
        Value arguments;
        Texts expected;
    };
    const Case cases[] = {
        {"three", Array(Real(1), Real(2), Real(3)), {"1", "2", "3"}},
        {"none", Array(), {}},
        {"more than the stack holds", twenty, {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
                                               "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"}},
        {"a value that is no array", Real(4), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElementTexts(twl::Call(twl_Script_apply, caller, nullptr, echo, c.arguments)), c.expected);
    }
}

TEST_F(KitLibraryForms, AMemberNamedByAValueExistsOnTheStructOrItsPrototype)
{
    const Value counter = New(twl_Script_Counter, NewStruct(), nullptr, Real(4));
    struct Case {
        Value name;
        bool exists;
    };
    const Case cases[] = {{"value"_s, true}, {"made"_s, true}, {"nowhere"_s, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.ToText());
        EXPECT_EQ(ExistsByName(counter, c.name), c.exists);
    }
    SetByName(counter, "5"_s, Real(1));
    EXPECT_TRUE(ExistsByName(counter, Real(5))) << "a number names the member of its text";
}

TEST_F(KitLibraryForms, AMemberNamedByAValueExistsAsVariableStructExistsSaysIt)
{
    const Value counter = New(twl_Script_Counter, NewStruct(), nullptr, Real(4));
    // Own, the prototype's, a variable's name the struct does not hold, names no variable has
    // (one of them given later), a built-in variable's name and an internal one.
    const char* names[] = {"value", "made", "bump", "peek", "test_x", "kit_never_a_variable", "kit_named_later",
                           "x", "@@Dispose@@"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Value text = String(name);
        const bool expected = bool(twl::Call(f_variable_struct_exists, nullptr, nullptr, counter, text));
        EXPECT_EQ(ExistsByName(counter, text), expected);
        EXPECT_EQ(GetByName(counter, text).ToText(),
                  twl::Call(f_variable_struct_get, nullptr, nullptr, counter, text).ToText());
    }
    EXPECT_FALSE(ExistsByName(counter, "kit_named_later"_s));
    // A name that no variable had is not remembered as absent once a member takes it.
    SetByName(NewStruct(), "kit_named_later"_s, Real(1));
    SetByName(counter, "kit_named_later"_s, Real(9));
    EXPECT_TRUE(ExistsByName(counter, String("kit_named_later")));
    EXPECT_TRUE(GetByName(counter, String("kit_named_later")) == Real(9));
}

TEST_F(KitLibraryForms, AMemberNamedByAValueIsWrittenAsVariableStructSetWritesIt)
{
    struct Case {
        const char* name;
        Value value;
    };
    // Over an own member, over a member only the prototype holds, and a new member, each with
    // values that hold nothing, a string, an array and a struct.
    const Case cases[] = {
        {"value", Real(7)},        {"value", "seven"_s},  {"value", Array(Real(1), Real(2))},
        {"value", Object(NewStruct())}, {"peek", Real(3)}, {"peek", "three"_s},
        {"kit_written_member", Real(5)}, {"kit_written_member", Array(Real(5))}, {"value", Undefined()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value.ToText());
        const Value byKit = New(twl_Script_Counter, NewStruct(), nullptr, Real(4));
        const Value byBuiltin = New(twl_Script_Counter, NewStruct(), nullptr, Real(4));
        SetByName(byKit, String(c.name), c.value);
        twl::Call(f_variable_struct_set, nullptr, nullptr, byBuiltin, String(c.name), c.value);
        const Value kitRead = GetByName(byKit, String(c.name));
        const Value builtinRead = GetByName(byBuiltin, String(c.name));
        EXPECT_EQ(kitRead.ToText(), builtinRead.ToText());
        EXPECT_EQ(std::string(kitRead.KindName()), builtinRead.KindName());
        EXPECT_TRUE(kitRead == c.value) << "the very value, not a copy of it";
        EXPECT_EQ(Get(byKit, n_value).ToText(), Get(byBuiltin, n_value).ToText()) << "nothing else changed";
        EXPECT_EQ(Get(byKit, n_peek).ToText(), Get(byBuiltin, n_peek).ToText()) << "the prototype is untouched";
    }
    // A member with an internal name is refused even when the struct holds it already.
    PTObjectBase* holder = NewStruct();
    holder->AddReal(DISPOSE_MEMBER_NAME, 1.0, 0);
    EXPECT_EQ(RaisedText([&] { SetByName(holder, String(DISPOSE_MEMBER_NAME), Real(2)); }),
              "illegal to use internal names (names that start with @@)");
    EXPECT_EQ(holder->FindValueByName(DISPOSE_MEMBER_NAME)->AsReal(), 1.0);
}

TEST_F(KitLibraryForms, AMemberNamedByAValueReadsAsVariableStructGetReadsIt)
{
    const Value counter = New(twl_Script_Counter, NewStruct(), nullptr, Real(4));
    SetByName(counter, "test_x"_s, Real(7));
    // Each name twice, from strings of their own: a second string of the same text, and one
    // made where an earlier string of another text may have been freed.
    const char* names[] = {"value", "made", "bump", "nowhere", "test_x", "5", "peek", "value", "made", "nowhere"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Value text = String(name);
        const Value expected = twl::Call(f_variable_struct_get, nullptr, nullptr, counter, text);
        EXPECT_EQ(GetByName(counter, text).ToText(), expected.ToText());
        EXPECT_EQ(GetByName(counter, text).KindName(), std::string(expected.KindName()));
    }
    EXPECT_TRUE(GetByName(counter, String("value")) == Real(4));
    EXPECT_TRUE(GetByName(counter, String("nowhere")).IsUndefined());
}

TEST_F(KitLibraryForms, ASharedBodyIsNamedAfterWhatItRunsFor)
{
    for (const char* name : {"alpha", "beta", "alpha", "a_name_longer_than_any_the_kit_keeps_at_hand", "beta"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> stack;
        try {
            twl::Call(twl_Script_named, NewStruct(), nullptr, String(name));
        } catch (const RuntimeError& error) {
            stack = error.Stacktrace();
        }
        EXPECT_EQ(stack, std::vector<std::string>{std::string("twl_Script_kit_") + name + " (line 2)"});
    }
}

TEST_F(KitLibraryForms, ASharedBodyNamedAfterAVariablesNameFollowsTheRegistry)
{
    const auto frameName = [](const Value& name) {
        std::vector<std::string> stack;
        try {
            twl::Call(twl_Script_named, NewStruct(), nullptr, name);
        } catch (const RuntimeError& error) {
            stack = error.Stacktrace();
        }
        return stack.empty() ? std::string() : stack.front();
    };
    // A variable's name, twice: the second time found by the id its string keeps.
    ASSERT_GE(n_value.Id(), VARIABLE_ID_FIRST_NAMED);
    const Value value = String("value");
    EXPECT_EQ(frameName(value), "twl_Script_kit_value (line 2)");
    EXPECT_EQ(frameName(value), "twl_Script_kit_value (line 2)");
    const int32_t id = Code_Variable_FindHeld(value.Raw());
    ASSERT_EQ(id, n_value.Id());
    // The registry made anew gives that id to another text.
    Code_Variable_Init(0, 0);
    Links_Forget();
    std::string reused;
    for (int k = 0;; ++k) {
        reused = "kit_reused_" + std::to_string(k);
        const int32_t given = Code_Variable_FindOrAdd(reused.c_str());
        if (given == id) break;
        ASSERT_LT(given, id) << "ids are given in order";
    }
    EXPECT_EQ(frameName(String(reused.c_str())), "twl_Script_kit_" + reused + " (line 2)");
}

TEST_F(KitLibraryForms, RecursionWithoutEndIsAScriptError)
{
    const std::string expected = "script call stack overflow: more than " + std::to_string(kFrameDepthLimit) +
                                 " nested calls";
    std::string message;
    PTObjectBase* const callerSelf = CurrentSelf;
    try {
        twl::Call(twl_Script_recurse, NewStruct(), nullptr, Real(0));
    } catch (const RuntimeError& error) {
        message = error.what();
        EXPECT_EQ(error.Stacktrace().size(), size_t(kFrameDepthLimit + 1)) << "the refused call is in the report";
    }
    EXPECT_EQ(message, expected);
    EXPECT_EQ(ScriptFrameHead, nullptr);
    EXPECT_EQ(CurrentSelf, callerSelf) << "the refused call gave self back as it unwound";
    EXPECT_EQ(detail::frameDepth, 0);

    // While errors are suppressed the refused call returns undefined and runs no body.
    ErrorSuppressionScope suppressed;
    EXPECT_TRUE(twl::Call(twl_Script_recurse, NewStruct(), nullptr, Real(0)).IsUndefined());
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(detail::frameDepth, 0);
}

TEST_F(KitLibraryForms, TheDebugMessageGoesOutInPiecesOfAConsoleLine)
{
    PieceConsole console;
    ConsoleRedirect redirect(g_DebugConsole, &console);
    const std::string long2046(2046, 'a');
    const std::string exact1024(1024, 'b');
    ShowDebugMessage_Fast(String(long2046.c_str()));
    ShowDebugMessage_Fast(String(exact1024.c_str()));
    ShowDebugMessage_Fast("100%s"_s);
    ShowDebugMessage_Fast(Real(2.5));
    EXPECT_EQ(console.pieces, (std::vector<std::string>{std::string(1023, 'a'), std::string(1023, 'a') + "\n",
                                                        exact1024 + "\n", "100%s\n", "2.50\n"}));
}

} // namespace
