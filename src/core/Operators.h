#pragma once
// The arithmetic that compiled code cannot do inline because an operand's kind is known only
// at run time: compound assignments in place on the left value, for every pair of kinds.
//
// A raise leaves the left value as it was (no result is stored). Where the raise returns
// (errors suppressed), a failed conversion of the right value counts as 0.

#include <cstdint>

struct RValue;

RValue* RValue_AddAssign(RValue* a, const RValue* b);
RValue* RValue_SubAssign(RValue* a, const RValue* b);
RValue* RValue_MulAssign(RValue* a, const RValue* b);
RValue* RValue_DivAssign(RValue* a, const RValue* b);
RValue* RValue_ModAssign(RValue* a, const RValue* b);

RValue* RValue_AddInt(RValue* a, int32_t c);
RValue* RValue_AddInt64(RValue* a, int64_t c);
RValue* RValue_AddReal(RValue* a, double c);

// result = a, then a += 1 (the script's a++). Returns a.
RValue* RValue_PostIncrement(RValue* a, RValue* result);

// result becomes a copy of a, then the matching assignment applies the constant as a real.
RValue* RValue_SubInt(RValue* result, const RValue* a, int32_t c);
RValue* RValue_MulInt(RValue* result, const RValue* a, int32_t c);
RValue* RValue_ModInt(RValue* result, const RValue* a, int32_t c);
RValue* RValue_DivReal(RValue* result, const RValue* a, double c);

// Raises "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)" with both values' texts.
void RValue_OperatorTypeError(const char* op, const RValue* a, const RValue* b);

// a becomes the text of b repeated (a as int32) times; the empty text for a count <= 0.
RValue* RValue_StringRepeat(RValue* a, const RValue* b);

// A growable C text in memory-manager blocks; data stays terminated once allocated. The
// owner frees data with MemoryManager::Free.
struct TextRecord {
    char* data;
    int32_t capacity;
    int32_t length;
};

// Appends the value's text; the record grows to max(1.5 x capacity, 1.5 x needed). A text
// that would pass 2^31 - 1 bytes raises instead of wrapping the 32-bit sizes.
void RValue_AppendText(TextRecord* record, const RValue* value);
