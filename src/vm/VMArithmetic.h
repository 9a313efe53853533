#pragma once
// The integer rules the arithmetic handlers share (vm/VMArithmetic.cpp holds the handlers, which
// the opcode table reaches through vm/VMHandlers.h).
//
// Invariants:
// - No division traps: the smallest int32 or int64 divided by -1 wraps to itself, and its
//   remainder is 0; callers test a zero divisor first.
// - A repeated string longer than the longest string is refused, its length formed in 64 bits.

#include <cstdint>

struct VMExecContext;
struct VMOperand;

// The longest string a handler makes: 2^31 - 1 bytes.
constexpr int64_t VM_LONGEST_STRING = 0x7FFFFFFF;

// Inline: the run loop's remainders are these.
inline int32_t VM_Quotient32(int32_t a, int32_t b)
{
    return b == -1 ? int32_t(0u - uint32_t(a)) : a / b; // the smallest int32 by -1 wraps to itself
}
inline int64_t VM_Quotient64(int64_t a, int64_t b)
{
    return b == -1 ? int64_t(0u - uint64_t(a)) : a / b;
}
inline int32_t VM_Remainder32(int32_t a, int32_t b)
{
    return b == -1 ? 0 : a % b;
}
inline int64_t VM_Remainder64(int64_t a, int64_t b)
{
    return b == -1 ? 0 : a % b;
}

// mul's d/s and i/s: text repeated count times (none for a count of 0 or less) as the result at
// behind; past the longest string "DoMul :: Execution Error" and the empty string.
uint8_t* VM_RepeatString(uint8_t* behind, bool variable, int32_t count, VMOperand* text, VMExecContext* context);
