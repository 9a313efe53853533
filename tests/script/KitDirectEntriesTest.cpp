// The kit's forms that the text library asked for: the bitwise operators and div on values, max
// and min of reals computed in place (anything else handed to the script library's rule), and the
// direct entries of a grid cell's read and write and of a buffer's byte read, peek, poke and write,
// which hand the converted arguments to the hooks the wiring fills (faked here; the text library's
// tests run them against the script library itself).

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "script/Kit.h"

using namespace twl;

namespace {

// What the fake hooks were handed, in call order.
struct HookCall {
    // The name the fake logs itself under; the cell hook uses two, to tell a lookup for reading
    // from one for writing.
    std::string what;
    // The integer arguments in the order of the hook's parameters, as they were after conversion.
    // For max and min it is the number of arguments.
    std::vector<int64_t> numbers;
    std::string value; // the value's text, for the stores
};
// The fakes capture nothing, so their log and the cell they hand out live outside the fixture.
std::vector<HookCall> s_calls;
// The one cell the fake grid has.
RValue s_cell;

// Fills the grid, buffer and math hook tables with fakes that log their calls and give
// recognisable results. A test can then tell from the value and the log together whether an entry
// did the work itself or passed it on.
class KitDirectEntries : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        s_calls.clear();
        GridDirectHooks& grids = GridDirect_Hooks();
        grids.cell = [](int32_t grid, int32_t x, int32_t y, bool writing) -> RValue* {
            s_calls.push_back({writing ? "cell for writing" : "cell", {grid, x, y}, ""});
            if (grid < 0) return nullptr; // no such grid, or no such cell
            // The value spells out the coordinates: grid 2, x 3, y 4 gives 234, so swapped
            // arguments would show. A lookup for writing leaves the cell as it was, because the
            // entry chooses its way of storing by what the cell already holds.
            if (!writing) RValue_MakeReal(&s_cell, 100.0 * grid + 10.0 * x + y);
            return &s_cell;
        };
        grids.store = [](int32_t grid, RValue* cell, const RValue* value) {
            // This log line is what tells a store through the grid from a write in place, which
            // leaves only the cell lookup.
            s_calls.push_back({"store", {grid}, Value::CopyOf(value).ToText()});
            RValue_Assign(cell, value);
        };
        BufferDirectHooks& buffers = BufferDirect_Hooks();
        buffers.readByte = [](RValue* result, int32_t buffer) {
            s_calls.push_back({"read", {buffer}, ""});
            // 0xA9 is 169; a byte wrongly taken as signed would come out as -87.
            RValue_MakeInt32(result, 0xA9);
        };
        buffers.peekByte = [](RValue* result, int32_t buffer, int32_t offset) {
            s_calls.push_back({"peek", {buffer, offset}, ""});
            // From offset 4 on the result is left untouched, so the undefined value a test then
            // sees was put there by the entry before the call.
            if (offset < 4) RValue_MakeInt32(result, offset);
        };
        buffers.pokeByte = [](int32_t buffer, int32_t offset, const RValue* value) {
            s_calls.push_back({"poke", {buffer, offset}, Value::CopyOf(value).ToText()});
        };
        buffers.write = [](int32_t buffer, int32_t type, const RValue* value) {
            s_calls.push_back({"write", {buffer, type}, Value::CopyOf(value).ToText()});
            return 0;
        };
        MathDirectHooks& math = MathDirect_Hooks();
        math.max = [](RValue* result, int count, RValue**) {
            s_calls.push_back({"max", {count}, ""});
            // Neither this -1 nor the -2 of min is the true answer for the operands that reach
            // these hooks, so the value alone shows that the fake ran.
            RValue_MakeReal(result, -1);
            return result;
        };
        math.min = [](RValue* result, int count, RValue**) {
            s_calls.push_back({"min", {count}, ""});
            RValue_MakeReal(result, -2);
            return result;
        };
    }
    void TearDown() override
    {
        // The cell can still own a string from a store. It is set to undefined after being freed
        // so that the next test doesn't find a released value in it.
        RValue_Free(&s_cell);
        RValue_MakeUndefined(&s_cell);
        GridDirect_Hooks() = {};
        BufferDirect_Hooks() = {};
        MathDirect_Hooks() = {};
        KitFixture::TearDown();
    }
};

// A value's kind and text, as one string: "int64 12".
std::string KindAndText(const Value& value)
{
    // The kind is part of the comparison because a real 2 and an int64 2 would otherwise read the
    // same.
    return std::string(value.KindName()) + " " + value.ToText();
}

TEST_F(KitDirectEntries, BitwiseOperatorsConvertBothSidesTo64BitsAndGiveInt64)
{
    struct Row {
        const char* name;
        Value result;
        const char* expected;
    };
    // Worked through: 6.9 and 3.2 become 6 and 3, whose common bit is 2; 0xC3 is 195, and 195
    // times 64 is 12480; a count of 65 keeps its low six bits, 1, and gives 2. In the last row -1
    // is 64 set bits, so the mask comes through unchanged and positive.
    const Row rows[] = {
        {"reals truncate toward zero", Real(6.9) & Real(3.2), "int64 2"},
        {"a negative real truncates up", Real(-1.5) | Int64(0), "int64 -1"},
        {"int64 both sides", Int64(0xF0) | Int64(0x0F), "int64 255"},
        {"exclusive or", Int64(0xFF) ^ Int64(0x0F), "int64 240"},
        {"a numeric string", String("12") & Int64(0xFF), "int64 12"},
        {"a bool", Bool(true) | Int64(2), "int64 3"},
        {"left shift", Int64(0xC3) << Int64(6), "int64 12480"},
        {"left shift past the top drops bits", Int64(-1) << Int64(63), "int64 -9223372036854775808"},
        {"right shift keeps the sign", Int64(-256) >> Int64(4), "int64 -16"},
        {"a shift takes its count's low six bits", Int64(1) << Int64(65), "int64 2"},
        {"a real count", Int64(1) << Real(3.7), "int64 8"},
        {"not", ~Int64(0), "int64 -1"},
        {"the 32-bit half of a colour", Real(-1) & Int64(0xFF00FF00), "int64 4278255360"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KindAndText(row.result), row.expected);
    }
}

TEST_F(KitDirectEntries, BitwiseOperandsThatAreNoNumbersRaiseTheRuntimesTexts)
{
    struct Row {
        const char* name;
        std::string raised;
        const char* expected;
    };
    // Each operator runs inside a lambda so that its error can be caught as text. The row with two
    // bad operands expects the text for undefined, not the one for an array, which fixes the order
    // of conversion.
    const Row rows[] = {
        {"undefined on the left", RaisedText([] { return Undefined() & Int64(1); }), "I64 argument is undefined"},
        {"undefined on the right", RaisedText([] { return Int64(1) | Undefined(); }), "I64 argument is undefined"},
        {"an array", RaisedText([] { return Array() >> Int64(1); }), "INT64 argument is array"},
        {"text", RaisedText([] { return String("lane") << Int64(1); }), "unable to convert string \"lane\" to int64"},
        {"the left side first", RaisedText([] { return Undefined() ^ Array(); }), "I64 argument is undefined"},
        {"an unset value", RaisedText([] { return ~Value(); }), "I64 argument is unset"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.raised, row.expected);
    }
}

TEST_F(KitDirectEntries, DivTruncatesTheQuotientAndKeepsItAsAReal)
{
    struct Row {
        const char* name;
        Value result;
        const char* expected;
    };
    // Negative seven by two gives -3, where rounding down would give -4. The last row's quotient
    // is 2 to the power 63, one more than an int64 can hold; plain C++ division of those operands
    // is undefined, so the result has to be formed as a real.
    const Row rows[] = {
        {"seven by two", Div(Real(7), 2), "number 3"},
        {"toward zero when negative", Div(Real(-7), 2), "number -3"},
        {"the dividend truncated first", Div(Real(7.9), 2), "number 3"},
        {"an int64 dividend", Div(Int64(1) << Int64(40), 1024), "number 1073741824"},
        {"the quotient that leaves 64 bits", Div(Int64(std::numeric_limits<int64_t>::min()), -1),
         "number 9223372036854775808.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KindAndText(row.result), row.expected);
    }
    // A zero divisor raises an error, unlike division of reals, which would give infinity.
    EXPECT_EQ(RaisedText([] { return Div(Real(1), 0); }), "divide by zero");
    EXPECT_EQ(RaisedText([] { return Div(Undefined(), 2); }), "I64 argument is undefined");
}

TEST_F(KitDirectEntries, MaxAndMinOfRealsAreComputedInPlace)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        Value result;
        const char* expected;
    };
    // Comparisons with NaN are false, so a NaN met later never replaces the value held, and a NaN
    // held first is never replaced. The result therefore depends on the order of the arguments.
    // With no arguments the result is 0.
    const Row rows[] = {
        {"max of three", Math_Max_Fast(Real(3), Real(10), Real(-1)), "number 10"},
        {"min of three", Math_Min_Fast(Real(3), Real(10), Real(-1)), "number -1"},
        {"one argument", Math_Max_Fast(Real(4)), "number 4"},
        {"no arguments", Math_Min_Fast(), "number 0"},
        {"a NaN never takes over", Math_Max_Fast(Real(1), Real(nan), Real(0.5)), "number 1"},
        {"a NaN first stays", Math_Min_Fast(Real(nan), Real(1)), "number NaN"},
        {"ties keep the first: zero before negative zero", Math_Max_Fast(Real(0), Real(-0.0)), "number 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KindAndText(row.result), row.expected);
    }
    // Zero and negative zero compare equal, so only the sign bit shows which of the two was kept.
    EXPECT_FALSE(std::signbit(Math_Min_Fast(Real(0), Real(-0.0)).ToReal())) << "the first of equals wins";
    EXPECT_TRUE(std::signbit(Math_Min_Fast(Real(-0.0), Real(0)).ToReal()));
    EXPECT_TRUE(s_calls.empty()) << "reals need no call";
}

TEST_F(KitDirectEntries, MaxAndMinOfOtherKindsGoToTheLibrarysRule)
{
    // A single operand that isn't a real sends the whole call to the hook, even an int64 or a
    // string holding a number. The results are the fakes' fixed answers.
    EXPECT_EQ(KindAndText(Math_Max_Fast(Real(3), Int64(5))), "number -1");
    EXPECT_EQ(KindAndText(Math_Min_Fast(String("2"), Real(1), Real(0))), "number -2");
    ASSERT_EQ(s_calls.size(), 2u);
    // The count covers all the arguments, the reals among them included.
    EXPECT_EQ(s_calls[0].what + " " + std::to_string(s_calls[0].numbers[0]), "max 2");
    EXPECT_EQ(s_calls[1].what + " " + std::to_string(s_calls[1].numbers[0]), "min 3");
}

TEST_F(KitDirectEntries, GridAndBufferEntriesHandTheHooksTheirArgumentsAsInt32)
{
    EXPECT_EQ(KindAndText(DsGridGet_Fast(Real(2.9), Real(3), Int64(4))), "number 234");
    EXPECT_EQ(KindAndText(DsGridGet_Fast(Real(-1), Real(0), Real(0))), "undefined undefined") << "no cell";
    // The cell still holds 234 from the first read, since the failed lookup didn't touch it. It is
    // a number, so 5 goes straight in and no store is logged.
    DsGridSet_Fast(Real(2), Real(0), Real(7), Real(5)); // a number over a number: stored in place
    EXPECT_EQ(Value::CopyOf(&s_cell).ToText(), "5");
    DsGridSet_Fast(Real(2), Real(0), Real(7), "cell"_s); // anything else: the grid's store
    EXPECT_EQ(Value::CopyOf(&s_cell).ToText(), "cell");
    // The cell now holds a string, so even a number must go through the store; the old content
    // matters as much as the new value.
    DsGridSet_Fast(Real(2), Real(0), Real(7), Real(6));    // a number over a string: the grid's store
    DsGridSet_Fast(Real(-1.5), Real(0), Real(7), Real(1)); // no cell: nothing stored
    EXPECT_EQ(KindAndText(BufferReadByte_Fast(Real(5))), "int32 169");
    EXPECT_EQ(KindAndText(BufferPeekByte_Fast(Real(5), Real(2.5))), "int32 2");
    EXPECT_EQ(KindAndText(BufferPeekByte_Fast(Real(5), Real(9))), "undefined undefined") << "past the end";
    BufferPokeByte_Fast(Real(5), Real(1), Real(65));
    // The 0 is the write hook's own return value, handed back to the caller.
    EXPECT_EQ(BufferWrite_Fast(Real(5), Real(1), Int64(233)), 0);
    struct Row {
        const char* what;
        std::vector<int64_t> numbers;
        const char* value;
    };
    // Each grid call makes one cell lookup, and just two of the four writes add a store after it.
    // Converted arguments show here too: -1.5 arrives as -1, and the peek offset 2.5 as 2.
    const Row expected[] = {
        {"cell", {2, 3, 4}, ""},
        {"cell", {-1, 0, 0}, ""},
        {"cell for writing", {2, 0, 7}, ""},
        {"cell for writing", {2, 0, 7}, ""},
        {"store", {2}, "cell"},
        {"cell for writing", {2, 0, 7}, ""},
        {"store", {2}, "6"},
        {"cell for writing", {-1, 0, 7}, ""},
        {"read", {5}, ""},
        {"peek", {5, 2}, ""},
        {"peek", {5, 9}, ""},
        {"poke", {5, 1}, "65"},
        {"write", {5, 1}, "233"},
    };
    // Fatal, because the loop subscripts the expected rows with the log's positions.
    ASSERT_EQ(s_calls.size(), std::size(expected));
    for (size_t i = 0; i < s_calls.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + expected[i].what);
        EXPECT_EQ(s_calls[i].what, expected[i].what);
        EXPECT_EQ(s_calls[i].numbers, expected[i].numbers);
        EXPECT_EQ(s_calls[i].value, expected[i].value);
    }
    EXPECT_EQ(RaisedText([] { return DsGridGet_Fast(Undefined(), Real(0), Real(0)); }), "I32 argument is undefined");
    // The log has not grown, so the arguments are converted before the hook is called.
    EXPECT_EQ(s_calls.size(), std::size(expected)) << "a conversion that raises calls nothing";
}

} // namespace
