#pragma once
// The variable built-ins: variables of the global object, of instances and of structs by name,
// and the direct entries compiled code calls for variable_struct_set and variable_struct_remove.
//
// Invariants: reads never add a name or a member; only the set built-ins add names. A user
// member (a named variable on any object but the global one) is read from the object or its
// prototype and written to the object itself, never to the prototype; everything else goes
// through the core's generic variable reader and writer. Main thread only.

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"

struct RValue;

// Appends the 16 variable built-ins to the function table in their fixed order; the routine of
// the miscellaneous built-ins calls it after alarm_get.
void VariableBuiltins_Register();

// variable_struct_set and variable_struct_remove without the argument array: target is an object
// value or a target number.
void VariableSet_Fast(PTObjectBase* self, PTObjectBase* other, const RValue* target, const char* name,
                      const RValue* value);
void VariableStructRemove_Fast(PTObjectBase* self, PTObjectBase* other, const RValue* target, const char* name);

TWL_BUILTIN(F_VariableGlobalExists);
TWL_BUILTIN(F_VariableGlobalGet);
TWL_BUILTIN(F_VariableGlobalSet);
TWL_BUILTIN(F_VariableInstanceExists);
TWL_BUILTIN(F_VariableInstanceGet);
TWL_BUILTIN(F_VariableInstanceSet);
TWL_BUILTIN(F_VariableInstanceGetNames);
TWL_BUILTIN(F_VariableInstanceNamesCount);
TWL_BUILTIN(F_VariableStructSetPre);
TWL_BUILTIN(F_VariableStructSetPost);
TWL_BUILTIN(F_VariableStructRemove);
