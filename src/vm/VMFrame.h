#pragma once
// A call frame's two halves, shared by the out-of-line call and return (vm/VMCalls.cpp,
// VM::PopFrame) and the run loop's own forms of the common script call and ret, so that the
// frame's layout and what it saves are written once.
//
// Invariants:
// - VM_SaveCaller and VM_RestoreCaller are each other's inverse over the context's fields that a
//   frame saves; the caller of either does the rest (locals, with-lists, try records, CurrentSelf).

#include <cstdint>

#include "runner/data/Code.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"

// The frame header below argument 0 at args (8-aligned), holding the caller's state; shift is how
// far the arguments were moved down to align them.
[[gnu::always_inline]] inline VMFrameHeader* VM_SaveCaller(uint8_t* args, uint32_t shift, VMExecContext* context)
{
    uint8_t* end = context->stackBlock + context->stackSize;
    auto* header = reinterpret_cast<VMFrameHeader*>(args - sizeof(VMFrameHeader));
    header->marker = VM_FRAME_MARKER;
    header->returnPosition = uint32_t(context->position);
    header->callerSpare = context->spare;
    header->callerArgumentCount = uint32_t(context->argumentCount);
    header->callerFrameDistance = context->frame != nullptr ? int32_t(end - reinterpret_cast<uint8_t*>(context->frame))
                                                            : -1;
    header->callerLocalsBorrowed = uint32_t(context->localsBorrowed);
    header->callerArgumentDistance = int32_t(end - reinterpret_cast<uint8_t*>(context->argumentBase));
    header->callerEntry = uint32_t(context->entry);
    header->callerSelf = context->self;
    header->callerOther = context->other;
    header->callerCode = context->codeObject;
    header->callerBuffer = context->buffer;
    header->callerLineTable = nullptr;
    header->callerDebugRecord = nullptr;
    header->callerName = context->name;
    header->tryRecord = nullptr;
    header->callerLocals = context->locals;
    header->alignmentShift = shift;
    header->savedPrototype = nullptr;
    return header;
}

// The context as the buffer's code expects it; unchanged for a call or return within one buffer.
[[gnu::always_inline]] inline void VM_UseBuffer(VMBuffer* buffer, VMExecContext* context)
{
    if (buffer == context->buffer) return;
    if (buffer->m_handlers == nullptr) VMBuffer_Prepare(buffer);
    context->buffer = buffer;
    context->code = buffer->m_code;
    context->codeLength = buffer->m_length;
    context->handlers = buffer->m_handlers;
    context->offsets = buffer->m_offsets;
    context->ops = buffer->m_ops;
}

// The context at the entry of code (bound to buffer) with the n arguments at args and its frame
// header; locals and CurrentSelf are the caller's to set.
[[gnu::always_inline]] inline void VM_EnterCode(CCode* code, VMBuffer* buffer, VMFrameHeader* header, uint8_t* args,
                                                int32_t n, VMExecContext* context)
{
    context->position = code->m_entry;
    context->entry = code->m_entry;
    context->codeObject = code;
    context->name = code->m_name != nullptr ? code->m_name : "";
    context->spare = 0;
    context->frame = header;
    context->argumentBase = reinterpret_cast<RValue*>(args);
    context->argumentCount = n;
    VM_UseBuffer(buffer, context);
    context->index = context->offsets[context->position / 4];
}

// The caller's state back from the running function's frame header, the callee's arguments
// released (its with-lists, locals and try records already gone): the position just above the
// callee's argument slots, below which the caller's result goes.
[[gnu::always_inline]] inline uint8_t* VM_RestoreCaller(VMExecContext* context)
{
    VMFrameHeader* header = context->frame;
    --context->callDepth;
    const int32_t calleeArguments = context->argumentCount;
    RValue* const calleeBase = context->argumentBase;
    const uint32_t shift = uint32_t(header->alignmentShift);
    uint8_t* end = context->stackBlock + context->stackSize;

    context->self = header->callerSelf;
    context->other = header->callerOther;
    context->codeObject = static_cast<CCode*>(header->callerCode);
    context->position = int32_t(header->returnPosition);
    context->entry = int32_t(header->callerEntry);
    context->name = header->callerName;
    context->spare = header->callerSpare;
    context->frame = header->callerFrameDistance < 0
                         ? nullptr
                         : reinterpret_cast<VMFrameHeader*>(end - header->callerFrameDistance);
    context->locals = header->callerLocals;
    context->localsBorrowed = int32_t(header->callerLocalsBorrowed);
    VM_UseBuffer(header->callerBuffer, context);
    context->index = context->offsets[context->position / 4];

    for (int32_t i = 0; i < calleeArguments; ++i) {
        RValue_Free(&calleeBase[i]);
        RValue_MakeUndefined(&calleeBase[i]);
    }
    context->argumentBase = reinterpret_cast<RValue*>(end - header->callerArgumentDistance);
    context->argumentCount = int32_t(header->callerArgumentCount);
    // The header's last 16 bytes are the result slot of a call without arguments; arguments moved
    // down to align them leave their result where the caller put them.
    return reinterpret_cast<uint8_t*>(header) + sizeof(VMFrameHeader) + 16 * calleeArguments + shift;
}
