// The gate of the instructions whose families are not built yet: the verifier refuses any code
// that uses them (VM_InstructionBuilt).

#include "vm/VMHandlers.h"

bool VM_InstructionBuilt(uint32_t word)
{
    const uint32_t index = VM_HandlerIndexOf(word);
    // Of the extended instructions under 0xFF, those that touch no array or static.
    if (index == VM_OP_BREAK) {
        switch (word & 0xFFFF) {
        case VM_BREAK_STOP:
        case VM_BREAK_RESTOREAREF:
        case VM_BREAK_SAVEAREF:
        case VM_BREAK_SETSTATIC:
        case VM_BREAK_ISSTATICOK:
        case VM_BREAK_SETOWNER:
        case VM_BREAK_PUSHAC:
        case VM_BREAK_POPAF:
        case VM_BREAK_PUSHAF:
            return false;
        default:
            return true; // isnullish, chkindex, and the immediates that report an unhandled break
        }
    }
    return true;
}
