#pragma once
// PTCompareVal: the one three-way comparison of two values of any kinds, and the compiled
// code's comparisons against constants.

#include <cmath>
#include <cstdint>

struct RValue;

enum CompareResult : int {
    COMPARE_LESS = -1,
    COMPARE_EQUAL = 0,
    COMPARE_GREATER = 1, // also "unequal" where the kinds have no order
    COMPARE_NOT_COMPARABLE = -2,
};

// Reals and bools are equal within `epsilon`; a real against an int32 compares in single
// precision; strings against numbers are parsed and compared exactly. `raiseErrors` decides
// whether failed string parses and array-against-number comparisons raise; comparing unset
// with a number, array, object or unset always raises "Cannot compare unset variables".
int PTCompareVal(const RValue* a, const RValue* b, double epsilon, bool raiseErrors);

// The epsilon that compiled comparisons pass (1e-05 at start); read inline, since compiled code
// compares two reals without a call.
extern double g_CompareEpsilon;
inline double Compare_GetEpsilon()
{
    return g_CompareEpsilon;
}
void Compare_SetEpsilon(double epsilon);

// The rule for two reals (and bools): equal within epsilon, else by the sign of a - b; two
// infinities of one sign are equal, and a NaN is unequal (greater).
inline int Compare_Reals(double a, double b, double epsilon)
{
    double d = a - b;
    if (std::isnan(d)) d = std::isinf(a) && std::isinf(b) ? 0.0 : 2 * epsilon;
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

// a < c, a <= c and a < c with the global epsilon, raising; not comparable gives false.
bool RValue_LessInt(const RValue* a, int32_t c);
bool RValue_LessEqualInt(const RValue* a, int32_t c);
bool RValue_LessInt64(const RValue* a, int64_t c);
