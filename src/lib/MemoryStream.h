#pragma once
// CStream: a growable memory stream of little-endian integers, doubles and length-prefixed
// texts, convertible to and from hexadecimal text; and the zlib inflation of streams.
//
// A stream has one size, the capacity of its block: writes grow the block (to twice its size,
// or what they need), and the bytes written so far end at the position. Readers work against
// the size, the hexadecimal writer against the position. Streams raise no errors: reads past
// the end give 0, 0.0, no text or fewer bytes; a position below 0 (Seek sets any position)
// reads and writes nothing. A borrowed block belongs to someone else: it is never freed or
// reallocated, and a write that must grow it moves the bytes to a block of the stream's own.
//
// Every block handed out through a text out-parameter comes from MemoryManager::Alloc and
// belongs to the caller.

#include <cstdint>

class CStream {
public:
    // A block of size bytes when size > 0, else none; position 0, not borrowed.
    explicit CStream(int64_t size = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Frees the block unless borrowed; no block, size 0.
    void FreeData();
    // The size's low 32 bits.
    int32_t GetSize() const { return int32_t(m_size); }
    // origin 0 sets the position, 1 adds to it, 2 sets it to size + offset; no limits are
    // applied. Returns the new position.
    int64_t Seek(int64_t offset, int origin);

    int64_t Read(void* dest, int64_t n);
    int64_t Write(const void* source, int64_t n);

    int32_t ReadInteger();
    int64_t ReadLong();
    double ReadReal();
    void WriteInteger(int32_t value);
    void WriteLong(int64_t value);
    void WriteReal(double value);

    // A u32 byte count, then the bytes; *text becomes a zero-terminated copy, or null for a
    // count of 0. A text cut short by the end of the stream is shorter than its count.
    void ReadString(char** text);
    // A null text is written as the count 0; no terminator is written.
    void WriteString(const char* text);

    // The stream becomes the bytes of the leading pairs of hexadecimal digits (either case);
    // the first pair holding anything else ends them. An empty text changes nothing.
    void FromHexString(const char* text);
    // Two upper-case digits for each byte before the position; null when the position is 0.
    void ToHexString(char** text);

    bool m_borrowed = false;
    int64_t m_size = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;

private:
    // Room for n bytes at the position, growing the block; false when there is none.
    bool Reserve(int64_t n);
    // The bytes available at the position for a value of n bytes (fewer at the end), or 0.
    int64_t Available(int64_t n) const;
};

// A new stream (position 0) of the inflated zlib data at the source's position, which is
// either length-prefixed (u32) or, for a length of 0, the whole source; null for corrupt or
// truncated data, or a length beyond the end of the source.
CStream* ZDecompressStream(CStream* source);
// Inflates zlib data from the source's position, appending at the destination's position:
// 0, or a negative zlib-style code (-3 for data that ends early, -4 for output beyond
// Buffer_DecompressLimit()).
int ZInflateStream(CStream* source, CStream* dest);

// zlib's allocator pair: zero-filled blocks through the memory manager. A block that cannot
// be had gives null to zlib, never an exception through its frames.
void* CStream_ZAlloc(void* opaque, unsigned count, unsigned size);
void CStream_ZFree(void* opaque, void* block);
