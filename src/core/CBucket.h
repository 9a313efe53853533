#pragma once
// CBucket: pools of fixed-size elements carved out of large chunks.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Assert.h"

// Invariants: every element on a pool's free list lies inside one of that pool's chunks, and
// its first 8 bytes hold the link to the next free element. Elements are aligned to their own
// size, so an element also satisfies any smaller power-of-two alignment.
//
// Flag 1 pools belong to the memory manager: their chunks are entered in its chunk table, and
// the manager has already established ownership before it hands an element back. Flag 0 pools
// are used directly by their owners, without a lock, and check ownership themselves.
class CBucketBase {
public:
    CBucketBase(const CBucketBase&) = delete;
    CBucketBase& operator=(const CBucketBase&) = delete;

    // Releases every chunk and empties the pool; returns 0.
    virtual int Reset() = 0;
    // Stops the program when a free element lies outside the pool's chunks.
    virtual void Check() = 0;
    virtual size_t GetElementSize() const = 0;
    // Flag 0 pools refuse (false) an element that lies in none of their chunks.
    virtual bool Free(void* element) = 0;
    virtual ~CBucketBase();

    // The same as GetElementSize, without the virtual call (the allocator's free path).
    size_t ElementBytes() const { return m_elementSize; }
    uint32_t InUseCount() const { return m_inUse.load(std::memory_order_relaxed); }
    uint32_t FreeCount() const { return m_free.load(std::memory_order_relaxed); }
    int64_t FreeBytes() const { return int64_t(FreeCount()) * int64_t(m_elementSize); }
    bool HasFault() const { return m_fault; }

    // The pool that carved a chunk, read from the chunk's header.
    static CBucketBase* OwnerOfChunk(const void* chunk);
    // Free bytes summed over every live Flag 0 pool, for the memory statistics.
    static int64_t Flag0FreeBytes();

protected:
    CBucketBase(size_t elementSize, int flag);

    // Shared bodies of the template; the geometry is passed in so one copy serves every size.
    bool AddChunk(size_t chunkBytes);
    void ReleaseChunks();
    bool Contains(const void* element, size_t chunkAllocation) const;
    void CheckFreeList(size_t chunkAllocation);

    void* Pop();
    void Push(void* element);

    struct ChunkHeader {
        ChunkHeader* next;
        CBucketBase* owner;
    };
    struct FreeElement {
        FreeElement* next;
    };

    ChunkHeader* m_chunks = nullptr;
    FreeElement* m_freeList = nullptr;
    // Atomic only so that the statistics may read them from another thread; each pool is
    // written by one thread at a time (the manager's lock or the owner's thread).
    std::atomic<uint32_t> m_inUse{0};
    std::atomic<uint32_t> m_free{0};

private:
    size_t m_elementSize;
    int m_flag;
    bool m_fault = false;
};

template <size_t ElementSize, size_t ChunkBytes, int Flag>
class CBucket final : public CBucketBase {
    static_assert(std::has_single_bit(ElementSize) && ElementSize >= sizeof(void*));
    static_assert(ChunkBytes / ElementSize >= 2, "a chunk must hold at least one element");
    static_assert(Flag == 0 || Flag == 1);

public:
    // The header takes 16 bytes and aligning the first element wastes less than one element.
    static constexpr size_t kChunkAllocation = ChunkBytes + 16 + ElementSize;
    static constexpr uint32_t kElementsPerChunk = uint32_t(ChunkBytes / ElementSize - 1);
    // A manager pool's chunk must be a heap block: one carved from another pool would lie
    // inside that pool's range in the chunk table.
    static_assert(Flag == 0 || (kChunkAllocation > 512 && kChunkAllocation != 16384));

    CBucket() : CBucketBase(ElementSize, Flag) {}
    ~CBucket() override { ReleaseChunks(); }

    int Reset() override
    {
        ReleaseChunks();
        return 0;
    }
    void Check() override { CheckFreeList(kChunkAllocation); }
    size_t GetElementSize() const override { return ElementSize; }
    bool Free(void* element) override;

    // Null only when a new chunk cannot be had.
    void* Alloc(bool clear);
};

// ---------------------------------------------------------------------------------------------

inline void* CBucketBase::Pop()
{
    FreeElement* element = m_freeList;
    TWL_ASSERT(element != nullptr, "a pool pops only when its free list has an element");
    m_freeList = element->next;
    m_inUse.store(m_inUse.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_free.store(m_free.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return element;
}

inline void CBucketBase::Push(void* element)
{
    auto* node = static_cast<FreeElement*>(element);
    node->next = m_freeList;
    m_freeList = node;
    m_inUse.store(m_inUse.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    m_free.store(m_free.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

template <size_t ElementSize, size_t ChunkBytes, int Flag>
bool CBucket<ElementSize, ChunkBytes, Flag>::Free(void* element)
{
    if constexpr (Flag == 0) {
        if (!Contains(element, kChunkAllocation)) return false;
    }
    Push(element);
    return true;
}

template <size_t ElementSize, size_t ChunkBytes, int Flag>
void* CBucket<ElementSize, ChunkBytes, Flag>::Alloc(bool clear)
{
    if (!m_freeList && !AddChunk(ChunkBytes)) return nullptr;
    void* element = Pop();
    if (clear) std::memset(element, 0, ElementSize);
    return element;
}
