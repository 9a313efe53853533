/*
 * Maps each handler index to its handler by position alone, so the order must follow
 * VMHandlerIndex: opcode byte 0xD9 has low five bits 25, which selects DoCall.
 */
#include "vm/VMHandlers.h"

const VMHandler g_VMOpcodeTable[VM_HANDLER_COUNT] = {
    Push,      VM_PushLocal, VM_PushGlobal, DoPushBuiltin, VM_PushImmediate,
    Pop,       DoDup,        DoConv,        DoMul,         DoDiv,
    DoRem,     DoMod,        DoAdd,         DoSub,         DoAnd,
    DoOr,      DoXor,        DoNeg,         DoNot,         DoShl,
    DoShr,     DoSet,        VM_Branch,     VM_BranchTrue, VM_BranchFalse,
    DoCall,    VM_PushEnv,   VM_PopEnv,     VM_Ret,        VM_Exit,
    DoPopNull, DoPopNull,
};
