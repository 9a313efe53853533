// Fuzz target: the byte buffer's element reads, every data type at every alignment and of every
// kind, over the input's bytes, with seeks between reads, peeks at input-chosen offsets, the
// raw byte and string helpers, the digests and the zlib inflation of the same bytes.
//
// Input: byte 0 picks the kind (its value modulo 5) and the alignment (the power of two given by
// bits 3 to 6, modulo 11), byte 1 is a signed seek step taken between reads, bytes 2 and 3 a peek
// offset; the rest is the buffer's content. One buffer per input, of at most 4 KiB: every
// alignment in one input made each input eleven times dearer and covered nothing the alignment
// byte does not reach.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/Buffer.h"

namespace {

// Enough reads to cross every buffer of a few kilobytes several times at any step.
constexpr int kReadsPerType = 64;

std::unique_ptr<Buffer_Standard> MakeBuffer(int32_t kind, int32_t alignment, const uint8_t* bytes, int32_t n)
{
    std::unique_ptr<Buffer_Standard> buffer;
    if (kind == BUFFER_FAST)
        buffer = std::make_unique<Buffer_Fast>(n, kind, alignment);
    else
        buffer = std::make_unique<Buffer_Standard>(n, kind, alignment);
    if (n > 0) std::memcpy(buffer->m_data, bytes, size_t(n));
    buffer->m_usedSize = n;
    return buffer;
}

void Discard(RValue* value)
{
    RValue_Free(value);
    RValue_MakeUndefined(value);
}

void ReadEverything(Buffer_Standard& buffer, int32_t seekStep, int32_t peekOffset)
{
    RValue value;
    RValue_MakeUndefined(&value);
    for (int dataType = 0; dataType <= BUFFER_TEXT + 1; ++dataType) {
        buffer.Seek(0, 0);
        for (int i = 0; i < kReadsPerType; ++i) {
            int status = buffer.Read(dataType, &value);
            Discard(&value);
            if (status < 0 && !buffer.IsWrap()) break;
            buffer.Seek(1, seekStep);
        }
        buffer.Peek(peekOffset, dataType, &value);
        Discard(&value);
        buffer.Peek(buffer.m_size - peekOffset, dataType, &value);
        Discard(&value);
    }
    buffer.Seek(0, 0);
    // A wrap buffer reads round for ever: the count bounds it.
    for (int i = 0; i < kReadsPerType; ++i) {
        char* text = buffer.ReadString();
        if (!text) break;
        MemoryManager::Free(text);
    }
    uint8_t scratch[64];
    buffer.Seek(2, peekOffset);
    buffer.ReadBytes(scratch, 1 + peekOffset % 8, 8);
    buffer.CRC32(&value, peekOffset, seekStep);
    Discard(&value);
    buffer.MD5(&value, -peekOffset, 2 * seekStep);
    Discard(&value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_setUp = [] {
        Fuzz_QuietConsoles();
        Buffer_SetDecompressLimit(1 << 20);
        return true;
    }();
    (void)s_setUp;
    if (size < 4 || size > (1 << 12) + 4) return 0;
    const auto kind = int32_t(data[0] % 5);
    const int32_t alignment = 1 << ((data[0] >> 3) % 11);
    const auto seekStep = int32_t(int8_t(data[1]));
    const auto peekOffset = int32_t(data[2] | data[3] << 8);
    const uint8_t* bytes = data + 4;
    const auto n = int32_t(size - 4);
    std::unique_ptr<Buffer_Standard> buffer = MakeBuffer(kind, alignment, bytes, n);
    ReadEverything(*buffer, seekStep, peekOffset);
    std::unique_ptr<Buffer_Standard> packed = MakeBuffer(kind, 1, bytes, n);
    int32_t inflatedSize;
    MemoryManager::Free(packed->Decompress(&inflatedSize));
    return 0;
}
