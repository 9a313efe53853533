#pragma once
// Numbers and bools read from text: the C library's decimal parsers, and the raising wrappers
// that comparisons use.
//
// Every parser accepts what the C library accepts (leading white space, a sign, digits; for
// doubles also fractions, exponents, "inf", "nan" and hexadecimal floats) and succeeds when at
// least one character was consumed; the rest of the text is ignored. A null text fails.

#include <cstdint>

bool String_ToReal(const char* text, double* result);
// Values beyond the 32-bit range saturate.
bool String_ToInt32(const char* text, int32_t* result);
bool String_ToInt64(const char* text, int64_t* result);
// A number text gives number > 0.5; otherwise "true" or "false" in any letter case.
bool String_ToBool(const char* text, bool* result);

// The same parses, reporting failure through `failed` (always written) and, when `raise` is
// set, raising "unable to convert string \"%s\" to float|int64|bool". A failed parse gives 0.
double VM_ParseReal(const char* text, bool raise, bool* failed);
int64_t VM_ParseInt64(const char* text, bool raise, bool* failed);
bool VM_ParseBool(const char* text, bool raise, bool* failed);
