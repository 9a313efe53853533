#pragma once
// A real as "%.32g" writes it (32 significant digits, exactly rounded, trailing zeros dropped),
// the form JSON text gives numbers with a fraction.

// Writes the text at out (at most 48 bytes, no terminator) and returns its end.
char* RealDigits32_Write(double value, char* out);

// The exact arithmetic for a value with a fraction from 1e-4 up: nullptr for any other value.
// Exposed so that tests can hold it against the general conversion.
char* RealDigits32_WriteFraction(double value, char* out);
