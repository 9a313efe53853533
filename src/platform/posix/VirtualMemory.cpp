#include "platform/VirtualMemory.h"

#include <cstdint>

#include <sys/mman.h>

void* VirtualMemory_Reserve(size_t bytes)
{
    if (bytes == 0) return nullptr;
    void* block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

bool VirtualMemory_Commit(void* block, size_t bytes)
{
    if (bytes == 0) return true;
    // Only the committed part is charged against the system's commit limit, where it keeps one.
    return mprotect(block, bytes, PROT_READ | PROT_WRITE) == 0;
}

void VirtualMemory_Release(void* block, size_t bytes)
{
    if (block && bytes > 0) munmap(block, bytes);
}

namespace {

// The whole huge pages inside a block, as the advice applies to them.
void AdviseHugePageInterior(void* block, size_t bytes, int advice)
{
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    // Below two pages the aligned inside is at most one page, often none, and the advice is a
    // system call for little.
    if (bytes < 2 * kHugePage) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, advice);
}

} // namespace

void VirtualMemory_AdviseHugePages(void* block, size_t bytes)
{
    AdviseHugePageInterior(block, bytes, MADV_HUGEPAGE);
}

void VirtualMemory_AdviseSmallPages(void* block, size_t bytes)
{
    AdviseHugePageInterior(block, bytes, MADV_NOHUGEPAGE);
}
