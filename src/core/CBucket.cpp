/*
 * Carves large chunks into equal elements and threads the unused ones into a list through their
 * own memory, so a free element needs no separate record. The template in the header passes its
 * sizes down to the code here: when the free list runs dry a chunk is added, and a pool's chunks
 * are given back all together. Pools with flag 0 enter a shared, locked registry for the
 * statistics, while those with flag 1 enter each chunk in the memory manager's table.
 */
#include "core/CBucket.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "platform/Mutex.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A new chunk is filled with this byte so that reads of never-written element memory stand out.
constexpr int kChunkFill = 0x78;

// Flag 0 pools are owned all over the runner; the statistics find them here. Never destroyed,
// so pools that are themselves static may unregister during exit.
struct Flag0Registry {
    Mutex lock{"CBucketRegistry"};
    std::vector<const CBucketBase*> pools;
};

Flag0Registry& Registry()
{
    // Built on first use, so static pools in other source files can register in whatever order
    // they are constructed.
    static auto* registry = new Flag0Registry;
    return *registry;
}

} // namespace

CBucketBase::CBucketBase(size_t elementSize, int flag) : m_elementSize(elementSize), m_flag(flag)
{
    if (m_flag != 0) return;
    Flag0Registry& registry = Registry();
    MutexGuard guard(registry.lock);
    registry.pools.push_back(this);
}

CBucketBase::~CBucketBase()
{
    if (m_flag != 0) return;
    Flag0Registry& registry = Registry();
    MutexGuard guard(registry.lock);
    std::erase(registry.pools, this);
}

CBucketBase* CBucketBase::OwnerOfChunk(const void* chunk)
{
    return static_cast<const ChunkHeader*>(chunk)->owner;
}

int64_t CBucketBase::Flag0FreeBytes()
{
    Flag0Registry& registry = Registry();
    MutexGuard guard(registry.lock);
    int64_t total = 0;
    for (const CBucketBase* pool : registry.pools) total += pool->FreeBytes();
    return total;
}

bool CBucketBase::AddChunk(size_t chunkBytes)
{
    const size_t allocation = chunkBytes + sizeof(ChunkHeader) + m_elementSize;
    auto* chunk = static_cast<uint8_t*>(MemoryManager::Alloc(allocation, __FILE__, __LINE__, false));
    if (!chunk) return false;
    std::memset(chunk, kChunkFill, allocation);
    auto* header = reinterpret_cast<ChunkHeader*>(chunk);
    header->owner = this;
    // The range's last address is inclusive. The chunk is not linked yet, so on failure freeing it
    // undoes everything.
    if (m_flag == 1 && !MemoryManager::AddChunkRange(chunk, chunk + allocation - 1)) {
        MemoryManager::Free(chunk);
        return false;
    }
    header->next = m_chunks;
    m_chunks = header;

    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(chunk) + sizeof(ChunkHeader);
    // Rounds up to a multiple of the element size, which must be a power of two: with 64-byte
    // elements, 0x1010 becomes 0x1040. The extra element in the allocation covers the bytes
    // skipped.
    const uintptr_t first = (afterHeader + m_elementSize - 1) & ~uintptr_t(m_elementSize - 1);
    // One less than the plain quotient: 4096 bytes of 64-byte elements give 63.
    const uint32_t count = uint32_t(chunkBytes / m_elementSize - 1);
    // Pushed from the top down so that pops walk the chunk upwards.
    for (uint32_t i = count; i-- > 0;) {
        auto* node = reinterpret_cast<FreeElement*>(first + uintptr_t(i) * m_elementSize);
        node->next = m_freeList;
        m_freeList = node;
    }
    m_free.store(m_free.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    return true;
}

// Elements still handed out die with their chunks, so no owner may use one afterwards.
void CBucketBase::ReleaseChunks()
{
    ChunkHeader* chunk = m_chunks;
    while (chunk) {
        // Read before the free, since the link lives inside the chunk.
        ChunkHeader* next = chunk->next;
        if (m_flag == 1) MemoryManager::RemoveChunkRange(chunk);
        MemoryManager::Free(chunk);
        chunk = next;
    }
    m_chunks = nullptr;
    m_freeList = nullptr;
    m_inUse.store(0, std::memory_order_relaxed);
    m_free.store(0, std::memory_order_relaxed);
}

bool CBucketBase::Contains(const void* element, size_t chunkAllocation) const
{
    const auto address = reinterpret_cast<uintptr_t>(element);
    for (const ChunkHeader* chunk = m_chunks; chunk; chunk = chunk->next) {
        const auto start = reinterpret_cast<uintptr_t>(chunk);
        // Testing the start first keeps the unsigned difference from wrapping for lower addresses.
        if (address >= start && address - start < chunkAllocation) return true;
    }
    return false;
}

void CBucketBase::CheckFreeList(size_t chunkAllocation)
{
    for (const FreeElement* element = m_freeList; element; element = element->next) {
        // Each node is tested before its link is followed, so a stray pointer is reported and not
        // read through.
        if (Contains(element, chunkAllocation)) continue;
        m_fault = true;
        g_ErrorConsole->Output("Pool of %zu-byte elements is corrupt: free element %p lies outside its chunks\n",
                               m_elementSize, static_cast<const void*>(element));
        std::abort();
    }
}
