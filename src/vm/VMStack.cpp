// popz, dup, pop's stack shuffle and the extended instructions under opcode 0xFF: the
// instructions that only discard, copy or rearrange stack items, or check them.

#include <cstring>

#include "core/Exceptions.h"
#include "core/RValue.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"

namespace {

RValue* ValueAt(uint8_t* at)
{
    return reinterpret_cast<RValue*>(at);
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
        RValue* value = ValueAt(sp);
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
            RValue* value = ValueAt(copy + 16 * i);
            RValue_CopyWithRef(value, ValueAt(sp + 16 * i));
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
        const RValue* value = ValueAt(sp);
        const int32_t nullish = value->Kind() == VALUE_UNDEFINED ||
                                        (value->Kind() == VALUE_PTR && value->AsPtr() == nullptr)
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
    default:
        VM_RuntimeError(context, "Unhandled break instruction %08x", immediate);
        return sp;
    }
}
