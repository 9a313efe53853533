#include "core/GrowBuffer.h"

#include <algorithm>
#include <cstdlib>

bool GrowBuffer_Reserve(GrowBuffer* buffer, uint32_t n)
{
    // Callers ask only when the bytes do not fit; growth is by half again whatever the need.
    const uint64_t needed = uint64_t(buffer->used) + n;
    const uint64_t base = buffer->capacity != 0 ? buffer->capacity : n;
    const uint64_t capacity = std::max(base * 3 / 2, needed * 3 / 2);
    if (capacity == 0) return true; // realloc to 0 bytes would release the data
    if (capacity > UINT32_MAX) return false;
    // realloc keeps the old contents and releases the old block.
    void* grown = std::realloc(buffer->data, capacity);
    if (!grown) return false;
    buffer->data = static_cast<uint8_t*>(grown);
    buffer->capacity = uint32_t(capacity);
    return true;
}
