/*
 * Compares pairs of tagged values with PTCompareVal, mostly from tables whose rows name the two
 * values, the epsilon and the expected result. The results are -1, 0 and 1 for order, with 1 also
 * standing for plain inequality between unrelated kinds, and -2 for undefined against a number,
 * bool, ref or object. Further tests check the text of raised errors, the result while errors are
 * suppressed, and the comparisons with a constant, which take their epsilon from a global setting.
 */
#include "core/Compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ValueTestSupport.h"

namespace {

using TV = TestValue;

constexpr double EPS = 1e-05;
// Infinity minus infinity is NaN, so a bare difference tested against epsilon could not find two
// equal infinities; the cases still expect 0 for them.
constexpr double INF = std::numeric_limits<double>::infinity();
// A NaN equals nothing, itself included, and the cases expect 1 wherever it is the left operand.
const double NaN = std::nan("");

// One row of a comparison table. Whether errors may be raised is not part of the row: it is passed
// once for the whole table.
struct CompareCase {
    const char* name;
    TV a;
    TV b;
    double epsilon;
    int expected;
};

// Runs every row even after a failure, since the EXPECT checks do not return and the trace names
// the row. A row passes only if nothing is raised and the result matches.
void ExpectComparisons(const CompareCase* cases, size_t count, bool raise)
{
    for (size_t i = 0; i < count; ++i) {
        const CompareCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // No row expects 99, so a call that raises before the assignment also fails the result
        // check instead of passing by chance.
        int result = 99;
        EXPECT_EQ(RaisedText([&] { result = PTCompareVal(c.a.get(), c.b.get(), c.epsilon, raise); }), "(no error)");
        EXPECT_EQ(result, c.expected);
    }
}

TEST(Compare, NumbersAndBools)
{
    // In doubles 0.1 + 0.2 is 0.30000000000000004, equal to 0.3 under EPS but greater with epsilon
    // 0. 1.00002 is about 2e-05 above 1, outside EPS. 16777217 is 2^24 + 1, which rounds to
    // 16777216 as a float, hence equal to that int32. A bool holding 2.7 counts as 2 against an
    // int32. Ref and int32 give 1 in both orders even when both hold 4.
    const CompareCase cases[] = {
        {"0.1 + 0.2 vs 0.3 within epsilon", TV::Real(0.1 + 0.2), TV::Real(0.3), EPS, 0},
        {"0.1 + 0.2 vs 0.3 with epsilon 0", TV::Real(0.1 + 0.2), TV::Real(0.3), 0.0, 1},
        {"real just outside epsilon", TV::Real(1.00002), TV::Real(1.0), EPS, 1},
        {"real below", TV::Real(1.0), TV::Real(1.00002), EPS, -1},
        {"NaN vs NaN", TV::Real(NaN), TV::Real(NaN), EPS, 1},
        {"NaN vs 1", TV::Real(NaN), TV::Real(1), EPS, 1},
        {"inf vs inf", TV::Real(INF), TV::Real(INF), EPS, 0},
        {"-inf vs -inf", TV::Real(-INF), TV::Real(-INF), EPS, 0},
        {"-inf vs inf", TV::Real(-INF), TV::Real(INF), EPS, -1},
        {"bool vs real", TV::Bool(1), TV::Real(1), EPS, 0},
        {"real vs bool", TV::Real(0), TV::Bool(1), EPS, -1},
        {"real vs int32 in single precision", TV::Real(16777217), TV::Int32(16777216), EPS, 0},
        {"real above int32", TV::Real(1.5), TV::Int32(1), EPS, 1},
        {"int32 below real", TV::Int32(1), TV::Real(1.5), EPS, -1},
        {"ref vs real", TV::Ref(2), TV::Real(2.000001), EPS, 0},
        {"real vs int64", TV::Real(3), TV::Int64(4), EPS, -1},
        {"int64 vs real within epsilon", TV::Int64(4), TV::Real(4.000001), EPS, 0},
        {"int64 vs real above", TV::Int64(5), TV::Real(4), EPS, 1},
        {"int32 vs int32", TV::Int32(3), TV::Int32(5), EPS, -1},
        {"int32 equal", TV::Int32(-7), TV::Int32(-7), EPS, 0},
        {"int32 vs int64 sign-extended", TV::Int32(-1), TV::Int64(-1), EPS, 0},
        {"ref vs int64", TV::Ref(9), TV::Int64(8), EPS, 1},
        {"int64 vs int32", TV::Int64(5), TV::Int32(7), EPS, -1},
        {"int64 vs int64", TV::Int64(INT64_MAX), TV::Int64(INT64_MIN), EPS, 1},
        {"ref vs ref", TV::Ref(4), TV::Ref(4), EPS, 0},
        {"ref vs int32 are unrelated", TV::Ref(4), TV::Int32(4), EPS, 1},
        {"int32 vs ref are unrelated", TV::Int32(4), TV::Ref(4), EPS, 1},
        {"bool truncated vs int32", TV::Bool(2.7), TV::Int32(2), EPS, 0},
        {"int32 vs bool truncated", TV::Int32(3), TV::Bool(2.7), EPS, 1},
        {"bool vs int64", TV::Bool(1), TV::Int64(2), EPS, -1},
        {"int64 vs bool", TV::Int64(1), TV::Bool(1), EPS, 0},
    };
    // Raising is allowed here, so the table also shows that none of these numeric pairs is an
    // error, NaN included.
    ExpectComparisons(cases, std::size(cases), true);
}

// Two strings compare by bytes, while a string against a number is first read as a number. A
// string without a holder equals the empty string but gives 1 against other text in either order,
// so swapping the operands does not always flip the sign.
TEST(Compare, Strings)
{
    // Bytes compare as unsigned: 0xC3 is 195 and beats 'z' at 122, where a signed char would be
    // negative and lose. Epsilon plays no part against text: 1 and "1.0000001" differ by 1e-07,
    // well inside EPS, and still give -1. An int32 meets only the low 32 bits of the number in the
    // text, so "4294967296", which is 2^32, equals 0; the int64 row compares the full number.
    const CompareCase cases[] = {
        {"abc vs abd", TV::String("abc"), TV::String("abd"), EPS, -1},
        {"abd vs abc", TV::String("abd"), TV::String("abc"), EPS, 1},
        {"equal texts", TV::String("abc"), TV::String("abc"), EPS, 0},
        {"prefix is less", TV::String("ab"), TV::String("abc"), EPS, -1},
        {"bytes are unsigned", TV::String("\xC3\xA9"), TV::String("z"), EPS, 1},
        {"no holder vs empty", TV::NullString(), TV::String(""), EPS, 0},
        {"empty vs no holder", TV::String(""), TV::NullString(), EPS, 0},
        {"no holder vs text", TV::NullString(), TV::String("x"), EPS, 1},
        {"text vs no holder", TV::String("x"), TV::NullString(), EPS, 1},
        {"no holder vs no holder", TV::NullString(), TV::NullString(), EPS, 0},
        {"real 1 vs text 1", TV::Real(1), TV::String("1"), EPS, 0},
        {"no epsilon against text", TV::Real(1), TV::String("1.0000001"), EPS, -1},
        {"text above real", TV::String("2"), TV::Real(1), EPS, 1},
        {"text below real", TV::String("0.5"), TV::Real(1), EPS, -1},
        {"inf vs text inf", TV::Real(INF), TV::String("inf"), EPS, 0},
        {"real vs unreadable text", TV::Real(1), TV::String("abc"), EPS, 1},
        {"unreadable text vs real", TV::String("abc"), TV::Real(1), EPS, 1},
        {"int32 vs text", TV::Int32(5), TV::String("5"), EPS, 0},
        {"text vs int32", TV::String("6"), TV::Int32(5), EPS, 1},
        {"int32 vs low 32 bits of text", TV::Int32(0), TV::String("4294967296"), EPS, 0},
        {"ref vs text", TV::Ref(3), TV::String("4"), EPS, -1},
        {"int32 vs unreadable text", TV::Int32(5), TV::String("x"), EPS, 1},
        {"int64 vs text", TV::Int64(4294967296), TV::String("4294967296"), EPS, 0},
        {"text vs int64", TV::String("-1"), TV::Int64(0), EPS, -1},
        {"bool vs text true", TV::Bool(1), TV::String("true"), EPS, 0},
        {"bool 0 vs text TRUE", TV::Bool(0), TV::String("TRUE"), EPS, -1},
        {"text false vs bool 1", TV::String("false"), TV::Bool(1), EPS, -1},
        {"bool vs number text", TV::Bool(1), TV::String("0.7"), EPS, 0},
        {"bool vs unreadable text", TV::Bool(1), TV::String("yes"), EPS, 1},
        {"real vs text with no holder", TV::Real(0), TV::NullString(), EPS, 1},
    };
    // Raising is off because the rows with unreadable text, such as "abc" against 1, would
    // otherwise raise a conversion error; without it they give 1.
    ExpectComparisons(cases, std::size(cases), false);
}

// Arrays are equal by identity, not by content. A null array equals undefined in both orders, yet
// two null arrays are unequal, so equality here is not transitive and must not be used as if it
// were.
TEST(Compare, ContainersUndefinedAndUnrelatedKinds)
{
    TestArrays arrays;
    PTObjectBase object;
    TV one = TV::Real(1);
    TV array = arrays.Make({&one});
    // The copy refers to the same array and compares as 0, while the array made next from the same
    // element compares as 1.
    TV sameArray = array;
    TV equalArray = arrays.Make({&one});
    const CompareCase cases[] = {
        {"array vs itself", array, sameArray, EPS, 0},
        {"arrays with equal elements", array, equalArray, EPS, 1},
        {"two null arrays", TV::NullArray(), TV::NullArray(), EPS, 1},
        {"array vs undefined", array, TV::Undefined(), EPS, 1},
        {"null array vs undefined", TV::NullArray(), TV::Undefined(), EPS, 0},
        {"undefined vs null array", TV::Undefined(), TV::NullArray(), EPS, 0},
        {"undefined vs array", TV::Undefined(), array, EPS, 1},
        {"array vs real", array, TV::Real(1), EPS, 1},
        {"int32 vs array", TV::Int32(1), array, EPS, 1},
        {"undefined vs undefined", TV::Undefined(), TV::Undefined(), EPS, 0},
        {"undefined vs 5", TV::Undefined(), TV::Real(5), EPS, -2},
        {"5 vs undefined", TV::Real(5), TV::Undefined(), EPS, -2},
        {"undefined vs int32", TV::Undefined(), TV::Int32(5), EPS, -2},
        {"int64 vs undefined", TV::Int64(5), TV::Undefined(), EPS, -2},
        {"undefined vs bool", TV::Undefined(), TV::Bool(0), EPS, -2},
        {"ref vs undefined", TV::Ref(1), TV::Undefined(), EPS, -2},
        {"undefined vs object", TV::Undefined(), TV::Object(&object), EPS, -2},
        {"same object", TV::Object(&object), TV::Object(&object), EPS, 0},
        {"same pointer", TV::Ptr(&object), TV::Ptr(&object), EPS, 0},
        {"unset vs string", TV::Unset(), TV::String("a"), EPS, 1},
        {"string vs unset", TV::String("a"), TV::Unset(), EPS, 1},
        {"unset vs undefined", TV::Unset(), TV::Undefined(), EPS, 1},
        {"real vs pointer", TV::Real(1), TV::Ptr(&object), EPS, -1},
        {"pointer vs real", TV::Ptr(&object), TV::Real(1), EPS, 1},
        {"string vs undefined", TV::String("a"), TV::Undefined(), EPS, 1},
        {"undefined vs string", TV::Undefined(), TV::String("a"), EPS, 1},
        {"null vs null", TV::OfKind(VALUE_NULL), TV::OfKind(VALUE_NULL), EPS, 1},
        {"real vs null", TV::Real(0), TV::OfKind(VALUE_NULL), EPS, -1},
        {"pointer vs object", TV::Ptr(&object), TV::Object(&object), EPS, 1},
        {"kind 20 vs real", TV::OfKind(20), TV::Real(0), EPS, 1},
        {"real vs kind 20", TV::Real(0), TV::OfKind(20), EPS, -1},
    };
    // With raising on, an array against a real would be an error rather than 1, as the message
    // table below shows.
    ExpectComparisons(cases, std::size(cases), false);
}

// Which of two local objects has the lower address is up to the compiler, so the test fixes no
// sign. It asks for a nonzero order that flips when the operands are swapped and stays the same
// when the call is repeated.
TEST(Compare, DifferentPointersAreUnequalAndAntisymmetric)
{
    PTObjectBase first;
    PTObjectBase second;
    const TV pairs[][2] = {
        {TV::Ptr(&first), TV::Ptr(&second)},
        {TV::Object(&first), TV::Object(&second)},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(int(pair[0].get()->Kind()));
        int forward = PTCompareVal(pair[0].get(), pair[1].get(), EPS, true);
        int backward = PTCompareVal(pair[1].get(), pair[0].get(), EPS, true);
        EXPECT_TRUE(forward == 1 || forward == -1);
        EXPECT_EQ(backward, -forward);
        EXPECT_EQ(PTCompareVal(pair[0].get(), pair[1].get(), EPS, true), forward);
    }
}

// Two groups of errors behave differently. Failed conversions and arrays against other kinds are
// listed with raise on, and pairs of the same sort give a quiet 1 in the tables above. An unset
// value against a number, an array or another unset raises even with raise off.
TEST(Compare, RaisedMessages)
{
    TestArrays arrays;
    TV array = arrays.Make({});
    struct Case {
        const char* name;
        TV a;
        TV b;
        bool raise;
        const char* message;
    };
    // The message names the type the other operand asks for: float for a real, int64 for an int32
    // as well as an int64, and bool for a bool. A string without a holder is quoted as empty text.
    const Case cases[] = {
        {"real vs unreadable text", TV::Real(1), TV::String("abc"), true, "unable to convert string \"abc\" to float"},
        {"text vs real", TV::String("x1"), TV::Real(1), true, "unable to convert string \"x1\" to float"},
        {"no holder reads as empty", TV::NullString(), TV::Real(1), true, "unable to convert string \"\" to float"},
        {"int32 vs unreadable text", TV::Int32(1), TV::String("abc"), true,
         "unable to convert string \"abc\" to int64"},
        {"text vs int64", TV::String("q"), TV::Int64(1), true, "unable to convert string \"q\" to int64"},
        {"bool vs unreadable text", TV::Bool(1), TV::String("yes"), true, "unable to convert string \"yes\" to bool"},
        {"array vs real", array, TV::Real(1), true, "Illegal array use"},
        {"object vs array", TV::Object(nullptr), array, true, "Illegal array use"},
        {"unset vs 5", TV::Unset(), TV::Real(5), false, "Cannot compare unset variables"},
        {"5 vs unset", TV::Real(5), TV::Unset(), false, "Cannot compare unset variables"},
        {"unset vs unset", TV::Unset(), TV::Unset(), false, "Cannot compare unset variables"},
        {"array vs unset", array, TV::Unset(), false, "Cannot compare unset variables"},
        {"unset vs ref", TV::Unset(), TV::Ref(1), true, "Cannot compare unset variables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedText([&] { PTCompareVal(c.a.get(), c.b.get(), EPS, c.raise); }), c.message);
    }
}

// The same kinds of pair that raise in the previous test must return 1 here without any error
// getting out, although raise is on.
TEST(Compare, SuppressedRaisesGiveUnequal)
{
    TestArrays arrays;
    TV array = arrays.Make({});
    const CompareCase cases[] = {
        {"unset vs 5", TV::Unset(), TV::Real(5), EPS, 1},
        {"array vs real", array, TV::Real(1), EPS, 1},
        {"real vs unreadable text", TV::Real(1), TV::String("abc"), EPS, 1},
    };
    // Has to be alive before the comparisons run. Seen then tells that errors did occur and were
    // held back, which the result 1 alone could not show, since 1 is also an ordinary answer.
    ErrorSuppressionScope suppressed;
    ExpectComparisons(cases, std::size(cases), true);
    EXPECT_TRUE(suppressed.Seen());
}

// An undefined value gives -2 against a number, so a bare test for a negative result would call it
// less than 5. The table expects false for each of the three functions.
TEST(Compare, ConstantComparisonsUseTheGlobalEpsilon)
{
    // The rows near 5 depend on this epsilon: 4.999999 is 1e-06 away, so it counts as equal to 5
    // and not less. If the setting differs, the test stops at once.
    ASSERT_EQ(Compare_GetEpsilon(), 1e-05);
    struct Case {
        const char* name;
        TV a;
        bool less;
        bool lessEqual;
        bool less64;
    };
    // Each value is compared with the constant 5.
    const Case cases[] = {
        {"4", TV::Real(4), true, true, true},
        {"5", TV::Real(5), false, true, false},
        {"within epsilon below", TV::Real(4.999999), false, true, false},
        {"within epsilon above", TV::Real(5.000001), false, true, false},
        {"6", TV::Real(6), false, false, false},
        {"undefined is not comparable", TV::Undefined(), false, false, false},
        {"int32 4", TV::Int32(4), true, true, true},
        {"int64 5", TV::Int64(5), false, true, false},
        {"string 4", TV::String("4"), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RValue_LessInt(c.a.get(), 5), c.less);
        EXPECT_EQ(RValue_LessEqualInt(c.a.get(), 5), c.lessEqual);
        EXPECT_EQ(RValue_LessInt64(c.a.get(), 5), c.less64);
    }

    TV justBelow = TV::Real(4.999999);
    // With epsilon 0 the same 4.999999 is less than 5. The setting is global and outlives the
    // test, so it must be put back; the check in between is an EXPECT, which does not return early
    // and skip that.
    Compare_SetEpsilon(0.0);
    EXPECT_TRUE(RValue_LessInt(justBelow.get(), 5));
    Compare_SetEpsilon(1e-05);
    EXPECT_FALSE(RValue_LessInt(justBelow.get(), 5));

    TV unset = TV::Unset();
    // These functions take no raise flag, and an unset operand still raises.
    EXPECT_EQ(RaisedText([&] { RValue_LessInt(unset.get(), 5); }), "Cannot compare unset variables");
}

} // namespace
