#pragma once
// Converters of any value to a plain number, bool, pointer or hash, each raising the texts
// that name its conversion ("I32 argument is unset", "REAL argument incorrect type %s").
// Where a raise returns (errors suppressed) they give 0, false or null.

#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

struct RValue;

double RValue_ToReal(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
bool RValue_ToBool(const RValue* value);
void* RValue_ToPtr(const RValue* value);
// The 32-bit key of a value: CRC-32 of a text, the low bits of a number or pointer.
uint32_t RValue_ToHash(const RValue* value);

// Truncation toward zero that stays defined outside the target range: NaN and out-of-range
// values give the most negative integer, as the processor's own conversion does. Inline: compiled
// code converts its reals with them on its hot paths.
// On x86-64 they are that one instruction, with no range test to branch on.
inline int32_t Convert_TruncToInt32(double d)
{
#if defined(__x86_64__)
    return _mm_cvttsd_si32(_mm_set_sd(d));
#else
    if (d > -2147483649.0 && d < 2147483648.0) return int32_t(d);
    return INT32_MIN;
#endif
}
inline int64_t Convert_TruncToInt64(double d)
{
#if defined(__x86_64__)
    return _mm_cvttsd_si64(_mm_set_sd(d));
#else
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return int64_t(d);
    return INT64_MIN;
#endif
}
// Truncation toward zero clamped to the range in floating point first: NaN gives 0 and a value
// beyond either end gives that end. For reals read from a data file or a script that become a
// count, a size or a setting, where the processor's INT32_MIN would be a wild value.
int32_t Convert_ClampToInt32(double d);
int64_t Convert_ClampToInt64(double d);
// a + b held to the int32 range: the far edge of a box whose corner and size came from outside.
int32_t Convert_AddClampToInt32(int32_t a, int32_t b);

// The text of a string value; null when the holder or its text is missing.
const char* Convert_StringText(const RValue* value);
