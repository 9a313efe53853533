#pragma once
// The handlers of the opcode table and the prepared fast paths, all VMHandlers
// (vm/VMInstruction.h). Each lives in the file of its family: branches, ret and exit in
// VMExec.cpp, stack shuffles in VMStack.cpp, calls in VMCalls.cpp, with-blocks in VMWith.cpp.

#include "vm/VMInstruction.h"

#define TWL_VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecContext* context)

TWL_VM_HANDLER(Push);
TWL_VM_HANDLER(VM_PushLocal);
TWL_VM_HANDLER(VM_PushGlobal);
TWL_VM_HANDLER(DoPushBuiltin);
TWL_VM_HANDLER(VM_PushImmediate);
TWL_VM_HANDLER(Pop);
TWL_VM_HANDLER(DoDup);
TWL_VM_HANDLER(DoConv);
TWL_VM_HANDLER(DoMul);
TWL_VM_HANDLER(DoDiv);
TWL_VM_HANDLER(DoRem);
TWL_VM_HANDLER(DoMod);
TWL_VM_HANDLER(DoAdd);
TWL_VM_HANDLER(DoSub);
TWL_VM_HANDLER(DoAnd);
TWL_VM_HANDLER(DoOr);
TWL_VM_HANDLER(DoXor);
TWL_VM_HANDLER(DoNeg);
TWL_VM_HANDLER(DoNot);
TWL_VM_HANDLER(DoShl);
TWL_VM_HANDLER(DoShr);
TWL_VM_HANDLER(DoSet);
TWL_VM_HANDLER(VM_Branch);
TWL_VM_HANDLER(VM_BranchTrue);
TWL_VM_HANDLER(VM_BranchFalse);
TWL_VM_HANDLER(DoCall);
TWL_VM_HANDLER(VM_PushEnv);
TWL_VM_HANDLER(VM_PopEnv);
TWL_VM_HANDLER(VM_Ret);
TWL_VM_HANDLER(VM_Exit);
TWL_VM_HANDLER(DoPopNull);

// The extended instructions under opcode 0xFF, by their immediate (vm/VMStack.cpp).
uint8_t* VM_StepInstruction(uint32_t immediate, uint32_t typeBits, uint8_t* sp, const uint8_t* operand,
                            VMExecContext* context);
// The breakpoint word met by a run loop: the debugger's stop, then the word it gives back run in
// its place (vm/VMExec.cpp).
uint8_t* VM_Breakpoint(uint8_t* sp, VMExecContext* context);
// setowner's integer, the last one set.
int64_t VM_ArrayOwnerMark();
// pop with first data type i or v: the variable stores.
TWL_VM_HANDLER(VM_PopVariable);

// Fast paths the preparation puts in place of the general handler (vm/VMBuffer.h).
TWL_VM_HANDLER(VM_PopLocalFast);
TWL_VM_HANDLER(VM_ConvIntToValueFast);
TWL_VM_HANDLER(VM_CallBuiltinFast);
TWL_VM_HANDLER(VM_CallScriptFast);
