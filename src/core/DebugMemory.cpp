#include "core/DebugMemory.h"

#include "core/MemoryManager.h"

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's allocator replaces the C runtime's, whose own figures then stay near zero.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

int64_t HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    // Large blocks are mapped separately and counted apart from the arenas.
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
#endif
}

} // namespace

void Debug_GetMemoryUsage(int64_t* inUse, int64_t* freeBytes, int64_t* peak)
{
    const int64_t poolFree = MemoryManager::PoolStatistics();
    *inUse = HeapBytesInUse() - poolFree;
    *freeBytes = poolFree;
    *peak = MemoryManager::PeakBytes();
}
