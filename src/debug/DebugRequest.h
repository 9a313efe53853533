#pragma once
// DebugRequest: the bounded reader of one debugger request. Every field is read against the
// bytes left; the first read that would run past the end fails, and every read after it fails too,
// so a command stops where its request ran out and answers as far as it had written. Counts are
// checked against the bytes left before anything is allocated for them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Requests start with four words: magic, header mark, total size, command.
constexpr size_t kDebugRequestHeaderSize = 16;

class DebugRequest {
public:
    DebugRequest(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size)
    {
        m_at = size >= kDebugRequestHeaderSize ? kDebugRequestHeaderSize : size;
        m_failed = size < kDebugRequestHeaderSize;
    }

    bool Failed() const { return m_failed; }
    size_t Left() const { return m_failed ? 0 : m_size - m_at; }

    bool U32(uint32_t* value) { return Fixed(value); }
    bool S32(int32_t* value) { return Fixed(value); }
    bool U64(uint64_t* value) { return Fixed(value); }
    bool F64(double* value) { return Fixed(value); }

    // A count of items of at least itemBytes each: fails when that many cannot be left.
    bool Count(uint32_t* count, size_t itemBytes)
    {
        if (!U32(count)) return false;
        if (itemBytes > 0 && uint64_t(*count) * itemBytes > Left()) return Fail();
        return true;
    }
    // u32 byte count n (the text and its zero), then the n bytes; the text up to its first zero.
    bool Text(std::string* text)
    {
        uint32_t n = 0;
        if (!U32(&n) || n > Left()) return Fail();
        const char* start = reinterpret_cast<const char*>(m_bytes + m_at);
        text->assign(start, strnlen(start, n));
        m_at += n;
        return true;
    }
    // n raw bytes into a new block (null for n = 0).
    bool Bytes(uint32_t n, std::unique_ptr<uint8_t[]>* bytes)
    {
        if (n > Left()) return Fail();
        bytes->reset();
        if (n > 0) {
            *bytes = std::make_unique<uint8_t[]>(n);
            std::memcpy(bytes->get(), m_bytes + m_at, n);
        }
        m_at += n;
        return true;
    }

private:
    template <class T>
    bool Fixed(T* value)
    {
        if (sizeof(T) > Left()) return Fail();
        std::memcpy(value, m_bytes + m_at, sizeof(T)); // little-endian host
        m_at += sizeof(T);
        return true;
    }
    bool Fail()
    {
        m_failed = true;
        return false;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at;
    bool m_failed;
};
