#pragma once
// The built-ins about values themselves: the is_* tests, typeof and instanceof, the conversions,
// the method built-ins and the weak-reference built-ins (registered by RegisterMathFunctions).
//
// The is_* tests answer the reals 1 and 0. The plain kind tests compare the whole kind word, so a
// value with upper kind bits set fails them; is_numeric and is_matrix look at the kind alone.

#include <cstdint>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"

struct RValue;

// The function id of a method value: 100000 + its script's index, or its built-in's index in
// the function table; -1 when nothing matches or the value is not a method.
int32_t Method_GetFunctionIndex(const RValue* method);

TWL_BUILTIN(F_IsBool);
TWL_BUILTIN(F_IsReal);
TWL_BUILTIN(F_IsNumeric);
TWL_BUILTIN(F_IsString);
TWL_BUILTIN(F_IsArray);
TWL_BUILTIN(F_IsUndefined);
TWL_BUILTIN(F_IsInt32);
TWL_BUILTIN(F_IsInt64);
TWL_BUILTIN(F_IsPtr);
TWL_BUILTIN(F_IsVec3);
TWL_BUILTIN(F_IsVec4);
TWL_BUILTIN(F_IsMatrix);
TWL_BUILTIN(F_IsStruct);
TWL_BUILTIN(F_IsMethod);
TWL_BUILTIN(F_IsNan);
TWL_BUILTIN(F_IsInfinity);
TWL_BUILTIN(F_Typeof);
TWL_BUILTIN(F_Instanceof);
TWL_BUILTIN(F_Real);
TWL_BUILTIN(F_Bool);
TWL_BUILTIN(F_Int64);
TWL_BUILTIN(F_Ptr);
TWL_BUILTIN(F_PtAsm);
TWL_BUILTIN(F_Method);
TWL_BUILTIN(F_MethodGetIndex);
TWL_BUILTIN(F_MethodGetSelf);
TWL_BUILTIN(F_WeakRefCreate);
TWL_BUILTIN(F_WeakRefAlive);
TWL_BUILTIN(F_WeakRefAnyAlive);
