#include "core/Array.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <optional>

#include "core/Error.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "core/MemoryManager.h"
#include "core/ObjectTable.h"
#include "core/OwnedValue.h"

// Copy-on-write works on owners: an array remembers the self of the function that made it (or
// first stamped it), and a write from another self copies the array first when it is shared
// (count above 1). The generic read path copies on any foreign write-with-grow, without looking
// at the count; it copies before it grows, so the original never changes length under a writer
// that only meant to change its own copy.
//
// Stores must survive aliasing: the new value may sit inside the block that a growth moves
// (carried over to the new block by position), or be the very slot that turns into an array
// (held through a referenced copy while the slot is rebuilt).

ArrayIndexErrorRecord ArrayIndexError = {0, 0, 0, 0, -1};

namespace {

bool s_copyOnWrite = true;

// An accessor object keeps its bound object and two functions as pointer values in its slots.
enum PropertySlot { SLOT_BOUND = 0, SLOT_GETTER = 1, SLOT_SETTER = 2, SLOT_COUNT = 3 };

PTObjectBase* ParentOrGlobal(PTObjectBase* parent)
{
    return parent ? parent : GlobalObject;
}

void RaiseOutOfBounds(int64_t index, int32_t length)
{
    PTError("index out of bounds request %lld maximum size is %d", static_cast<long long>(index), length);
}

void RaiseImmutable()
{
    Error_RaiseMessage("Unable to write to immutable array");
}

// Where a raise returns (errors suppressed), compiled code still gets an element to read or
// write: this one, which belongs to no array.
RValue* ErrorElement()
{
    static RValue s_element = {};
    RValue_Free(&s_element);
    RValue_MakeReal(&s_element, 0.0);
    return &s_element;
}

void SetIndexError(int32_t index, int32_t length)
{
    ArrayIndexError = {1, index, 0, length, -1};
}

// The position of p inside the array's block, or -1 when it lies elsewhere.
int64_t ItemPosition(const RefDynamicArrayOfRValue* array, const RValue* p)
{
    if (!array->m_items) return -1;
    auto begin = reinterpret_cast<uintptr_t>(array->m_items);
    auto at = reinterpret_cast<uintptr_t>(p);
    if (at < begin || at >= begin + uintptr_t(array->m_length) * sizeof(RValue)) return -1;
    return int64_t((at - begin) / sizeof(RValue));
}

// Grows the array so that index exists, keeping *value pointing at the same element when it
// pointed into the block. False when the array could not grow.
bool GrowToCover(RefDynamicArrayOfRValue* array, int32_t index, const RValue** value)
{
    int64_t position = ItemPosition(array, *value);
    if (!Array_Grow(array, int64_t(index) + 1)) return false;
    if (position >= 0) *value = &array->m_items[position];
    return true;
}

// value (released by the caller) becomes a new array under the write barrier.
void MakeNewArray(RValue* value, PTObjectBase* owner, PTObjectBase* parent)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    array->m_owner = owner;
    value->flags = 0;
    value->SetArray(array);
    GCWriteBarrier(parent, array);
}

void CopyForWrite(RValue* value)
{
    RefDynamicArrayOfRValue* array = value->AsArray();
    TWL_ASSERT(array != nullptr, "copy-on-write is for a value that holds its array");
    if (Array_WritesInPlace(array)) return;
    value->UpdateArray(RValue_ArrayClone(array, CurrentSelf));
    GCWriteBarrier(ParentOrGlobal(TopGCParent()), value->AsArray());
}

PropertyFunction PropertyFunctionAt(const PTObjectBase* accessor, PropertySlot slot)
{
    if (!accessor->m_slots || accessor->m_slotCount <= slot) return nullptr;
    return reinterpret_cast<PropertyFunction>(accessor->m_slots[slot].AsPtr());
}

PTObjectBase* PropertySelf(const PTObjectBase* accessor, PTObjectBase* self)
{
    auto* bound = static_cast<PTObjectBase*>(accessor->m_slots[SLOT_BOUND].AsPtr());
    PTObjectBase* runOn = bound ? bound : self;
    if (!runOn) Error_RaiseMessage("Dynamically bound property called with NULL self");
    return runOn; // null only when the raise returned
}

void CallGetter(const PTObjectBase* accessor, PTObjectBase* self, int32_t index, RValue* result)
{
    RValue_Free(result);
    RValue_MakeUndefined(result);
    PropertyFunction getter = PropertyFunctionAt(accessor, SLOT_GETTER);
    if (!getter) return Error_RaiseMessage("Unable to get property");
    PTObjectBase* runOn = PropertySelf(accessor, self);
    if (!runOn) return;
    RValue indexValue;
    RValue_MakeInt64(&indexValue, index);
    RValue* args[1] = {&indexValue};
    getter(runOn, runOn, result, 1, args);
    if (result->Kind() == VALUE_ARRAY && result->AsArray()) GCWriteBarrier(TopGCParent(), result->AsArray());
    if (result->Kind() == VALUE_OBJECT && result->AsObject()) GCWriteBarrier(TopGCParent(), result->AsObject());
}

void CallSetter(const PTObjectBase* accessor, const RValue* newValue, PTObjectBase* self, int32_t index)
{
    PropertyFunction setter = PropertyFunctionAt(accessor, SLOT_SETTER);
    if (!setter) return Error_RaiseMessage("Unable to set property");
    PTObjectBase* runOn = PropertySelf(accessor, self);
    if (!runOn) return;
    RValue indexValue;
    RValue_MakeInt64(&indexValue, index);
    // Arguments are borrowed by the callee, as in every compiled call; it does not change them.
    RValue* args[2] = {const_cast<RValue*>(newValue), &indexValue};
    RValue result;
    RValue_MakeUndefined(&result);
    setter(runOn, runOn, &result, 2, args);
    RValue_Free(&result);
}

// Steps shared by the generic store and the element store, on an array that exists.
void StoreElement(RefDynamicArrayOfRValue* array, const RValue* newValue, PTObjectBase* self, int32_t index)
{
    if (array->m_arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) return RaiseImmutable();
    if (index < 0) return SetIndexError(index, array->m_length);
    if (index >= array->m_length && !GrowToCover(array, index, &newValue)) return;
    GCParentScope scope(array);
    RValue_SetProperty(&array->m_items[index], newValue, self, index);
}

RefDynamicArrayOfRValue* NewResultArray(RValue* result, int n)
{
    RValue_Free(result);
    RefDynamicArrayOfRValue* array = Array_Create();
    result->flags = 0;
    result->SetArray(array);
    Array_Grow(array, n);
    return array;
}

} // namespace

RefDynamicArrayOfRValue::~RefDynamicArrayOfRValue()
{
    for (int32_t i = 0; i < m_length; ++i) RValue_Free(&m_items[i]);
    MemoryManager::Free(m_items);
}

void Array_SetCopyOnWrite(bool on)
{
    s_copyOnWrite = on;
}

bool Array_CopyOnWrite()
{
    return s_copyOnWrite;
}

bool RefDynamicArrayOfRValue::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    for (int32_t i = 0; i < m_length; ++i) GC_MarkValue(&m_items[i], this);
    return true;
}

void RefDynamicArrayOfRValue::Free(bool keepSmallMap)
{
    PTObjectBase::Free(keepSmallMap);
    delete this;
}

RefDynamicArrayOfRValue* Array_Create()
{
    auto* array = new RefDynamicArrayOfRValue();
    ObjectTable_Enter(array);
    return array;
}

bool Array_Grow(RefDynamicArrayOfRValue* array, int64_t length)
{
    if (length <= array->m_length) return true;
    if (length > INT32_MAX) {
        RaiseOutOfBounds(length - 1, array->m_length);
        return false;
    }
    size_t oldBytes = size_t(array->m_length) * sizeof(RValue);
    size_t newBytes = size_t(length) * sizeof(RValue);
    void* items = array->m_items;
    // The block grows by half again at least, and a later growth within it moves nothing: grown
    // to the exact length, n pushes one at a time copied the square of n items (a text model of
    // 100,000 pages spent most of its build moving its page list).
    // All-zero bytes are the real 0 with no flags. A block the memory manager grows comes zeroed
    // past its old end, so only the old block's room past the length is cleared here: a large
    // array's fresh pages are first touched by what fills them, not by a clearing pass as well.
    size_t zeroedFrom = newBytes;
    const size_t blockBytes = MemoryManager::BlockBytes(items);
    if (newBytes > blockBytes) {
        const size_t room = std::min(std::max(newBytes, oldBytes + oldBytes / 2), size_t(INT32_MAX) * sizeof(RValue));
        items = MemoryManager::ReAlloc(array->m_items, room, __FILE__, __LINE__, false);
        zeroedFrom = std::max(blockBytes, oldBytes);
    }
    if (!items) {
        PTError("Unable to grow array to %lld elements", static_cast<long long>(length));
        return false;
    }
    if (zeroedFrom > oldBytes) std::memset(static_cast<char*>(items) + oldBytes, 0, zeroedFrom - oldBytes);
    array->m_items = static_cast<RValue*>(items);
    array->m_length = int32_t(length);
    return true;
}

RefDynamicArrayOfRValue* RValue_ArrayClone(RefDynamicArrayOfRValue* array, PTObjectBase* owner)
{
    if (!array) return nullptr;
    RefDynamicArrayOfRValue* copy = Array_Create();
    copy->m_owner = owner;
    Array_Grow(copy, array->m_length);
    {
        GCParentScope scope(copy);
        for (int32_t i = 0; i < copy->m_length; ++i) RValue_CopyWithRef(&copy->m_items[i], &array->m_items[i]);
    }
    --array->m_refCount;
    return copy;
}

RValue* RValue_ArrayElementForWrite(RValue* value, int32_t index)
{
    if (value->Kind() != VALUE_ARRAY || !value->AsArray()) {
        RValue_Free(value);
        MakeNewArray(value, CurrentSelf, ParentOrGlobal(TopGCParent()));
    } else {
        CopyForWrite(value);
    }
    RefDynamicArrayOfRValue* array = value->AsArray();
    if (array->m_arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) {
        RaiseImmutable();
        return ErrorElement();
    }
    if (index < 0) {
        RaiseOutOfBounds(index, array->m_length);
        return ErrorElement();
    }
    if (!Array_Grow(array, int64_t(index) + 1)) return ErrorElement();
    return &array->m_items[index];
}

RValue* RValue_ArrayElementPtr(RValue* value, int32_t index)
{
    if (value->Kind() == VALUE_ARRAY && value->AsArray()) {
        RefDynamicArrayOfRValue* array = value->AsArray();
        return index >= 0 && index < array->m_length ? &array->m_items[index] : nullptr;
    }
    if (value->Kind() == VALUE_UNSET) Error_RaiseMessage("ARRAY argument is unset");
    return nullptr;
}

RValue* Array_FailCheckedRead(const RValue* value, int32_t index)
{
    if (value->Kind() == VALUE_ARRAY && value->AsArray())
        RaiseOutOfBounds(index, value->AsArray()->m_length);
    else
        Error_RaiseMessage("trying to index variable that is not an array");
    return ErrorElement();
}

bool RValue_GetElement(RValue* result, RValue* value, PTObjectBase* self, int32_t index, bool forWrite, bool grow)
{
    const bool hasIndex = index != ARRAY_INDEX_NONE;
    if (value->Kind() == VALUE_ARRAY && !hasIndex) {
        if (value->AsArray()) Array_StampOwner(value->AsArray());
        RValue_Assign(result, value);
        return true;
    }
    if (value->Kind() != VALUE_ARRAY && hasIndex) {
        if (forWrite) {
            RValue_Free(value);
            MakeNewArray(value, nullptr, ParentOrGlobal(self));
        } else if (!RValue_IsAccessor(value)) {
            Error_RaiseMessage("trying to index a variable which is not an array");
            RValue_Free(result);
            RValue_MakeReal(result, 0.0);
            return false;
        }
    }
    if (value->Kind() != VALUE_ARRAY) {
        if (RValue_IsAccessor(value))
            CallGetter(value->AsObject(), self, index, result);
        else
            RValue_Assign(result, value);
        return true;
    }

    RefDynamicArrayOfRValue* array = value->AsArray();
    if (array) Array_StampOwner(array);
    if (index >= 0 && array) {
        if (forWrite && grow) {
            if (s_copyOnWrite && array->m_owner != CurrentSelf) {
                array = RValue_ArrayClone(array, CurrentSelf);
                value->UpdateArray(array);
                GCWriteBarrier(ParentOrGlobal(TopGCParent()), array);
            }
            if (index >= array->m_length) Array_Grow(array, int64_t(index) + 1);
        }
        if (index < array->m_length) {
            RValue* element = &array->m_items[index];
            if (!forWrite) {
                if (RValue_IsAccessor(element))
                    CallGetter(element->AsObject(), self, index, result);
                else
                    RValue_Assign(result, element);
                return true;
            }
            if (element->Kind() != VALUE_ARRAY) {
                RValue_Free(element);
                MakeNewArray(element, nullptr, array);
            }
            RValue_Free(result);
            RValue_MakePtr(result, element);
            return true;
        }
    }
    SetIndexError(index, array ? array->m_length : 0);
    RValue_Free(result);
    RValue_MakeReal(result, 0.0);
    return false;
}

void RValue_ArraySet(RValue* target, const RValue* newValue, PTObjectBase* self, int32_t index)
{
    const bool hasIndex = index != ARRAY_INDEX_NONE;
    if ((target->Kind() != VALUE_ARRAY && !hasIndex) || RValue_IsAccessor(target)) {
        RValue_SetProperty(target, newValue, self, index);
        return;
    }
    if (!hasIndex) {
        if (newValue->Kind() == VALUE_ARRAY && newValue->AsArray()) Array_StampOwner(newValue->AsArray());
        RValue_Assign(target, newValue);
        return;
    }
    std::optional<OwnedValue> kept; // a referenced copy of a value whose own slot is about to be released
    if (target->Kind() == VALUE_ARRAY && target->AsArray()) {
        CopyForWrite(target);
    } else {
        if (newValue == target) newValue = kept.emplace(newValue).get();
        RValue_Free(target);
        MakeNewArray(target, nullptr, ParentOrGlobal(TopGCParent()));
    }
    Array_StampOwner(target->AsArray());
    StoreElement(target->AsArray(), newValue, self, index);
}

void RValue_ArraySetElement(RValue* arrayValue, const RValue* newValue, PTObjectBase* self, int32_t index)
{
    TWL_ASSERT(arrayValue->AsArray(), "the element store is for an array value that has its array");
    StoreElement(arrayValue->AsArray(), newValue, self, index);
}

void RValue_SetProperty(RValue* slot, const RValue* newValue, PTObjectBase* self, int32_t index)
{
    if (RValue_IsAccessor(slot)) {
        CallSetter(slot->AsObject(), newValue, self, index);
        return;
    }
    RValue_Assign(slot, newValue);
}

PTObjectBase* MakePropertyObject(PTObjectBase* bound, PropertyFunction getter, PropertyFunction setter)
{
    PTObjectBase* accessor = AllocObject(SLOT_COUNT, VALUE_PTR, OBJECT_KIND_PROPERTY, true);
    accessor->m_className = "Property";
    RValue_MakePtr(&accessor->m_slots[SLOT_BOUND], bound);
    RValue_MakePtr(&accessor->m_slots[SLOT_GETTER], reinterpret_cast<void*>(getter));
    RValue_MakePtr(&accessor->m_slots[SLOT_SETTER], reinterpret_cast<void*>(setter));
    return accessor;
}

bool RValue_IsAccessor(const RValue* v)
{
    return v->kind == VALUE_OBJECT && v->AsObject() && v->AsObject()->m_kind == OBJECT_KIND_PROPERTY;
}

void ArrayValue_Push(RValue* arrayValue, const RValue* value)
{
    if (!arrayValue || !value || arrayValue->Kind() != VALUE_ARRAY || !arrayValue->AsArray()) return;
    ArrayObject_Push(arrayValue->AsArray(), value);
}

void ArrayObject_Push(RefDynamicArrayOfRValue* array, const RValue* value)
{
    if (!array || !value || !GrowToCover(array, array->m_length, &value)) return;
    RValue* element = &array->m_items[array->m_length - 1];
    RValue_MakeUndefined(element);
    GCParentScope scope(array);
    RValue_CopyWithRef(element, value);
}

void CreateArrayOfReals(RValue* result, int n, ...)
{
    RefDynamicArrayOfRValue* array = NewResultArray(result, n);
    va_list args;
    va_start(args, n);
    for (int i = 0; i < array->m_length; ++i) array->m_items[i].SetReal(va_arg(args, double));
    va_end(args);
}

void CreateArrayOfValues(RValue* result, int n, ...)
{
    RefDynamicArrayOfRValue* array = NewResultArray(result, n);
    va_list args;
    va_start(args, n);
    for (int i = 0; i < array->m_length; ++i) {
        double number = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        if (text)
            RValue_MakeString(&array->m_items[i], text);
        else
            array->m_items[i].SetReal(number);
    }
    va_end(args);
}
