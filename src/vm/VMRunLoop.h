#pragma once
// The two run loops over a buffer's records (vm/VMOps.h): the fast one, and the debugger's, which
// runs the same records while the debugger asks nothing of single instructions (no breakpoint
// armed, no step, no pause request: VMDebuggerHooks::quiet) and otherwise takes one instruction at
// a time from the code bytes through the opcode table, so markers and steps stop there.
//
// Invariants:
// - The stack position, the record and the running function's locals are the loop's own between
//   instructions; the context's position, index and running instruction are written before
//   anything runs that reads them (a handler, a call, a pump) and read back after it.
// - Every 4,096th branch pumps the window messages (VMExecHooks); a pump that ends the run ends
//   it after the jump.

#include <cstdint>

#include "vm/VMExec.h"

// Runs the context's code from its position to the end of its outermost function: the stack
// position after it. A script exception a handler raises leaves it with the context as the
// handler left it.
uint8_t* VM_RunFast(VMExecContext* context, uint8_t* sp);
uint8_t* VM_RunDebug(VMExecContext* context, uint8_t* sp);

// The branch instructions' count (every branch, taken or not, of every activation): true when
// this one is due a message pump.
extern uint64_t g_VMBranches;
inline bool VM_CountBranch()
{
    return (++g_VMBranches & (VM_BRANCHES_PER_PUMP - 1)) == 0;
}
