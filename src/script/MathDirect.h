#pragma once
// The direct entries of max and min, which compiled scripts call with their arguments as they
// stand: when every argument is a real the answer is computed in place, without a call; anything
// else goes to the script library's own rule through the hooks the shell's wiring fills. Either
// way the result is a copy of the winning argument, kind and all: a later argument wins only when
// strictly greater (max) or less (min), so ties keep the first and a NaN never takes over; no
// arguments give the real 0.

#include <cstdint>

#include "core/Hook.h"
#include "script/Calls.h"
#include "script/Value.h"

struct RValue;

struct MathDirectHooks {
    // result is a fresh undefined value; args as compiled functions take them.
    Required<RValue*(RValue* result, int count, RValue** args)> max;
    Required<RValue*(RValue* result, int count, RValue** args)> min;

    TWL_HOOK_FIELDS(max, min)
};
// The table the wiring fills; reached inline, since every direct call reads it.
extern MathDirectHooks g_MathDirectHooks;
inline MathDirectHooks& MathDirect_Hooks()
{
    return g_MathDirectHooks;
}

namespace twl {

namespace detail {
// The winner among reals: the first, replaced only by a strictly greater (or less) one.
inline const Value& ExtremeReal(const Value* const* values, int count, bool wantMax)
{
    const Value* best = values[0];
    double bestReal = best->Raw()->AsReal();
    for (int i = 1; i < count; ++i) {
        const double real = values[i]->Raw()->AsReal();
        if (wantMax ? real > bestReal : real < bestReal) {
            best = values[i];
            bestReal = real;
        }
    }
    return *best;
}

template <class... A>
Value Extreme(bool wantMax, const A&... args)
{
    if constexpr (sizeof...(A) == 0) {
        return Real(0);
    } else {
        if (((args.Raw()->Kind() == VALUE_REAL) && ...)) {
            const Value* values[] = {&args...};
            return ExtremeReal(values, int(sizeof...(A)), wantMax);
        }
        ArgumentList<A...> list(args...);
        Value result = Undefined();
        const MathDirectHooks& hooks = MathDirect_Hooks();
        (wantMax ? hooks.max : hooks.min)(result.Raw(), list.count, list.pointers);
        return result;
    }
}
} // namespace detail

// max(args...)
template <class... A>
Value Math_Max_Fast(const A&... args)
{
    return detail::Extreme(true, args...);
}

// min(args...)
template <class... A>
Value Math_Min_Fast(const A&... args)
{
    return detail::Extreme(false, args...);
}

} // namespace twl
