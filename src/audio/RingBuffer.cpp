/*
 * Moves bytes through a circular block by two indices, taken modulo the size: Read advances
 * m_read, Write advances m_write, and equal indices mean empty.
 */
#include "audio/RingBuffer.h"

#include <algorithm>
#include <cstring>

PTRingBuffer::PTRingBuffer(uint32_t size) : m_data(new uint8_t[std::max(size, 1u)]()), m_size(std::max(size, 1u))
{}

uint32_t PTRingBuffer::Available()
{
    MutexGuard guard(m_mutex);
    return (m_write + m_size - m_read) % m_size;
}

uint32_t PTRingBuffer::Read(void* destination, uint32_t n)
{
    MutexGuard guard(m_mutex);
    const uint32_t k = std::min((m_write + m_size - m_read) % m_size, n);
    const uint32_t first = std::min(k, m_size - m_read);
    auto* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, m_data.get() + m_read, first);
    std::memcpy(out + first, m_data.get(), k - first);
    m_read = (m_read + k) % m_size;
    return k;
}

uint32_t PTRingBuffer::Write(const void* source, uint32_t n)
{
    MutexGuard guard(m_mutex);
    // One byte stays unused, or a full ring would look empty. With size 8, read 2 and write 6,
    // room is 3: two bytes go to the end, one to the front, and write becomes 1.
    const uint32_t room = (m_read + m_size - m_write - 1) % m_size;
    const uint32_t k = std::min(room, n);
    if (k == 0) return 0;
    const uint32_t first = std::min(k, m_size - m_write);
    const auto* in = static_cast<const uint8_t*>(source);
    std::memcpy(m_data.get() + m_write, in, first);
    std::memcpy(m_data.get(), in + first, k - first);
    m_write = (m_write + k) % m_size;
    return k;
}
