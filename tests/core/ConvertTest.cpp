#include "core/Convert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "core/CRC32.h"
#include "ValueTestSupport.h"

namespace {

using TV = TestValue;

const char* const NO_ERROR = "(no error)";

template <class T>
struct ConvertCase {
    const char* name;
    TV value;
    T expected;
    const char* message;
};

template <class T, class Converter>
void RunConvertCases(const ConvertCase<T>* cases, size_t count, Converter convert)
{
    for (size_t i = 0; i < count; ++i) {
        const ConvertCase<T>& c = cases[i];
        SCOPED_TRACE(c.name);
        T result{};
        EXPECT_EQ(RaisedText([&] { result = convert(c.value.get()); }), c.message);
        if (std::string(c.message) == NO_ERROR) {
            EXPECT_EQ(result, c.expected);
            continue;
        }
        // Where the raise returns, the converter gives its fallback.
        ErrorSuppressionScope suppressed;
        EXPECT_EQ(convert(c.value.get()), T{});
        EXPECT_TRUE(suppressed.Seen());
    }
}

TEST(Convert, ToReal)
{
    PTObjectBase object;
    const ConvertCase<double> cases[] = {
        {"real", TV::Real(2.5), 2.5, NO_ERROR},
        {"bool", TV::Bool(1), 1.0, NO_ERROR},
        {"number text", TV::String(" 12.5abc"), 12.5, NO_ERROR},
        {"string without holder", TV::NullString(), 0.0, NO_ERROR},
        {"unreadable text", TV::String("abc"), 0.0, "unable to convert string \"abc\" to number"},
        {"empty text", TV::String(""), 0.0, "unable to convert string \"\" to number"},
        {"int32", TV::Int32(-3), -3.0, NO_ERROR},
        {"ref", TV::Ref(7), 7.0, NO_ERROR},
        {"int64", TV::Int64(1LL << 40), double(1LL << 40), NO_ERROR},
        {"pointer", TV::Ptr(&object), 0.0, "REAL argument incorrect type ptr"},
        {"undefined", TV::Undefined(), 0.0, "REAL argument incorrect type undefined"},
        {"array", TV::NullArray(), 0.0, "REAL argument incorrect type array"},
        {"null", TV::OfKind(VALUE_NULL), 0.0, "REAL argument incorrect type null"},
        {"struct without a number", TV::Object(&object), 0.0, "REAL argument incorrect type struct"},
        {"unset", TV::Unset(), 0.0, "REAL argument is unset"},
    };
    RunConvertCases(cases, std::size(cases), RValue_ToReal);
}

TEST(Convert, ToInt32)
{
    PTObjectBase object;
    const ConvertCase<int32_t> cases[] = {
        {"3.99", TV::Real(3.99), 3, NO_ERROR},
        {"-3.99", TV::Real(-3.99), -3, NO_ERROR},
        {"1e10 is out of range", TV::Real(1e10), INT32_MIN, NO_ERROR},
        {"NaN", TV::Real(std::nan("")), INT32_MIN, NO_ERROR},
        {"bool", TV::Bool(1), 1, NO_ERROR},
        {"12abc", TV::String("12abc"), 12, NO_ERROR},
        {"text beyond 32 bits saturates", TV::String("99999999999"), INT32_MAX, NO_ERROR},
        {"string without holder", TV::NullString(), 0, NO_ERROR},
        {"abc", TV::String("abc"), 0, "unable to convert string \"abc\" to integer"},
        {"int64 low bits", TV::Int64(0x100000005), 5, NO_ERROR},
        {"ref", TV::Ref(-2), -2, NO_ERROR},
        {"pointer low bits", TV::Ptr(reinterpret_cast<void*>(0x700000009)), 9, NO_ERROR},
        {"struct without a number", TV::Object(&object), 0, "I32 argument incorrect type 6"},
        {"undefined", TV::Undefined(), 0, "I32 argument is undefined"},
        {"array", TV::NullArray(), 0, "I32 argument is array"},
        {"unset", TV::Unset(), 0, "I32 argument is unset"},
        {"null", TV::OfKind(VALUE_NULL), 0, "I32 argument incorrect type 12"},
    };
    RunConvertCases(cases, std::size(cases), RValue_ToInt32);
}

TEST(Convert, ToInt64)
{
    const ConvertCase<int64_t> cases[] = {
        {"-3.9", TV::Real(-3.9), -3, NO_ERROR},
        {"1e19 is out of range", TV::Real(1e19), INT64_MIN, NO_ERROR},
        {"text", TV::String("123456789012"), 123456789012, NO_ERROR},
        {"unreadable text", TV::String("x"), 0, "unable to convert string \"x\" to int64"},
        {"int32 sign-extended", TV::Int32(-1), -1, NO_ERROR},
        {"pointer payload", TV::Ptr(reinterpret_cast<void*>(0x700000009)), 0x700000009, NO_ERROR},
        {"undefined", TV::Undefined(), 0, "I64 argument is undefined"},
        {"array", TV::NullArray(), 0, "INT64 argument is array"},
        {"unset", TV::Unset(), 0, "I64 argument is unset"},
        {"vec3", TV::OfKind(VALUE_VEC3), 0, "I64 argument incorrect type 4"},
    };
    RunConvertCases(cases, std::size(cases), RValue_ToInt64);
}

// The plain truncations at the edges of their ranges: inside, truncation toward zero; NaN, the
// infinities and anything past either end the most negative integer.
TEST(Convert, TruncationsAtTheEdgesOfTheirRanges)
{
    struct Case {
        double real;
        int32_t to32;
        int64_t to64;
    };
    const double two63 = 9223372036854775808.0;
    const Case cases[] = {
        {2147483647.9, INT32_MAX, 2147483647},
        {-2147483648.9, INT32_MIN, -2147483648LL},
        {2147483648.0, INT32_MIN, 2147483648LL},
        {-2147483649.0, INT32_MIN, -2147483649LL},
        {-0.9, 0, 0},
        {-two63, INT32_MIN, INT64_MIN},
        {two63, INT32_MIN, INT64_MIN},
        {9223372036854774784.0, INT32_MIN, 9223372036854774784LL},
        {std::nan(""), INT32_MIN, INT64_MIN},
        {HUGE_VAL, INT32_MIN, INT64_MIN},
        {-HUGE_VAL, INT32_MIN, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.real));
        EXPECT_EQ(Convert_TruncToInt32(c.real), c.to32);
        EXPECT_EQ(Convert_TruncToInt64(c.real), c.to64);
    }
}

TEST(Convert, ToBool)
{
    PTObjectBase object;
    const ConvertCase<bool> cases[] = {
        {"0.5 is false", TV::Real(0.5), false, NO_ERROR},
        {"0.51 is true", TV::Real(0.51), true, NO_ERROR},
        {"text 0.6", TV::String("0.6"), true, NO_ERROR},
        {"text true", TV::String("true"), true, NO_ERROR},
        {"text TRUE", TV::String("TRUE"), true, NO_ERROR},
        {"text False", TV::String("False"), false, NO_ERROR},
        {"string without holder", TV::NullString(), false, NO_ERROR},
        {"text yes", TV::String("yes"), false, "unable to convert string \"yes\" to bool"},
        {"int32 1", TV::Int32(1), true, NO_ERROR},
        {"int32 -1", TV::Int32(-1), false, NO_ERROR},
        {"int64", TV::Int64(1LL << 40), true, NO_ERROR},
        {"null pointer", TV::Ptr(nullptr), false, NO_ERROR},
        {"struct", TV::Object(&object), true, NO_ERROR},
        {"undefined", TV::Undefined(), false, NO_ERROR},
        {"array", TV::NullArray(), false, "bool argument is array"},
        {"unset", TV::Unset(), false, "bool argument is unset"},
        {"null", TV::OfKind(VALUE_NULL), false, "bool argument incorrect type 12"},
    };
    RunConvertCases(cases, std::size(cases), RValue_ToBool);
}

TEST(Convert, ToPtr)
{
    auto address = [](uintptr_t n) { return reinterpret_cast<void*>(n); };
    const ConvertCase<void*> cases[] = {
        {"text ff", TV::String("ff"), address(255), NO_ERROR},
        {"text 0x10", TV::String("0x10"), address(16), NO_ERROR},
        {"unreadable text", TV::String("zz"), nullptr, NO_ERROR},
        {"string without holder", TV::NullString(), nullptr, NO_ERROR},
        {"real", TV::Real(3.9), address(3), NO_ERROR},
        {"int32 sign-extended", TV::Int32(-1), address(UINTPTR_MAX), NO_ERROR},
        {"int64", TV::Int64(0x1234), address(0x1234), NO_ERROR},
        {"undefined", TV::Undefined(), nullptr, "PTR argument is undefined"},
        {"null array", TV::NullArray(), nullptr, NO_ERROR},
        {"unset", TV::Unset(), nullptr, "PTR argument is unset"},
        {"null", TV::OfKind(VALUE_NULL), nullptr, "PTR argument incorrect type 12"},
    };
    RunConvertCases(cases, std::size(cases), RValue_ToPtr);
}

TEST(Convert, ToHash)
{
    const ConvertCase<uint32_t> cases[] = {
        {"real", TV::Real(3.7), 3, NO_ERROR},
        {"text", TV::String("abc"), CRC32_String("abc"), NO_ERROR},
        {"empty text", TV::String(""), 0xFFFFFFFFu, NO_ERROR},
        {"string without holder", TV::NullString(), 0, NO_ERROR},
        {"int64 low bits", TV::Int64(0x100000007), 7, NO_ERROR},
        {"undefined", TV::Undefined(), 1, NO_ERROR},
        {"null array", TV::NullArray(), 0, NO_ERROR},
        {"unset", TV::Unset(), 0, "HASH argument is unset"},
        {"null", TV::OfKind(VALUE_NULL), 0, NO_ERROR},
    };
    RunConvertCases(cases, std::size(cases), RValue_ToHash);
}

} // namespace
