#pragma once
// The script language's own conversions (to number, string, boolean, primitive, 32-bit integer)
// and comparisons (strict, loose, relational), over the kinds of RValue.
//
// Every converter returns a JSStatus (core/Members.h): done, the conversion failed, or an
// exception is being unwound to a bytecode handler. An out value is owned by the caller: it is
// released before it receives the result, so it must hold a valid value (undefined will do).

#include <cstdint>

struct RValue;

// want64: the result is an int64 whenever the text is hexadecimal.
int JS_ToNumber(RValue* out, const RValue* value, bool want64);
int JS_ToString(RValue* out, const RValue* value);
bool JS_ToBoolean(const RValue* value);

enum PrimitiveHint : int {
    PRIMITIVE_HINT_NUMBER = 0,
    PRIMITIVE_HINT_STRING = 1,
};
int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint);
bool JS_IsCallable(const RValue* value);

// Results are reals holding the integer.
int JS_ToInt32(RValue* out, const RValue* value);
int JS_ToUint32(RValue* out, const RValue* value);

bool JS_StrictEquals(const RValue* a, const RValue* b);
bool JS_SameValue(const RValue* a, const RValue* b);
// *out becomes 1.0 or 0.0.
int JS_AbstractEquals(double* out, const RValue* a, const RValue* b);
// out becomes the real 1.0 (a < b), 0.0, or undefined when a NaN takes part.
int JS_AbstractRelational(RValue* out, const RValue* a, const RValue* b, bool leftFirst);

bool IsUnicodeWhiteSpace(uint32_t codePoint);
bool IsDigitInBase(uint8_t byte, int base);
// Decodes one code point and advances the cursor. A sequence cut short by the terminator stops
// there (the cursor never passes it) and gives U+FFFD.
uint32_t UTF8_NextCodePoint(const char** cursor);
// An infinity or a NaN: the exponent bits are all ones.
bool Double_IsNonFinite(const double* value);
