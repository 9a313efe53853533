#include "lib/MathBuiltins.h"

// Precision is part of the behaviour scripts see: the built-ins that the game's movement code
// leans on (cos, point_direction, lengthdir_*, the normalised dot products) have always worked in
// 32-bit floats, and recorded games replay bit for bit only if they still do. Each such built-in
// reads its arguments with PTGetFloat and keeps every intermediate a float; the build never
// contracts or reassociates floating point, so the order of operations written here is the order
// computed.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Compare.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/Random.h"
#include "lib/ArrayBuiltins.h"
#include "lib/MathInternal.h"
#include "lib/StringBuiltins.h"
#include "lib/TypeBuiltins.h"
#include "platform/Clock.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kPiF = 3.1415927f;
// A whole number in the lengthdir results is kept when the fraction is below this.
constexpr float kLengthdirSnap = 0.0001f;
// What math_set_epsilon(0) sets: an exact zero would make every real comparison exact.
constexpr double kSmallestEpsilon = 1e-11;

MathNotifyHook s_notifyHook = nullptr;
bool s_seedReadOnly = false;
// The epsilon whose address the notification hands out; it lives as long as the program.
double s_notifiedEpsilon = 0.0;

constexpr BuiltinFunctionRow kMathFunctions[] = {
    {"is_bool", F_IsBool, 1, 0},
    {"is_real", F_IsReal, 1, 0},
    {"is_numeric", F_IsNumeric, 1, 0},
    {"is_string", F_IsString, 1, 0},
    {"is_array", F_IsArray, 1, 0},
    {"is_undefined", F_IsUndefined, 1, 0},
    {"is_int32", F_IsInt32, 1, 0},
    {"is_int64", F_IsInt64, 1, 0},
    {"is_ptr", F_IsPtr, 1, 0},
    {"is_vec3", F_IsVec3, 1, 0},
    {"is_vec4", F_IsVec4, 1, 0},
    {"is_matrix", F_IsMatrix, 1, 0},
    {"is_struct", F_IsStruct, 1, 0},
    {"ptAsm", F_PtAsm, 1, 0},
    {"method", F_Method, 2, 0},
    {"method_get_index", F_MethodGetIndex, 1, 0},
    {"method_get_self", F_MethodGetSelf, 1, 0},
    {"is_method", F_IsMethod, 1, 0},
    {"is_nan", F_IsNan, 1, 0},
    {"is_infinity", F_IsInfinity, 1, 0},
    {"typeof", F_Typeof, 1, 0},
    {"instanceof", F_Instanceof, 1, 0},
    {"array_length", F_ArrayLength, 1, 0},
    {"array_length_1d", F_ArrayLength, 1, 0},
    {"array_length_2d", F_ArrayLength2D, 2, 0},
    {"array_height_2d", F_ArrayHeight2D, 1, 0},
    {"array_get", F_ArrayGet, 2, 0},
    {"array_set", F_ArraySet, 3, 0},
    {"array_set_pre", F_ArraySetPre, 3, 0},
    {"array_set_post", F_ArraySetPost, 3, 0},
    {"array_get_2D", F_ArrayGet2D, 2, 0},
    {"array_set_2D", F_ArraySet2D, 3, 0},
    {"array_set_2D_pre", F_ArraySet2DPre, 3, 0},
    {"array_set_2D_post", F_ArraySet2DPost, 3, 0},
    {"array_equals", F_ArrayEquals, 2, 0},
    {"array_create", F_ArrayCreate, -1, 0},
    {"array_copy", F_ArrayCopy, 5, 0},
    {"array_resize", F_ArrayResize, 2, 0},
    {"array_push", F_ArrayPush, -1, 0},
    {"array_pop", F_ArrayPop, 1, 0},
    {"array_insert", F_ArrayInsert, -1, 0},
    {"array_delete", F_ArrayDelete, 3, 0},
    {"array_sort", F_ArraySort, 2, 0},
    {"@@array_set_owner@@", F_ArraySetOwner, 1, 0},
    {"random", F_Random, 1, 0},
    {"random_range", F_RandomRange, 2, 0},
    {"irandom", F_IRandom, 1, 0},
    {"irandom_range", F_IRandomRange, 2, 0},
    {"random_set_seed", F_RandomSetSeed, 1, 0},
    {"random_get_seed", F_RandomGetSeed, 0, 0},
    {"randomize", F_Randomize, 0, 0},
    {"randomise", F_Randomize, 0, 0},
    {"abs", F_Abs, 1, 0},
    {"round", F_Round, 1, 0},
    {"floor", F_Floor, 1, 0},
    {"ceil", F_Ceil, 1, 0},
    {"sign", F_Sign, 1, 0},
    {"frac", F_Frac, 1, 0},
    {"sqrt", F_Sqrt, 1, 0},
    {"sqr", F_Sqr, 1, 0},
    {"exp", F_Exp, 1, 0},
    {"ln", F_Ln, 1, 0},
    {"log2", F_Log2, 1, 0},
    {"log10", F_Log10, 1, 0},
    {"sin", F_Sin, 1, 0},
    {"cos", F_Cos, 1, 0},
    {"tan", F_Tan, 1, 0},
    {"arcsin", F_ArcSin, 1, 0},
    {"arccos", F_ArcCos, 1, 0},
    {"arctan", F_ArcTan, 1, 0},
    {"arctan2", F_ArcTan2, 2, 0},
    {"dsin", F_DSin, 1, 0},
    {"dcos", F_DCos, 1, 0},
    {"dtan", F_DTan, 1, 0},
    {"darcsin", F_DArcSin, 1, 0},
    {"darccos", F_DArcCos, 1, 0},
    {"darctan", F_DArcTan, 1, 0},
    {"darctan2", F_DArcTan2, 2, 0},
    {"degtorad", F_DegToRad, 1, 0},
    {"radtodeg", F_RadToDeg, 1, 0},
    {"power", F_Power, 2, 0},
    {"logn", F_Logn, 2, 0},
    {"min", F_Min, -1, 0},
    {"max", F_Max, -1, 0},
    {"mean", F_Mean, -1, 0},
    {"median", F_Median, -1, 0},
    {"choose", F_Choose, -1, 0},
    {"clamp", F_Clamp, 3, 0},
    {"lerp", F_Lerp, 3, 0},
    {"real", F_Real, 1, 0},
    {"bool", F_Bool, 1, 0},
    {"string", F_String, 1, 0},
    {"int64", F_Int64, 1, 0},
    {"ptr", F_Ptr, 1, 0},
    {"string_format", F_StringFormat, 3, 0},
    {"chr", F_Chr, 1, 0},
    {"ansi_char", F_AnsiChar, 1, 0},
    {"ord", F_Ord, 1, 0},
    {"string_length", F_StringLength, 1, 0},
    {"string_pos", F_StringPos, 2, 0},
    {"string_pos_ext", F_StringPosExt, 3, 0},
    {"string_last_pos", F_StringLastPos, 2, 0},
    {"string_last_pos_ext", F_StringLastPosExt, 3, 0},
    {"string_copy", F_StringCopy, 3, 0},
    {"string_char_at", F_StringCharAt, 2, 0},
    {"string_ord_at", F_StringOrdAt, 2, 0},
    {"string_byte_length", F_StringByteLength, 1, 0},
    {"string_byte_at", F_StringByteAt, 2, 0},
    {"string_set_byte_at", F_StringSetByteAt, 3, 0},
    {"string_delete", F_StringDelete, 3, 0},
    {"string_insert", F_StringInsert, 3, 0},
    {"string_lower", F_StringLower, 1, 0},
    {"string_upper", F_StringUpper, 1, 0},
    {"string_repeat", F_StringRepeat, 2, 0},
    {"string_letters", F_StringLetters, 1, 0},
    {"string_digits", F_StringDigits, 1, 0},
    {"string_lettersdigits", F_StringLettersDigits, 1, 0},
    {"string_replace", F_StringReplace, 3, 0},
    {"string_replace_all", F_StringReplaceAll, 3, 0},
    {"string_count", F_StringCount, 2, 0},
    {"string_hash_to_newline", F_StringHashToNewline, 1, 0},
    {"point_distance", F_PointDistance, 4, 0},
    {"point_direction", F_PointDirection, 4, 0},
    {"lengthdir_x", F_LengthdirX, 2, 0},
    {"lengthdir_y", F_LengthdirY, 2, 0},
    {"point_distance_3d", F_PointDistance3D, 6, 0},
    {"dot_product", F_DotProduct, 4, 0},
    {"dot_product_normalised", F_DotProductNormalised, 4, 0},
    {"dot_product_normalized", F_DotProductNormalised, 4, 0},
    {"dot_product_3d", F_DotProduct3D, 6, 0},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6, 0},
    {"dot_product_3d_normalized", F_DotProduct3DNormalised, 6, 0},
    {"math_set_epsilon", F_MathSetEpsilon, 1, 0},
    {"math_get_epsilon", F_MathGetEpsilon, 0, 0},
    // Registered with one argument although it takes two; the count is what scripts were built
    // against, and a call with one measures from 0.
    {"angle_difference", F_AngleDifference, 1, 0},
    {"weak_ref_create", F_WeakRefCreate, 1, 0},
    {"weak_ref_alive", F_WeakRefAlive, 1, 0},
    {"weak_ref_any_alive", F_WeakRefAnyAlive, -1, 0},
};
static_assert(std::size(kMathFunctions) == 138);

// The trigonometric built-ins treat anything closer to 0 than the epsilon as 0, so that
// sin(pi) and dcos(90) come out as the 0 a script expects.
double Snap(double value)
{
    return std::fabs(value) < Compare_GetEpsilon() ? 0.0 : value;
}

// The inverse sine and cosine forgive arguments just outside [-1, 1] by the epsilon. False,
// after the raise, when the argument lies further out.
bool InverseDomain(double x, const char* message, double* clamped)
{
    const double epsilon = Compare_GetEpsilon();
    if (!(x >= -1.0 - epsilon && x <= 1.0 + epsilon)) {
        Error_RaiseMessage(message);
        return false;
    }
    *clamped = std::clamp(x, -1.0, 1.0);
    return true;
}

constexpr const char* kArcSinError = "Error in function arcsin().";
constexpr const char* kArcCosError = "Error in function arccos().";

// Results that land a hair beyond a whole number (5.00003) are pulled back to it; a hair below
// (4.99997) is kept, as the fraction then is large.
float SnapWhole(float r)
{
    float whole = 0.0f;
    const float fraction = std::modf(r, &whole);
    return std::fabs(fraction) < kLengthdirSnap ? whole : r;
}

float Lengthdir(float length, float direction, bool vertical)
{
    const float radians = direction * kPiF / 180.0f;
    const float r = vertical ? -(length * std::sin(radians)) : length * std::cos(radians);
    return SnapWhole(r);
}

float PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float a = std::atan2(dy, dx) * 180.0f / kPiF;
    return a <= 0.0f ? -a : 360.0f - a;
}

// Draws from the generator: r = next output x 2^-32.
double RandomRange(double a, double b)
{
    const double r = Random_Real(1.0);
    return b > a ? a + r * (b - a) : b + r * (a - b);
}

// A 63-bit draw reduced by a magnitude; a magnitude of 0 stands for the whole 2^64 range, which
// only the widest irandom_range asks for.
uint64_t DrawBelow(uint64_t magnitude)
{
    const uint64_t low = Random_NextU32();
    const uint64_t high = Random_NextU32() & 0x7FFFFFFFu;
    const uint64_t value = low | (high << 32);
    return magnitude == 0 ? value : value % magnitude;
}

// Computed in unsigned arithmetic so the extreme ranges cannot overflow.
double IRandomRange(int64_t a, int64_t b)
{
    const int64_t low = std::min(a, b);
    const uint64_t span = uint64_t(std::max(a, b)) - uint64_t(low) + 1;
    return double(int64_t(uint64_t(low) + DrawBelow(span)));
}

// The min/max rule: the result is a copy of the winning argument, kind and all; ties keep the
// earlier one.
void PickExtreme(RValue* result, int argc, RValue* args, bool wantMax)
{
    if (argc <= 0) return Math_SetReal(result, 0.0);
    RValue_Copy(result, &args[0]);
    double best = PTGetReal(args, 0);
    for (int i = 1; i < argc; ++i) {
        const double value = PTGetReal(args, i);
        if (wantMax ? value > best : value < best) {
            best = value;
            RValue_Copy(result, &args[i]);
        }
    }
}

void Choose(RValue* result, int argc, const RValue* args)
{
    // With nothing to choose from the draw would divide by zero; 0 is the documented answer.
    if (argc <= 0) return Math_SetReal(result, 0.0);
    const uint32_t index = std::min<uint32_t>(Random_Int(argc), uint32_t(argc - 1));
    RValue_Copy(result, &args[index]);
}

void CheckSeedWritable()
{
    if (s_seedReadOnly) Error_RaiseMessage("The random number seed is set to be read-only");
}

float Length2(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

float Length3(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

void RegisterMathFunctions()
{
    Function_AddTable(kMathFunctions);
}

void Math_SetNotifyHook(MathNotifyHook hook)
{
    s_notifyHook = hook;
}

void Math_SetSeedReadOnly(bool readOnly)
{
    s_seedReadOnly = readOnly;
}

bool Math_SeedReadOnly()
{
    return s_seedReadOnly;
}

int64_t RandomInt64Below(int64_t n)
{
    const bool negative = n < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(n) : uint64_t(n);
    // The draw has 63 bits, so it fits an int64 whatever the magnitude.
    const auto value = int64_t(DrawBelow(magnitude));
    return negative ? -value : value;
}

double Math_Abs_Fast(double x)
{
    return std::fabs(x);
}

double Math_DegToRad_Fast(double degrees)
{
    return degrees * kPi / 180.0;
}

float Math_LengthdirX_Fast(float length, float direction)
{
    return Lengthdir(length, direction, false);
}

float Math_LengthdirY_Fast(float length, float direction)
{
    return Lengthdir(length, direction, true);
}

float Math_PointDirection_Fast(float x1, float y1, float x2, float y2)
{
    return PointDirection(x1, y1, x2, y2);
}

double Math_RandomRange_Fast(double a, double b)
{
    return RandomRange(a, b);
}

double Math_IRandomRange_Fast(int64_t a, int64_t b)
{
    return IRandomRange(a, b);
}

RValue* Math_Choose_Fast(RValue* result, int count, RValue** args)
{
    BorrowedArguments borrowed(count, args);
    Choose(result, count, borrowed.data());
    return result;
}

RValue* Math_Max_Fast(RValue* result, int count, RValue** args)
{
    BorrowedArguments borrowed(count, args);
    PickExtreme(result, count, borrowed.data(), true);
    return result;
}

RValue* Math_Min_Fast(RValue* result, int count, RValue** args)
{
    BorrowedArguments borrowed(count, args);
    PickExtreme(result, count, borrowed.data(), false);
    return result;
}

// ---- Random numbers and seeding ----

TWL_BUILTIN(F_Random)
{
    const double n = PTGetReal(args, 0);
    Math_SetReal(result, n * Random_Real(1.0));
}

TWL_BUILTIN(F_RandomRange)
{
    const double b = PTGetReal(args, 1);
    const double a = PTGetReal(args, 0);
    Math_SetReal(result, RandomRange(a, b));
}

TWL_BUILTIN(F_IRandom)
{
    const int64_t n = PTGetInt64(args, 0);
    // n + 1 (or n - 1) as a magnitude, in unsigned arithmetic so the extremes cannot overflow.
    const uint64_t magnitude = n >= 0 ? uint64_t(n) + 1 : 0 - uint64_t(n) + 1;
    const auto value = int64_t(DrawBelow(magnitude));
    Math_SetReal(result, double(n >= 0 ? value : -value));
}

TWL_BUILTIN(F_IRandomRange)
{
    const int64_t a = PTGetInt64(args, 0);
    const int64_t b = PTGetInt64(args, 1);
    Math_SetReal(result, IRandomRange(a, b));
}

TWL_BUILTIN(F_RandomSetSeed)
{
    const uint32_t seed = PTGetUint32(args, 0);
    CheckSeedWritable();
    Random_SetSeed(seed);
    Math_SetReal(result, 0.0);
}

TWL_BUILTIN(F_RandomGetSeed)
{
    Math_SetReal(result, double(Random_GetSeed()));
}

TWL_BUILTIN(F_Randomize)
{
    CheckSeedWritable();
    const int64_t v = Clock_Microseconds() + Clock_GetStartCopy();
    const auto bits = uint64_t(v);
    const auto folded = uint32_t(uint64_t(v >> 32) + bits);
    const uint32_t seed = folded ^ uint32_t((bits >> 16) & 0xFFFF) ^ uint32_t(bits << 16);
    Random_SetSeed(seed);
    Math_SetReal(result, double(seed));
}

// ---- Rounding, powers and logarithms ----

TWL_BUILTIN(F_Abs)
{
    Math_SetReal(result, std::fabs(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_Round)
{
    // Halfway cases go to the even neighbour (the default rounding mode); anything that has no
    // 64-bit integer (NaN, infinities, huge values) rounds to 0.
    const double r = std::nearbyint(PTGetReal(args, 0));
    const bool fits = r >= -9223372036854775808.0 && r < 9223372036854775808.0;
    Math_SetReal(result, fits ? double(int64_t(r)) : 0.0);
}

TWL_BUILTIN(F_Floor)
{
    Math_SetReal(result, std::floor(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_Ceil)
{
    Math_SetReal(result, std::ceil(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_Sign)
{
    const double x = PTGetReal(args, 0);
    double sign = 1.0;
    if (x < 0.0 || std::isnan(x))
        sign = -1.0;
    else if (x == 0.0)
        sign = 0.0;
    Math_SetReal(result, sign);
}

TWL_BUILTIN(F_Frac)
{
    double whole = 0.0;
    Math_SetReal(result, std::modf(PTGetReal(args, 0), &whole));
}

TWL_BUILTIN(F_Sqrt)
{
    const double x = PTGetReal(args, 0);
    Math_SetReal(result, 0.0);
    if (std::isnan(x)) return Error_RaiseMessage("Cannot apply sqrt to NaN");
    if (x < 0.0) return Error_RaiseMessage("Cannot apply sqrt to negative number.");
    Math_SetReal(result, std::sqrt(x));
}

TWL_BUILTIN(F_Sqr)
{
    const double x = PTGetReal(args, 0);
    Math_SetReal(result, x * x);
}

TWL_BUILTIN(F_Exp)
{
    Math_SetReal(result, std::exp(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_Ln)
{
    Math_SetReal(result, std::log(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_Log2)
{
    Math_SetReal(result, std::log(PTGetReal(args, 0)) / std::log(2.0));
}

TWL_BUILTIN(F_Log10)
{
    Math_SetReal(result, std::log10(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_Logn)
{
    const double n = PTGetReal(args, 0);
    const double x = PTGetReal(args, 1);
    Math_SetReal(result, std::log(x) / std::log(n));
}

TWL_BUILTIN(F_Power)
{
    const double base = PTGetReal(args, 0);
    const double exponent = PTGetReal(args, 1);
    Math_SetReal(result, std::pow(base, exponent));
}

// ---- Trigonometry ----

TWL_BUILTIN(F_Sin)
{
    Math_SetReal(result, Snap(std::sin(PTGetReal(args, 0))));
}

TWL_BUILTIN(F_Cos)
{
    Math_SetReal(result, Snap(double(std::cos(PTGetFloat(args, 0)))));
}

TWL_BUILTIN(F_Tan)
{
    Math_SetReal(result, Snap(std::tan(PTGetReal(args, 0))));
}

TWL_BUILTIN(F_ArcSin)
{
    double x = 0.0;
    Math_SetReal(result, 0.0);
    if (InverseDomain(double(PTGetFloat(args, 0)), kArcSinError, &x)) Math_SetReal(result, Snap(std::asin(x)));
}

TWL_BUILTIN(F_ArcCos)
{
    double x = 0.0;
    Math_SetReal(result, 0.0);
    if (InverseDomain(PTGetReal(args, 0), kArcCosError, &x)) Math_SetReal(result, Snap(std::acos(x)));
}

TWL_BUILTIN(F_ArcTan)
{
    Math_SetReal(result, Snap(std::atan(PTGetReal(args, 0))));
}

TWL_BUILTIN(F_ArcTan2)
{
    const double y = PTGetReal(args, 0);
    const double x = PTGetReal(args, 1);
    Math_SetReal(result, Snap(std::atan2(y, x)));
}

TWL_BUILTIN(F_DSin)
{
    Math_SetReal(result, Snap(std::sin(PTGetReal(args, 0) * kPi / 180.0)));
}

TWL_BUILTIN(F_DCos)
{
    Math_SetReal(result, Snap(std::cos(PTGetReal(args, 0) * kPi / 180.0)));
}

TWL_BUILTIN(F_DTan)
{
    Math_SetReal(result, Snap(std::tan(PTGetReal(args, 0) * kPi / 180.0)));
}

TWL_BUILTIN(F_DArcSin)
{
    double x = 0.0;
    Math_SetReal(result, 0.0);
    if (InverseDomain(PTGetReal(args, 0), kArcSinError, &x)) Math_SetReal(result, Snap(std::asin(x) * 180.0 / kPi));
}

TWL_BUILTIN(F_DArcCos)
{
    double x = 0.0;
    Math_SetReal(result, 0.0);
    if (InverseDomain(PTGetReal(args, 0), kArcCosError, &x)) Math_SetReal(result, Snap(std::acos(x) * 180.0 / kPi));
}

TWL_BUILTIN(F_DArcTan)
{
    Math_SetReal(result, Snap(std::atan(PTGetReal(args, 0)) * 180.0 / kPi));
}

TWL_BUILTIN(F_DArcTan2)
{
    const double y = PTGetReal(args, 0);
    const double x = PTGetReal(args, 1);
    Math_SetReal(result, Snap(std::atan2(y, x) * 180.0 / kPi));
}

TWL_BUILTIN(F_DegToRad)
{
    Math_SetReal(result, Math_DegToRad_Fast(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_RadToDeg)
{
    Math_SetReal(result, PTGetReal(args, 0) * 180.0 / kPi);
}

// ---- Argument lists and interpolation ----

TWL_BUILTIN(F_Min)
{
    PickExtreme(result, argc, args, false);
}

TWL_BUILTIN(F_Max)
{
    PickExtreme(result, argc, args, true);
}

TWL_BUILTIN(F_Mean)
{
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += PTGetReal(args, i);
    Math_SetReal(result, argc > 0 ? sum / argc : 0.0);
}

TWL_BUILTIN(F_Median)
{
    if (argc <= 0) return Math_SetReal(result, 0.0);
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) values[size_t(i)] = PTGetReal(args, i);
    // A NaN difference counts as "greater", so NaN has no consistent place; the merge sort
    // still only permutes.
    Math_MergeSort(values.data(), values.size(), [](double a, double b) { return a - b < 0.0; });
    Math_SetReal(result, values[size_t(argc / 2)]);
}

TWL_BUILTIN(F_Choose)
{
    Choose(result, argc, args);
}

TWL_BUILTIN(F_Clamp)
{
    const double x = PTGetReal(args, 0);
    const double low = PTGetReal(args, 1);
    const double high = PTGetReal(args, 2);
    Math_SetReal(result, std::min(std::max(x, low), high));
}

TWL_BUILTIN(F_Lerp)
{
    const double a = PTGetReal(args, 0);
    const double b = PTGetReal(args, 1);
    const double t = PTGetReal(args, 2);
    Math_SetReal(result, a + (b - a) * t);
}

// ---- Plane geometry ----

TWL_BUILTIN(F_PointDistance)
{
    const float x1 = PTGetFloat(args, 0);
    const float y1 = PTGetFloat(args, 1);
    const float x2 = PTGetFloat(args, 2);
    const float y2 = PTGetFloat(args, 3);
    Math_SetReal(result, double(Length2(x2 - x1, y2 - y1)));
}

TWL_BUILTIN(F_PointDirection)
{
    const float x1 = PTGetFloat(args, 0);
    const float y1 = PTGetFloat(args, 1);
    const float x2 = PTGetFloat(args, 2);
    const float y2 = PTGetFloat(args, 3);
    Math_SetReal(result, double(PointDirection(x1, y1, x2, y2)));
}

TWL_BUILTIN(F_LengthdirX)
{
    const float direction = PTGetFloat(args, 1);
    const float length = PTGetFloat(args, 0);
    Math_SetReal(result, double(Lengthdir(length, direction, false)));
}

TWL_BUILTIN(F_LengthdirY)
{
    const float direction = PTGetFloat(args, 1);
    const float length = PTGetFloat(args, 0);
    Math_SetReal(result, double(Lengthdir(length, direction, true)));
}

TWL_BUILTIN(F_PointDistance3D)
{
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = PTGetFloat(args, i);
    Math_SetReal(result, double(Length3(v[3] - v[0], v[4] - v[1], v[5] - v[2])));
}

TWL_BUILTIN(F_DotProduct)
{
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = PTGetReal(args, i);
    Math_SetReal(result, v[0] * v[2] + v[1] * v[3]);
}

TWL_BUILTIN(F_DotProduct3D)
{
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = PTGetReal(args, i);
    Math_SetReal(result, v[0] * v[3] + v[1] * v[4] + v[2] * v[5]);
}

// A zero-length vector divides by zero and gives the IEEE infinity or NaN, without an error.
TWL_BUILTIN(F_DotProductNormalised)
{
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = PTGetFloat(args, i);
    const float dot = v[0] * v[2] + v[1] * v[3];
    Math_SetReal(result, double(dot / (Length2(v[2], v[3]) * Length2(v[0], v[1]))));
}

TWL_BUILTIN(F_DotProduct3DNormalised)
{
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = PTGetFloat(args, i);
    const float dot = v[0] * v[3] + v[1] * v[4] + v[2] * v[5];
    Math_SetReal(result, double(dot / (Length3(v[3], v[4], v[5]) * Length3(v[0], v[1], v[2]))));
}

TWL_BUILTIN(F_AngleDifference)
{
    const float a = PTGetFloat(args, 0);
    // Arguments are padded only to the registered count: a second not given is 0, not read.
    const float b = argc > 1 ? PTGetFloat(args, 1) : 0.0f;
    const float r = std::fmod(a - b, 360.0f) + 540.0f;
    Math_SetReal(result, double(std::fmod(r, 360.0f) - 180.0f));
}

// ---- The epsilon ----

TWL_BUILTIN(F_MathSetEpsilon)
{
    double epsilon = PTGetReal(args, 0);
    if (epsilon < 0.0 || epsilon >= 1.0) return;
    if (epsilon == 0.0) epsilon = kSmallestEpsilon;
    Compare_SetEpsilon(epsilon);
    s_notifiedEpsilon = epsilon;
    if (s_notifyHook) s_notifyHook(MATH_NOTIFY_EPSILON, &s_notifiedEpsilon);
}

TWL_BUILTIN(F_MathGetEpsilon)
{
    Math_SetReal(result, Compare_GetEpsilon());
}
