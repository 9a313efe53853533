#include "platform/VirtualMemory.h"

#include <cstdint>

#include <sys/mman.h>

void VirtualMemory_AdviseHugePages(void* block, size_t bytes)
{
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    // Below two pages the aligned inside is at most one page, often none, and the advice is a
    // system call for little.
    if (bytes < 2 * kHugePage) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
