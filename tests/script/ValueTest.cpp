// Value: kinds only through the makers, truth and comparison by the runtime's rules, the
// references a copy takes, and string literals that allocate nothing.

#include "script/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "KitTestSupport.h"
#include "core/MemoryManager.h"

using namespace twl;

namespace {

using KitValue = KitFixture;

} // namespace

TEST_F(KitValue, MakersGiveTheKindsScriptsSee)
{
    EXPECT_STREQ(Real(1.5).KindName(), "number");
    EXPECT_STREQ(Int64(7).KindName(), "int64");
    EXPECT_STREQ(Bool(true).KindName(), "bool");
    EXPECT_STREQ(String("lane").KindName(), "string");
    EXPECT_STREQ(Undefined().KindName(), "undefined");
    // Unset and undefined are different kinds: the first is checked on the raw kind here, the
    // second is a value scripts can hold and name.
    EXPECT_EQ(Value().Raw()->Kind(), VALUE_UNSET) << "locals start unset";
    // is_real's test: only the real-number kind.
    EXPECT_TRUE(Real(1.5).IsReal());
    // String("1") is in the list because text that reads as a number still isn't one, and an int64
    // is no real either.
    for (const Value& other : {Int64(7), Bool(true), String("1"), Undefined(), Value()})
        EXPECT_FALSE(other.IsReal()) << other.KindName();
}

TEST_F(KitValue, TruthFollowsTheRuntime)
{
    struct Row {
        const char* name;
        Value value;
        bool truth;
    };
    // The pair 0.5 and 0.6 pins the threshold: a real has to lie above one half to be true, so
    // being nonzero is not enough.
    const Row rows[] = {
        {"0.5 is false", Real(0.5), false}, {"0.6 is true", Real(0.6), true},  {"int64 1", Int64(1), true},
        {"int64 0", Int64(0), false},       {"undefined", Undefined(), false}, {"bool", Bool(true), true},
        {"\"true\"", String("true"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bool(row.value), row.truth);
    }
    // An unset value has no truth at all, so the conversion raises where undefined quietly gives
    // false.
    EXPECT_EQ(RaisedText([] { return bool(Value()); }), "bool argument is unset");
}

TEST_F(KitValue, ComparisonUsesTheEpsilonAndCrossesKinds)
{
    // In doubles 0.1 + 0.2 is 0.30000000000000004, which differs from 0.3 in the last bits, so
    // this holds through the epsilon alone.
    EXPECT_TRUE(Real(0.1) + Real(0.2) == Real(0.3));
    EXPECT_TRUE(Real(1) == Int64(1));
    EXPECT_TRUE(Real(1) < Real(2));
    EXPECT_TRUE(Real(2) >= Real(2));
    EXPECT_TRUE(String("abc") < String("abd"));
    EXPECT_TRUE(String("3") == Real(3)) << "a string against a number is read as a number";
    // Text that can't be read as a number makes the comparison raise instead of giving false;
    // QuietEqual is the form for callers that want false.
    EXPECT_EQ(RaisedText([] { return String("lane") == Real(3); }), "unable to convert string \"lane\" to float");
    EXPECT_EQ(RaisedText([] { return Value() == Real(1); }), "Cannot compare unset variables");
}

TEST_F(KitValue, ArithmeticUsesTheRuntimesOperators)
{
    EXPECT_EQ((String("lane ") + String("two")).ToText(), "lane two");
    EXPECT_TRUE(Real(7) % Real(4) == Real(3));
    EXPECT_TRUE(Int64(5) * Real(2) == Real(10));
    Value n = Real(1);
    n += Real(2);
    EXPECT_TRUE(n == Real(3));
    EXPECT_NE(RaisedText([] { return String("lane") - Real(1); }), "(no error)");
}

TEST_F(KitValue, CopiesShareTheStringAndMovesHandItOver)
{
    Value a = String("shared");
    const RefString* holder = a.Raw()->AsRefString();
    // One reference, held by a; the counts below are read through this pointer, which takes none
    // itself.
    EXPECT_EQ(holder->m_refCount, 1);
    {
        const Value b = a;
        EXPECT_EQ(b.Raw()->AsRefString(), holder);
        EXPECT_EQ(holder->m_refCount, 2);
    }
    EXPECT_EQ(holder->m_refCount, 1);
    // A move takes the holder over without touching the count and leaves the source unset, which
    // is why a may still be inspected below.
    const Value c = std::move(a);
    EXPECT_EQ(c.Raw()->AsRefString(), holder);
    EXPECT_EQ(holder->m_refCount, 1);
    EXPECT_EQ(a.Raw()->Kind(), VALUE_UNSET);
}

TEST_F(KitValue, ElementsOfALocalArray)
{
    Value list = Array(Real(1));
    // The array has one element, so writing index 2 makes its length 3 and index 1 gets the fill
    // value.
    list.SetAt(2, String("three"));
    EXPECT_EQ(ElementTexts(list), (std::vector<std::string>{"1", "0", "three"})) << "growth fills with 0";
    EXPECT_EQ(RaisedText([&] { return list.At(5); }), "index out of bounds request 5 maximum size is 3");
}

TEST_F(KitValue, ArithmeticOnRealsKeepsTheLeftOperandsKindAndFlags)
{
    struct Row {
        const char* name;
        Value result;
        double expected;
    };
    // The operands and results are exact in binary, so the loop can compare doubles directly. The
    // remainder takes the dividend's sign: -7 % 4 is -3, while 7 % -4 is 3.
    const Row rows[] = {
        {"+", Real(1.5) + Real(2), 3.5}, {"-", Real(1.5) - Real(2), -0.5}, {"*", Real(1.5) * Real(2), 3},
        {"/", Real(3) / Real(2), 1.5},   {"%", Real(7) % Real(4), 3},
        {"% of a negative", Real(-7) % Real(4), -3}, {"% by a negative", Real(7) % Real(-4), 3},
        {"% of a fraction", Real(7.5) % Real(2), 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.result.KindName(), "number");
        EXPECT_EQ(row.result.ToReal(), row.expected);
    }
    EXPECT_STREQ((Bool(true) + Real(1)).KindName(), "bool") << "a bool stays a bool, as the operators keep it";
    EXPECT_STREQ((Bool(true) % Real(2)).KindName(), "bool");
    // The inline operators and the runtime's compound ones leave the same flags.
    Value flagged = Real(7);
    // Marks the left operand, so that a result built from scratch instead of from that operand
    // would show by its flags.
    flagged.Raw()->flags = 3;
    for (const Value& result : {flagged + Real(1), flagged - Real(1), flagged * Real(2), flagged % Real(4)})
        EXPECT_EQ(result.Raw()->flags, 3u);
    // The copy brings the flags along, and the compound operator then has to keep them.
    Value compound = flagged;
    compound %= Real(4);
    EXPECT_EQ(compound.Raw()->flags, 3u);
    EXPECT_EQ(RaisedText([] { return Real(7) % Real(0); }), "unable to mod by 0") << "the runtime reports it";
}

// The runtime's compound operators work on a copy of the left operand: one that raises leaves
// the operand whole, with its count, and one that succeeds hands back a result that owns its own
// references, the operand itself being the right one too.
TEST_F(KitValue, ACompoundOperatorThatRaisesLeavesItsLeftOperandWhole)
{
    struct Row {
        const char* name;
        void (*apply)(Value& left);
    };
    // Each row gives the text "lane" a right operand its operator can't combine with it; += is
    // here too, as a string and a number don't add.
    const Row rows[] = {
        {"-=", [](Value& left) { left -= Real(1); }},
        {"*=", [](Value& left) { left *= Undefined(); }},
        {"/=", [](Value& left) { left /= String("x"); }},
        {"%=", [](Value& left) { left %= String("x"); }},
        {"+=", [](Value& left) { left += Real(1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value left = String("lane");
        const RefString* holder = left.Raw()->AsRefString();
        EXPECT_NE(RaisedText([&] { row.apply(left); }), "(no error)");
        // The same holder with a count of 1 shows that the failed operator neither released the
        // operand's reference nor kept one for its working copy.
        EXPECT_EQ(left.Raw()->AsRefString(), holder);
        EXPECT_EQ(left.ToText(), "lane");
        EXPECT_EQ(holder->m_refCount, 1);
    }
    Value twice = String("ab");
    const Value kept = twice;
    // Left and right are one object here. The holder of "ab" has two references before, from twice
    // and kept; afterwards twice owns a new holder and kept is the old one's sole owner.
    twice += twice;
    EXPECT_EQ(twice.ToText(), "abab");
    EXPECT_EQ(twice.Raw()->AsRefString()->m_refCount, 1);
    EXPECT_EQ(kept.ToText(), "ab");
    EXPECT_EQ(kept.Raw()->AsRefString()->m_refCount, 1) << "the old text lost only the operand's count";
    Value quarter = Real(1);
    quarter /= Real(4);
    EXPECT_EQ(quarter.ToReal(), 0.25);
    // Division by a zero real gives infinity, unlike the remainder, which raises for a zero
    // divisor.
    EXPECT_EQ((Real(1) / Real(0)).ToReal(), std::numeric_limits<double>::infinity()) << "two reals divide as they are";
    EXPECT_EQ((String("6") / Real(4)).ToReal(), 1.5) << "the runtime's division for other kinds";
}

// The inline remainder gives fmod's number to the bit, its sign included, for whole numbers and
// for everything else.
TEST_F(KitValue, TheRemainderOfTwoRealsIsFmods)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pairs cover both signs, zero dividends of either sign, numbers on and around the bounds
    // of 32-bit integers, a whole number far beyond them, fractions, infinities, NaN and extreme
    // magnitudes. No divisor is zero, since that raises instead of giving fmod's NaN.
    const double pairs[][2] = {
        {7, 4},           {-7, 4},         {7, -4},          {-7, -4},       {-8, 4},       {8, -4},
        {-0.0, 4},        {0, 4},          {120, 60},        {-120, 60},     {5, -1},       {-5, -1},
        {-2147483647, 2}, {2147483647, 3}, {2147483648.0, 7}, {-2147483648.0, 7}, {7, 2147483648.0},
        {1e15 + 3, 10},   {7.5, 2},        {-7.5, 2},        {7, 0.5},       {0.3, 0.1},    {inf, 3},
        {3, inf},         {nan, 3},        {3, nan},         {-3, 1e-300},   {1e300, 7},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::to_string(pair[0]) + " % " + std::to_string(pair[1]));
        const double expected = std::fmod(pair[0], pair[1]);
        const double got = (Real(pair[0]) % Real(pair[1])).ToReal();
        // NaN equals nothing, itself included, so it needs its own check; fmod gives it for an
        // infinite dividend and for a NaN on either side.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, expected);
            // Equality takes -0.0 and 0.0 for the same number, so the sign is compared apart: -8 %
            // 4 must be -0.0, not 0.0.
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << "a zero keeps the dividend's sign";
        }
    }
}

TEST_F(KitValue, StringLiteralsAreImmortalAndCompareWithoutAllocating)
{
    // Bound as a reference, because the next check compares the address of the literal's own
    // value.
    const Value& raise = "raise"_s;
    EXPECT_EQ(&raise, &"raise"_s) << "one holder per literal";
    EXPECT_EQ(raise.ToText(), "raise");
    EXPECT_EQ(""_s.ToText(), "");
    const Value how = String("raise");
    // Taken after how has been allocated, so that the difference covers nothing but the hundred
    // comparisons.
    const int64_t before = MemoryManager::AllocationCount();
    int equal = 0;
    for (int i = 0; i < 100; ++i) equal += how == "raise"_s ? 1 : 0;
    EXPECT_EQ(MemoryManager::AllocationCount() - before, 0);
    EXPECT_EQ(equal, 100);

    // The number itself doesn't matter; it is compared after the block, once copy and joined are
    // destroyed.
    const int32_t references = raise.Raw()->AsRefString()->m_refCount;
    {
        const Value copy = "raise"_s;
        EXPECT_EQ(copy.Raw()->AsRefString(), raise.Raw()->AsRefString()) << "a copy shares the holder";
        // Joining makes a new text; the last check of the test confirms that the literal's shared
        // holder was not written to.
        Value joined = copy + "!"_s;
        EXPECT_EQ(joined.ToText(), "raise!");
    }
    EXPECT_EQ(raise.Raw()->AsRefString()->m_refCount, references) << "copies give back what they took";
    EXPECT_EQ(raise.ToText(), "raise");
}
