#pragma once
// Debug_GetMemoryUsage: the memory statistics behind the memory dump and the failure report.

#include <cstdint>

// Bytes in use: the C runtime's bytes in use less the bytes held free in pools, which count as
// free instead. Peak: the most bytes the memory manager ever had in heap blocks.
void Debug_GetMemoryUsage(int64_t* inUse, int64_t* freeBytes, int64_t* peak);
