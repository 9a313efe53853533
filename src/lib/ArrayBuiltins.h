#pragma once
// The array built-ins (registered by RegisterMathFunctions), their direct entries for compiled
// code, and the element references that compiled code hands them.
//
// Invariants:
// - The built-ins change an array in place: every value that holds the array sees the change.
//   Stores that could copy a shared array first run with the current self set to the array's
//   owner, so they never do.
// - An element reference is a pointer value carrying FLAG_VALUE_REFERENCE; only element access
//   for writing makes one, and only such a value is ever followed to the value it points at.
//   A pointer a script made (`ptr`) or got from elsewhere is never read through. A reference
//   stays valid until the length of the array that holds its element changes, as compiled code
//   uses it within one statement.

#include <cstdint>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"

struct RValue;

// Flag bit of a pointer value that is an element reference (bits 1, 2, 4 and 8 are taken).
constexpr uint32_t FLAG_VALUE_REFERENCE = 0x10;

// out (released first) becomes an element reference to target.
void ArrayBuiltins_MakeReference(RValue* out, RValue* target);
// The value an element reference points at; any other value is itself.
RValue* ArrayBuiltins_Follow(RValue* value);

// Direct entries: array_get and array_set without the argument array.
RValue* ArrayGet_Fast(RValue* result, RValue* arrayValue, int32_t index, bool forWrite);
void ArraySet_Fast(RValue* arrayValue, int32_t index, const RValue* value);

TWL_BUILTIN(F_ArrayLength);
TWL_BUILTIN(F_ArrayLength2D);
TWL_BUILTIN(F_ArrayHeight2D);
TWL_BUILTIN(F_ArrayGet);
TWL_BUILTIN(F_ArraySet);
TWL_BUILTIN(F_ArraySetPre);
TWL_BUILTIN(F_ArraySetPost);
TWL_BUILTIN(F_ArrayGet2D);
TWL_BUILTIN(F_ArraySet2D);
TWL_BUILTIN(F_ArraySet2DPre);
TWL_BUILTIN(F_ArraySet2DPost);
TWL_BUILTIN(F_ArrayEquals);
TWL_BUILTIN(F_ArrayCreate);
TWL_BUILTIN(F_ArrayCopy);
TWL_BUILTIN(F_ArrayResize);
TWL_BUILTIN(F_ArrayPush);
TWL_BUILTIN(F_ArrayPop);
TWL_BUILTIN(F_ArrayInsert);
TWL_BUILTIN(F_ArrayDelete);
TWL_BUILTIN(F_ArraySort);
TWL_BUILTIN(F_ArraySetOwner);
