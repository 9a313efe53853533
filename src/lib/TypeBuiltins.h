#pragma once
// The built-ins about values themselves: the is_* tests, typeof and instanceof, the conversions,
// the method built-ins and the weak-reference built-ins (registered by RegisterMathFunctions).
//
// The is_* tests answer the reals 1 and 0. The plain kind tests compare the whole kind word, so a
// value with upper kind bits set fails them; is_numeric and is_matrix look at the kind alone.

#include <cstdint>

#include "core/ObjectBase.h"

struct RValue;

// The function id of a method value: 100000 + its script's index, or its built-in's index in
// the function table; -1 when nothing matches or the value is not a method.
int32_t Method_GetFunctionIndex(const RValue* method);

#define TYPE_BUILTIN(name) void name(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args)
TYPE_BUILTIN(F_IsBool);
TYPE_BUILTIN(F_IsReal);
TYPE_BUILTIN(F_IsNumeric);
TYPE_BUILTIN(F_IsString);
TYPE_BUILTIN(F_IsArray);
TYPE_BUILTIN(F_IsUndefined);
TYPE_BUILTIN(F_IsInt32);
TYPE_BUILTIN(F_IsInt64);
TYPE_BUILTIN(F_IsPtr);
TYPE_BUILTIN(F_IsVec3);
TYPE_BUILTIN(F_IsVec4);
TYPE_BUILTIN(F_IsMatrix);
TYPE_BUILTIN(F_IsStruct);
TYPE_BUILTIN(F_IsMethod);
TYPE_BUILTIN(F_IsNan);
TYPE_BUILTIN(F_IsInfinity);
TYPE_BUILTIN(F_Typeof);
TYPE_BUILTIN(F_Instanceof);
TYPE_BUILTIN(F_Real);
TYPE_BUILTIN(F_Bool);
TYPE_BUILTIN(F_Int64);
TYPE_BUILTIN(F_Ptr);
TYPE_BUILTIN(F_PtAsm);
TYPE_BUILTIN(F_Method);
TYPE_BUILTIN(F_MethodGetIndex);
TYPE_BUILTIN(F_MethodGetSelf);
TYPE_BUILTIN(F_WeakRefCreate);
TYPE_BUILTIN(F_WeakRefAlive);
TYPE_BUILTIN(F_WeakRefAnyAlive);
#undef TYPE_BUILTIN
