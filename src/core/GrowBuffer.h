#pragma once
// GrowBuffer: a growable byte buffer in C runtime memory.

#include <cstdint>

struct GrowBuffer {
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;
};

// Grows the buffer to take n more bytes after the used ones: by half again of the capacity, or
// of what is needed when that is more. False, with the buffer unchanged, when the capacity
// would pass 4 GB or memory runs out.
bool GrowBuffer_Reserve(GrowBuffer* buffer, uint32_t n);
