#pragma once
// CNumber: numbers read from text in the C locale, whatever locale the process runs under, so
// that a file written on one machine reads back the same on another.

// strtod's rules (leading white space, sign, decimals, exponents, "inf", "nan", hexadecimal)
// in the C locale; *end (when given) gets the first byte not consumed, text itself when
// nothing parses (the value is then 0).
double CNumber_Parse(const char* text, const char** end);
