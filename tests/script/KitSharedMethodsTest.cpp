// The kit's forms that the input library asked for: methods a constructor shares through its
// statics struct (unbound, set once on the first construction), and the equality that raises
// nothing where a value of any kind meets a constant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "core/Error.h"

using namespace twl;
using namespace kit_tests;

namespace {

TWL_NAME(count);
TWL_NAME(add);
TWL_NAME(total);

TWL_FUNCTION(variable_struct_get_names);

} // namespace

// 2 static add = function(n) { count += n; return self; };
TWL_SCRIPT(Tally_add)
{
    frame.Line(2);
    Set(self, n_count, Get(self, n_count) + frame.Arg(0));
    return Object(self);
}

// 3 static total = function() { return count; };
TWL_SCRIPT(Tally_total)
{
    frame.Line(3);
    return Get(self, n_count);
}

namespace {

const MethodMember kTallyMethods[] = {
    {n_add, twl_Script_Tally_add},
    {n_total, twl_Script_Tally_total},
};

} // namespace

// 1 function Tally() constructor {
// 2     static add = function(n) { count += n; return self; };
// 3     static total = function() { return count; };
// 4     count = 0;
// 5 }
TWL_CONSTRUCTOR(Tally)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kTallyMethods);
    }
    frame.Line(4);
    Set(self, n_count, Real(0));
    return Undefined();
}

namespace {

using KitSharedMethods = KitFixture;

TEST_F(KitSharedMethods, SharedMethodsAreSetOnceUnboundAndRunOnTheStructTheyAreCalledOn)
{
    PTObjectBase* caller = NewStruct();
    const Value a = New(twl_Script_Tally, caller, nullptr);
    const Value b = New(twl_Script_Tally, caller, nullptr);
    const Value method = Get(a, n_add);
    EXPECT_TRUE(method == Get(b, n_add)) << "one method value, on the prototype, for every tally";
    EXPECT_TRUE(CallMember(a, n_add, caller, Real(2)) == a);
    CallMember(b, n_add, caller, Real(5));
    CallMember(a, n_add, caller, Real(1));
    EXPECT_TRUE(CallMember(a, n_total, caller) == Real(3));
    EXPECT_TRUE(CallMember(b, n_total, caller) == Real(5));
    // Unbound: the method held in a variable runs on the caller's self.
    EXPECT_TRUE(CallMethod(Get(a, n_total), b.Raw()->AsObject(), nullptr) == Real(5));
    EXPECT_EQ(ElementTexts(twl::Call(f_variable_struct_get_names, caller, nullptr, a)),
              std::vector<std::string>{"count"})
        << "the methods are the prototype's members, not the struct's";
    // The name instanceof reads, without the compiled-code prefix.
    EXPECT_STREQ(a.Raw()->AsObject()->m_className, "twl_Script_Tally") << "new names the struct after its constructor";
    const char* callerName = caller->m_className;
    twl::Call(twl_Script_Tally, caller, nullptr);
    EXPECT_EQ(caller->m_className, callerName) << "what a constructor runs on without new keeps its name";
}

TEST_F(KitSharedMethods, QuietEqualComparesAsEqualityDoesWithoutRaising)
{
    struct Case {
        const char* name;
        Value a;
        Value b;
        bool equal;
    };
    const Case cases[] = {
        {"numbers within the epsilon", Real(32781), Real(32781.000001), true},
        {"a real and a 64-bit integer", Real(2), Int64(2), true},
        {"numbers apart", Real(32780), Real(32781), false},
        {"a text that reads as the number", "65"_s, Real(65), true},
        {"a text that reads as no number", "a"_s, Real(65), false},
        {"texts", "key"_s, "key"_s, true},
        {"undefined and a number", Undefined(), Real(0), false},
        {"undefined and undefined", Undefined(), Undefined(), true},
        {"an array and a number", Array(Real(1)), Real(1), false},
        {"a struct and a text", Object(NewStruct()), "key"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuietEqual(c.a, c.b), c.equal);
        EXPECT_EQ(QuietEqual(c.b, c.a), c.equal);
    }
    EXPECT_THROW(("a"_s == Real(65)), PTTWLException) << "where equality raises";
    EXPECT_THROW(QuietEqual(Value(), Real(1)), PTTWLException) << "an unset value raises still";
}

} // namespace
