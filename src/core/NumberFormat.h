#pragma once
// Shortest round-trip text of a double, laid out as the script language's number-to-text conversion.

#include <cstddef>

// Writes the shortest decimal that reads back to *x: plain decimals for exponents -6..21
// (a little further for several digits), "1.5e+21" style beyond, "NaN", "Infinity", "-0".
// Returns the terminating zero of the text, or null when the buffer (of `size` bytes, at least
// 10) cannot hold it; callers pass 256 bytes, which always suffice.
char* Double_FormatShortest(char* buffer, const double* x, size_t size);
