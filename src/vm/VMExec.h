#pragma once
// The execution engine: the stack pool, the execution context and frame header, the two run
// loops (the fast one and the debugger's) with their stack growth, the branches, ret and exit,
// the locals objects of activations and calls, and the interpreter's runtime error.
//
// Invariants:
// - Only verified code runs (vm/VMVerify.h), so each handler finds above the frame the items it
//   reads, of the types it reads them as; a handler that pushes more than the run loop's margin
//   (VM_STACK_MARGIN) grows the stack first (VM_EnsureStack).
// - The current context names the innermost activation; an activation unlinks itself however it
//   ends, and gives its stack back to the pool.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Hook.h"
#include "vm/VMBuffer.h"
#include "vm/VMInstruction.h"

class CCode;
class CScriptRef;
class PTObjectBase;
struct RValue;
struct VMOp;

constexpr int32_t VM_STACK_SIZE = 32768;
constexpr int32_t VM_STACK_GROWTH = 16384;
constexpr int32_t VM_STACK_MARGIN = 1024;
constexpr int32_t VM_POOL_STACKS_PER_CHUNK = 31;
// A value stack that grows past this ends its run with a runtime error (endless bytecode
// recursion would otherwise grow it until memory ran out, copying it at every step).
constexpr int32_t VM_STACK_LIMIT = 64 * 1024 * 1024;
constexpr uint32_t VM_FRAME_MARKER = 0xAABBCCDDu;
// Messages are pumped once every this many branch instructions, taken or not.
constexpr uint64_t VM_BRANCHES_PER_PUMP = 4096;
// Below this much machine stack left, a nested activation or a built-in called from bytecode ends
// the run with the stack overflow report instead of crashing further down.
constexpr size_t VM_NATIVE_STACK_MARGIN = 256 * 1024;

// 120 bytes directly below argument 0 of the function it belongs to.
struct VMFrameHeader {
    uint32_t marker;
    uint32_t returnPosition;
    uint32_t callerSpare;
    uint32_t callerArgumentCount;
    int32_t callerFrameDistance; // -1: no caller frame
    uint32_t callerLocalsBorrowed;
    int32_t callerArgumentDistance;
    uint32_t callerEntry; // the caller's entry position (its items' map, VM_ReleaseFrameItems)
    PTObjectBase* callerSelf;
    PTObjectBase* callerOther;
    void* callerCode;
    VMBuffer* callerBuffer;
    const void* callerLineTable;
    const void* callerDebugRecord;
    const char* callerName;
    void* tryRecord;
    PTObjectBase* callerLocals;
    // How far the callee's arguments were moved down to align them and this header (0 or 4).
    uint64_t alignmentShift;
    PTObjectBase* savedPrototype;
};
static_assert(sizeof(VMFrameHeader) == 120);

// A try block's record on the frame of the function running it (VMFrameHeader::tryRecord, newest
// first): made by the try hook, taken off by the unhook, freed with its frame.
struct VMTryRecord {
    VMTryRecord* previous;
    PTObjectBase* self;
    PTObjectBase* other;
    // The try point, where the stack stood after the hook's call: its distance from the stack
    // block's end, which stack growth does not change.
    int32_t stackDistance;
    int32_t catchPosition;   // -1: none, or already entered
    int32_t finallyPosition; // -1: none, or already entered
    int32_t argumentCount;
    int32_t argumentDistance;
    // The hook's call, whose stack below its two arguments is the try point's items.
    int32_t hookPosition;
    int32_t unusedPad;
};
static_assert(sizeof(VMTryRecord) == 56);

// The list a with-block over three or more instances walks, and where its frame lies: the
// frame's distance from the stack block's end, which stack growth does not change.
struct VMWithList {
    int32_t distance;
    void* list;
};

struct VMExecContext {
    VMExecContext* child = nullptr;
    VMExecContext* parent = nullptr;
    uint8_t* stackBlock = nullptr;
    int32_t localsBorrowed = 1;
    PTObjectBase* locals = nullptr;
    PTObjectBase* self = nullptr;
    PTObjectBase* other = nullptr;
    CCode* codeObject = nullptr; // null for a buffer run without one
    RValue* argumentBase = nullptr;
    int32_t argumentCount = 0;
    uint8_t* code = nullptr;
    VMFrameHeader* frame = nullptr;
    VMBuffer* buffer = nullptr;
    uint32_t spare = 0;
    const char* name = "";
    int32_t stackSize = VM_STACK_SIZE;
    int32_t position = 0;
    int32_t index = 0;
    int32_t callDepth = 0;
    int32_t codeLength = 0;
    int32_t instructionPosition = 0;
    // The entry position of the running function's code, from which its items' types are known.
    int32_t entry = 0;
    VMHandler* handlers = nullptr;
    int32_t* offsets = nullptr;
    const VMOp* ops = nullptr; // the buffer's records for the run loops
    // Set when a suppressed runtime error ended the run: the item on top is then not the result.
    bool endedByError = false;
    // The activation runs in the debugger's loop, whose stops show every function's locals.
    bool debugging = false;
    // The arguments of the built-in a call instruction is running (the try hook's try point).
    uint8_t* builtinArguments = nullptr;
    // The lists of the with-blocks open in this activation, innermost last. popenv frees its own;
    // a function that returns or exits inside a with-body frees those of its frame (VM::PopFrame),
    // and the activation's end frees the rest.
    std::vector<VMWithList> withLists;
};

struct VMExecHooks {
    // The window's message pump, run every VM_BRANCHES_PER_PUMP branches.
    Optional<void()> processMessages;
    // The code object of script index (call.i 100000 + index); empty: the game's script table.
    Optional<CCode*(int32_t index)> scriptCode;
    // The message box of the stack overflow report (text, caption); empty: none shown.
    Optional<void(const char* text, const char* caption)> messageBox;
    TWL_HOOK_FIELDS(processMessages, scriptCode, messageBox)
};
VMExecHooks& VMExec_Hooks();

// The debugger link's side of the debugger's run loop (VM::ExecDebug).
struct VMDebuggerHooks {
    // True while a debugger is attached: every activation then runs in the debugger's loop.
    Optional<bool()> attached;
    // Every VM_DEBUG_SERVICE_INSTRUCTIONS instructions of the debugger's loop (the link decides
    // whether it is due a service).
    Optional<void()> service;
    // Asked before each instruction: true when a step or a pause request ends here.
    Optional<bool(VMExecContext* context)> stepStops;
    // A stop at the instruction at address: a breakpoint marker (step false) or a step's end. The
    // link holds the game there until the debugger resumes, and gives the breakpoints' replaced
    // words back first; the loop then reads the word at address again and runs it.
    Optional<void(VMExecContext* context, uint64_t address, bool step)> stop;
    // After the instruction a stop ran: the breakpoints are armed again.
    Optional<void()> rearm;
    // True while no instruction can stop the game (no breakpoint armed, no step, no pause
    // request): the loop then runs as the fast one does, asking again after each handler and
    // service. Empty: never, so every instruction is asked about.
    Optional<bool()> quiet;
    TWL_HOOK_FIELDS(attached, service, stepStops, stop, rearm, quiet)
};
VMDebuggerHooks& VMExec_DebuggerHooks();
constexpr int32_t VM_DEBUG_SERVICE_INSTRUCTIONS = 20000;

extern VMExecContext* g_VMCurrentContext;

namespace VM {
// Runs the buffer's code from entry to its end for self and other with argc arguments (moved
// onto the stack and back; a function declaring more sees the rest undefined). The value left on
// top, if any, goes to result. Locals: borrowed when given, else the activation's own "Locals"
// object of the entry's count, released at its end. The debugger's loop runs it while a debugger
// is attached (VMDebuggerHooks), the fast loop otherwise.
void Exec(VMBuffer* buffer, int32_t entry, const char* name, PTObjectBase* self, PTObjectBase* other, RValue* result,
          PTObjectBase* locals, int32_t argc, RValue* args);
// The same in the debugger's loop whether or not a debugger is attached; with freeLocals a given
// locals object is the activation's own and is released at its end.
void ExecDebug(VMBuffer* buffer, int32_t entry, const char* name, PTObjectBase* self, PTObjectBase* other,
               RValue* result, PTObjectBase* locals, bool freeLocals, int32_t argc, RValue* args);
// The same for a code object's buffer from its entry.
void Exec(CCode* code, PTObjectBase* self, PTObjectBase* other, RValue* result, PTObjectBase* locals, int32_t argc,
          RValue* args);
// Leaves the current call frame: the caller's state back, the callee's arguments released; the
// position just above the callee's argument slots, below which the caller's result goes.
uint8_t* PopFrame(uint8_t* sp, VMExecContext* context);
} // namespace VM

// Enters a bytecode function: a call frame below its n arguments (argument 0 at sp), padded to
// its declared count; the run loop goes on in its code. The callee's frame header is the new
// stack position. A code object without bytecode gives undefined in place of the arguments.
uint8_t* VM_CallScript(CCode* code, int32_t n, uint8_t* sp, VMExecContext* context, PTObjectBase* locals);
// The code object of script index, through the hook or the game's script table; null for none.
CCode* VM_ScriptCode(int32_t index);
// Whether callv of a bound method enters it with just the n arguments given: the method has no
// bound arguments ("[[BoundArgs]]") and declares no "length" above n.
bool VM_MethodAddsNoArguments(CScriptRef* method, int32_t n);

// Whether a function of the buffer's code gets a locals object of its own when it is given none:
// when its code can reach one (VMBuffer::m_readsLocals), or the activation runs in the debugger's
// loop. Code that reaches none runs without one.
inline bool VM_NeedsLocals(const VMBuffer* buffer, const VMExecContext* context)
{
    return buffer->m_readsLocals || context->debugging;
}
// A new "Locals" object of count slots for an activation or a call that owns it; and the release
// of the running function's locals object when it owns it (the context then has none).
PTObjectBase* VM_MakeLocals(int32_t count);
void VM_ReleaseLocals(VMExecContext* context);
// For tests: locals objects made by the interpreter and not yet released.
int32_t VM_LocalsInUse();

// Makes room for bytes more above sp (growing the block when they would pass the margin); the
// stack position after any move.
uint8_t* VM_EnsureStack(uint8_t* sp, int32_t bytes, VMExecContext* context);

// Reports a runtime error of the running code: with errors suppressed the activation ends as if
// it had returned (the reporting handler returns normally); otherwise the runtime's report, and
// the run ends with exit code -1.
void VM_RuntimeError(VMExecContext* context, const char* format, ...);

// Where the interpreter stands, for the runtime error report (ErrorReport_Hooks().interpreterPosition):
// the running function's name, and when the side file gives its code a line table and source text,
// the line of the running instruction and its text; false when no bytecode runs.
struct InterpreterPosition;
bool VM_InterpreterPosition(InterpreterPosition* out);

// The machine stack this thread has left below the caller's frame (SIZE_MAX when unknown).
size_t VM_NativeStackLeft();
// Below the margin: "Stack Overflow detected!!! exiting..." on standard output and the system
// debug output, then the message box (or, headless, the runtime's error naming the code) and exit
// code 1.
void VM_CheckNativeStack(const char* name);
void VM_SetNativeStackMarginForTests(size_t bytes);
// The value stack's limit (VM_STACK_LIMIT unless a test or the fuzz target sets a smaller one).
void VM_SetStackLimitForTests(int32_t bytes);

// Script exceptions through bytecode frames (vm/VMTry.cpp). The try hook records a try block's
// catch and finally positions on the running frame, when a call.i of the hook itself (whose
// constant targets the verifier followed) calls it; the unhook takes the newest record off,
// restoring self and other from it.
void VM_TryHook(int32_t catchPosition, int32_t finallyPosition);
void VM_TryUnhook();
// True when a frame of a running activation has a try record with a catch or finally position.
bool VM_ScanFramesForHandler();
// The pending value's way to the nearest such record (core/Exceptions.h's unwindToHandler): the
// frames above it left through VM::PopFrame, the activations inside its own ended, its function
// set to go on at the catch (else the finally) position, which is then spent; false, with nothing
// changed, when there is none.
bool VM_UnwindToHandler();
// After a handler with the unwinding flag set: when context is the target, its stack position
// becomes the try point with the pending value pushed, the flag is cleared and true returned;
// false when another activation is the target (this one's run then ends).
bool VM_ResumeAtHandler(VMExecContext* context, uint8_t** sp);
// Frees a frame's try records (its function leaves).
void VM_FreeTryRecords(VMFrameHeader* frame);
// For tests: try records made and not yet freed.
int32_t VM_TryRecordsInUse();
// For tests: the maps of a code's items that throws have made, each one run of the verifier's flow
// (one per code buffer and entry, kept with the buffer).
int32_t VM_ItemMapsMade();

// Frees the with-block lists whose frames lie below address (a function's frame header: the lists
// of the function leaving), or every one of the context's with a null address (vm/VMWith.cpp).
void VM_FreeWithLists(VMExecContext* context, const uint8_t* address);
// The size of the with-block frame whose bottom (its high end) is at bottom: a frame is read from
// its top by popenv, and from its bottom by a throw's walk over the items it leaves.
uint32_t VM_WithFrameSize(const uint8_t* bottom);
// For tests: with-block lists allocated and not yet freed.
int32_t VM_WithListsInUse();

// For tests: the pool's stacks, the branch counter, the stack size the last activation ended with.
int32_t VM_PoolStacksInUse();
int32_t VM_PoolStacksFree();
uint64_t VM_BranchCount();
void VM_SetBranchCountForTests(uint64_t count);
int32_t VM_LastStackSize();
// For tests: the debugger's loop's instruction count towards its next service.
void VM_SetDebugInstructionCountForTests(int32_t count);
