#pragma once
// PTRingBuffer: a byte ring between the capture thread (the writer) and the game thread (the
// reader). It holds at most size - 1 bytes; a full ring drops what does not fit, and a reader
// never blocks. Every operation takes the ring's mutex.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Mutex.h"

class PTRingBuffer {
public:
    explicit PTRingBuffer(uint32_t size);
    PTRingBuffer(const PTRingBuffer&) = delete;
    PTRingBuffer& operator=(const PTRingBuffer&) = delete;

    // Bytes waiting to be read.
    uint32_t Available();
    // Copies up to n waiting bytes out; the count copied.
    uint32_t Read(void* destination, uint32_t n);
    // Copies as many of the n bytes as there is room for; the count copied.
    uint32_t Write(const void* source, uint32_t n);
    uint32_t Size() const { return m_size; }

private:
    Mutex m_mutex{"PTRingBufferMutex"};
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
};
