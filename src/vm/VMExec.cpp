#include "vm/VMExec.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <pthread.h>

#include "core/Console.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/Exceptions.h"
#include "core/CompiledServices.h"
#include "core/MemoryManager.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptFrame.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/DebugLineMap.h"
#include "vm/CodeChunk.h"
#include "vm/VMBuffer.h"
#include "vm/VMFrame.h"
#include "vm/VMHandlers.h"
#include "vm/VMOperands.h"
#include "vm/VMRunLoop.h"

VMExecContext* g_VMCurrentContext = nullptr;

namespace {

constexpr size_t kChunkHead = 16;
constexpr size_t kChunkBytes = size_t(VM_STACK_SIZE) * (VM_POOL_STACKS_PER_CHUNK + 2); // 1,081,344

struct StackPool {
    uint8_t* chunks = nullptr; // each chunk's first 8 bytes link the next
    uint8_t* free = nullptr;   // each free stack's first 8 bytes link the next
    int32_t inUse = 0;
    int32_t freeCount = 0;
} s_pool;

size_t s_nativeStackMargin = VM_NATIVE_STACK_MARGIN;
int32_t s_stackLimit = VM_STACK_LIMIT;
int32_t s_lastStackSize = 0;
int32_t s_localsInUse = 0;

VMExecHooks s_hooks;
VMDebuggerHooks s_debugHooks;

uint8_t*& LinkOf(uint8_t* block)
{
    return *reinterpret_cast<uint8_t**>(block);
}

void AllocStack()
{
    uint8_t* chunk = new uint8_t[kChunkHead + kChunkBytes];
    std::memset(chunk + kChunkHead, 0x78, kChunkBytes);
    LinkOf(chunk) = s_pool.chunks;
    s_pool.chunks = chunk;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(chunk) + kChunkHead + VM_STACK_SIZE - 1) &
                            ~uintptr_t(VM_STACK_SIZE - 1);
    for (int32_t i = VM_POOL_STACKS_PER_CHUNK - 1; i >= 0; --i) {
        uint8_t* stack = reinterpret_cast<uint8_t*>(start + uintptr_t(i) * VM_STACK_SIZE);
        LinkOf(stack) = s_pool.free;
        s_pool.free = stack;
    }
    s_pool.freeCount += VM_POOL_STACKS_PER_CHUNK;
}

bool FromPool(const uint8_t* block)
{
    for (uint8_t* chunk = s_pool.chunks; chunk != nullptr; chunk = LinkOf(chunk))
        if (block >= chunk + kChunkHead && block < chunk + kChunkHead + size_t(VM_STACK_SIZE) * 32) return true;
    return false;
}

uint8_t* TakeStack()
{
    if (s_pool.free == nullptr) AllocStack();
    uint8_t* stack = s_pool.free;
    s_pool.free = LinkOf(stack);
    --s_pool.freeCount;
    ++s_pool.inUse;
    return stack;
}

// A block an activation no longer uses: back to the free list, or to the memory manager.
void Release(uint8_t* block)
{
    if (!FromPool(block)) {
        MemoryManager::Free(block);
        return;
    }
    LinkOf(block) = s_pool.free;
    s_pool.free = block;
    ++s_pool.freeCount;
}

// A new block of the stack size + 16 KB; the old contents at its top, every pointer into the
// stack moved with them.
uint8_t* Grow(uint8_t* sp, VMExecContext* context)
{
    const int32_t grown = context->stackSize + VM_STACK_GROWTH;
    uint8_t* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(grown), __FILE__, __LINE__, false));
    std::memcpy(block + VM_STACK_GROWTH, context->stackBlock, size_t(context->stackSize));
    const ptrdiff_t shift = block + VM_STACK_GROWTH - context->stackBlock;
    Release(context->stackBlock);
    context->stackBlock = block;
    context->stackSize = grown;
    context->frame = reinterpret_cast<VMFrameHeader*>(reinterpret_cast<uint8_t*>(context->frame) + shift);
    context->argumentBase = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(context->argumentBase) + shift);
    // Grown first, so the handler that asked for room still has it when the error returns.
    if (grown > s_stackLimit)
        VM_RuntimeError(context, "Stack overflow: the script's stack passed %d bytes in %s", s_stackLimit,
                        context->name);
    return sp + shift;
}

void SetUndefined(RValue* slot)
{
    slot->SetRawPayload(0);
    slot->flags = 0;
    slot->kind = VALUE_UNDEFINED;
}

// A script exception that a handler raised goes to a try block of the running activations when
// one has a catch or finally position; otherwise it leaves the activation.
template <bool Debug>
uint8_t* RunLoop(VMExecContext* context)
{
    uint8_t* sp = reinterpret_cast<uint8_t*>(context->frame);
    for (;;) {
        try {
            return Debug ? VM_RunDebug(context, sp) : VM_RunFast(context, sp);
        } catch (const PTTWLException& thrown) {
            g_VMCurrentContext = context;
            if (!VM_ScanFramesForHandler()) throw;
            JS_ThrowValue(&thrown.GetValue());
            if (!ExceptionHook.unwinding || !VM_ResumeAtHandler(context, &sp)) return sp;
        }
    }
}

} // namespace

VMExecHooks& VMExec_Hooks()
{
    return s_hooks;
}

VMDebuggerHooks& VMExec_DebuggerHooks()
{
    return s_debugHooks;
}

uint8_t* VM_EnsureStack(uint8_t* sp, int32_t bytes, VMExecContext* context)
{
    while (sp - bytes < context->stackBlock + VM_STACK_MARGIN) sp = Grow(sp, context);
    return sp;
}

namespace {

enum class Loop { Chosen, Debug };

void Run(Loop loop, VMBuffer* buffer, int32_t entry, const char* name, CCode* code, PTObjectBase* self,
         PTObjectBase* other, RValue* result, PTObjectBase* locals, bool ownLocals, int32_t argc, RValue* args)
{
    VM_CheckNativeStack(name);
    if (g_Switches.scriptTrace) g_DebugConsole->Output("script = %s\n", name != nullptr ? name : "");
    VMExecContext context;
    context.stackBlock = TakeStack();
    context.buffer = buffer;
    context.code = buffer->m_code;
    context.codeLength = buffer->m_length;
    context.name = name != nullptr ? name : "";
    context.self = self;
    context.other = other;
    context.position = entry;
    context.entry = entry;
    context.codeObject = code;

    // Arguments at the top of the block, the base frame below them.
    const int32_t declared = buffer->m_arguments & VM_ARGUMENTS_COUNT_MASK;
    const int32_t count = argc > declared ? argc : declared;
    const int64_t needed = 16 + 16 * int64_t(count) + int64_t(sizeof(VMFrameHeader)) + 2 * VM_STACK_MARGIN;
    if (needed > context.stackSize) {
        // More arguments than a pool stack holds: a block of their size, whole growth steps.
        Release(context.stackBlock);
        context.stackSize += int32_t((needed - context.stackSize + VM_STACK_GROWTH - 1) / VM_STACK_GROWTH) *
                             VM_STACK_GROWTH;
        context.stackBlock = static_cast<uint8_t*>(
            MemoryManager::Alloc(size_t(context.stackSize), __FILE__, __LINE__, false));
    }
    uint8_t* end = context.stackBlock + context.stackSize;
    context.argumentBase = reinterpret_cast<RValue*>(end - 16 - 16 * count);
    if (argc > 0) std::memcpy(static_cast<void*>(context.argumentBase), args, size_t(argc) * 16);
    for (int32_t i = argc; i < count; ++i) {
        RValue& slot = context.argumentBase[i];
        slot.SetRawPayload(0);
        slot.flags = 0;
        slot.kind = VALUE_UNDEFINED;
    }
    context.argumentCount = count;
    context.frame = reinterpret_cast<VMFrameHeader*>(reinterpret_cast<uint8_t*>(context.argumentBase) -
                                                     sizeof(VMFrameHeader));
    std::memset(static_cast<void*>(context.frame), 0, sizeof(VMFrameHeader));
    context.frame->marker = VM_FRAME_MARKER;
    context.frame->callerFrameDistance = -1;
    context.frame->callerArgumentCount = uint32_t(count);
    context.frame->callerArgumentDistance = int32_t(reinterpret_cast<uint8_t*>(context.argumentBase) -
                                                    context.stackBlock);

    RValue* const arguments = context.argumentBase;

    context.parent = g_VMCurrentContext;
    if (context.parent != nullptr) context.parent->child = &context;
    g_VMCurrentContext = &context;
    VMBuffer_Prepare(buffer);
    context.handlers = buffer->m_handlers;
    context.offsets = buffer->m_offsets;
    context.ops = buffer->m_ops;
    // The debugger's loop while a debugger is attached, chosen once for the activation.
    context.debugging = loop == Loop::Debug || s_debugHooks.attached();
    // Without a given locals object the activation makes its own, which lives as long as it: when
    // its code can reach one, or a debugger may look at it.
    if (locals == nullptr) {
        if (VM_NeedsLocals(buffer, &context)) {
            context.locals = VM_MakeLocals(buffer->m_locals);
            context.localsBorrowed = 0;
        }
    } else {
        context.locals = locals;
        context.localsBorrowed = ownLocals ? 0 : 1;
        if (ownLocals) ++s_localsInUse;
    }

    // However the run ends, the activation is wound up: unlinked, its stack given back.
    struct WindUp {
        VMExecContext& context;
        ~WindUp()
        {
            // A script exception leaving the run leaves call frames behind: their arguments and
            // locals go with them.
            while (context.callDepth > 0) VM::PopFrame(nullptr, &context);
            VM_FreeTryRecords(context.frame);
            VM_ReleaseLocals(&context);
            VM_FreeWithLists(&context, nullptr); // those of a ret or exit inside a with-body
            if (context.parent != nullptr) context.parent->child = nullptr;
            g_VMCurrentContext = context.parent;
            --s_pool.inUse;
            s_lastStackSize = context.stackSize;
            Release(context.stackBlock);
        }
    } windUp{context};
    CurrentSelfScope owner(self);

    uint8_t* sp = context.debugging ? RunLoop<true>(&context) : RunLoop<false>(&context);
    // An item left above the base frame is the result. The verifier types the item on top where
    // the code ends or returns; an error that ended the run leaves whatever was there, which is
    // not taken.
    // An activation a throw left for an outer try block has no result either.
    if (result != nullptr && !context.endedByError && !ExceptionHook.unwinding &&
        sp < reinterpret_cast<uint8_t*>(context.frame)) {
        RValue_Free(result);
        std::memcpy(static_cast<void*>(result), sp, 16);
    }
    if (argc > 0) std::memcpy(static_cast<void*>(args), arguments, size_t(argc) * 16);
    for (int32_t i = argc; i < count; ++i) RValue_Free(&arguments[i]);
}

} // namespace

void VM::Exec(VMBuffer* buffer, int32_t entry, const char* name, PTObjectBase* self, PTObjectBase* other,
              RValue* result, PTObjectBase* locals, int32_t argc, RValue* args)
{
    Run(Loop::Chosen, buffer, entry, name, nullptr, self, other, result, locals, false, argc, args);
}

void VM::ExecDebug(VMBuffer* buffer, int32_t entry, const char* name, PTObjectBase* self, PTObjectBase* other,
                   RValue* result, PTObjectBase* locals, bool freeLocals, int32_t argc, RValue* args)
{
    Run(Loop::Debug, buffer, entry, name, nullptr, self, other, result, locals, freeLocals && locals != nullptr, argc,
        args);
}

void VM::Exec(CCode* code, PTObjectBase* self, PTObjectBase* other, RValue* result, PTObjectBase* locals, int32_t argc,
              RValue* args)
{
    if (!CodeChunk_Bind(code)) return;
    Run(Loop::Chosen, code->m_buffer, code->m_entry, code->m_name, code, self, other, result, locals, false, argc,
        args);
}

uint8_t* VM::PopFrame(uint8_t* sp, VMExecContext* context)
{
    (void)sp;
    VMFrameHeader* header = context->frame;
    if (header->marker != VM_FRAME_MARKER) {
        std::fprintf(stderr, "the interpreter's stack is corrupt: a frame without its marker in %s\n", context->name);
        std::abort();
    }
    // The callee's with-blocks left open by a ret or exit inside their bodies end with it.
    if (!context->withLists.empty()) VM_FreeWithLists(context, reinterpret_cast<uint8_t*>(header));
    if (context->localsBorrowed == 0) VM_ReleaseLocals(context);
    if (header->tryRecord != nullptr) VM_FreeTryRecords(header);
    uint8_t* const after = VM_RestoreCaller(context);
    CurrentSelf = context->self;
    return after;
}

PTObjectBase* VM_MakeLocals(int32_t count)
{
    ++s_localsInUse;
    return MakeLocalsObject(count);
}

void VM_ReleaseLocals(VMExecContext* context)
{
    if (context->localsBorrowed == 0 && context->locals != nullptr) {
        // Nothing keeps a locals object past its activation: no value refers to it, and a
        // collection never runs while script code does.
        FreeObject(context->locals, false);
        --s_localsInUse;
    }
    context->locals = nullptr;
    context->localsBorrowed = 1;
}

int32_t VM_LocalsInUse()
{
    return s_localsInUse;
}

uint8_t* VM_Breakpoint(uint8_t* sp, VMExecContext* context)
{
    const int32_t at = context->instructionPosition;
    uint8_t* address = context->code + at;
    s_debugHooks.stop(context, reinterpret_cast<uint64_t>(address), false);
    uint32_t word;
    std::memcpy(&word, address, 4);
    if (VM_OpcodeByte(word) == VM_BYTE_BREAK && (word & 0xFFFF) == VM_BREAK_STOP) {
        VM_RuntimeError(context, "Unhandled break instruction %08x", unsigned(VM_BREAK_STOP));
        return sp;
    }
    context->position = at + int32_t(VM_InstructionLength(word));
    sp = g_VMOpcodeTable[VM_HandlerIndexOf(word)](word, sp, address + 4, context);
    s_debugHooks.rearm();
    return sp;
}

size_t VM_NativeStackLeft()
{
    // The lowest address of this thread's stack, asked once per thread.
    thread_local uintptr_t low = 0;
    if (low == 0) {
        pthread_attr_t attributes;
        void* start = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstack(&attributes, &start, &size);
            pthread_attr_destroy(&attributes);
        }
        low = reinterpret_cast<uintptr_t>(start);
    }
    const char here = 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
    return low != 0 && at > low ? size_t(at - low) : SIZE_MAX;
}

void VM_CheckNativeStack(const char* name)
{
    if (VM_NativeStackLeft() >= s_nativeStackMargin) return;
    static const char kReport[] = "Stack Overflow detected!!! exiting...";
    std::fprintf(stdout, "%s\n", kReport);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", kReport);
    if (g_Switches.headless)
        PTError("Stack overflow detected - %s", name != nullptr ? name : "");
    else
        s_hooks.messageBox(name != nullptr ? name : "", "Stack overflow...");
    std::exit(1);
}

void VM_SetNativeStackMarginForTests(size_t bytes)
{
    s_nativeStackMargin = bytes;
}

bool VM_InterpreterPosition(InterpreterPosition* out)
{
    const VMExecContext* context = g_VMCurrentContext;
    if (context == nullptr) return false;
    out->scriptName = context->name;
    out->line = 0;
    out->lineText = nullptr;
    out->hasCodeBuffer = false;
    const CCode* code = context->codeObject;
    DebugLineEntry entry;
    if (code == nullptr || code->m_text == nullptr || code->m_text[0] == '\0' ||
        !DebugInfo_FindLineEntry(DebugInfo_GetForCode(code->m_index), context->instructionPosition, &entry))
        return true;
    const int32_t line = DebugInfo_GetLineNumber(&entry, code->m_text);
    if (line < 0) return true;
    // Kept until the next report: the report copies it into its text.
    static std::string s_lineText;
    s_lineText = DebugInfo_GetSourceLine(&entry, code->m_text);
    out->line = line;
    out->lineText = s_lineText.c_str();
    out->hasCodeBuffer = true;
    return true;
}

void VM_SetStackLimitForTests(int32_t bytes)
{
    s_stackLimit = bytes;
}

void VM_RuntimeError(VMExecContext* context, const char* format, ...)
{
    ErrorSeen = true;
    if (ErrorsSuppressed) {
        // The run loop then pops every call frame (their arguments released) and ends.
        context->position = context->codeLength;
        context->endedByError = true;
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ShowRuntimeError(message);
    std::exit(-1);
}

TWL_VM_HANDLER(VM_Branch)
{
    (void)operand;
    context->position += 4 * VM_BranchUnits(word) - 4;
    context->index = context->offsets[context->position / 4];
    // After the jump: a pump that ends the run (its position at the code's end) stays ended.
    if (VM_CountBranch()) s_hooks.processMessages();
    return sp;
}

TWL_VM_HANDLER(VM_BranchTrue)
{
    int32_t condition;
    std::memcpy(&condition, sp, 4);
    sp += 4;
    if (condition != 0) return VM_Branch(word, sp, operand, context);
    if (VM_CountBranch()) s_hooks.processMessages();
    return sp;
}

TWL_VM_HANDLER(VM_BranchFalse)
{
    int32_t condition;
    std::memcpy(&condition, sp, 4);
    sp += 4;
    if (condition == 0) return VM_Branch(word, sp, operand, context);
    if (VM_CountBranch()) s_hooks.processMessages();
    return sp;
}

TWL_VM_HANDLER(VM_Ret)
{
    (void)operand;
    RValue item;
    if (VM_FirstType(word) == VM_TYPE_EMPTY)
        SetUndefined(&item);
    else
        item = VM_LoadValue(sp); // the verifier lets ret return values only
    if (context->callDepth == 0) {
        // The item stays on top for the activation to collect.
        if (VM_FirstType(word) == VM_TYPE_EMPTY) {
            sp -= 16;
            VM_StoreValue(sp, item);
        }
        context->position = context->codeLength;
        return sp;
    }
    sp = VM::PopFrame(sp, context) - 16;
    VM_StoreValue(sp, item);
    return sp;
}

TWL_VM_HANDLER(VM_Exit)
{
    (void)word, (void)operand;
    if (context->callDepth > 0) {
        sp = VM::PopFrame(sp, context) - 16;
        RValue undefined;
        SetUndefined(&undefined);
        VM_StoreValue(sp, undefined); // the caller's slot may be 4-aligned
        return sp;
    }
    // exit at the outermost function gives nothing: the items left are dropped, so none of them
    // becomes the result.
    context->position = context->codeLength;
    return reinterpret_cast<uint8_t*>(context->frame);
}

int32_t VM_PoolStacksInUse()
{
    return s_pool.inUse;
}

int32_t VM_PoolStacksFree()
{
    return s_pool.freeCount;
}

uint64_t VM_BranchCount()
{
    return g_VMBranches;
}

void VM_SetBranchCountForTests(uint64_t count)
{
    g_VMBranches = count;
}

int32_t VM_LastStackSize()
{
    return s_lastStackSize;
}
