/*
 * Runs the compound assignment, increment, repeat and append operators on script values and
 * compares the outcome with expected values and error texts. The table tests work on a copy of a
 * row's left value, so the row still holds the original when a raise must leave that value
 * unchanged. RaisedText turns a raise into text, with NO_ERROR standing for none. The five
 * compound assignments share RunOperatorCases, while operators with another signature bring their
 * own row type and loop. One test repeats failing rows with raises suppressed, where the operators
 * have to stop by themselves.
 */
#include "core/Operators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/MemoryManager.h"
#include "ValueTestSupport.h"

namespace {

using TV = TestValue;
using AssignOperator = RValue* (*)(RValue*, const RValue*);

constexpr double INF = std::numeric_limits<double>::infinity();
// Has to match what RaisedText returns when the call ends without a raise, because the rows
// compare the two directly.
const char* const NO_ERROR = "(no error)";

struct OperatorCase {
    const char* name;
    AssignOperator op;
    TV a;
    TV b;
    TV expected;         // the left value afterwards, when nothing is raised
    const char* message; // the raised text, or NO_ERROR
};

// Applies each case to a copy of its left value; a raise must leave that copy unchanged.
void RunOperatorCases(const OperatorCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const OperatorCase& c = cases[i];
        SCOPED_TRACE(c.name);
        TV a = c.a;
        RValue* returned = nullptr;
        EXPECT_EQ(RaisedText([&] { returned = c.op(a.get(), c.b.get()); }), c.message);
        // Reads the text itself, so a row with a null message must not be passed in; DivAssign has
        // one and checks it separately.
        if (std::strcmp(c.message, NO_ERROR) == 0) {
            EXPECT_EQ(returned, a.get());
            EXPECT_SAME_VALUE(a.get(), c.expected.get());
        } else {
            EXPECT_SAME_VALUE(a.get(), c.a.get());
        }
    }
}

// The left value's kind steers the result. Reals and bools keep their kind, int32 turns real
// beside a real and int64 beside an int64, and number text is converted, so int32 1 + "41" is the
// int32 42. A string takes another string but refuses a number, even when its own text is one.
TEST(Operators, AddAssign)
{
    const AssignOperator op = RValue_AddAssign;
    // Integers wrap in the width of the result: INT32_MAX + 1 is INT32_MIN in int32, while int32 1
    // + 0x100000002 is done in int64 and keeps its high bits. A right value that cannot be
    // converted raises a text naming the wanted kind, such as REAL or I32. An unset left value has
    // no text for the usual message, so the failed text conversion is what gets raised.
    const OperatorCase cases[] = {
        {"real + real", op, TV::Real(1), TV::Real(2), TV::Real(3), NO_ERROR},
        {"real + int32", op, TV::Real(1), TV::Int32(2), TV::Real(3), NO_ERROR},
        {"real + number text", op, TV::Real(1), TV::String("2.5"), TV::Real(3.5), NO_ERROR},
        {"bool stays a bool", op, TV::Bool(1), TV::Real(1), TV::Bool(2), NO_ERROR},
        {"string + string", op, TV::String("ab"), TV::String("cd"), TV::String("abcd"), NO_ERROR},
        {"string + string without holder", op, TV::String("ab"), TV::NullString(), TV::String("ab"), NO_ERROR},
        {"string + number", op, TV::String("10"), TV::Real(3), TV(), "unable to add a number to string"},
        {"int32 + real becomes real", op, TV::Int32(2), TV::Real(0.5), TV::Real(2.5), NO_ERROR},
        {"int32 wraps", op, TV::Int32(INT32_MAX), TV::Int32(1), TV::Int32(INT32_MIN), NO_ERROR},
        {"int32 + int64 in 64 bits", op, TV::Int32(1), TV::Int64(0x100000002), TV::Int64(0x100000003), NO_ERROR},
        {"int32 + int64 wraps in 64 bits", op, TV::Int32(1), TV::Int64(INT64_MAX), TV::Int64(INT64_MIN), NO_ERROR},
        {"int32 + number text", op, TV::Int32(1), TV::String("41"), TV::Int32(42), NO_ERROR},
        {"int32 + bool", op, TV::Int32(1), TV::Bool(1), TV::Int32(2), NO_ERROR},
        {"int64 + real becomes real", op, TV::Int64(2), TV::Real(0.25), TV::Real(2.25), NO_ERROR},
        {"int64 + int32", op, TV::Int64(INT64_MAX), TV::Int32(1), TV::Int64(INT64_MIN), NO_ERROR},
        {"real + undefined", op, TV::Real(1), TV::Undefined(), TV(), "REAL argument incorrect type undefined"},
        {"int32 + undefined", op, TV::Int32(1), TV::Undefined(), TV(), "I32 argument is undefined"},
        {"int64 + array", op, TV::Int64(1), TV::NullArray(), TV(), "INT64 argument is array"},
        {"undefined + real", op, TV::Undefined(), TV::Real(1), TV(),
         "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
        {"pointer + string", op, TV::Ptr(nullptr), TV::String("s"), TV(),
         "invalid type for += lhs=null (type=3), rhs=s (type=1)"},
        {"unset + real names the unset text", op, TV::Unset(), TV::Real(1), TV(), "STRING argument is unset"},
    };
    RunOperatorCases(cases, std::size(cases));
}

// Unlike +=, a string on the left is read as a number and the result is a real: "10" - "4" becomes
// the real 6. A string without a holder counts as 0, so taking 3 away leaves -3, but text that is
// not a number raises.
TEST(Operators, SubAssign)
{
    const AssignOperator op = RValue_SubAssign;
    const OperatorCase cases[] = {
        {"real - real", op, TV::Real(5), TV::Real(2), TV::Real(3), NO_ERROR},
        {"bool stays a bool", op, TV::Bool(1), TV::Real(1), TV::Bool(0), NO_ERROR},
        {"string 10 - 3", op, TV::String("10"), TV::Real(3), TV::Real(7), NO_ERROR},
        {"string - string", op, TV::String("10"), TV::String("4"), TV::Real(6), NO_ERROR},
        {"string without holder", op, TV::NullString(), TV::Real(3), TV::Real(-3), NO_ERROR},
        {"unreadable string", op, TV::String("abc"), TV::Real(1), TV(), "unable to convert string \"abc\" to number"},
        {"int32 - int32", op, TV::Int32(5), TV::Int32(7), TV::Int32(-2), NO_ERROR},
        {"int32 wraps", op, TV::Int32(INT32_MIN), TV::Int32(1), TV::Int32(INT32_MAX), NO_ERROR},
        {"int32 - real", op, TV::Int32(5), TV::Real(0.5), TV::Real(4.5), NO_ERROR},
        {"int32 - int64 in 64 bits", op, TV::Int32(5), TV::Int64(0x100000000), TV::Int64(5 - 0x100000000), NO_ERROR},
        {"int64 - int32", op, TV::Int64(5), TV::Int32(7), TV::Int64(-2), NO_ERROR},
        {"int64 - real", op, TV::Int64(5), TV::Real(0.5), TV::Real(4.5), NO_ERROR},
        {"undefined - real", op, TV::Undefined(), TV::Real(1), TV(),
         "invalid type for -= lhs=undefined (type=5), rhs=1 (type=0)"},
    };
    RunOperatorCases(cases, std::size(cases));
}

// A number on the left of a string repeats the text, and the left value itself becomes that
// string; even a bool does not stay a bool here. The order matters: "ab" * 3 is refused while 3 *
// "ab" gives ababab.
TEST(Operators, MulAssign)
{
    const AssignOperator op = RValue_MulAssign;
    // Counts of 0 or less leave no text instead of raising. Products of two int32 values keep the
    // low 32 bits: 0x10000 * 0x10000 is 2 to the power 32, which leaves 0. An int64 beside an
    // int32 makes the product int64, so -3 * 0x100000000 keeps its value.
    const OperatorCase cases[] = {
        {"real * real", op, TV::Real(1.5), TV::Real(2), TV::Real(3), NO_ERROR},
        {"bool stays a bool", op, TV::Bool(1), TV::Real(3), TV::Bool(3), NO_ERROR},
        {"3 * ab", op, TV::Real(3), TV::String("ab"), TV::String("ababab"), NO_ERROR},
        {"int32 3 * ab", op, TV::Int32(3), TV::String("ab"), TV::String("ababab"), NO_ERROR},
        {"int64 2 * ab", op, TV::Int64(2), TV::String("ab"), TV::String("abab"), NO_ERROR},
        {"bool * ab", op, TV::Bool(1), TV::String("ab"), TV::String("ab"), NO_ERROR},
        {"0 * ab", op, TV::Real(0), TV::String("ab"), TV::String(""), NO_ERROR},
        {"-1 * ab", op, TV::Real(-1), TV::String("ab"), TV::String(""), NO_ERROR},
        {"2 * string without holder", op, TV::Real(2), TV::NullString(), TV::String(""), NO_ERROR},
        {"ab * 3", op, TV::String("ab"), TV::Real(3), TV(), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        {"int32 * int64", op, TV::Int32(-3), TV::Int64(0x100000000), TV::Int64(-0x300000000), NO_ERROR},
        {"int32 * int32 wraps", op, TV::Int32(0x10000), TV::Int32(0x10000), TV::Int32(0), NO_ERROR},
        {"int32 * real", op, TV::Int32(3), TV::Real(0.5), TV::Real(1.5), NO_ERROR},
        {"int64 * int64", op, TV::Int64(3), TV::Int64(4), TV::Int64(12), NO_ERROR},
        {"int64 * int32", op, TV::Int64(3), TV::Int32(-4), TV::Int64(-12), NO_ERROR},
        {"int64 * real", op, TV::Int64(3), TV::Real(0.5), TV::Real(1.5), NO_ERROR},
        {"undefined * real", op, TV::Undefined(), TV::Real(2), TV(),
         "invalid type for *= lhs=undefined (type=5), rhs=2 (type=0)"},
    };
    RunOperatorCases(cases, std::size(cases));
}

// Integer division cuts towards zero, so -7 / 2 is -3 and -9 / 2 is -4, and a zero integer divisor
// raises. Real 1 / real 0 gives infinity instead. A real on the right makes an integer result
// real: 7 / 2.0 is 3.5.
TEST(Operators, DivAssign)
{
    const AssignOperator op = RValue_DivAssign;
    int anything = 0;
    // The smallest integer divided by -1 does not fit its width, and C++ leaves that division
    // undefined, so the wrapped value needs a path of its own. A bool can hold a fraction: 1 / 2
    // stays a bool with 0.5. With an int32 on the left a pointer fails in the conversion to real,
    // while int64 and real reject its kind, hence the different texts.
    const OperatorCase cases[] = {
        {"int32 7 / int32 2", op, TV::Int32(7), TV::Int32(2), TV::Int32(3), NO_ERROR},
        {"int32 -7 / int32 2 truncates", op, TV::Int32(-7), TV::Int32(2), TV::Int32(-3), NO_ERROR},
        {"int32 7 / real 2", op, TV::Int32(7), TV::Real(2), TV::Real(3.5), NO_ERROR},
        {"int32 / int32 0", op, TV::Int32(7), TV::Int32(0), TV(), "divide by zero"},
        {"int32 min / -1 wraps", op, TV::Int32(INT32_MIN), TV::Int32(-1), TV::Int32(INT32_MIN), NO_ERROR},
        {"int32 / int64", op, TV::Int32(7), TV::Int64(2), TV::Int64(3), NO_ERROR},
        {"int32 / int64 0", op, TV::Int32(7), TV::Int64(0), TV(), "divide by zero"},
        {"int64 / int32", op, TV::Int64(-9), TV::Int32(2), TV::Int64(-4), NO_ERROR},
        {"int64 / int32 0", op, TV::Int64(9), TV::Int32(0), TV(), "divide by zero"},
        {"int64 min / -1 wraps", op, TV::Int64(INT64_MIN), TV::Int64(-1), TV::Int64(INT64_MIN), NO_ERROR},
        {"int64 / real", op, TV::Int64(9), TV::Real(2), TV::Real(4.5), NO_ERROR},
        {"int64 / pointer", op, TV::Int64(9), TV::Ptr(nullptr), TV(),
         "invalid type for /= lhs=9 (type=10), rhs=null (type=3)"},
        {"real / 0 is infinite", op, TV::Real(1), TV::Real(0), TV::Real(INF), NO_ERROR},
        {"bool stays a bool", op, TV::Bool(1), TV::Real(2), TV::Bool(0.5), NO_ERROR},
        {"real / pointer", op, TV::Real(1), TV::Ptr(&anything), TV(), nullptr},
        {"string 9 / 2", op, TV::String("9"), TV::Int32(2), TV::Real(4.5), NO_ERROR},
        {"int32 / pointer", op, TV::Int32(1), TV::Ptr(nullptr), TV(), "REAL argument incorrect type ptr"},
        {"undefined / real", op, TV::Undefined(), TV::Real(2), TV(),
         "invalid type for /= lhs=undefined (type=5), rhs=2 (type=0)"},
    };
    // The pointer's text depends on the C library; check that case on its own.
    for (const OperatorCase& c : cases) {
        // A null message marks the one row whose text varies; the others go through the shared
        // runner one at a time.
        if (c.message != nullptr) {
            RunOperatorCases(&c, 1);
            continue;
        }
        SCOPED_TRACE(c.name);
        TV a = c.a;
        std::string text = RaisedText([&] { op(a.get(), c.b.get()); });
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // that ends just before the pointer's text.
        EXPECT_EQ(text.rfind("invalid type for /= lhs=1 (type=0), rhs=", 0), 0u) << text;
        EXPECT_NE(text.find("(type=3)"), std::string::npos) << text;
    }
}

// The remainder takes the sign of the left value: 7 % -2 is 1 and -7 % 2 is -1. Reals work the
// same way, so 7.5 % 2 is 7.5 - 3 * 2 = 1.5. A string is read as a number and gives a real.
TEST(Operators, ModAssign)
{
    const AssignOperator op = RValue_ModAssign;
    // Unlike division, a real zero on the right raises here too. The smallest int32 % -1 is 0 in
    // arithmetic, but C++ leaves the expression undefined because the matching quotient does not
    // fit, so it needs separate handling.
    const OperatorCase cases[] = {
        {"int32 7 % -2", op, TV::Int32(7), TV::Int32(-2), TV::Int32(1), NO_ERROR},
        {"int32 -7 % 2", op, TV::Int32(-7), TV::Int32(2), TV::Int32(-1), NO_ERROR},
        {"int32 % int32 0", op, TV::Int32(7), TV::Int32(0), TV(), "unable to mod by 0"},
        {"int32 min % -1", op, TV::Int32(INT32_MIN), TV::Int32(-1), TV::Int32(0), NO_ERROR},
        {"int32 % int64", op, TV::Int32(7), TV::Int64(4), TV::Int64(3), NO_ERROR},
        {"int32 % real", op, TV::Int32(7), TV::Real(2.5), TV::Real(2), NO_ERROR},
        {"int32 % real 0", op, TV::Int32(7), TV::Real(0), TV(), "unable to mod by 0"},
        {"int32 % pointer", op, TV::Int32(7), TV::Ptr(nullptr), TV(),
         "invalid type for %= lhs=7 (type=7), rhs=null (type=3)"},
        {"int64 % int32", op, TV::Int64(-7), TV::Int32(3), TV::Int64(-1), NO_ERROR},
        {"int64 % int64 0", op, TV::Int64(7), TV::Int64(0), TV(), "unable to mod by 0"},
        {"int64 % real", op, TV::Int64(7), TV::Real(4), TV::Real(3), NO_ERROR},
        {"real 7.5 % 2", op, TV::Real(7.5), TV::Real(2), TV::Real(1.5), NO_ERROR},
        {"real -7 % 2", op, TV::Real(-7), TV::Real(2), TV::Real(-1), NO_ERROR},
        {"real % 0", op, TV::Real(7), TV::Real(0), TV(), "unable to mod by 0"},
        {"bool stays a bool", op, TV::Bool(3), TV::Real(2), TV::Bool(1), NO_ERROR},
        {"real % pointer", op, TV::Real(7), TV::Ptr(nullptr), TV(),
         "invalid type for %= lhs=7 (type=0), rhs=null (type=3)"},
        {"string 7 % 4", op, TV::String("7"), TV::Real(4), TV::Real(3), NO_ERROR},
        {"string % 0", op, TV::String("7"), TV::Real(0), TV(), "unable to mod by 0"},
        {"undefined % real", op, TV::Undefined(), TV::Real(2), TV(),
         "invalid type for %= lhs=undefined (type=5), rhs=2 (type=0)"},
    };
    RunOperatorCases(cases, std::size(cases));
}

// Under suppression a raise returns to the operator instead of leaving it, so the operator must
// stop by itself before it divides by zero or writes a result. The runner then sees no error text,
// and still expects the left value's address back.
TEST(Operators, SuppressedRaisesStopTheOperator)
{
    TV ab = TV::String("ab");
    // In the last two rows only the conversion fails. It yields 0 and the operator carries on: 1 +
    // 0 stays 1, and the text x counts as 0, so taking 1 away gives the real -1. The row before
    // them asks for 2147483647 copies of two characters, which is refused and leaves the count as
    // it was.
    const OperatorCase cases[] = {
        {"int32 / int32 0", RValue_DivAssign, TV::Int32(7), TV::Int32(0), TV::Int32(7), NO_ERROR},
        {"int64 / int64 0", RValue_DivAssign, TV::Int64(7), TV::Int64(0), TV::Int64(7), NO_ERROR},
        {"int32 % int32 0", RValue_ModAssign, TV::Int32(7), TV::Int32(0), TV::Int32(7), NO_ERROR},
        {"int64 % int32 0", RValue_ModAssign, TV::Int64(7), TV::Int32(0), TV::Int64(7), NO_ERROR},
        {"real % 0", RValue_ModAssign, TV::Real(7), TV::Real(0), TV::Real(7), NO_ERROR},
        {"string % 0", RValue_ModAssign, TV::String("7"), TV::Real(0), TV::String("7"), NO_ERROR},
        {"string + number", RValue_AddAssign, TV::String("1"), TV::Real(1), TV::String("1"), NO_ERROR},
        {"undefined + number", RValue_AddAssign, TV::Undefined(), TV::Real(1), TV::Undefined(), NO_ERROR},
        {"real / pointer", RValue_DivAssign, TV::Real(1), TV::Ptr(nullptr), TV::Real(1), NO_ERROR},
        {"text too long", RValue_MulAssign, TV::Int32(INT32_MAX), ab, TV::Int32(INT32_MAX), NO_ERROR},
        {"failed conversion counts as 0", RValue_AddAssign, TV::Real(1), TV::Undefined(), TV::Real(1), NO_ERROR},
        {"failed text counts as 0", RValue_SubAssign, TV::String("x"), TV::Real(1), TV::Real(-1), NO_ERROR},
    };
    ErrorSuppressionScope suppressed;
    RunOperatorCases(cases, std::size(cases));
    // Shows that something was raised and held back; rows that expect an unchanged left value
    // could otherwise pass with no raise at all.
    EXPECT_TRUE(suppressed.Seen());
}

TEST(Operators, ConstantOperands)
{
    struct Case {
        const char* name;
        TV a;
        // Lambdas without captures convert to this plain pointer type, so the constant has to be
        // written inside the lambda.
        RValue* (*apply)(RValue*);
        TV expected;
        const char* message;
    };
    // AddInt64 on an int32 keeps the int32 and adds the low 32 bits of the constant: 0x100000001
    // counts as 1, so 1 becomes 2. RValue_AddAssign with an int64 on the right widens instead. In
    // the error texts an integer constant shows as a real, type 0.
    const Case cases[] = {
        {"AddInt real", TV::Real(1), [](RValue* a) { return RValue_AddInt(a, 2); }, TV::Real(3), NO_ERROR},
        {"AddInt bool stays a bool", TV::Bool(1), [](RValue* a) { return RValue_AddInt(a, 1); }, TV::Bool(2), NO_ERROR},
        {"AddInt int32 wraps", TV::Int32(INT32_MAX), [](RValue* a) { return RValue_AddInt(a, 1); },
         TV::Int32(INT32_MIN), NO_ERROR},
        {"AddInt int64", TV::Int64(1), [](RValue* a) { return RValue_AddInt(a, -2); }, TV::Int64(-1), NO_ERROR},
        {"AddInt string", TV::String("1"), [](RValue* a) { return RValue_AddInt(a, 1); }, TV(),
         "unable to add a number to string"},
        {"AddInt undefined", TV::Undefined(), [](RValue* a) { return RValue_AddInt(a, 2); }, TV(),
         "invalid type for += lhs=undefined (type=5), rhs=2 (type=0)"},
        {"AddInt64 int32 takes the low bits", TV::Int32(1), [](RValue* a) { return RValue_AddInt64(a, 0x100000001); },
         TV::Int32(2), NO_ERROR},
        {"AddInt64 int64", TV::Int64(1), [](RValue* a) { return RValue_AddInt64(a, 0x100000000); },
         TV::Int64(0x100000001), NO_ERROR},
        {"AddReal int32 becomes real", TV::Int32(1), [](RValue* a) { return RValue_AddReal(a, 0.5); }, TV::Real(1.5),
         NO_ERROR},
        {"AddReal int64 becomes real", TV::Int64(1), [](RValue* a) { return RValue_AddReal(a, 0.5); }, TV::Real(1.5),
         NO_ERROR},
        {"AddReal bool stays a bool", TV::Bool(0), [](RValue* a) { return RValue_AddReal(a, 0.5); }, TV::Bool(0.5),
         NO_ERROR},
        {"AddReal string", TV::String("1"), [](RValue* a) { return RValue_AddReal(a, 1); }, TV(),
         "unable to add a number to string"},
        {"AddReal undefined", TV::Undefined(), [](RValue* a) { return RValue_AddReal(a, 0.5); }, TV(),
         "invalid type for += lhs=undefined (type=5), rhs=0.50 (type=0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV a = c.a;
        RValue* returned = nullptr;
        EXPECT_EQ(RaisedText([&] { returned = c.apply(a.get()); }), c.message);
        if (std::strcmp(c.message, NO_ERROR) == 0) {
            EXPECT_EQ(returned, a.get());
            EXPECT_SAME_VALUE(a.get(), c.expected.get());
        } else {
            EXPECT_SAME_VALUE(a.get(), c.a.get());
        }
    }
}

// The old value goes to the result with its kind unchanged, and the left value moves on by one.
// For "5" the result is the string and the left value becomes the real 6.
TEST(Operators, PostIncrement)
{
    struct Case {
        const char* name;
        TV a;
        TV after;
        const char* message;
    };
    // A bool becomes the real 2 here, where += 1 keeps it a bool. An int32 wraps as it does for
    // +=.
    const Case cases[] = {
        {"real", TV::Real(1.5), TV::Real(2.5), NO_ERROR},
        {"true++ becomes the real 2", TV::Bool(1), TV::Real(2), NO_ERROR},
        {"string becomes a real", TV::String("5"), TV::Real(6), NO_ERROR},
        {"int32 wraps", TV::Int32(INT32_MAX), TV::Int32(INT32_MIN), NO_ERROR},
        {"int64", TV::Int64(-1), TV::Int64(0), NO_ERROR},
        {"unreadable string", TV::String("x"), TV(), "unable to convert string \"x\" to number"},
        {"undefined", TV::Undefined(), TV(), "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV a = c.a;
        TV result = TV::Undefined();
        EXPECT_EQ(RaisedText([&] { RValue_PostIncrement(a.get(), result.get()); }), c.message);
        if (std::strcmp(c.message, NO_ERROR) == 0) {
            EXPECT_SAME_VALUE(result.get(), c.a.get());
            EXPECT_SAME_VALUE(a.get(), c.after.get());
        } else {
            EXPECT_SAME_VALUE(a.get(), c.a.get());
        }
    }
}

// With the same value as operand and result, the incremented number must be what remains: the real
// 6, not the old string 5.
TEST(Operators, PostIncrementIntoItself)
{
    TV a = TV::String("5");
    RValue_PostIncrement(a.get(), a.get());
    TV six = TV::Real(6);
    EXPECT_SAME_VALUE(a.get(), six.get());
}

// These forms read a const left value and write a separate result. The rows with integers give
// reals, so int32 10 - 3 is the real 7, where RValue_SubAssign with two int32 values would stay
// int32.
TEST(Operators, ResultFromValueAndConstant)
{
    struct Case {
        const char* name;
        TV a;
        RValue* (*apply)(RValue* result, const RValue* a);
        TV expected;
    };
    const Case cases[] = {
        {"SubInt string", TV::String("10"), [](RValue* r, const RValue* a) { return RValue_SubInt(r, a, 3); },
         TV::Real(7)},
        {"SubInt int32", TV::Int32(10), [](RValue* r, const RValue* a) { return RValue_SubInt(r, a, 3); }, TV::Real(7)},
        {"MulInt repeats", TV::Int32(2), [](RValue* r, const RValue* a) { return RValue_MulInt(r, a, 3); },
         TV::Real(6)},
        {"ModInt", TV::Int32(7), [](RValue* r, const RValue* a) { return RValue_ModInt(r, a, 4); }, TV::Real(3)},
        {"DivReal", TV::Int32(7), [](RValue* r, const RValue* a) { return RValue_DivReal(r, a, 2); }, TV::Real(3.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV result = TV::String("old");
        EXPECT_EQ(c.apply(result.get(), c.a.get()), result.get());
        EXPECT_SAME_VALUE(result.get(), c.expected.get());
    }
    TV ab = TV::String("ab");
    TV result;
    // MulInt keeps the refusal of *=: text on the left is not repeated, and the source keeps its
    // text.
    EXPECT_EQ(RaisedText([&] { RValue_MulInt(result.get(), ab.get(), 3); }),
              "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)");
    EXPECT_SAME_VALUE(ab.get(), TV::String("ab").get());
}

TEST(Operators, StringRepeatRefusesTextsBeyondThe32BitSizes)
{
    // 2147483647 copies of two characters plus the closing zero need 4294967295 bytes, which is
    // the size named in the raised text. The refusal must come before the count is overwritten, so
    // it is still an int32 afterwards.
    TV count = TV::Int32(INT32_MAX);
    TV ab = TV::String("ab");
    EXPECT_EQ(RaisedText([&] { RValue_StringRepeat(count.get(), ab.get()); }),
              "unable to make a text of 4294967295 bytes");
    EXPECT_SAME_VALUE(count.get(), TV::Int32(INT32_MAX).get());

    TV empty = TV::String("");
    RValue_StringRepeat(count.get(), empty.get());
    EXPECT_SAME_VALUE(count.get(), TV::String("").get());
}

TEST(Operators, AppendTextGrowsTheRecord)
{
    TextRecord record{nullptr, 0, 0};
    TV values[] = {TV::Real(3.5), TV::String("x"), TV::Int32(42)};
    const char* expected[] = {"3.50", "3.50x", "3.50x42"};
    // A zero capacity counts as the needed size, so the first block is 1.5 x (4 + 1).
    const int32_t capacities[] = {7, 7, 12};
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(expected[i]);
        RValue_AppendText(&record, values[i].get());
        EXPECT_STREQ(record.data, expected[i]);
        EXPECT_EQ(record.length, int32_t(std::strlen(expected[i])));
        // The second text needs 5 + 1 = 6 bytes and fits in 7. The third needs 7 + 1 = 8, and 8 x
        // 1.5 gives 12.
        EXPECT_EQ(record.capacity, capacities[i]);
    }
    // The test owns the block that the appends allocated, and gives it back through the memory
    // manager.
    MemoryManager::Free(record.data);
}

} // namespace
