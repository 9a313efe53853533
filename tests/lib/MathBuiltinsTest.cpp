// The math built-ins: registration order, rounding, trigonometry with the epsilon snap, plane
// geometry in single precision, argument lists, random numbers and seeding, and the epsilon.

#include "lib/MathBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MathTestSupport.h"
#include "core/Compare.h"
#include "core/Random.h"

namespace {

// Epsilon, notify hook and read-only seed flag are process-wide state, so this fixture sets or
// clears them around each test, on top of the fresh function table and fake world that LibFixture
// builds. Tests call built-ins by their script names and compare the returned value, its kind or
// the raised message.
class MathBuiltinsTest : public LibFixture {
protected:
    void SetUp() override
    {
        LibFixture::SetUp();
        // Saved before it is overwritten, so that TearDown can put back the value that was in
        // force; the snap tests below depend on 1e-05.
        m_savedEpsilon = Compare_GetEpsilon();
        Compare_SetEpsilon(1e-05);
    }
    void TearDown() override
    {
        Compare_SetEpsilon(m_savedEpsilon);
        // The hook and the flag are reset even if the test never touched them. A failed ASSERT
        // leaves a test body early, so cleanup at the end of a test could be skipped.
        Math_SetNotifyHook(nullptr);
        Math_SetSeedReadOnly(false);
        LibFixture::TearDown();
    }

    // Passes each argument as a real and reads the val field without checking the kind. Tests that
    // care about integer, string or undefined values use Call or CallWith instead.
    static double CallReal(const char* name, std::initializer_list<double> args)
    {
        std::vector<TV> values;
        for (double a : args) values.push_back(TV::Real(a));
        return Real(CallWith(name, values));
    }

private:
    double m_savedEpsilon = 0.0;
};

struct RealCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

// Runs each row through the function table and compares with an absolute tolerance. The name and
// arguments go into the trace, because a failure inside the loop would not otherwise tell which
// row it was.
void ExpectReals(const std::vector<RealCase>& cases, double tolerance)
{
    for (const RealCase& c : cases) {
        std::vector<TV> values;
        std::string described = c.name;
        for (double a : c.args) {
            values.push_back(TV::Real(a));
            described += " " + std::to_string(a);
        }
        SCOPED_TRACE(described);
        const TV result = LibFixture::CallWith(c.name, values);
        // ASSERT returns from this helper alone: a wrong kind skips the remaining rows, but the
        // calling test goes on.
        ASSERT_EQ(result.get()->Kind(), VALUE_REAL);
        // NaN compares unequal to everything, itself included, so EXPECT_NEAR could never pass for
        // a row that expects it.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result.get()->val));
        else
            EXPECT_NEAR(result.get()->val, c.expected, tolerance);
    }
}

} // namespace

TEST_F(MathBuiltinsTest, RegistersTheWholeTableInItsFixedOrder)
{
    // The first group takes ids 0 to 137 and the second 138 to 153, which is why the anchors below
    // end at 153.
    ASSERT_EQ(Function_Count(), 138 + 16);
    struct Anchor {
        int32_t id;
        const char* name;
        int32_t argumentCount;
    };
    // Ids follow registration order, so anchors spread over the table catch a shift. A built-in
    // inserted at id 60, for example, would move "min" from 82 to 83 and fail its anchor and those
    // after it. The count -1 belongs to functions that take a list of varying length.
    const Anchor anchors[] = {
        {0, "is_bool", 1},
        {13, "ptAsm", 1},
        {14, "method", 2},
        {21, "instanceof", 1},
        {22, "array_length", 1},
        {23, "array_length_1d", 1},
        {35, "array_create", -1},
        {43, "@@array_set_owner@@", 1},
        {44, "random", 1},
        {51, "randomise", 0},
        {52, "abs", 1},
        {82, "min", -1},
        {89, "real", 1},
        {91, "string", 1},
        {94, "string_format", 3},
        {120, "string_hash_to_newline", 1},
        {121, "point_distance", 4},
        {134, "angle_difference", 1},
        {137, "weak_ref_any_alive", -1},
        {138, "variable_global_exists", 1},
        {153, "variable_struct_remove", 2},
    };
    for (const Anchor& anchor : anchors) {
        SCOPED_TRACE(anchor.name);
        FunctionEntry* entry = nullptr;
        // Must be an ASSERT, since entry is still null if the lookup fails and is dereferenced
        // next.
        ASSERT_TRUE(Code_Function_GetEntry(anchor.id, &entry));
        EXPECT_STREQ(Function_EntryName(entry), anchor.name);
        EXPECT_EQ(entry->argumentCount, anchor.argumentCount);
    }
    EXPECT_TRUE(Function_CheckTables().empty());
}

TEST_F(MathBuiltinsTest, PairsShareOneFunctionAndNoNameIsRegisteredTwice)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"array_length", "array_length_1d"},
        {"randomize", "randomise"},
        {"dot_product_normalised", "dot_product_normalized"},
        {"dot_product_3d_normalised", "dot_product_3d_normalized"},
        {"variable_instance_get", "variable_struct_get"},
    };
    // Each name is resolved to its id and then to its entry; the two entries are separate but must
    // hold the same function pointer.
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a);
        FunctionEntry* first = nullptr;
        FunctionEntry* second = nullptr;
        ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(a), &first));
        ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(b), &second));
        EXPECT_EQ(first->function, second->function);
    }
}

// Halves round to the even neighbour (0.5 to 0, 1.5 and 2.5 to 2), while NaN and 1e300 round to 0.
// With crossed bounds, clamp(5, 10, 0) raises 5 to 10 and then caps it at 0, so the upper bound is
// applied last. logn takes the base first (3 to the 4th is 81), and lerp goes past its end point
// for 1.5.
TEST_F(MathBuiltinsTest, RoundingPowersAndLogarithms)
{
    const double nan = std::nan("");
    ExpectReals(
        {
            {"round", {0.5}, 0},      {"round", {1.5}, 2},      {"round", {2.5}, 2},      {"round", {-0.5}, 0},
            {"round", {-1.5}, -2},    {"round", {nan}, 0},      {"round", {1e300}, 0},    {"abs", {-3.5}, 3.5},
            {"sign", {nan}, -1},      {"sign", {-2}, -1},       {"sign", {0}, 0},         {"sign", {7}, 1},
            {"frac", {-2.25}, -0.25}, {"floor", {-1.5}, -2},    {"ceil", {-1.5}, -1},     {"sqr", {-3}, 9},
            {"sqrt", {16}, 4},        {"log2", {8}, 3},         {"logn", {3, 81}, 4},     {"power", {2, 10}, 1024},
            {"ln", {-1}, nan},        {"clamp", {5, 10, 0}, 0}, {"clamp", {5, 0, 10}, 5}, {"lerp", {0, 10, 1.5}, 15},
        },
        1e-12);
}

TEST_F(MathBuiltinsTest, SqrtRefusesNegativesAndNaN)
{
    EXPECT_EQ(Raised("sqrt", {TV::Real(-1)}), "Cannot apply sqrt to negative number.");
    EXPECT_EQ(Raised("sqrt", {TV::Real(std::nan(""))}), "Cannot apply sqrt to NaN");
    // Declared after the Raised checks because it lasts to the end of the test. While it is alive
    // the error does not stop the call, and the result is 0.
    ErrorSuppressionScope quiet;
    EXPECT_EQ(Real(Call("sqrt", {TV::Real(-4)})), 0.0);
}

// Floating-point pi is not exact, so sin(pi) is a tiny non-zero number; the exact comparison with
// 0 passes because results under 1e-05 are snapped. The arccos argument gets the same leeway:
// 1.000001 is over by 1e-06 and counts as 1, giving 0, whereas 1.1 is over by 0.1 and raises.
TEST_F(MathBuiltinsTest, TrigonometrySnapsBelowTheEpsilon)
{
    const double pi = 3.141592653589793;
    EXPECT_EQ(CallReal("sin", {pi}), 0.0);
    EXPECT_EQ(CallReal("cos", {pi}), -1.0);
    EXPECT_EQ(CallReal("dcos", {90}), 0.0);
    EXPECT_EQ(CallReal("dsin", {180}), 0.0);
    EXPECT_EQ(CallReal("arccos", {1.000001}), 0.0);
    EXPECT_NEAR(CallReal("darcsin", {1}), 90.0, 1e-12);
    EXPECT_NEAR(CallReal("darctan2", {1, 1}), 45.0, 1e-12);
    EXPECT_NEAR(CallReal("degtorad", {180}), pi, 0);
    EXPECT_NEAR(CallReal("radtodeg", {pi}), 180.0, 1e-12);
    // cos works in single precision: the argument is rounded to a float first.
    EXPECT_EQ(CallReal("cos", {1.0}), double(std::cos(1.0f)));
    // The degree versions report the name of the radian version, so scripts see arccos() even when
    // they called darccos.
    EXPECT_EQ(Raised("arccos", {TV::Real(1.1)}), "Error in function arccos().");
    EXPECT_EQ(Raised("darccos", {TV::Real(-1.1)}), "Error in function arccos().");
    EXPECT_EQ(Raised("arcsin", {TV::Real(2)}), "Error in function arcsin().");
    EXPECT_EQ(Raised("darcsin", {TV::Real(2)}), "Error in function arcsin().");
}

// The y axis points down: going from (0,0) to (0,1) is 270 degrees, and lengthdir_y(10, 90) is
// -10. Angle differences wrap into half a turn either way: 10 - 350 is -340, plus 360 gives 20. A
// difference of 0 - 180 stays -180.
TEST_F(MathBuiltinsTest, PlaneGeometryInSinglePrecision)
{
    ExpectReals(
        {
            {"point_direction", {0, 0, 0, 1}, 270},
            {"point_direction", {0, 0, 0, -1}, 90},
            {"point_direction", {0, 0, 0, 0}, 0},
            {"point_direction", {0, 0, -1, 0}, 180},
            {"point_direction", {0, 0, 1, 1}, 315},
            {"point_direction", {0, 0, 1, -1}, 45},
            {"lengthdir_y", {10, 90}, -10},
            {"lengthdir_x", {10, 90}, 0},
            {"lengthdir_x", {10, 0}, 10},
            {"angle_difference", {10, 350}, 20},
            {"angle_difference", {350, 10}, -20},
            {"angle_difference", {0, 180}, -180},
            {"point_distance", {0, 0, 3, 4}, 5},
            {"point_distance_3d", {1, 1, 1, 3, 4, 7}, 7},
            {"dot_product", {1, 2, 3, 4}, 11},
            {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
            {"dot_product_normalised", {2, 0, 0, 5}, 0},
            {"dot_product_normalized", {2, 0, 3, 0}, 1},
            {"dot_product_3d_normalised", {0, 0, 2, 0, 0, -4}, -1},
        },
        1e-5);
    // A zero-length vector divides by zero without an error.
    EXPECT_TRUE(std::isnan(CallReal("dot_product_normalised", {0, 0, 1, 1})));
    // The whole-number snap pulls results just beyond a whole number back to it.
    EXPECT_EQ(CallReal("lengthdir_x", {10, 90}), 0.0);
    // The table accepted an error of 1e-5 for the same inputs; these exact comparisons require the
    // whole number itself.
    EXPECT_EQ(CallReal("lengthdir_y", {10, 90}), -10.0);
}

// The direct entries skip the lookup by name. Their results must equal those of the built-ins bit
// for bit, so both have to compute in the same precision and apply the same snap.
TEST_F(MathBuiltinsTest, DirectEntriesFollowTheBuiltins)
{
    EXPECT_EQ(Math_Abs_Fast(-2.5), 2.5);
    EXPECT_EQ(Math_DegToRad_Fast(90), CallReal("degtorad", {90}));
    EXPECT_EQ(double(Math_PointDirection_Fast(0, 0, 1, 1)), CallReal("point_direction", {0, 0, 1, 1}));
    EXPECT_EQ(double(Math_LengthdirX_Fast(7, 33)), CallReal("lengthdir_x", {7, 33}));
    EXPECT_EQ(double(Math_LengthdirY_Fast(7, 33)), CallReal("lengthdir_y", {7, 33}));

    TV one = TV::Real(1);
    // A string holding a number competes by its numeric value, 3 against 1 and 2.
    TV three = Str("3");
    TV two = TV::Real(2);
    RValue* args[] = {one.get(), three.get(), two.get()};
    TV result = TV::Undefined();
    Math_Max_Fast(result.get(), 3, args);
    EXPECT_EQ(Text(result), "3"); // the winning argument itself, kind and all
    Math_Min_Fast(result.get(), 3, args);
    EXPECT_EQ(Real(result), 1.0);
    // With a count of 0 the argument array may be null, and the result becomes 0.
    Math_Choose_Fast(result.get(), 0, nullptr);
    EXPECT_EQ(Real(result), 0.0);
}

// An even count takes the upper of the two middle values: 1, 2, 3, 4 gives 3, not 2.5. Empty lists
// give a real 0 rather than an error.
TEST_F(MathBuiltinsTest, ArgumentListsKeepTheWinningArgument)
{
    EXPECT_EQ(CallReal("median", {3, 1, 4, 2}), 3.0);
    EXPECT_EQ(CallReal("median", {5, 1, 3}), 3.0);
    EXPECT_EQ(CallReal("mean", {1, 2, 3, 6}), 3.0);
    for (const char* name : {"median", "mean", "choose", "min", "max"}) {
        SCOPED_TRACE(name);
        const TV result = Call(name, {});
        EXPECT_EQ(result.get()->Kind(), VALUE_REAL);
        EXPECT_EQ(Real(result), 0.0);
    }
    // Ties keep the earlier argument: tell equal values apart by their kind.
    EXPECT_EQ(Call("max", {TV::Real(1), TV::Int32(3), TV::Real(3)}).get()->Kind(), VALUE_INT32);
    // A later argument has to be strictly smaller to replace the current one, so the first of the
    // three equal values stays, as the Int32 did for max above.
    EXPECT_EQ(Call("min", {TV::Int64(2), TV::Real(2), TV::Int32(2)}).get()->Kind(), VALUE_INT64);
    // Compared as numbers, 9 is below 10; compared as text, "9" would sort after "10" and lose.
    EXPECT_EQ(Text(Call("min", {Str("9"), TV::Real(10)})), "9");
    // The message counts arguments from 1, so the undefined second argument is reported as 2.
    EXPECT_EQ(Raised("max", {TV::Real(1), TV::Undefined()}),
              "max argument 2 incorrect type (undefined) expecting a Number (PTGR)");
}

// NaN is neither less than nor greater than a number, which breaks the ordering std::sort requires
// if a plain less-than is used. Where the NaNs end up is left open; the result just has to be one
// of the inputs.
TEST_F(MathBuiltinsTest, MedianSortsSafelyWithNaN)
{
    const double nan = std::nan("");
    const double result = CallReal("median", {nan, 3, nan, 1, 2, nan, 5});
    EXPECT_TRUE(std::isnan(result) || result == 1 || result == 2 || result == 3 || result == 5);
}

// The arguments live in Call's own vector and are destroyed before Text reads the result, so the
// picked string must stay valid without them.
TEST_F(MathBuiltinsTest, ChoosePicksACopyOfOneArgument)
{
    Random_SetSeed(7);
    for (int i = 0; i < 20; ++i) {
        const TV picked = Call("choose", {Str("a"), Str("b"), Str("c")});
        const std::string text = Text(picked);
        EXPECT_TRUE(text == "a" || text == "b" || text == "c") << text;
    }
}

// The integer functions include both ends and the real ones exclude the upper end. Bounds may come
// in reverse order, as in (5, 2) and (4, -2), and irandom(-3) draws from -3 to 0.
TEST_F(MathBuiltinsTest, RandomNumbersStayInTheirRanges)
{
    Random_SetSeed(12345);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(CallReal("irandom", {0}), 0.0);
        const double negative = Real(Call("irandom", {TV::Real(-3)}));
        EXPECT_TRUE(negative >= -3 && negative <= 0) << negative;
        const double ranged = Real(Call("irandom_range", {TV::Real(5), TV::Real(2)}));
        EXPECT_TRUE(ranged >= 2 && ranged <= 5 && ranged == std::floor(ranged)) << ranged;
        const double real = CallReal("random_range", {4, -2});
        EXPECT_TRUE(real >= -2 && real < 4) << real;
        const double scaled = CallReal("random", {10});
        EXPECT_TRUE(scaled >= 0 && scaled < 10) << scaled;
    }
    // The extremes of the 64-bit range neither overflow nor divide by zero.
    const double widest = Real(Call("irandom_range", {TV::Int64(INT64_MIN), TV::Int64(INT64_MAX)}));
    // This range holds 2^64 values, a count that wraps to 0 in 64 bits and must not be used as a
    // divisor. For irandom(INT64_MAX) below, adding 1 to the limit would overflow a signed
    // integer.
    EXPECT_FALSE(std::isnan(widest));
    const double largest = Real(Call("irandom", {TV::Int64(INT64_MAX)}));
    EXPECT_GE(largest, 0.0);
    const double direct = Math_IRandomRange_Fast(-1, 1);
    EXPECT_TRUE(direct >= -1 && direct <= 1);
}

TEST_F(MathBuiltinsTest, SeedingRepeatsTheSequence)
{
    auto draw = [] {
        std::vector<double> values;
        for (int i = 0; i < 8; ++i) values.push_back(Real(Call("irandom", {TV::Real(1000)})));
        return values;
    };
    EXPECT_EQ(Real(Call("random_set_seed", {TV::Real(4242)})), 0.0);
    const std::vector<double> first = draw();
    Call("random_set_seed", {TV::Real(4242)});
    EXPECT_EQ(draw(), first);
    // Eight draws have been made since seeding, yet the value set is reported, not the generator's
    // moving state.
    EXPECT_EQ(Real(Call("random_get_seed", {})), 4242.0);

    // randomize returns the seed it picked, so a script can store it and replay the sequence.
    const double seed = Real(Call("randomize", {}));
    EXPECT_EQ(Real(Call("random_get_seed", {})), seed);
}

TEST_F(MathBuiltinsTest, ReadOnlySeedRaisesButStillSeedsWhenSuppressed)
{
    // The flag works by raising an error, not by ignoring the call. Under suppression the call
    // carries on past the error and seeds with 99.
    Math_SetSeedReadOnly(true);
    EXPECT_EQ(Raised("random_set_seed", {TV::Real(1)}), "The random number seed is set to be read-only");
    EXPECT_EQ(Raised("randomize", {}), "The random number seed is set to be read-only");
    ErrorSuppressionScope quiet;
    Call("random_set_seed", {TV::Real(99)});
    EXPECT_EQ(Random_GetSeed(), 99u);
}

TEST_F(MathBuiltinsTest, EpsilonIsKeptInsideItsRangeAndAnnounced)
{
    // Static, so that the lambda can write to it without a capture.
    static double s_announced = 0.0;
    Math_SetNotifyHook([](int code, void* data) {
        if (code == MATH_NOTIFY_EPSILON) s_announced = *static_cast<double*>(data);
    });
    EXPECT_EQ(Call("math_set_epsilon", {TV::Real(0.001)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 0.001);
    EXPECT_EQ(s_announced, 0.001);
    // Zero is raised to the smallest epsilon, 1e-11. The calls with -1 and 1 then leave that value
    // in place.
    Call("math_set_epsilon", {TV::Real(0)});
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 1e-11);
    Call("math_set_epsilon", {TV::Real(-1)});
    Call("math_set_epsilon", {TV::Real(1)});
    EXPECT_EQ(CallReal("math_get_epsilon", {}), 1e-11);
    // The snap follows the epsilon.
    Call("math_set_epsilon", {TV::Real(0.5)});
    // sin(0.4) is about 0.389, which is below the new epsilon of 0.5.
    EXPECT_EQ(CallReal("sin", {0.4}), 0.0);
}
