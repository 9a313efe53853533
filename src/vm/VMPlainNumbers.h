#pragma once
// Plain numbers: the operands the typed arithmetic and comparison paths compute directly, without
// the general operand protocol (vm/VMOperands.h). The handlers' own fast paths and the run loop's
// inline forms (vm/VMRunLoop.cpp) share these, so both give what the general path gives.
//
// Invariants:
// - A plain number is a d, i or l item, or a value whose whole kind word is real or bool (d),
//   int32 (i) or int64 (l); anything else takes the general path, which reports or converts.
// - Arithmetic promotes as the general path does: a d on either side computes in double, i with
//   i in 32 bits, anything else in 64, all wrapping. Mod refuses (false) the divisors the general
//   path reports.
// - The typed comparison of kinds 1 to 6 takes the difference with the runtime's epsilon, two
//   infinities of one sign being equal and NaN deciding every kind false.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Compare.h"
#include "core/RValue.h"
#include "vm/VMArithmetic.h"
#include "vm/VMInstruction.h"
#include "vm/VMOperands.h"

// Of a d, l is 0; of an i or l, d is 0.
struct VMPlainNumber {
    uint32_t work; // VM_TYPE_DOUBLE, VM_TYPE_INT or VM_TYPE_LONG
    double d;
    int64_t l;
};

[[gnu::always_inline]] inline bool VM_PlainNumberOf(const RValue& value, VMPlainNumber* out)
{
    switch (value.kind) { // the whole kind word: upper bits set make no kind these paths know
    case VALUE_REAL:
    case VALUE_BOOL:
        *out = {VM_TYPE_DOUBLE, value.val, 0};
        return true;
    case VALUE_INT32:
        *out = {VM_TYPE_INT, 0.0, value.v32};
        return true;
    case VALUE_INT64:
        *out = {VM_TYPE_LONG, 0.0, value.v64};
        return true;
    default:
        return false;
    }
}

// The typed item of type at p, and its width on the stack; false for any other item.
[[gnu::always_inline]] inline bool VM_ReadPlainNumber(const uint8_t* p, uint32_t type, VMPlainNumber* out,
                                                      uint32_t* width)
{
    switch (type) {
    case VM_TYPE_DOUBLE:
        *out = {VM_TYPE_DOUBLE, 0.0, 0};
        std::memcpy(&out->d, p, 8);
        *width = 8;
        return true;
    case VM_TYPE_INT: {
        int32_t i;
        std::memcpy(&i, p, 4);
        *out = {VM_TYPE_INT, 0.0, i};
        *width = 4;
        return true;
    }
    case VM_TYPE_LONG:
        *out = {VM_TYPE_LONG, 0.0, 0};
        std::memcpy(&out->l, p, 8);
        *width = 8;
        return true;
    case VM_TYPE_VARIABLE: {
        RValue value;
        std::memcpy(static_cast<void*>(&value), p, 16);
        *width = 16;
        return VM_PlainNumberOf(value, out);
    }
    default:
        return false;
    }
}

inline double VM_PlainAsDouble(const VMPlainNumber& number)
{
    return number.work == VM_TYPE_DOUBLE ? number.d : double(number.l);
}

enum class VMPlainOp { Add, Sub, Mul, Mod };

template <VMPlainOp op, class T>
T VM_PlainApply(T a, T b)
{
    return op == VMPlainOp::Add ? a + b : op == VMPlainOp::Sub ? a - b : a * b;
}

// a op b into *result; false (nothing computed) for a divisor mod leaves to the general path.
template <VMPlainOp op>
[[gnu::always_inline]] inline bool VM_PlainArithmetic(const VMPlainNumber& a, const VMPlainNumber& b,
                                                      VMPlainNumber* result)
{
    if (a.work == VM_TYPE_DOUBLE || b.work == VM_TYPE_DOUBLE) {
        const double x = VM_PlainAsDouble(a), y = VM_PlainAsDouble(b);
        result->work = VM_TYPE_DOUBLE;
        if constexpr (op == VMPlainOp::Mod) {
            if (std::fabs(y) < 1e-10) return false;
            result->d = std::fmod(x, y);
        } else {
            result->d = VM_PlainApply<op>(x, y);
        }
        return true;
    }
    if constexpr (op == VMPlainOp::Mod) {
        if (b.l == 0) return false;
        if (a.work == VM_TYPE_INT && b.work == VM_TYPE_INT) {
            result->work = VM_TYPE_INT;
            result->l = VM_Remainder32(int32_t(a.l), int32_t(b.l));
        } else {
            result->work = VM_TYPE_LONG;
            result->l = VM_Remainder64(a.l, b.l);
        }
        return true;
    } else {
        if (a.work == VM_TYPE_INT && b.work == VM_TYPE_INT) {
            result->work = VM_TYPE_INT;
            result->l = VM_Wrap32(VM_PlainApply<op>(uint32_t(a.l), uint32_t(b.l)));
        } else {
            result->work = VM_TYPE_LONG;
            result->l = VM_Wrap64(VM_PlainApply<op>(uint64_t(a.l), uint64_t(b.l)));
        }
        return true;
    }
}

// A computed number as the value a v result holds (flags 0).
[[gnu::always_inline]] inline void VM_PlainToValue(const VMPlainNumber& number, RValue* out)
{
    out->flags = 0;
    if (number.work == VM_TYPE_DOUBLE)
        out->SetReal(number.d);
    else if (number.work == VM_TYPE_INT)
        out->SetInt32(int32_t(number.l));
    else
        out->SetInt64(number.l);
}

// The difference of two reals; two infinities (whose difference is NaN) count as equal.
inline double VM_RealDifference(double a, double b)
{
    const double d = a - b;
    return std::isnan(d) && std::isinf(a) && std::isinf(b) ? 0.0 : d;
}

// The difference of two 64-bit integers as a real, without overflow: in 64 bits when it fits
// there (every pair of 32-bit operands), else in 128.
inline double VM_IntegerDifference(int64_t a, int64_t b)
{
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return double(difference);
    return double(static_cast<__int128>(a) - static_cast<__int128>(b));
}

// The answers of comparison kinds 1 to 6 (<, <=, ==, !=, >=, >) by how a difference stands to
// epsilon: bit i of a kind's mask answers for i = below (1) + above (2) + NaN (4), where below is
// d < -epsilon and above d > epsilon (both with a negative epsilon; neither when d or epsilon is
// NaN, which fails every test). Kind 0 and those past 6 answer false everywhere.
constexpr uint8_t VM_CompareMask(uint32_t kind)
{
    constexpr uint8_t kMasks[7] = {0, 0b01010, 0b00011, 0b00001, 0b01110, 0b00101, 0b01100};
    return kind < 7 ? kMasks[kind] : 0;
}

// A difference against epsilon by a kind's mask, without a branch on the kind (a record's kind
// is data to the loop).
[[gnu::always_inline]] inline bool VM_DecideByMask(uint8_t mask, double d, double epsilon)
{
    const uint32_t index = uint32_t(d < -epsilon) + 2 * uint32_t(d > epsilon) + 4 * uint32_t(d != d || epsilon != epsilon);
    return ((mask >> index) & 1) != 0;
}

inline bool VM_DecideDifference(uint32_t kind, double d, double epsilon)
{
    return VM_DecideByMask(VM_CompareMask(kind), d, epsilon);
}

// The typed comparison of two plain numbers by a kind's mask (VM_CompareMask).
[[gnu::always_inline]] inline bool VM_PlainCompare(uint8_t mask, const VMPlainNumber& left,
                                                   const VMPlainNumber& right)
{
    double difference;
    if (left.work == VM_TYPE_DOUBLE && right.work == VM_TYPE_DOUBLE)
        difference = VM_RealDifference(left.d, right.d);
    else if (left.work == VM_TYPE_DOUBLE)
        difference = left.d - double(right.l);
    else if (right.work == VM_TYPE_DOUBLE)
        difference = double(left.l) - right.d;
    else
        difference = VM_IntegerDifference(left.l, right.l);
    return VM_DecideByMask(mask, difference, Compare_GetEpsilon());
}
