// popz, dup, pop's stack shuffle and the extended instructions under opcode 0xFF: the
// instructions that only discard, copy or rearrange stack items, or check them.

#include <cstring>

#include "core/Array.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/StructOps.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMOperands.h"
#include "vm/VMVariables.h"

namespace {

void SetUndefined(RValue* slot)
{
    slot->SetRawPayload(0);
    slot->flags = 0;
    slot->kind = VALUE_UNDEFINED;
}

int32_t IntAt(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// An array named by its object-table slot: it is used only while that slot still holds it, so a
// kept reference never reaches an array the collector has freed.
struct ArrayRef {
    RefDynamicArrayOfRValue* array = nullptr;
    int32_t slot = -1;

    RefDynamicArrayOfRValue* Get() const { return array != nullptr && ObjectTable_At(slot) == array ? array : nullptr; }
};

ArrayRef s_arrayRef;      // the array the chained write goes into
ArrayRef s_savedArrayRef; // savearef's copy
int64_t s_ownerMark = 0;  // setowner's integer (kept; arrays are stamped with the running self)

// The element pointer of a chained access, as an item of kind pointer: the array's table slot and
// the element's index, never an address, so that an array that grows or goes away leaves no item
// pointing into freed memory. Any other pointer value names no element.
constexpr uint32_t kElementPointer = 0x43484140u; // without FLAG_OWNS_POINTEE: nothing to delete
// Growth by a chained write is bounded, so that a stray index cannot ask for gigabytes.
constexpr int32_t kChainedLengthLimit = 1 << 24;

void MakeElementPointer(RValue* item, const RefDynamicArrayOfRValue* array, int32_t index)
{
    item->SetRawPayload(int64_t(uint64_t(uint32_t(array->m_objectSlot)) << 32 | uint32_t(index)));
    item->flags = kElementPointer;
    item->kind = VALUE_PTR;
}

// The element an item names: the value itself, or the element a chained access's pointer names;
// null for a pointer that names none (any longer).
RValue* Followed(RValue* item)
{
    if (item->Kind() != VALUE_PTR) return item;
    if (item->flags != kElementPointer) return nullptr;
    const uint64_t bits = uint64_t(item->RawPayload());
    PTObjectBase* object = ObjectTable_At(int32_t(bits >> 32));
    const int32_t index = int32_t(uint32_t(bits));
    if (object == nullptr || object->m_kind != OBJECT_KIND_ARRAY) return nullptr;
    auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
    return index >= 0 && index < array->m_length ? &array->m_items[index] : nullptr;
}

void ReportIndexError()
{
    PTError("Variable Index [%d] out of range [%d]", ArrayIndexError.index, ArrayIndexError.length);
}

// pushac: the chained write's next step. The index on top and the container below it; the item
// becomes the pointer to the element, which is made an array when it is not one.
uint8_t* PushArrayContainer(uint8_t* sp)
{
    const int32_t index = IntAt(sp);
    sp += 4;
    VMStackValue slot(sp);
    RValue* item = slot.get();
    RValue* container = Followed(item);
    if (container == nullptr || container->Kind() != VALUE_ARRAY || container->AsArray() == nullptr) {
        PTError("variable is not an array");
        return sp;
    }
    RefDynamicArrayOfRValue* array = container->AsArray();
    if (array->m_owner == nullptr) Array_StampOwner(array);
    if (index < 0 || index >= kChainedLengthLimit) {
        PTError("Variable Index [%d] out of range [%d]", index, array->m_length);
        return sp;
    }
    if (index >= array->m_length && !Array_Grow(array, int64_t(index) + 1)) return sp;
    RValue* element = &array->m_items[index];
    if (element->Kind() != VALUE_ARRAY) {
        GCParentScope parent(array);
        RValue_Free(element);
        RefDynamicArrayOfRValue* made = Array_Create();
        RValue_MakeArray(element, made);
        GCWriteBarrier(array, made);
    }
    s_arrayRef = ArrayRef{array, array->m_objectSlot};
    // The item's own reference (a container value rather than a pointer) goes first.
    RValue_Free(item);
    MakeElementPointer(item, array, index);
    return sp;
}

// popaf: the index on top, the pointer to the target below it, the value below that.
uint8_t* PopArrayElement(uint8_t* sp)
{
    const int32_t index = IntAt(sp);
    VMStackValue pointerSlot(sp + 4);
    VMStackValue valueSlot(sp + 20);
    RValue* pointer = pointerSlot.get();
    RValue* value = valueSlot.get();
    uint8_t* after = sp + 36;
    RValue* target = pointer->Kind() == VALUE_PTR ? Followed(pointer) : nullptr;
    if (target == nullptr) {
        RValue_Free(pointer);
        RValue_Free(value);
        SetUndefined(value);
        s_arrayRef = ArrayRef{};
        PTError("Array setup incorrect");
        return after;
    }
    ArrayIndexError.pending = 0;
    RefDynamicArrayOfRValue* parent = s_arrayRef.Get();
    if (parent != nullptr) PushGCParent(parent);
    RValue_ArraySet(target, value, nullptr, index);
    if (parent != nullptr) PopGCParent(1);
    s_arrayRef = ArrayRef{};
    RValue_Free(value);
    SetUndefined(value);
    if (ArrayIndexError.pending) ReportIndexError();
    return after;
}

// pushaf: the index on top and the source below it, which becomes the element.
uint8_t* PushArrayElement(uint8_t* sp)
{
    const int32_t index = IntAt(sp);
    sp += 4;
    VMStackValue slot(sp);
    RValue* item = slot.get();
    RValue* source = Followed(item);
    RValue element;
    RValue_MakeReal(&element, 0.0);
    ArrayIndexError.pending = 0;
    bool found = false;
    if (source != nullptr) {
        RValue copy = *source;
        found = RValue_GetElement(&element, &copy, nullptr, index, false, false);
    }
    RValue_Free(item);
    std::memcpy(static_cast<void*>(item), &element, 16);
    if (!found && ArrayIndexError.pending) ReportIndexError();
    return sp;
}

} // namespace

TWL_VM_HANDLER(DoPopNull)
{
    if (VM_OpcodeByte(word) == VM_BYTE_BREAK)
        return VM_StepInstruction(word & 0xFFFF, word >> 16, sp, operand, context);
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return sp + 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        return sp + 4;
    case VM_TYPE_STRING: {
        RefString* holder;
        std::memcpy(&holder, sp, 8);
        if (holder != nullptr) RefString_Release(holder);
        return sp + 8;
    }
    case VM_TYPE_VARIABLE: {
        VMStackValue slot(sp);
        RValue* value = slot.get();
        if (value->Kind() == VALUE_UNSET) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        RValue_Free(value);
        value->SetRawPayload(0);
        value->flags = 0;
        value->kind = VALUE_UNDEFINED;
        return sp + 16;
    }
    default:
        return sp;
    }
}

TWL_VM_HANDLER(DoDup)
{
    (void)operand;
    const uint32_t type = (word >> 16) & 0xFF; // a second data type makes it no type dup knows
    const uint32_t immediate = word & 0xFFFF;
    if (type > VM_TYPE_STRING) return sp;
    const int32_t width = int32_t(VM_StackWidth(type));
    if ((immediate & 0x8000) != 0) {
        const int32_t above = int32_t(immediate & 0x7FF);
        const int32_t below = int32_t((immediate >> 11) & 15);
        if (type != VM_TYPE_INT && type != VM_TYPE_VARIABLE) {
            VM_RuntimeError(context, "Argument type %d currently unhandled by DoDup swap mode", int(type));
            return sp;
        }
        // The top items change places with those below them; references move with their items.
        uint8_t saved[0x7FF * 16];
        std::memcpy(saved, sp, size_t(above * width));
        std::memmove(sp, sp + above * width, size_t(below * width));
        std::memcpy(sp + below * width, saved, size_t(above * width));
        return sp;
    }
    const int32_t count = int32_t(immediate & 0x7FFF) + 1;
    const int32_t bytes = count * width;
    sp = VM_EnsureStack(sp, bytes, context); // up to 32,768 items: past the loop's margin
    uint8_t* copy = sp - bytes;
    std::memcpy(copy, sp, size_t(bytes));
    if (type == VM_TYPE_VARIABLE) {
        for (int32_t i = 0; i < count; ++i) {
            VMStackValue made(copy + 16 * i);
            const RValue source = VM_LoadValue(sp + 16 * i);
            RValue_CopyWithRef(made.get(), &source);
        }
    } else if (type == VM_TYPE_STRING) {
        for (int32_t i = 0; i < count; ++i) {
            RefString* holder;
            std::memcpy(&holder, sp + 8 * i, 8);
            RefString* made = nullptr;
            if (holder != nullptr) {
                RValue text;
                RValue_MakeString(&text, holder->m_text);
                made = text.AsRefString();
            }
            std::memcpy(copy + 8 * i, &made, 8);
        }
    }
    return copy;
}

TWL_VM_HANDLER(Pop)
{
    if (VM_FirstType(word) != VM_TYPE_EMPTY) return VM_PopVariable(word, sp, operand, context);
    // pop.e.t: the item on top (of type t) goes below the o bytes under it, which move up; then
    // the position rises by m bytes. With o the item's width it swaps two items of that width.
    const int32_t width = int32_t(VM_StackWidth(VM_SecondType(word)));
    const int32_t moved = int8_t(word & 0xFF) * 4;
    const int32_t raised = int8_t((word >> 8) & 0xFF) * 4;
    uint8_t saved[16];
    std::memcpy(saved, sp, size_t(width));
    std::memmove(sp, sp + width, size_t(moved));
    std::memcpy(sp + moved, saved, size_t(width));
    return sp + raised;
}

uint8_t* VM_StepInstruction(uint32_t immediate, uint32_t typeBits, uint8_t* sp, const uint8_t* operand,
                            VMExecContext* context)
{
    (void)typeBits, (void)operand;
    switch (immediate) {
    case VM_BREAK_ISNULLISH: {
        const RValue value = VM_LoadValue(sp);
        const int32_t nullish = value.Kind() == VALUE_UNDEFINED ||
                                        (value.Kind() == VALUE_PTR && value.AsPtr() == nullptr)
                                    ? 1
                                    : 0;
        sp -= 4;
        std::memcpy(sp, &nullish, 4);
        return sp;
    }
    case VM_BREAK_CHKINDEX: {
        int32_t index;
        std::memcpy(&index, sp, 4);
        if (index >= VM_ARRAY_INDEX_LIMIT)
            VM_RuntimeError(context, "Array index must be < %d", VM_ARRAY_INDEX_LIMIT);
        else if (index < 0)
            VM_RuntimeError(context, "Array index must be positive");
        return sp;
    }
    case VM_BREAK_RESTOREAREF:
        s_arrayRef = s_savedArrayRef;
        s_savedArrayRef = ArrayRef{};
        return sp;
    case VM_BREAK_SAVEAREF:
        s_savedArrayRef = s_arrayRef;
        return sp;
    case VM_BREAK_SETSTATIC:
        if (context->codeObject != nullptr) {
            PTObjectBase* statics = VM_StaticsOf(context, true);
            RValue* marker = statics->FindOrCreateVariable(STATICS_INITIALISED_ID);
            RValue_Free(marker);
            RValue_MakeReal(marker, 1.0);
        }
        return sp;
    case VM_BREAK_ISSTATICOK: {
        PTObjectBase* statics = context->codeObject != nullptr ? VM_StaticsOf(context, true) : nullptr;
        const int32_t ok = statics != nullptr && statics->FindVariable(STATICS_INITIALISED_ID) != nullptr ? 1 : 0;
        sp -= 4;
        std::memcpy(sp, &ok, 4);
        return sp;
    }
    case VM_BREAK_SETOWNER:
        s_ownerMark = IntAt(sp);
        return sp + 4;
    case VM_BREAK_PUSHAC:
        return PushArrayContainer(sp);
    case VM_BREAK_POPAF:
        return PopArrayElement(sp);
    case VM_BREAK_PUSHAF:
        return PushArrayElement(sp);
    case VM_BREAK_STOP:
        return VM_Breakpoint(sp, context);
    default:
        VM_RuntimeError(context, "Unhandled break instruction %08x", immediate);
        return sp;
    }
}

int64_t VM_ArrayOwnerMark()
{
    return s_ownerMark;
}
