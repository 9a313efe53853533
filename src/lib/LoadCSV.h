#pragma once
// LoadCSV: a comma-separated file into a new grid of strings, one row per line.

#include <cstdint>

// The new grid's index, or -1 when the file is missing, empty or holds only blank lines. The
// first line's fields set the width; each cell holds its field as a string, and cells of a
// shorter line stay the real 0.
int32_t LoadCSV(const char* fileName);
