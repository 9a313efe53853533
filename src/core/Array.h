#pragma once
// Script arrays: creation, copy-on-write, element reads and stores, accessor ("Property")
// objects, and the helpers that build array results.
//
// Invariants: an array's block holds exactly m_length elements and is null when empty; growth
// is zero-filled, so elements past a former end read as the real 0. Every store into an element
// happens with the array pushed on the collector's parent stack.

#include <cstdint>

#include "core/RValue.h"

// The index that means "no index": the variable as a whole is read or stored.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;

// The last out-of-range element access, read by the variable-access errors to choose their
// message and cleared by the interpreter.
struct ArrayIndexErrorRecord {
    uint8_t pending;
    int32_t index;
    int32_t zero;
    int32_t length; // the array's length at the time; 0 when there was no array
    int32_t minusOne;
};
extern ArrayIndexErrorRecord ArrayIndexError;

// The compiled-function signature that accessor getters and setters have.
using PropertyFunction = RValue* (*)(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args);

// The game's copy-on-write option: on until the game options are read.
void Array_SetCopyOnWrite(bool on);
bool Array_CopyOnWrite();

// A write may go to the array itself rather than to a copy: it is the running self's, nothing
// else refers to it, or copy-on-write is off.
inline bool Array_WritesInPlace(const RefDynamicArrayOfRValue* array)
{
    return array->m_owner == CurrentSelf || array->m_refCount == 1 || !Array_CopyOnWrite();
}

// A new empty array with reference count 1 and no owner, registered in the object table in the
// allocation generation. The collector reclaims it; deleting it directly is still allowed for
// an array nothing else can see.
RefDynamicArrayOfRValue* Array_Create();

// Grows the array to length elements, zero-filled; a shorter or equal length does nothing.
// Raises the out-of-bounds error for a length beyond the 32-bit range; false when the array
// could not grow (the raise returned).
bool Array_Grow(RefDynamicArrayOfRValue* array, int64_t length);

// A copy owned by owner; takes one count off the original. Null for null.
RefDynamicArrayOfRValue* RValue_ArrayClone(RefDynamicArrayOfRValue* array, PTObjectBase* owner);

// The element a compiled store writes to: makes value an array if needed, copies it first when
// copy-on-write says so, grows it to cover index. Raises for an immutable array and, since no
// element can stand there, for a negative index; where the raise returns, the result is a
// stand-in element that belongs to no array.
RValue* RValue_ArrayElementForWrite(RValue* value, int32_t index);

// An existing element, or null; raises only for an unset value.
RValue* RValue_ArrayElementPtr(RValue* value, int32_t index);

// An existing element for a compiled read; raises when there is none.
inline RValue* RValue_ArrayGetChecked(RValue* value, int32_t index);

// The generic read of variable access: the whole value (index ARRAY_INDEX_NONE) or one element
// into result. For write, result becomes a pointer value to the element. False, with
// ArrayIndexError set and result the real 0, when the element does not exist.
bool RValue_GetElement(RValue* result, RValue* value, PTObjectBase* self, int32_t index, bool forWrite, bool grow);

// The generic store: the whole target (index ARRAY_INDEX_NONE) or one element of it.
void RValue_ArraySet(RValue* target, const RValue* newValue, PTObjectBase* self, int32_t index);

// Store into an element of the array that arrayValue already holds.
void RValue_ArraySetElement(RValue* arrayValue, const RValue* newValue, PTObjectBase* self, int32_t index);

// Store into a slot, through the setter when the slot holds an accessor.
void RValue_SetProperty(RValue* slot, const RValue* newValue, PTObjectBase* self, int32_t index);

// An accessor object; a null bound object runs the functions on the reader's self.
PTObjectBase* MakePropertyObject(PTObjectBase* bound, PropertyFunction getter, PropertyFunction setter);

// True for an object value whose object is an accessor.
bool RValue_IsAccessor(const RValue* v);

// Helpers for compiled code. Array_Element does not check the index: compiled code only passes
// indices it has checked. Array_Release only counts: the collector reclaims arrays.
inline RValue* Array_Element(RefDynamicArrayOfRValue* array, int32_t i);
inline int32_t Array_Length(const RefDynamicArrayOfRValue* array)
{
    return array->m_length;
}
inline void Array_AddRef(RefDynamicArrayOfRValue* array)
{
    ++array->m_refCount;
}
inline void Array_Release(RefDynamicArrayOfRValue* array)
{
    --array->m_refCount;
}

// Append a copy of value; no immutability or copy-on-write check.
void ArrayValue_Push(RValue* arrayValue, const RValue* value);
void ArrayObject_Push(RefDynamicArrayOfRValue* array, const RValue* value);

// Array results: n doubles; or n pairs (double, const char* or null), a text giving a string
// element holding a copy of it. The variadic arguments must be real doubles.
void CreateArrayOfReals(RValue* result, int n, ...);
void CreateArrayOfValues(RValue* result, int n, ...);

// Raises the error of a failed compiled read; where the raise returns, the result is a stand-in
// element (the real 0) that belongs to no array.
RValue* Array_FailCheckedRead(const RValue* value, int32_t index);

inline RValue* RValue_ArrayGetChecked(RValue* value, int32_t index)
{
    if (value->Kind() == VALUE_ARRAY && value->AsArray()) {
        RefDynamicArrayOfRValue* array = value->AsArray();
        Array_StampOwner(array);
        if (index >= 0 && index < array->m_length) return &array->m_items[index];
    }
    return Array_FailCheckedRead(value, index);
}

inline RValue* Array_Element(RefDynamicArrayOfRValue* array, int32_t i)
{
    TWL_ASSERT(i >= 0 && i < array->m_length, "an element index the caller has checked");
    return &array->m_items[i];
}
