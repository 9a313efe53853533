#pragma once
// The math built-ins, their direct entries for compiled code, and RegisterMathFunctions, which
// registers them together with the string, array and type built-ins in one table.
//
// Invariants: the math epsilon is the comparison epsilon of core/Compare.h, always in (0, 1)
// once a script has set it. Built-ins that work in single precision round each argument to a
// float and compute in floats; the others compute in doubles. Main thread only.

#include <cstdint>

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

// The built-ins (result, self, other, argument count, arguments).
#define MATH_BUILTIN(name) void name(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args)
MATH_BUILTIN(F_Random);
MATH_BUILTIN(F_RandomRange);
MATH_BUILTIN(F_IRandom);
MATH_BUILTIN(F_IRandomRange);
MATH_BUILTIN(F_RandomSetSeed);
MATH_BUILTIN(F_RandomGetSeed);
MATH_BUILTIN(F_Randomize);
MATH_BUILTIN(F_Abs);
MATH_BUILTIN(F_Round);
MATH_BUILTIN(F_Floor);
MATH_BUILTIN(F_Ceil);
MATH_BUILTIN(F_Sign);
MATH_BUILTIN(F_Frac);
MATH_BUILTIN(F_Sqrt);
MATH_BUILTIN(F_Sqr);
MATH_BUILTIN(F_Exp);
MATH_BUILTIN(F_Ln);
MATH_BUILTIN(F_Log2);
MATH_BUILTIN(F_Log10);
MATH_BUILTIN(F_Sin);
MATH_BUILTIN(F_Cos);
MATH_BUILTIN(F_Tan);
MATH_BUILTIN(F_ArcSin);
MATH_BUILTIN(F_ArcCos);
MATH_BUILTIN(F_ArcTan);
MATH_BUILTIN(F_ArcTan2);
MATH_BUILTIN(F_DSin);
MATH_BUILTIN(F_DCos);
MATH_BUILTIN(F_DTan);
MATH_BUILTIN(F_DArcSin);
MATH_BUILTIN(F_DArcCos);
MATH_BUILTIN(F_DArcTan);
MATH_BUILTIN(F_DArcTan2);
MATH_BUILTIN(F_DegToRad);
MATH_BUILTIN(F_RadToDeg);
MATH_BUILTIN(F_Power);
MATH_BUILTIN(F_Logn);
MATH_BUILTIN(F_Min);
MATH_BUILTIN(F_Max);
MATH_BUILTIN(F_Mean);
MATH_BUILTIN(F_Median);
MATH_BUILTIN(F_Choose);
MATH_BUILTIN(F_Clamp);
MATH_BUILTIN(F_Lerp);
MATH_BUILTIN(F_PointDistance);
MATH_BUILTIN(F_PointDirection);
MATH_BUILTIN(F_LengthdirX);
MATH_BUILTIN(F_LengthdirY);
MATH_BUILTIN(F_PointDistance3D);
MATH_BUILTIN(F_DotProduct);
MATH_BUILTIN(F_DotProductNormalised);
MATH_BUILTIN(F_DotProduct3D);
MATH_BUILTIN(F_DotProduct3DNormalised);
MATH_BUILTIN(F_MathSetEpsilon);
MATH_BUILTIN(F_MathGetEpsilon);
MATH_BUILTIN(F_AngleDifference);
#undef MATH_BUILTIN
