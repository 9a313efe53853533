/*
 * Checks the conversions and comparisons that give script values JavaScript-like behaviour: to
 * number, text, integer and boolean, and strict, loose and relational comparison. Most tests are
 * tables of input values and expected results, where a status reports success and the answer comes
 * back through an out parameter. The last test uses real objects, whose valueOf and toString
 * members are called to get a primitive that the same conversions then finish. Failures are seen
 * in two ways: as a returned status, or as the text of a raised error.
 */
#include "core/ScriptConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "StructTestSupport.h"
#include "core/Convert.h"

namespace {

using TV = TestValue;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the bits out because a NaN compares unequal even to itself, so == cannot tell one NaN
// pattern from another.
uint64_t BitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

class ScriptConversions : public StructFixture {};

// A built-in that answers with the number 42, and one that answers "abc", as valueOf and
// toString members do.
void Answer42(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    RValue_MakeReal(result, 42.0);
}
void AnswerAbc(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    RValue_MakeString(result, "abc");
}
// Answers with an object, which is not a primitive, so a conversion that calls it has to try the
// other member.
void AnswerSelf(RValue* result, PTObjectBase* self, PTObjectBase*, int, RValue*)
{
    *result = ObjectValueOf(self);
}
// A getter that hands out a function value.
RValue s_gotten;
// Takes its answer from a file-level variable because a plain function pointer can carry no
// captured value. The variable must be set before a conversion reaches this getter.
void GetGotten(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    *result = s_gotten;
}

} // namespace

TEST(ScriptConversionsText, StringToNumber)
{
    struct Case {
        const char* name;
        const char* text;
        bool want64;
        TV expected;
    };
    // Hex text yields an int64 when it is past the int32 range or when the caller asks for 64
    // bits, and a real otherwise: 0x7FFFFFFF gives the real 2147483647, while 0xFFFFFFFF gives the
    // int64 4294967295. Empty or blank text is 0, but a prefix, sign or point with no digits is
    // NaN, as is anything left over after the number.
    const Case cases[] = {
        {"hex with spaces", " 0x1F ", false, TV::Real(31)},
        {"0x alone", "0x", false, TV::Real(kNaN)},
        {"exponent", "1e3", false, TV::Real(1000)},
        {"no-break space and line separator",
         "\xC2\xA0"
         "12\xE2\x80\xA8",
         false, TV::Real(12)},
        {"trailing letters", "12px", false, TV::Real(kNaN)},
        {"empty", "", false, TV::Real(0)},
        {"white space only", " \t\n", false, TV::Real(0)},
        {"minus infinity", "-Infinity", false, TV::Real(-kInf)},
        {"plus infinity", "+Infinity ", false, TV::Real(kInf)},
        {"lower-case infinity", "infinity", false, TV::Real(kNaN)},
        {"hex past int32", "0xFFFFFFFF", false, TV::Int64(4294967295)},
        {"hex at int32 max", "0x7FFFFFFF", false, TV::Real(2147483647)},
        {"hex wanted as int64", "0x10", true, TV::Int64(16)},
        {"fraction", " -.5 ", false, TV::Real(-0.5)},
        {"lone point", ".", false, TV::Real(kNaN)},
        {"lone sign", "-", false, TV::Real(kNaN)},
        {"two numbers", "1 2", false, TV::Real(kNaN)},
        {"cut-off sequence after digits", "1\xE2\x80", false, TV::Real(kNaN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV text = TV::String(c.text);
        TV out = TV::Undefined();
        EXPECT_EQ(JS_ToNumber(out.get(), text.get(), c.want64), JS_STATUS_DONE);
        EXPECT_SAME_VALUE(out.get(), c.expected.get());
        // Checked separately because a particular NaN pattern is promised, not just some NaN.
        if (out.get()->Kind() == VALUE_REAL && std::isnan(out.get()->val)) {
            EXPECT_EQ(BitsOf(out.get()->val), 0x7FFFFFFFFFFFFFFFull) << "every fraction bit set, sign clear";
        }
    }
}

TEST(ScriptConversionsText, ValueToString)
{
    struct Case {
        const char* name;
        TV value;
        const char* expected;
    };
    // Exponent form starts at 1e21 for large numbers and is already used at 1.5e-7 for small ones.
    // Minus zero loses its sign, and a bool counts as true for a nonzero payload, so 0.5 reads
    // "true". A kind with no script meaning still gives text and a done status.
    const Case cases[] = {
        {"0.1", TV::Real(0.1), "0.1"},
        {"minus zero", TV::Real(-0.0), "0"},
        {"1e21", TV::Real(1e21), "1e+21"},
        {"0.00000015", TV::Real(0.00000015), "1.5e-7"},
        {"int32", TV::Int32(5), "5"},
        {"int64", TV::Int64(-7), "-7"},
        {"NaN", TV::Real(kNaN), "NaN"},
        {"infinity", TV::Real(-kInf), "-Infinity"},
        {"string", TV::String("as is"), "as is"},
        {"undefined", TV::Undefined(), "undefined"},
        {"null", TV::OfKind(VALUE_NULL), "null"},
        {"true", TV::Bool(0.5), "true"},
        {"false", TV::Bool(0), "false"},
        {"pointer", TV::Ptr(nullptr), "[[unknown]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV out = TV::Undefined();
        EXPECT_EQ(JS_ToString(out.get(), c.value.get()), JS_STATUS_DONE);
        TV expected = TV::String(c.expected);
        EXPECT_SAME_VALUE(out.get(), expected.get());
    }
}

TEST(ScriptConversionsText, Int32AndUint32)
{
    struct Case {
        const char* name;
        TV value;
        double int32;
        double uint32;
    };
    // The fraction is dropped first, then the value is taken modulo 2^32. So 2^32 + 1 gives 1, and
    // -1.5 becomes -1, which is 4294967295 unsigned. 0x1FFFFFFFF keeps its low 32 bits, all ones:
    // -1 signed, 4294967295 unsigned. NaN and infinity give 0.
    const Case cases[] = {
        {"2^31", TV::Real(2147483648.0), -2147483648.0, 2147483648.0},
        {"2^32 + 1", TV::Real(4294967297.0), 1, 1},
        {"-1.5", TV::Real(-1.5), -1, 4294967295.0},
        {"NaN", TV::Real(kNaN), 0, 0},
        {"infinity", TV::Real(kInf), 0, 0},
        {"text", TV::String(" 12.9 "), 12, 12},
        {"hex past int32", TV::String("0x1FFFFFFFF"), -1, 4294967295.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV out = TV::Undefined();
        ASSERT_EQ(JS_ToInt32(out.get(), c.value.get()), JS_STATUS_DONE);
        // The result is a real even though it holds an integer, so the expected value is built as
        // a real too.
        EXPECT_SAME_VALUE(out.get(), TV::Real(c.int32).get());
        ASSERT_EQ(JS_ToUint32(out.get(), c.value.get()), JS_STATUS_DONE);
        EXPECT_SAME_VALUE(out.get(), TV::Real(c.uint32).get());
    }
}

TEST(ScriptConversionsText, BooleanAndCallable)
{
    struct Case {
        const char* name;
        TV value;
        bool expected;
    };
    // Text is judged by length and not by content, so "0" is true. An object is true even when its
    // pointer is null, and a bool is true for a nonzero payload such as 0.25.
    const Case cases[] = {
        {"zero", TV::Real(0), false},
        {"NaN", TV::Real(kNaN), false},
        {"int64", TV::Int64(3), true},
        {"empty text", TV::String(""), false},
        {"text", TV::String("0"), true},
        {"undefined", TV::Undefined(), false},
        {"null", TV::OfKind(VALUE_NULL), false},
        {"bool", TV::Bool(0.25), true},
        {"empty object", TV::Object(nullptr), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JS_ToBoolean(c.value.get()), c.expected);
        EXPECT_FALSE(JS_IsCallable(c.value.get()));
    }
    // The number in these messages is the value's kind: 3 for the pointer, 2 for the array.
    EXPECT_EQ(RaisedText([] { JS_ToBoolean(TV::OfKind(VALUE_PTR).get()); }), "unhandled type (3) for JS_ToBoolean");
    EXPECT_EQ(RaisedText([] { JS_IsCallable(TV::NullArray().get()); }), "unhandled type for JS_IsCallable 2");
    EXPECT_EQ(RaisedText([] {
                  TV out = TV::Undefined();
                  F_JS_ToPrimitive(out.get(), TV::NullArray().get(), PRIMITIVE_HINT_NUMBER);
              }),
              "unhandled type for F_JS_ToPrimitive (2)");
    // With raising suppressed the call returns to its caller, so the failed status can be read;
    // without the scope the raise would leave before a status came back.
    ErrorSuppressionScope suppressed;
    TV out = TV::Undefined();
    EXPECT_EQ(F_JS_ToPrimitive(out.get(), TV::NullArray().get(), PRIMITIVE_HINT_NUMBER), JS_STATUS_FAILED);
}

TEST(ScriptConversionsText, Equality)
{
    struct Case {
        const char* name;
        TV a;
        TV b;
        bool strict;
        bool loose;
    };
    // Strict equality compares numbers across kinds, so int32 3 equals real 3.0, while loose
    // equality does not. Loose equality does convert text and bools: " 1 " becomes 1, and false
    // and "0" both become 0. Arrays are unequal under both.
    const Case cases[] = {
        {"int32 and real", TV::Int32(3), TV::Real(3.0), true, false}, // loose equality knows only reals
        {"real and int32", TV::Real(3.0), TV::Int32(3), true, false},
        {"undefined and null", TV::Undefined(), TV::OfKind(VALUE_NULL), false, true},
        {"NaN", TV::Real(kNaN), TV::Real(kNaN), false, false},
        {"text and number", TV::String(" 1 "), TV::Real(1), false, true},
        {"bool and number", TV::Bool(1), TV::Real(1), true, true},
        {"bool and text", TV::Bool(0), TV::String("0"), false, true},
        {"texts", TV::String("ab"), TV::String("ab"), true, true},
        {"undefined and zero", TV::Undefined(), TV::Real(0), false, false},
        {"arrays never", TV::NullArray(), TV::NullArray(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JS_StrictEquals(c.a.get(), c.b.get()), c.strict);
        // Starts at a value that is neither 0 nor 1, so a call that reported success without
        // writing an answer would fail the comparison below.
        double loose = -1;
        EXPECT_EQ(JS_AbstractEquals(&loose, c.a.get(), c.b.get()), JS_STATUS_DONE);
        EXPECT_EQ(loose, c.loose ? 1.0 : 0.0);
    }
    EXPECT_TRUE(JS_SameValue(TV::String("x").get(), TV::String("x").get()));
    // Unlike strict equality, the kinds must match here, so int32 1 and real 1 differ.
    EXPECT_FALSE(JS_SameValue(TV::Int32(1).get(), TV::Real(1).get()));
    EXPECT_FALSE(JS_SameValue(TV::Real(kNaN).get(), TV::Real(kNaN).get()));
}

TEST(ScriptConversionsText, Relational)
{
    struct Case {
        const char* name;
        TV a;
        TV b;
        TV expected;
    };
    // Two texts are ordered by code point, with a prefix before the longer text: U+00E9 comes
    // before U+20AC. Once one side is a number the other is converted, so "10" < 9 compares 10
    // with 9 and gives 0. A NaN on either side has no order, and the answer is undefined rather
    // than 0.
    const Case cases[] = {
        {"abc < abd", TV::String("abc"), TV::String("abd"), TV::Real(1)},
        {"ab < abc", TV::String("ab"), TV::String("abc"), TV::Real(1)},
        {"abc < ab", TV::String("abc"), TV::String("ab"), TV::Real(0)},
        {"equal texts", TV::String("abc"), TV::String("abc"), TV::Real(0)},
        {"by code point", TV::String("\xC3\xA9"), TV::String("\xE2\x82\xAC"), TV::Real(1)},
        {"NaN", TV::Real(1), TV::Real(kNaN), TV::Undefined()},
        {"number text", TV::String("10"), TV::Real(9), TV::Real(0)},
        {"to +infinity", TV::Real(2), TV::Real(kInf), TV::Real(1)},
        {"from -infinity", TV::Real(-kInf), TV::Real(-1e308), TV::Real(1)},
        {"two zeros", TV::Real(-0.0), TV::Real(0.0), TV::Real(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV out = TV::Undefined();
        EXPECT_EQ(JS_AbstractRelational(out.get(), c.a.get(), c.b.get(), true), JS_STATUS_DONE);
        EXPECT_SAME_VALUE(out.get(), c.expected.get());
    }
}

TEST(ScriptConversionsText, CodePointsDigitsAndWhiteSpace)
{
    struct Decode {
        const char* text;
        uint32_t codePoint;
        size_t length;
    };
    // The length is how far the cursor moves. For E2 82 AC the payload bits are 2, 02 and 2C, and
    // 0x2000 + 0x80 + 0x2C = 0x20AC after three bytes.
    const Decode decodes[] = {
        {"A", 'A', 1},           {"\xC3\xA9", 0xE9, 2}, {"\xE2\x82\xAC", 0x20AC, 3}, {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xE2\x82", 0xFFFD, 2}, // cut short: the cursor stops at the terminator
    };
    for (const Decode& d : decodes) {
        SCOPED_TRACE(d.text);
        const char* cursor = d.text;
        EXPECT_EQ(UTF8_NextCodePoint(&cursor), d.codePoint);
        EXPECT_EQ(size_t(cursor - d.text), d.length);
    }

    // The accepted set is wider than spaces and line ends: it also takes 0xD800, 0xE000 and
    // 0x0903. The next loop pins that 0x85 and zero stay outside it.
    for (uint32_t space : {0x20u, 0x09u, 0x0Du, 0xA0u, 0x2028u, 0x2029u, 0x3000u, 0xFEFFu, 0xD800u, 0xE000u, 0x0903u})
        EXPECT_TRUE(IsUnicodeWhiteSpace(space)) << std::hex << space;
    for (uint32_t other : {0x41u, 0x85u, 0x00u, 0x4E00u, 0x110000u})
        EXPECT_FALSE(IsUnicodeWhiteSpace(other)) << std::hex << other;

    EXPECT_TRUE(IsDigitInBase('7', 8));
    EXPECT_FALSE(IsDigitInBase('8', 8));
    EXPECT_TRUE(IsDigitInBase('F', 16));
    EXPECT_FALSE(IsDigitInBase('g', 16));
    // Letters count on from 10 in either case, so Z is 35 and passes for a base of 99, while g is
    // 16 and just misses base 16. Base 0 accepts no digit.
    EXPECT_TRUE(IsDigitInBase('Z', 99));
    EXPECT_FALSE(IsDigitInBase('0', 0));

    const double values[] = {kInf, -kInf, kNaN, 1e308, 0};
    const bool nonFinite[] = {true, true, true, false, false};
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(Double_IsNonFinite(&values[i]), nonFinite[i]) << i;
}

// Follows one object through successive setups, each changing which member answers and where it is
// found. The order matters, since later steps rely on the valueOf replaced earlier.
TEST_F(ScriptConversions, ObjectsConvertThroughValueOfAndToString)
{
    PTObjectBase* both = NewStruct();
    RValue valueOf = FunctionValue(Answer42);
    RValue toString = FunctionValue(AnswerAbc);
    both->AddValue("valueOf", &valueOf, MEMBER_ATTRIBUTES_DEFAULT);
    both->AddValue("toString", &toString, MEMBER_ATTRIBUTES_DEFAULT);
    TV object = TV::Object(both);

    TV out = TV::Undefined();
    // A number asks valueOf first and gets 42, while text asks toString first and gets "abc". The
    // two answers differ so that the result shows which member was used.
    EXPECT_EQ(JS_ToNumber(out.get(), object.get(), false), JS_STATUS_DONE);
    EXPECT_SAME_VALUE(out.get(), TV::Real(42).get());
    EXPECT_EQ(JS_ToString(out.get(), object.get()), JS_STATUS_DONE);
    EXPECT_SAME_VALUE(out.get(), TV::String("abc").get());
    EXPECT_EQ(RValue_ToReal(object.get()), 42.0) << "the runtime's converters use the same conversion";

    // A valueOf that answers an object is passed over for toString.
    RValue self = FunctionValue(AnswerSelf);
    // Adding under the same name replaces the member that answered 42.
    both->AddValue("valueOf", &self, MEMBER_ATTRIBUTES_DEFAULT);
    EXPECT_EQ(JS_ToNumber(out.get(), object.get(), false), JS_STATUS_DONE);
    EXPECT_TRUE(std::isnan(out.get()->val)) << "abc is no number";

    // The members may come from the prototype, and through an accessor pair's getter.
    PTObjectBase* derived = NewStruct();
    // The derived object has no members of its own yet, so valueOf can only come through this
    // link.
    derived->m_prototype = both;
    PTObjectBase* pair = AllocObject(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    s_gotten = toString;
    // Slot 0 of the pair holds the getter. The slot is retagged as an accessor after the function
    // value is copied in, and the pair object itself is what gets stored as the member.
    pair->m_slots[0] = FunctionValue(GetGotten);
    pair->m_slots[0].kind = VALUE_ACCESSOR;
    RValue accessor = ObjectValueOf(pair);
    derived->AddValue("toString", &accessor, MEMBER_ATTRIBUTES_DEFAULT);
    TV derivedValue = TV::Object(derived);
    // The lookup finds the pair, calls its getter to obtain the function, and then calls that
    // function to get "abc".
    EXPECT_EQ(JS_ToString(out.get(), derivedValue.get()), JS_STATUS_DONE);
    EXPECT_SAME_VALUE(out.get(), TV::String("abc").get());
    EXPECT_EQ(JS_ToNumber(out.get(), derivedValue.get(), false), JS_STATUS_DONE);
    EXPECT_TRUE(std::isnan(out.get()->val)) << "valueOf (inherited) answers an object; toString gives abc";

    // Neither member gives a primitive: the conversion fails, and the converters say so.
    TV bare = TV::Object(NewStruct());
    // JS_ToString only reports the failure by status, whereas the calls below turn it into a
    // raised error.
    EXPECT_EQ(JS_ToString(out.get(), bare.get()), JS_STATUS_FAILED);
    EXPECT_EQ(RaisedText([&] { RValue_ToReal(bare.get()); }), "REAL argument incorrect type struct");
    double loose = 0;
    // The object stands on the right here and on the left in the relational call below, and each
    // message names the side that failed.
    EXPECT_EQ(RaisedText([&] { JS_AbstractEquals(&loose, TV::Real(1).get(), bare.get()); }),
              "Failed to convert right-hand-side of == to a primitive.");
    EXPECT_EQ(RaisedText([&] {
                  TV less = TV::Undefined();
                  JS_AbstractRelational(less.get(), bare.get(), TV::Real(1).get(), true);
              }),
              "Comparison failed to convert left argument to primitive value.");
}
