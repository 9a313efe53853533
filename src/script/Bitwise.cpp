#include "script/Bitwise.h"

#include "script/Control.h"

namespace twl {

namespace {

// The low six bits of the count, as the processor's 64-bit shifts take it.
uint32_t ShiftCount(const Value& count)
{
    return uint32_t(count.ToInt64()) & 63u;
}

} // namespace

Value operator&(const Value& a, const Value& b)
{
    const int64_t left = a.ToInt64();
    return Int64(left & b.ToInt64());
}

Value operator|(const Value& a, const Value& b)
{
    const int64_t left = a.ToInt64();
    return Int64(left | b.ToInt64());
}

Value operator^(const Value& a, const Value& b)
{
    const int64_t left = a.ToInt64();
    return Int64(left ^ b.ToInt64());
}

Value operator<<(const Value& a, const Value& b)
{
    // In unsigned arithmetic: bits shifted past the top are dropped, a negative value included.
    const uint64_t left = uint64_t(a.ToInt64());
    return Int64(int64_t(left << ShiftCount(b)));
}

Value operator>>(const Value& a, const Value& b)
{
    // Arithmetic: a negative value stays negative.
    const int64_t left = a.ToInt64();
    return Int64(left >> ShiftCount(b));
}

Value operator~(const Value& a)
{
    return Int64(~a.ToInt64());
}

Value Div(const Value& a, int64_t divisor)
{
    const int64_t dividend = a.ToInt64();
    if (divisor == 0) {
        Raise("divide by zero");
        return Real(0);
    }
    // The one quotient that leaves the 64-bit range, exact as a real.
    if (divisor == -1) return Real(-double(dividend));
    return Real(double(dividend / divisor));
}

} // namespace twl
