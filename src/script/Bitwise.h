#pragma once
// The bitwise operators and div of compiled code on values. Each operand is converted as the
// runtime converts a value to a 64-bit integer (a real truncated toward zero, a numeric string
// parsed; undefined, an array or any other string raises in the runtime's words), the left one
// first; the result is a 64-bit integer. A shift moves by its count's low six bits, as the
// processor's shift does. div, by a constant divisor: the dividend converted the same way, the
// quotient truncated toward zero and kept as a real.

#include <cstdint>

#include "script/Value.h"

namespace twl {

Value operator&(const Value& a, const Value& b);
Value operator|(const Value& a, const Value& b);
Value operator^(const Value& a, const Value& b);
Value operator<<(const Value& a, const Value& b);
Value operator>>(const Value& a, const Value& b);
Value operator~(const Value& a);

// a div divisor; a divisor of 0 raises "divide by zero".
Value Div(const Value& a, int64_t divisor);

} // namespace twl
