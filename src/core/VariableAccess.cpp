#include "core/VariableAccess.h"

#include "core/RValue.h"

bool VariableNotFound = false;

namespace {
VariableAccessHooks s_hooks;
} // namespace

VariableAccessHooks& VariableAccess_Hooks() { return s_hooks; }
bool Variable_GetValue(const RValue*, int32_t, int32_t, RValue*, bool, bool) { return false; }
bool Variable_SetValue(const RValue*, int32_t, int32_t, const RValue*) { return false; }
bool Variable_GetValueObject(PTObjectBase*, int32_t, int32_t, RValue*, bool, bool) { return false; }
bool Variable_SetValueObject(PTObjectBase*, int32_t, int32_t, const RValue*) { return false; }
bool Variable_GetValueTarget(const RValue*, int32_t, int32_t, RValue*) { return false; }
bool Variable_SetValueTarget(const RValue*, int32_t, int32_t, const RValue*) { return false; }
bool Variable_GetValueByTarget(int32_t, int32_t, int32_t, RValue*, bool, bool) { return false; }
bool Variable_GetValueChecked(int32_t, int32_t, int32_t, RValue*) { return false; }
bool Variable_SetValueInstance(int32_t, int32_t, int32_t, const RValue*) { return false; }
const char* Variable_GetTargetName(PTObjectBase*, PTObjectBase*, int32_t) { return "<unknown_object>"; }
bool Variable_GetGlobal(int32_t, int32_t, RValue*, bool, bool) { return false; }
void Variable_SetGlobal(int32_t, int32_t, const RValue*) {}
bool Global_IsSet(int32_t) { return false; }
void Global_SetFlag(int32_t, bool) {}
void Global_ResetSetFlags() {}
void Global_FreeSetFlags() {}
void Variable_SaveGlobals(IBuffer*) {}
bool Variable_LoadGlobals(IBuffer*) { return false; }
bool ScopeChain_GetVariable(int32_t, int32_t, RValue*) { return false; }
bool ScopeChain_UnsetVariable(int32_t, int32_t) { return true; }
void ScopeChain_CallSetter(int32_t, int32_t, const RValue*) {}
