#pragma once
// PoolDepot: the free elements of one memory-manager pool that the threads' caches gave back,
// handed out again lowest address first.
//
// Invariants:
// - Every chunk the depot knows is the range [start, end] of a pool chunk's allocation, and the
//   chunks are kept in ascending address order without overlap. Its elements are counted from
//   base, the element-aligned address at or below start (which may lie inside the chunk before).
// - An element is in the depot exactly when its bit in its chunk's bitmap is set; free counts
//   the bits of a chunk, and a chunk's bit in the summary is set exactly when free > 0.
// - A chunk's word summary has a bit set exactly for each of its bitmap's words that is not 0.
// Not thread-safe: the memory manager holds its lock around every call.
//
// Why an order at all: a plain list handed elements back in the order they had come in, which
// follows the order the collector freed them, so a game that makes and drops objects for an hour
// had each new object's members scattered over ever more pages, and its frame got slower with its
// age (a state machine's step at 10,000 machines: 1.7 us at first, 4.5 us after five generations
// of reuse, with no more work done). Reused lowest first, memory freed together is handed out
// again as a fresh chunk is, one ascending run, and objects made together land together.

#include <cstddef>
#include <cstdint>
#include <vector>

class PoolDepot {
public:
    explicit PoolDepot(size_t elementBytes);

    // Where a chunk lies: the first and the last byte of its allocation.
    struct ChunkRange {
        uintptr_t start = 0;
        uintptr_t end = 0;
    };

    // Puts an element in. A chunk the depot has not met yet is asked of chunkOf (a ChunkRange for
    // the element, start 0 when it belongs to no chunk of the pool). False, with the element not
    // taken, when the chunk is unknown or its record cannot be made.
    template <class ChunkOf>
    bool Put(void* element, ChunkOf&& chunkOf);
    // Takes up to count elements, lowest address first, into out; returns how many.
    int32_t Take(void** out, int32_t count);

    int64_t Count() const { return m_count; }
    size_t ChunkCount() const { return m_chunks.size(); }

private:
    struct Chunk {
        uintptr_t start = 0;
        uintptr_t end = 0; // the last byte
        uintptr_t base = 0;
        uint32_t free = 0;
        std::vector<uint64_t> bits;  // a bit per element
        std::vector<uint64_t> words; // a bit per word of bits that is not 0
    };

    // The index of the chunk holding address, or -1.
    int64_t Find(uintptr_t address);
    // The index of the first chunk that starts above address.
    size_t After(uintptr_t address) const;
    // Records a new chunk; its index, or -1 when no memory could be had.
    int64_t AddChunk(const ChunkRange& range);
    void SetOccupied(size_t chunk, bool occupied);
    void PutAt(size_t chunk, uintptr_t address);

    size_t m_elementBytes;
    int64_t m_count = 0;
    size_t m_last = 0; // the chunk the last put went to: puts come in runs from one chunk
    std::vector<Chunk> m_chunks;
    std::vector<uint64_t> m_occupied; // a bit per chunk with free elements
};

template <class ChunkOf>
bool PoolDepot::Put(void* element, ChunkOf&& chunkOf)
{
    const auto address = reinterpret_cast<uintptr_t>(element);
    int64_t chunk = Find(address);
    if (chunk < 0) {
        const ChunkRange range = chunkOf(element);
        if (range.start == 0 || address < range.start || address > range.end) return false;
        chunk = AddChunk(range);
        if (chunk < 0) return false;
    }
    PutAt(size_t(chunk), address);
    return true;
}
