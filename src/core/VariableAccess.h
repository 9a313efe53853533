#pragma once
// Variable access by target: reads and writes of a variable id on an object, on the instances a
// target number names, on the global object and along the interpreter's scope chain; the global
// set flags and the saved form of the globals.
//
// Invariants:
// - Every store into a member happens with its object pushed on the collector's parent stack.
// - Built-in getters and setters, and the managed-object rule, apply on the object paths and the
//   checked paths only; the number paths of compiled code read and write members directly.
// - VariableNotFound is set by the checked read when no instance matched, cleared when it starts.
// - The global of slot s is the global object's member of id 100000 + s (core/VariableNames.h).

#include <cstdint>
#include "core/Hook.h"

struct RValue;
class IBuffer;
class PTObjectBase;

extern bool VariableNotFound;

// A yes/no answer a hot path asks on every call, as a byte its owner keeps and the caller reads in
// place (no call): the answer is the byte's being non-zero, false while the field is empty. A
// hook field (Optional), one pointer wide like the others.
class OptionalFlag {
public:
    static constexpr HookUse kUse = HookUse::Optional;

    constexpr OptionalFlag() = default;
    constexpr OptionalFlag& operator=(const uint8_t* flag)
    {
        m_flag = flag ? flag : &kOff;
        return *this;
    }

    // An empty field points at a byte that stays 0: the answer is one read, no test for null.
    bool operator()() const { return *m_flag != 0; }
    // Filled, as for the other fields; the answer is the call.
    explicit constexpr operator bool() const { return m_flag != &kOff; }

private:
    static constexpr uint8_t kOff = 0;
    const uint8_t* m_flag = &kOff;
};

// What the access layer needs of the rollback layer and the interpreter, which install these.
// A null hook gives the answer beside it.
struct VariableAccessHooks {
    // Whether the rule for managed instances is on: every member write asks, so it is the rollback
    // layer's byte read in place. Empty: off.
    OptionalFlag managedRuleOn;
    Optional<int32_t()> managedReadOnlyCount; // null: 0
    Optional<const char*()> managedReason;    // null: "No error"
    // The statics struct of the running bytecode function; null: none runs.
    Optional<PTObjectBase*()> runningStatics;
    // The head of the interpreter's scope chain (linked through PTObjectBase::m_previous).
    Optional<PTObjectBase*()> scopeChainHead;

    TWL_HOOK_FIELDS(managedRuleOn, managedReadOnlyCount, managedReason, runningStatics, scopeChainHead)
};
// Inline, so that compiled code's member writes test the rollback layer's rule without a call.
extern VariableAccessHooks g_VariableAccessHooks;
inline VariableAccessHooks& VariableAccess_Hooks()
{
    return g_VariableAccessHooks;
}

// Compiled code. result is owned by the caller (released before it is written).
bool Variable_GetValue(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite = false,
                       bool grow = false);
bool Variable_SetValue(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value);
bool Variable_GetValueObject(PTObjectBase* object, int32_t id, int32_t arrayIndex, RValue* result,
                             bool forWrite = false, bool grow = false);
bool Variable_SetValueObject(PTObjectBase* object, int32_t id, int32_t arrayIndex, const RValue* value);
// As above, but number targets take the checked paths.
bool Variable_GetValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result);
bool Variable_SetValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value);

// The interpreter and the checked paths.
bool Variable_GetValueByTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool forWrite = false,
                               bool grow = false);
bool Variable_GetValueChecked(int32_t target, int32_t id, int32_t arrayIndex, RValue* result);
bool Variable_SetValueInstance(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);
const char* Variable_GetTargetName(PTObjectBase* self, PTObjectBase* other, int32_t target);

// Globals by slot.
bool Variable_GetGlobal(int32_t slot, int32_t arrayIndex, RValue* result, bool forWrite = false, bool grow = false);
void Variable_SetGlobal(int32_t slot, int32_t arrayIndex, const RValue* value);
bool Global_IsSet(int32_t id);
void Global_SetFlag(int32_t id, bool set);
void Global_ResetSetFlags();
void Global_FreeSetFlags();
void Variable_SaveGlobals(IBuffer* buffer);
bool Variable_LoadGlobals(IBuffer* buffer);

// The interpreter's scope chain.
bool ScopeChain_GetVariable(int32_t id, int32_t arrayIndex, RValue* result);
bool ScopeChain_UnsetVariable(int32_t id, int32_t arrayIndex);
void ScopeChain_CallSetter(int32_t id, int32_t arrayIndex, const RValue* value);
// The delete along the scope chain (the interpreter's delete form): the first scope holding the
// variable loses it when its member is configurable (true) or keeps it (false); true when no
// scope holds it.
bool ScopeChain_SetVariable(int32_t id, int32_t arrayIndex);

// Why the last refused write was refused: a code above 0 and its text, set by the write
// services that refuse for a reason of their own (the managed-object rule); code 0 and
// "No error" otherwise. The interpreter clears it before a store and reads it after a failed one.
struct VariableWriteErrorRecord {
    int32_t code = 0;
    const char* text = "No error";
};
extern VariableWriteErrorRecord VariableWriteError;
void VariableWriteError_Clear();

// The bad-references switch: while on, the interpreter's pushes and pops of variables whose
// target value is undefined or unusable give undefined or store nothing instead of reporting.
// debug_event("VMBadRefsIgnore") turns it on, debug_event("VMBadRefsCrash") off.
void BadRefsSwitch(bool ignore);
bool BadRefs_Ignored();
