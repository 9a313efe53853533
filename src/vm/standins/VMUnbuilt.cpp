// Stand-ins for the handlers whose instruction families are not built yet. The verifier refuses
// any code that uses them (VM_InstructionBuilt), so none of them runs.

#include <algorithm>
#include <iterator>

#include "core/Assert.h"
#include "vm/VMHandlers.h"

#define TWL_VM_UNBUILT(name)                                                                                           \
    TWL_VM_HANDLER(name)                                                                                               \
    {                                                                                                                  \
        (void)word, (void)operand, (void)context;                                                                      \
        TWL_ASSERT(false, #name " ran, but the verifier refuses its instructions");                                    \
        return sp;                                                                                                     \
    }

TWL_VM_UNBUILT(VM_PushLocal)
TWL_VM_UNBUILT(VM_PushGlobal)
TWL_VM_UNBUILT(DoPushBuiltin)
TWL_VM_UNBUILT(VM_PopVariable)
TWL_VM_UNBUILT(VM_PopLocalFast)

namespace {

const VMHandler kUnbuilt[] = {VM_PushLocal, VM_PushGlobal, DoPushBuiltin};

} // namespace

bool VM_InstructionBuilt(uint32_t word)
{
    const uint32_t index = VM_HandlerIndexOf(word);
    if (std::find(std::begin(kUnbuilt), std::end(kUnbuilt), g_VMOpcodeTable[index]) != std::end(kUnbuilt)) return false;
    // Built in part: push's constants (not its variable and string forms), pop's shuffle (not
    // its stores), and of the extended instructions under 0xFF those that touch no array or
    // static.
    if (index == VM_OP_PUSH)
        return VM_FirstType(word) != VM_TYPE_VARIABLE && VM_FirstType(word) != VM_TYPE_STRING &&
               VM_OpcodeByte(word) != 0x80;
    if (index == VM_OP_POP) return VM_FirstType(word) == VM_TYPE_EMPTY;
    // call by id, not callv (a method value on the stack).
    if (index == VM_OP_CALL) return VM_OpcodeByte(word) == VM_BYTE_CALL_ID;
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
