// The typed pushes: constants from the instruction. The variable forms of push and pop read and
// write variables (not built yet: the verifier refuses them).

#include <cstring>

#include "vm/VMHandlers.h"

TWL_VM_HANDLER(VM_PushImmediate)
{
    (void)operand, (void)context;
    const int32_t value = VM_Immediate(word);
    sp -= 4;
    std::memcpy(sp, &value, 4);
    return sp;
}

TWL_VM_HANDLER(Push)
{
    (void)context;
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        sp -= 8;
        std::memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_EMPTY:
        return VM_PushImmediate(word, sp, operand, context);
    default:
        return sp; // refused by the verifier until the variable and string forms are built
    }
}
