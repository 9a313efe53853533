#pragma once
// The getters with which a built-in reads its arguments, each raising its own message that names
// the running built-in (CurrentBuiltin), the argument's position from 1 and its kind.
//
// Where a raise returns (errors suppressed) the getters give 0, 0.0, false, null, -1
// (PTGetPtrOrInt) or the empty text (PTGetString). Main thread only.

#include <cstdint>

#include "core/Convert.h"
#include "core/RValue.h"

// Every kind but a real, and every error, for the getters whose real case is inline below (most
// arguments are reals, and a built-in call should not pay a call for each).
double ArgumentGetters_OtherReal(const RValue* args, int index);
int32_t ArgumentGetters_OtherInt32(const RValue* args, int index);
int64_t ArgumentGetters_OtherInt64(const RValue* args, int index);
bool ArgumentGetters_OtherBool(const RValue* args, int index);
float ArgumentGetters_OtherFloat(const RValue* args, int index);

inline double PTGetReal(const RValue* args, int index)
{
    const RValue& value = args[index];
    return value.Kind() == VALUE_REAL ? value.AsReal() : ArgumentGetters_OtherReal(args, index);
}

inline float PTGetFloat(const RValue* args, int index)
{
    const RValue& value = args[index];
    return value.Kind() == VALUE_REAL ? float(value.AsReal()) : ArgumentGetters_OtherFloat(args, index);
}

// The low 32 bits of a real's 64-bit truncation (NaN and reals past the int64 range give 0), as
// the general path gives for every kind.
inline int32_t PTGetInt32(const RValue* args, int index)
{
    const RValue& value = args[index];
    if (value.Kind() == VALUE_REAL) return int32_t(uint32_t(uint64_t(Convert_TruncToInt64(value.AsReal()))));
    return ArgumentGetters_OtherInt32(args, index);
}

uint32_t PTGetUint32(const RValue* args, int index);

inline int64_t PTGetInt64(const RValue* args, int index)
{
    const RValue& value = args[index];
    if (value.Kind() == VALUE_REAL) {
        const double real = value.AsReal();
        if (real >= -9223372036854775808.0 && real < 9223372036854775808.0) return int64_t(real);
    }
    return ArgumentGetters_OtherInt64(args, index);
}

inline bool PTGetBool(const RValue* args, int index)
{
    const RValue& value = args[index];
    return value.Kind() == VALUE_REAL ? value.AsReal() > 0.5 : ArgumentGetters_OtherBool(args, index);
}

void* PTGetPtr(const RValue* args, int index);
int64_t PTGetPtrOrInt(const RValue* args, int index);
// A string's own text, or the value's text copied into the temporary value arena (valid until
// the arena is reset, once per frame).
const char* PTGetString(const RValue* args, int index);
