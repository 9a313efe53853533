#pragma once
// A method value's bytecode run for the runtime's calls of method values (MethodCodeHooks::run),
// outside any running activation: a built-in or compiled code calling a bytecode method.

#include "core/ObjectBase.h"
#include "core/RValue.h"

class CScriptRef;

// Runs method's code object in a new activation for self and other. A "length" above argc gives
// the rest undefined; the arguments come back changed as the function left them. A method with a
// captured scope gets a locals object linked to it. A code object without bytecode runs nothing.
void VM_RunMethodCode(PTObjectBase* self, PTObjectBase* other, RValue* result, CScriptRef* method, int argc,
                      RValue* args);
