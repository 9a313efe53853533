#pragma once
// TextEncoding: conversions between the runner's 8-bit and 16-bit texts.

#include <string>

// Keeps the low byte of each 16-bit unit: only right for text known to be Latin-1. Null gives
// the empty text.
std::string WideToNarrow(const char16_t* text);
