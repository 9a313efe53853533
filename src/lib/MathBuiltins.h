#pragma once
// The math built-ins, their direct entries for compiled code, and RegisterMathFunctions, which
// registers them together with the string, array and type built-ins in one table.
//
// Invariants: the math epsilon is the comparison epsilon of core/Compare.h, always in (0, 1)
// once a script has set it. Built-ins that work in single precision round each argument to a
// float and compute in floats; the others compute in doubles. Main thread only.

#include <cstdint>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"

struct RValue;

// Registers the 138 built-ins of math, strings, arrays and types, in their fixed order (their
// positions are the function ids scripts see).
void RegisterMathFunctions();

// The notification that the binding of compiled code installs: math_set_epsilon calls it with
// code 1 and the address of the new epsilon. Null: nobody listens.
using MathNotifyHook = void (*)(int code, void* data);
constexpr int MATH_NOTIFY_EPSILON = 1;
void Math_SetNotifyHook(MathNotifyHook hook);

// While set (during a rollback session), the seeding built-ins raise instead of reseeding.
void Math_SetSeedReadOnly(bool readOnly);
bool Math_SeedReadOnly();

// A random integer in [0, |n|) carrying the sign of n, drawn from two 32-bit outputs (63 bits).
int64_t RandomInt64Below(int64_t n);

// Direct entries: the rules of the built-ins of the same name without the argument array.
double Math_Abs_Fast(double x);
double Math_DegToRad_Fast(double degrees);
float Math_LengthdirX_Fast(float length, float direction);
float Math_LengthdirY_Fast(float length, float direction);
float Math_PointDirection_Fast(float x1, float y1, float x2, float y2);
double Math_RandomRange_Fast(double a, double b);
double Math_IRandomRange_Fast(int64_t a, int64_t b);
RValue* Math_Choose_Fast(RValue* result, int count, RValue** args);
RValue* Math_Max_Fast(RValue* result, int count, RValue** args);
RValue* Math_Min_Fast(RValue* result, int count, RValue** args);

TWL_BUILTIN(F_Random);
TWL_BUILTIN(F_RandomRange);
TWL_BUILTIN(F_IRandom);
TWL_BUILTIN(F_IRandomRange);
TWL_BUILTIN(F_RandomSetSeed);
TWL_BUILTIN(F_RandomGetSeed);
TWL_BUILTIN(F_Randomize);
TWL_BUILTIN(F_Abs);
TWL_BUILTIN(F_Round);
TWL_BUILTIN(F_Floor);
TWL_BUILTIN(F_Ceil);
TWL_BUILTIN(F_Sign);
TWL_BUILTIN(F_Frac);
TWL_BUILTIN(F_Sqrt);
TWL_BUILTIN(F_Sqr);
TWL_BUILTIN(F_Exp);
TWL_BUILTIN(F_Ln);
TWL_BUILTIN(F_Log2);
TWL_BUILTIN(F_Log10);
TWL_BUILTIN(F_Sin);
TWL_BUILTIN(F_Cos);
TWL_BUILTIN(F_Tan);
TWL_BUILTIN(F_ArcSin);
TWL_BUILTIN(F_ArcCos);
TWL_BUILTIN(F_ArcTan);
TWL_BUILTIN(F_ArcTan2);
TWL_BUILTIN(F_DSin);
TWL_BUILTIN(F_DCos);
TWL_BUILTIN(F_DTan);
TWL_BUILTIN(F_DArcSin);
TWL_BUILTIN(F_DArcCos);
TWL_BUILTIN(F_DArcTan);
TWL_BUILTIN(F_DArcTan2);
TWL_BUILTIN(F_DegToRad);
TWL_BUILTIN(F_RadToDeg);
TWL_BUILTIN(F_Power);
TWL_BUILTIN(F_Logn);
TWL_BUILTIN(F_Min);
TWL_BUILTIN(F_Max);
TWL_BUILTIN(F_Mean);
TWL_BUILTIN(F_Median);
TWL_BUILTIN(F_Choose);
TWL_BUILTIN(F_Clamp);
TWL_BUILTIN(F_Lerp);
TWL_BUILTIN(F_PointDistance);
TWL_BUILTIN(F_PointDirection);
TWL_BUILTIN(F_LengthdirX);
TWL_BUILTIN(F_LengthdirY);
TWL_BUILTIN(F_PointDistance3D);
TWL_BUILTIN(F_DotProduct);
TWL_BUILTIN(F_DotProductNormalised);
TWL_BUILTIN(F_DotProduct3D);
TWL_BUILTIN(F_DotProduct3DNormalised);
TWL_BUILTIN(F_MathSetEpsilon);
TWL_BUILTIN(F_MathGetEpsilon);
TWL_BUILTIN(F_AngleDifference);
