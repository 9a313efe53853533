#pragma once
// Variable access from bytecode: the pushes (constants, strings, variables by every instance
// target, locals, globals, built-ins) and the pops (stores, the delete and unset forms, the
// prepared local store), and the statics of the running function.
//
// Invariants:
// - A variable push leaves one 16-byte item where its index, target and target values were; a
//   read that finds nothing set reports, and with errors suppressed leaves undefined.
// - The delete form (pop.v.~) leaves a 16-byte bool for targets -7, -9, -10, -11, -12 and -13
//   (false where nothing could be deleted) and nothing for the others, so the verifier knows the
//   stack after it whatever the values are.
// - A -10 element key that is NaN or beyond the 32-bit range reads and writes as out of range.
// - Each code object's statics struct is made on first use and kept in the root container.
// - A whole-member push or pop of self, other or an object on the stack takes the member where
//   its instruction's hint finds the id (a slot or an entry of the member map), else renews the
//   hint; anything but a plain own member (absent, unset, an accessor, an array stored or
//   replaced, an instance's built-in, the managed-instance rule on) takes the general path.

#include <cstdint>
#include <string>

class PTObjectBase;
struct RValue;
struct VMExecContext;

// The statics struct of the function the context runs, made when asked to.
PTObjectBase* VM_StaticsOf(VMExecContext* context, bool make);
// For the variable services' hooks (core/VariableAccess.h), filled at wiring: the statics of the
// running bytecode function (null: none made, or nothing runs) and the head of its scope chain,
// its locals object.
PTObjectBase* VM_RunningStatics();
PTObjectBase* VM_ScopeChainHead();

// A whole member of a struct or instance to read (its array, when it holds one, stamped with its
// owner as a read does; the reader copies it) or to store a value into, through hint, a guess at
// where its member map holds id that is renewed when wrong: as the general read and store take
// them, or null and false (nothing changed) where the general path must go: an object that keeps
// its members in a slot array, an instance's built-in variable, a member absent, unset or an
// accessor, an array stored or replaced, the rollback layer's managed-instance rule on. The push
// and pop handlers try these first for their instruction's hint; so do the run loops' member
// forms for their record's.
const RValue* VM_MemberToRead(PTObjectBase* object, int32_t id, uint32_t* hint);
bool VM_WriteMemberHinted(PTObjectBase* object, int32_t id, uint32_t* hint, const RValue* value);

// The integer key of a -10 element access: the payload as a double, truncated; NaN and values
// beyond the 32-bit range give an index every array refuses.
int32_t VM_ElementKey(double key);

// The string table of the code a debugger sends (push.ds n pushes text n of it), set around each
// run of that code and cleared with null; the texts stay the caller's and must outlive the runs.
void VM_SetDebugStrings(const std::string* texts, uint32_t count);
// Text n of that table; null past its end or with none set (the push then pushes a null holder).
const char* VM_DebugString(uint32_t index);
