#include "core/PoolDepot.h"

#include <algorithm>
#include <bit>
#include <new>

#include "core/Assert.h"

namespace {

constexpr uint32_t kWordBits = 64;

} // namespace

PoolDepot::PoolDepot(size_t elementBytes) : m_elementBytes(elementBytes)
{
    TWL_ASSERT(std::has_single_bit(elementBytes), "pool elements are a power of two in size");
}

int64_t PoolDepot::Find(uintptr_t address)
{
    if (m_last < m_chunks.size() && address >= m_chunks[m_last].start && address <= m_chunks[m_last].end)
        return int64_t(m_last);
    // The last chunk that does not start above the address.
    const size_t after = After(address);
    if (after == 0) return -1;
    const size_t index = after - 1;
    if (address > m_chunks[index].end) return -1;
    m_last = index;
    return int64_t(index);
}

size_t PoolDepot::After(uintptr_t address) const
{
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), address,
                                        [](uintptr_t value, const Chunk& chunk) { return value < chunk.start; });
    return size_t(after - m_chunks.begin());
}

int64_t PoolDepot::AddChunk(const ChunkRange& range)
{
    // Elements are aligned to their size inside the allocation: the bits count from the aligned
    // address at or below its start, so the chunk's layout (its header) need not be known here.
    Chunk chunk;
    chunk.start = range.start;
    chunk.end = range.end;
    chunk.base = range.start & ~uintptr_t(m_elementBytes - 1);
    const size_t elements = (chunk.end - chunk.base) / m_elementBytes + 1;
    try {
        chunk.bits.assign((elements + kWordBits - 1) / kWordBits, 0);
        chunk.words.assign((chunk.bits.size() + kWordBits - 1) / kWordBits, 0);
        const size_t index = After(chunk.start);
        TWL_ASSERT(index == 0 || m_chunks[index - 1].end < chunk.start, "chunks do not overlap");
        TWL_ASSERT(index == m_chunks.size() || chunk.end < m_chunks[index].start, "chunks do not overlap");
        m_occupied.resize((m_chunks.size() + 1 + kWordBits - 1) / kWordBits, 0);
        m_chunks.insert(m_chunks.begin() + ptrdiff_t(index), std::move(chunk));
        // Chunks are met a few hundred times in a run: the summary is rebuilt rather than shifted.
        std::fill(m_occupied.begin(), m_occupied.end(), 0);
        for (size_t i = 0; i < m_chunks.size(); ++i)
            if (m_chunks[i].free > 0) m_occupied[i / kWordBits] |= uint64_t(1) << (i % kWordBits);
        m_last = index;
        return int64_t(index);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void PoolDepot::SetOccupied(size_t chunk, bool occupied)
{
    const uint64_t bit = uint64_t(1) << (chunk % kWordBits);
    if (occupied)
        m_occupied[chunk / kWordBits] |= bit;
    else
        m_occupied[chunk / kWordBits] &= ~bit;
}

void PoolDepot::PutAt(size_t index, uintptr_t address)
{
    Chunk& chunk = m_chunks[index];
    const size_t element = (address - chunk.base) / m_elementBytes;
    const size_t word = element / kWordBits;
    const uint64_t bit = uint64_t(1) << (element % kWordBits);
    // An element given back twice is in the depot once, so it is never handed out twice.
    if (chunk.bits[word] & bit) return;
    if (chunk.bits[word] == 0) chunk.words[word / kWordBits] |= uint64_t(1) << (word % kWordBits);
    chunk.bits[word] |= bit;
    if (chunk.free++ == 0) SetOccupied(index, true);
    ++m_count;
}

int32_t PoolDepot::Take(void** out, int32_t count)
{
    int32_t taken = 0;
    for (size_t summary = 0; summary < m_occupied.size() && taken < count; ++summary) {
        while (m_occupied[summary] != 0 && taken < count) {
            const size_t index = summary * kWordBits + size_t(std::countr_zero(m_occupied[summary]));
            Chunk& chunk = m_chunks[index];
            // The words that hold elements are found through their own bits: a chunk that holds a
            // few elements far apart is not read word by word.
            for (size_t group = 0; group < chunk.words.size() && taken < count; ++group) {
                while (chunk.words[group] != 0 && taken < count) {
                    const size_t word = group * kWordBits + size_t(std::countr_zero(chunk.words[group]));
                    uint64_t& bits = chunk.bits[word];
                    while (bits != 0 && taken < count) {
                        const auto bit = size_t(std::countr_zero(bits));
                        bits &= bits - 1;
                        out[taken++] = reinterpret_cast<void*>(chunk.base + (word * kWordBits + bit) * m_elementBytes);
                        --chunk.free;
                        --m_count;
                    }
                    if (bits == 0) chunk.words[group] &= chunk.words[group] - 1;
                }
            }
            if (chunk.free == 0) SetOccupied(index, false);
        }
    }
    return taken;
}
