// The argument getters: what each accepts and how it converts, and the message each raises,
// naming the running built-in, the argument's position and its kind.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

#include "ValueTestSupport.h"
#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"

namespace {

using TV = TestValue;

// Gives the table entry a function to hold; the tests call the getters directly and only need the
// entry's name for the messages.
void F_Nothing(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}

// Seventeen significant digits tell any two doubles apart, so a value rounded through float shows
// up as different text from the double it came from.
std::string Text(double d)
{
    std::ostringstream out;
    out << std::setprecision(17) << d;
    return out.str();
}

// Each getter applied to argument 2 of a three-argument array, its result as text.
using Getter = std::function<std::string(const RValue* args)>;
// Results become text so that one table of cases can cover getters of different return types.
// Index 2 counts from zero, which is why the messages speak of argument 3. Pointers are written as
// decimal integers.
const std::map<std::string, Getter>& Getters()
{
    static const std::map<std::string, Getter> getters = {
        {"real", [](const RValue* a) { return Text(PTGetReal(a, 2)); }},
        {"float", [](const RValue* a) { return Text(double(PTGetFloat(a, 2))); }},
        {"int32", [](const RValue* a) { return std::to_string(PTGetInt32(a, 2)); }},
        {"uint32", [](const RValue* a) { return std::to_string(PTGetUint32(a, 2)); }},
        {"int64", [](const RValue* a) { return std::to_string(PTGetInt64(a, 2)); }},
        {"bool", [](const RValue* a) { return std::string(PTGetBool(a, 2) ? "true" : "false"); }},
        {"ptr", [](const RValue* a) { return std::to_string(reinterpret_cast<intptr_t>(PTGetPtr(a, 2))); }},
        {"ptrorint", [](const RValue* a) { return std::to_string(PTGetPtrOrInt(a, 2)); }},
        {"string", [](const RValue* a) { return std::string(PTGetString(a, 2)); }},
    };
    return getters;
}

// Runs the getters as the built-in "test_reader" would.
class ArgumentGettersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Empties the table first, so that "test_reader" becomes entry 0, the one fetched below.
        Code_Function_Free();
        Function_Add("test_reader", F_Nothing, 3, 0);
        Code_Function_GetEntry(0, &m_entry);
    }
    void TearDown() override { Code_Function_Free(); }

    // Returns the getter's result as text, or the raised message behind "raised: ", so that a
    // message can't pass for a result. The getter name must be a key of Getters(), since at()
    // throws for an unknown one.
    std::string Read(const std::string& getter, const TV& value)
    {
        // Makes "test_reader" the running built-in while the getter works; the messages take their
        // first word from it.
        CurrentBuiltinScope running(m_entry);
        RValue args[3];
        // The other two arguments are undefined, so a getter that reads the wrong position doesn't
        // meet the case's value.
        RValue_MakeUndefined(&args[0]);
        RValue_MakeUndefined(&args[1]);
        args[2] = *value.get();
        std::string result;
        // Result is written inside the lambda and stays empty when the getter raises; it is used
        // only if no error came out.
        const std::string raised = RaisedText([&] { result = Getters().at(getter)(args); });
        return raised == "(no error)" ? result : "raised: " + raised;
    }

    // Fetched from the function table by SetUp, and not to be used after TearDown has freed that
    // table.
    FunctionEntry* m_entry = nullptr;
};

TEST_F(ArgumentGettersTest, EachGetterTakesItsKindsAndConvertsAsItsRulesSay)
{
    // Only the address of this variable matters; its value is never read.
    int pointee = 0;
    const intptr_t address = reinterpret_cast<intptr_t>(&pointee);
    struct Case {
        const char* getter;
        TV value;
        std::string expected;
    };
    // Reals lose their fraction toward zero, then keep the low 32 bits: 4294967297 is 2^32 + 1 and
    // gives 1, while 2147483648 is 2^31 and turns into the lowest int32. NaN, infinity and 1e19,
    // which is beyond int64, give 0. For bool a real must exceed 0.5, yet a bool value holding
    // 0.25 is true. As strings, whole reals have no decimals and 2.5 has two.
    const Case cases[] = {
        {"real", TV::Real(2.25), "2.25"},
        {"real", TV::Bool(1), "1"},
        {"real", TV::Int32(-7), "-7"},
        {"real", TV::Ref(100001), "100001"},
        {"real", TV::Int64(1LL << 40), "1099511627776"},
        {"real", TV::String("12"), "12"},
        {"real", TV::String("7.5e1"), "75"},
        {"float", TV::String("-3"), "-3"},
        {"float", TV::Real(0.1), Text(double(0.1f))},
        {"int32", TV::Real(3.9), "3"},
        {"int32", TV::Real(-3.9), "-3"},
        {"int32", TV::Real(4294967297.0), "1"},
        {"int32", TV::Real(2147483648.0), "-2147483648"},
        {"int32", TV::Real(-4294967297.0), "-1"},
        {"int32", TV::Real(std::nan("")), "0"},
        {"int32", TV::Real(-HUGE_VAL), "0"},
        {"int32", TV::Real(1e19), "0"},
        {"int32", TV::Int64(0x100000005LL), "5"},
        {"int32", TV::String("42"), "42"},
        {"uint32", TV::Real(-1.0), "4294967295"},
        {"uint32", TV::Real(4294967297.0), "1"},
        {"uint32", TV::Int32(-2), "4294967294"},
        {"int64", TV::Real(-9.99), "-9"},
        {"int64", TV::Int32(-5), "-5"},
        {"int64", TV::Int64(-(1LL << 50)), std::to_string(-(1LL << 50))},
        {"bool", TV::Real(0.5), "false"},
        {"bool", TV::Real(0.6), "true"},
        {"bool", TV::Bool(0.25), "true"},
        {"bool", TV::Int32(0), "false"},
        {"bool", TV::Int64(3), "true"},
        {"bool", TV::Ptr(nullptr), "false"},
        {"bool", TV::Ptr(&pointee), "true"},
        {"bool", TV::Undefined(), "false"},
        {"ptr", TV::Ptr(&pointee), std::to_string(address)},
        {"ptrorint", TV::Real(-2.7), "-2"},
        {"ptrorint", TV::Ptr(&pointee), std::to_string(address)},
        {"ptrorint", TV::Int32(-4), "-4"},
        {"string", TV::String("text"), "text"},
        {"string", TV::NullString(), ""},
        {"string", TV::Real(2), "2"},
        {"string", TV::Real(2.5), "2.50"},
        {"string", TV::Int32(17), "17"},
        {"string", TV::Bool(1), "1"},
    };
    for (const Case& c : cases) {
        // Many rows share a getter, so the trace names the value too.
        SCOPED_TRACE(std::string(c.getter) + " of " + DescribeValue(c.value.get()));
        EXPECT_EQ(Read(c.getter, c.value), c.expected);
    }
}

TEST_F(ArgumentGettersTest, WrongKindsRaiseTheGettersOwnMessage)
{
    // Declared before the table, so it is destroyed after the values made from it.
    TestArrays arrays;
    struct Case {
        const char* getter;
        TV value;
        std::string message;
    };
    // The first row marks a difference between two getters: "-3" as a string is refused by "real",
    // though "float" converts it. The bracketed code at a message's end tells the getters apart;
    // those for int64, ptr and ptrorint have none. The full text is compared, so a changed word in
    // a message fails here.
    const Case cases[] = {
        {"real", TV::String("-3"), "test_reader argument 3 incorrect type (string) expecting a Number (PTGR)"},
        {"real", TV::String("abc"), "test_reader argument 3 incorrect type (string) expecting a Number (PTGR)"},
        {"float", TV::Undefined(), "test_reader argument 3 incorrect type (undefined) expecting a Number (PTGF)"},
        {"int32", arrays.Make({}), "test_reader argument 3 incorrect type (array) expecting a Number (PTGI32)"},
        {"uint32", TV::Ptr(nullptr), "test_reader argument 3 incorrect type (ptr) expecting a Number (PTGU32)"},
        {"int64", TV::OfKind(VALUE_NULL), "test_reader argument 3 incorrect type (null) expecting a Number"},
        {"bool", TV::String("1"), "test_reader argument 3 incorrect type (string) expecting a Boolean (PTGB)"},
        {"ptr", TV::Real(1), "test_reader argument 3 incorrect type (number) expecting a Pointer"},
        {"ptrorint", TV::Bool(1), "test_reader argument 3 incorrect type (bool) expecting a Number or Pointer"},
        {"string", arrays.Make({}), "test_reader argument 3 incorrect type (array) expecting a String (PTGS)"},
        {"string", TV::Undefined(), "test_reader argument 3 incorrect type (undefined) expecting a String (PTGS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getter);
        EXPECT_EQ(Read(c.getter, c.value), "raised: " + c.message);
    }
}

TEST_F(ArgumentGettersTest, WhereARaiseReturnsTheGettersGiveTheirStandIns)
{
    TestArrays arrays;
    const TV array = arrays.Make({});
    // One array serves all nine getters, as none of them accepts that kind. Only "ptrorint"
    // answers -1; the others give zero, false or empty text.
    const std::map<std::string, std::string> expected = {
        {"real", "0"},     {"float", "0"}, {"int32", "0"},     {"uint32", "0"}, {"int64", "0"},
        {"bool", "false"}, {"ptr", "0"},   {"ptrorint", "-1"}, {"string", ""},
    };
    for (const auto& [getter, standIn] : expected) {
        SCOPED_TRACE(getter);
        // A new scope for each getter, so that Seen() can't report an error raised by the one
        // before.
        ErrorSuppressionScope suppressed;
        EXPECT_EQ(Read(getter, array), standIn);
        // Zero or false could also come from an ordinary conversion; this shows that the getter
        // did raise.
        EXPECT_TRUE(suppressed.Seen());
    }
}

} // namespace
