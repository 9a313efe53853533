/*
 * Moves bytes between a position in one memory block and the caller, converts that block to and
 * from hexadecimal text, and inflates zlib data from one stream into another. Writes pass through
 * Reserve, which may replace the block, while reads pass through Available, which cuts the request
 * at the block's end; both refuse a negative position. Decompression wraps the compressed bytes in
 * a temporary stream, and ZInflateStream feeds them through zlib piece by piece into a result
 * stream. Pointers taken from m_data do not survive a write that grows the block.
 */
#include "lib/MemoryStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "lib/Buffer.h"

namespace {

constexpr int64_t kInflateChunk = 16384;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copies the bytes that are left over a zeroed value, so a cut value keeps its low bytes: with
// only 34 12 left, a four-byte read gives 0x1234.
template <class T>
T ReadValue(CStream* stream, int64_t available)
{
    T value = 0;
    if (available > 0) {
        std::memcpy(&value, stream->m_data + stream->m_position, size_t(available));
        stream->m_position += available;
    }
    return value;
}

} // namespace

CStream::CStream(int64_t size)
{
    if (size <= 0) return;
    m_data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
    // The size is set only when there is a block, so a failed allocation leaves an empty stream
    // instead of a size without memory.
    if (m_data) m_size = size;
}

CStream::~CStream()
{
    FreeData();
}

void CStream::FreeData()
{
    if (!m_borrowed) MemoryManager::Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

int64_t CStream::Seek(int64_t offset, int origin)
{
    switch (origin) {
    case 0:
        m_position = offset;
        break;
    case 1:
        m_position += offset;
        break;
    case 2:
        m_position = m_size + offset;
        break;
    default:
        break;
    }
    return m_position;
}

// Sizes the block without moving the position. With size 10, position 8 and n 5, two bytes are
// free, so the new size is max(20, 13) = 20; an empty stream asked for 4 gets exactly 4.
bool CStream::Reserve(int64_t n)
{
    if (m_position < 0) return false;
    if (m_size - m_position >= n) return true;
    int64_t newSize = std::max(2 * m_size, m_position + n);
    // A borrowed block must not reach ReAlloc, so its bytes are copied and the stream owns its
    // block from here on.
    if (m_borrowed) {
        auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(newSize), __FILE__, __LINE__, true));
        if (!block) return false;
        if (m_size > 0) std::memcpy(block, m_data, size_t(m_size));
        m_data = block;
        m_borrowed = false;
    } else {
        auto* block = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, size_t(newSize), __FILE__, __LINE__, true));
        // m_data is replaced only after this check, so a failed growth keeps the old block and
        // size.
        if (!block) return false;
        m_data = block;
    }
    m_size = newSize;
    return true;
}

int64_t CStream::Available(int64_t n) const
{
    if (m_position < 0 || m_position >= m_size) return 0;
    return std::min(n, m_size - m_position);
}

int64_t CStream::Write(const void* source, int64_t n)
{
    if (!source || n < 1 || !Reserve(n)) return 0;
    std::memcpy(m_data + m_position, source, size_t(n));
    m_position += n;
    return n;
}

int64_t CStream::Read(void* dest, int64_t n)
{
    if (!dest) return 0;
    n = Available(n);
    if (n < 1) return 0;
    std::memcpy(dest, m_data + m_position, size_t(n));
    m_position += n;
    return n;
}

int32_t CStream::ReadInteger()
{
    return ReadValue<int32_t>(this, Available(4));
}

int64_t CStream::ReadLong()
{
    return ReadValue<int64_t>(this, Available(8));
}

double CStream::ReadReal()
{
    // A double cut short by the end has no sensible value; it reads as 0.0.
    if (Available(8) < 8) {
        // The leftover bytes are still consumed, which leaves the position at the end.
        m_position += Available(8);
        return 0.0;
    }
    return ReadValue<double>(this, 8);
}

void CStream::WriteInteger(int32_t value)
{
    Write(&value, sizeof value);
}

void CStream::WriteLong(int64_t value)
{
    Write(&value, sizeof value);
}

void CStream::WriteReal(double value)
{
    Write(&value, sizeof value);
}

void CStream::ReadString(char** text)
{
    *text = nullptr;
    auto count = uint32_t(ReadInteger());
    if (count == 0) return;
    // The copy is bounded by what the stream holds, however large the count claims to be.
    int64_t n = Available(count);
    // The extra byte is the terminator; it is not written explicitly but comes from the
    // zero-filled block.
    auto* copy = static_cast<char*>(MemoryManager::Alloc(size_t(n) + 1, __FILE__, __LINE__, true));
    if (!copy) return;
    if (n > 0) std::memcpy(copy, m_data + m_position, size_t(n));
    m_position += n;
    *text = copy;
}

void CStream::WriteString(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    // Room for the count is secured first, so a text is not written without its prefix when the
    // block cannot grow.
    if (!Reserve(4)) return;
    WriteInteger(int32_t(uint32_t(length)));
    Write(text, int64_t(length));
}

void CStream::FromHexString(const char* text)
{
    if (!text || !*text) return;
    // The second digit is looked at only when the first is valid, so the scan stops at the
    // terminator. "1A2" gives one pair.
    int64_t pairs = 0;
    while (HexDigit(text[2 * pairs]) >= 0 && HexDigit(text[2 * pairs + 1]) >= 0) ++pairs;
    // The borrowed block is let go here so that ReAlloc starts from null and leaves the owner's
    // memory alone.
    if (m_borrowed) {
        m_data = nullptr;
        m_borrowed = false;
    }
    auto* block = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, size_t(pairs), __FILE__, __LINE__, false));
    if (pairs > 0 && !block) return; // reported by the allocator; the stream is unchanged
    m_data = block;
    m_size = pairs;
    m_position = 0;
    for (int64_t i = 0; i < pairs; ++i) m_data[i] = uint8_t(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
}

void CStream::ToHexString(char** text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    *text = nullptr;
    // Only bytes the block holds: a position sought past the end adds nothing.
    int64_t n = std::min(m_position, m_size);
    if (m_position < 1) return;
    auto* hex = static_cast<char*>(MemoryManager::Alloc(size_t(2 * n + 1), __FILE__, __LINE__, false));
    if (!hex) return;
    for (int64_t i = 0; i < n; ++i) {
        // The high four bits come first: 0x3C becomes '3' then 'C'.
        hex[2 * i] = kDigits[m_data[i] >> 4];
        hex[2 * i + 1] = kDigits[m_data[i] & 15];
    }
    hex[2 * n] = 0;
    *text = hex;
}

void* CStream_ZAlloc(void*, unsigned count, unsigned size)
{
    // Both the scope and the catch are needed: zlib is C code and expects a failed allocation as
    // null, which it turns into its own memory error.
    ErrorSuppressionScope quiet;
    try {
        return MemoryManager::Alloc(size_t(count) * size, __FILE__, __LINE__, true);
    } catch (...) {
        return Z_NULL;
    }
}

void CStream_ZFree(void*, void* block)
{
    MemoryManager::Free(block);
}

int ZInflateStream(CStream* source, CStream* dest)
{
    z_stream stream = {};
    stream.zalloc = CStream_ZAlloc;
    stream.zfree = CStream_ZFree;
    int status = inflateInit(&stream);
    if (status != Z_OK) return status;
    uint8_t output[kInflateChunk];
    int64_t produced = 0;
    int result = Z_DATA_ERROR; // the input ran out before the stream's end
    for (;;) {
        int64_t chunk = std::min(kInflateChunk, std::max<int64_t>(source->m_size - source->m_position, 0));
        if (chunk == 0 || source->m_position < 0) break;
        stream.next_in = source->m_data + source->m_position;
        stream.avail_in = uInt(chunk);
        // The whole piece counts as consumed before it is inflated, so the source may end up past
        // the end of the zlib data.
        source->m_position += chunk;
        // A full output buffer may mean that zlib holds more, so the same input is continued until
        // a call leaves space. If the output ended exactly at the buffer's edge, the extra call
        // yields no bytes and the loop ends.
        do {
            stream.next_out = output;
            stream.avail_out = uInt(kInflateChunk);
            status = inflate(&stream, Z_NO_FLUSH);
            // No preset dictionary is supplied, so data that asks for one is reported as corrupt.
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&stream);
                return status;
            }
            int64_t have = kInflateChunk - int64_t(stream.avail_out);
            produced += have;
            // Checked before the write, so output beyond the limit does not reach the destination.
            if (produced > Buffer_DecompressLimit()) {
                inflateEnd(&stream);
                return Z_MEM_ERROR;
            }
            if (have > 0 && dest->Write(output, have) != have) {
                inflateEnd(&stream);
                return -1;
            }
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
        if (status == Z_STREAM_END) {
            result = Z_OK;
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

CStream* ZDecompressStream(CStream* source)
{
    auto result = std::make_unique<CStream>(0);
    CStream temporary(0);
    // Marked as borrowed so that the destructor leaves the source's block alone on every return
    // path.
    temporary.m_borrowed = true;
    uint32_t length = 0;
    if (source->m_position >= 0 && source->m_position < source->m_size) length = uint32_t(source->ReadInteger());
    DebugConsole_Printf("ZDecompressStream %d\n", int32_t(length));
    if (length != 0) {
        if (int64_t(length) > source->m_size - source->m_position) return nullptr;
        temporary.m_data = source->m_data + source->m_position;
        temporary.m_size = length;
        source->m_position += length;
    } else {
        // Also reached when the position is outside the source, since the length then stays 0.
        // Inflation starts at byte 0, and the temporary owns a copy that its destructor frees.
        source->m_position = 0;
        temporary.m_borrowed = false;
        if (source->m_size > 0) {
            temporary.Write(source->m_data, source->m_size);
            temporary.m_position = 0;
        }
        source->m_position = source->m_size;
    }
    if (ZInflateStream(&temporary, result.get()) != 0) return nullptr;
    DebugConsole_Printf("Done ZDecompressStream\n");
    // Inflation leaves the position after the last byte written; the caller reads from the start.
    result->m_position = 0;
    return result.release();
}
