// The whole-range operations of Buffer_Standard: files, encodings, digests, copy, fill,
// surface pixels and zlib streams.
//
// Ranges follow two rules (BufferInternal.h): the clamped range, and for the digests of a wrap
// buffer the cyclic range, which may run round the buffer several times. Digests and the file
// and zlib writers read the buffer's bytes in place; nothing is copied that zlib or the file
// layer can read directly.
#include "lib/Buffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Base64.h"
#include "core/CompiledServices.h"
#include "core/MD5.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "core/SHA1.h"
#include "lib/BufferDevice.h"
#include "lib/BufferInternal.h"
#include "lib/LoadSave.h"

namespace {

struct BlockFree {
    void operator()(void* block) const { MemoryManager::Free(block); }
};

// The range a digest covers: cyclic on a wrap buffer, clamped on the others, over the size.
BufferRange DigestRange(const Buffer_Standard& buffer, int32_t offset, int32_t size)
{
    if (buffer.m_size == 0) return {0, 0};
    return buffer.IsWrap() ? Buffer_CyclicRange(offset, size, buffer.m_size)
                           : Buffer_ClampedRange(offset, size, buffer.m_size);
}

// Hands the range to visit in pieces that stop at the end of the buffer and go on from byte 0.
template <class F>
void ForEachPiece(const Buffer_Standard& buffer, BufferRange range, F visit)
{
    int64_t pos = range.offset;
    int64_t left = range.size;
    while (left > 0) {
        int64_t piece = std::min(left, int64_t(buffer.m_size) - pos);
        visit(buffer.m_data + pos, piece);
        left -= piece;
        pos = (pos + piece) % buffer.m_size;
    }
}

void SetHexText(RValue* out, const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[2 * 20 + 1];
    for (size_t i = 0; i < n; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    text[2 * n] = 0;
    RValue_SetString(out, text);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

// ---- files ----

bool Buffer_Standard::Save(const char* fileName, int32_t offset, int32_t size)
{
    BufferRange range = Buffer_ClampedRange(offset, size, m_usedSize);
    return LoadSave_WriteSaveFile(fileName, range.size > 0 ? m_data + range.offset : nullptr, range.size);
}

bool Buffer_Standard::Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destOffset)
{
    if (!fileName || StartsWith(fileName, "http://") || StartsWith(fileName, "https://")) return false;
    int64_t length = 0;
    uint8_t* block = nullptr;
    if (LoadSave_SaveFileExists(fileName))
        block = LoadSave_ReadSaveFile(fileName, &length);
    else if (LoadSave_BundleFileExists(fileName))
        block = LoadSave_ReadBundleFile(fileName, &length);
    else
        return false;
    if (!block) return false;
    std::unique_ptr<uint8_t, BlockFree> owned(block);
    if (length <= 0) return true;
    // A destination that takes nothing (size 0, offset past the end) is not a failure of the load.
    CopyMemory(this, block, int32_t(length), sourceOffset, size, destOffset, m_kind == BUFFER_GROW, IsWrap(), false);
    return true;
}

// ---- encodings ----

void Buffer_Standard::Base64Encode(RValue* out, int32_t offset, int32_t size)
{
    if (!out) return;
    BufferRange range = Buffer_ClampedRange(offset, size, m_usedSize);
    if (range.size == 0) {
        RValue_SetString(out, "");
        return;
    }
    int64_t textSize = 4 * range.size / 3 + 4;
    if (textSize > INT32_MAX) return;
    std::unique_ptr<char, BlockFree> text(
        static_cast<char*>(MemoryManager::Alloc(size_t(textSize), __FILE__, __LINE__, false)));
    if (!text) return;
    base64_encode(m_data + range.offset, int(range.size), text.get(), int(textSize));
    RValue_SetString(out, text.get());
}

bool Buffer_Standard::Base64Decode(const char* text, int32_t destOffset, int32_t size)
{
    if (!text) return false;
    int length = base64_decoded_size(text);
    if (length < 1) return false;
    std::unique_ptr<uint8_t, BlockFree> bytes(
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(length), __FILE__, __LINE__, true)));
    if (!bytes) return false;
    base64_decode(text, bytes.get(), length, false);
    CopyMemory(this, bytes.get(), length, 0, size, destOffset, m_kind == BUFFER_GROW || m_size == 0, IsWrap(), false);
    return true;
}

// ---- digests ----

void Buffer_Standard::MD5(RValue* out, int32_t offset, int32_t size)
{
    if (!out || m_size == 0) return;
    MD5Context context;
    MD5_Init(&context);
    ForEachPiece(*this, DigestRange(*this, offset, size),
                 [&](const uint8_t* bytes, int64_t n) { MD5_Update(&context, bytes, uint32_t(n)); });
    MD5_Final(&context);
    SetHexText(out, context.digest, sizeof context.digest);
}

void Buffer_Standard::SHA1(RValue* out, int32_t offset, int32_t size)
{
    if (!out) return;
    SHA1Context context;
    SHA1_Init(&context);
    ForEachPiece(*this, DigestRange(*this, offset, size),
                 [&](const uint8_t* bytes, int64_t n) { SHA1_Update(&context, bytes, int32_t(n)); });
    if (!SHA1_Final(&context)) return;
    uint8_t digest[20];
    SHA1_Digest(&context, digest);
    SetHexText(out, digest, sizeof digest);
}

void Buffer_Standard::CRC32(RValue* out, int32_t offset, int32_t size)
{
    if (!out) return;
    // zlib's CRC-32 is complemented on the way in and out; the runner's value is the register
    // as it stands, so the chained result is complemented once at the end.
    uLong crc = crc32_z(0, Z_NULL, 0);
    ForEachPiece(*this, DigestRange(*this, offset, size),
                 [&](const uint8_t* bytes, int64_t n) { crc = crc32_z(crc, bytes, size_t(n)); });
    RValue_Free(out);
    RValue_MakeReal(out, double(~uint32_t(crc)));
}

// ---- copy and fill ----

void Buffer_Standard::Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset)
{
    auto* target = dynamic_cast<Buffer_Standard*>(dest);
    if (!target) return;
    const bool mayGrow = target->m_kind == BUFFER_GROW || target->m_size == 0;
    if (target != this) {
        CopyMemory(target, m_data, m_size, sourceOffset, size, destOffset, mayGrow, target->IsWrap(), IsWrap());
        return;
    }
    // Growing the destination would move the very bytes being copied: copy from a snapshot.
    if (m_size < 1) return;
    std::unique_ptr<uint8_t, BlockFree> snapshot(
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(m_size), __FILE__, __LINE__, false)));
    if (!snapshot) return;
    std::memcpy(snapshot.get(), m_data, size_t(m_size));
    CopyMemory(this, snapshot.get(), m_size, sourceOffset, size, destOffset, mayGrow, IsWrap(), IsWrap());
}

void Buffer_Standard::Fill(int32_t offset, int32_t size, int dataType, const RValue* value, int32_t stride,
                           bool zeroGaps)
{
    if (m_size == 0 || dataType < BUFFER_U8 || dataType > BUFFER_TEXT) return;
    BufferElement element;
    if (BufferElement_Encode(dataType, value, BufferEncodeRules::Fill, &element) != 0) return;
    // Positions are logical: position p is byte p mod size, which only a wrap buffer reaches.
    int64_t length = size < 0 ? m_size : size;
    int64_t start = offset;
    if (IsWrap()) {
        start = Buffer_Modulo(start, m_size);
    } else {
        if (start < 0 || start >= m_size) return;
        length = std::min(length, int64_t(m_size) - start);
    }
    const bool strideMode = stride > 0;
    const int64_t e = strideMode ? std::min<int64_t>(element.length, stride) : element.length;
    const int64_t end = start + length;
    const int64_t alignMask = m_alignment - 1;
    int64_t pos = start;
    int64_t elementStart = -1;
    bool isElement = e > 0 && e <= length && (strideMode || (start & alignMask) == 0);
    while (pos < end) {
        const int64_t physical = pos % m_size;
        int64_t laps;
        if (isElement) {
            Buffer_StoreCyclic(this, physical, element.bytes, e, &laps);
            elementStart = pos;
            pos += e;
        } else {
            int64_t gapEnd;
            if (!strideMode)
                gapEnd = (pos + alignMask) & ~alignMask;
            else
                gapEnd = (elementStart >= 0 ? elementStart : start) + stride;
            gapEnd = std::min(gapEnd, end);
            // The tail of a range that cannot hold a whole element is a gap to the end.
            if (e == 0 || gapEnd - start + e > length) gapEnd = end;
            if (zeroGaps)
                Buffer_StoreCyclic(this, physical, nullptr, gapEnd - pos, &laps);
            else
                RaiseUsedSize(std::min(physical + (gapEnd - pos), int64_t(m_size)));
            pos = gapEnd;
        }
        isElement = !isElement;
    }
}

// ---- surfaces ----

void Buffer_Standard::GetSurface(int32_t surface)
{
    int32_t width, height;
    const BufferDeviceHooks& hooks = Buffer_DeviceHooks();
    if (!BufferDevice_SurfaceSize(surface, &width, &height) || !hooks.readSurfacePixels) return;
    const int64_t rowBytes = int64_t(width) * 4;
    if (rowBytes * height > INT32_MAX) return;
    std::unique_ptr<uint8_t, BlockFree> pixels(hooks.readSurfacePixels(surface, width, height));
    if (!pixels) return;
    // A row that does not fit ends the copy: the rows after it are dropped too.
    for (int32_t row = 0; row < height; ++row)
        if (WriteArray(BUFFER_U8, pixels.get() + row * rowBytes, int32_t(rowBytes)) != 0) break;
}

int Buffer_Standard::SetSurface(int32_t surface, int32_t offset)
{
    int32_t width, height;
    const BufferDeviceHooks& hooks = Buffer_DeviceHooks();
    if (!BufferDevice_SurfaceSize(surface, &width, &height) || !hooks.writeSurfacePixels || offset < 0) return -1;
    if (int64_t(offset) + int64_t(width) * height * 4 > m_size) return -1;
    hooks.writeSurfacePixels(surface, m_data + offset, width, height);
    return 0;
}

// ---- zlib streams ----

uint8_t* Buffer_Standard::Compress(int32_t offset, int32_t size, int32_t* sizeOut)
{
    *sizeOut = 0;
    BufferRange range = Buffer_ClampedRange(offset, size, m_usedSize);
    if (range.size == 0) return nullptr;
    uLong capacity = std::max<uLong>(uLong(range.size + range.size / 100 + 12), compressBound(uLong(range.size)));
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
    if (!block) return nullptr;
    uLongf compressed = capacity;
    if (compress(block, &compressed, m_data + range.offset, uLong(range.size)) != Z_OK || compressed > INT32_MAX) {
        MemoryManager::Free(block);
        return nullptr;
    }
    auto* shrunk = static_cast<uint8_t*>(MemoryManager::ReAlloc(block, compressed, __FILE__, __LINE__, false));
    *sizeOut = int32_t(compressed);
    return shrunk ? shrunk : block;
}

uint8_t* Buffer_Standard::Decompress(int32_t* sizeOut)
{
    *sizeOut = 0;
    if (!m_data || m_usedSize < 1) return nullptr;
    z_stream stream = {};
    int status = inflateInit(&stream);
    if (status != Z_OK) {
        DebugConsole_Printf("inflateInit failed with error:%d\n", status);
        return nullptr;
    }
    // The output grows by at least a step, and by its own size once that is larger, so a large
    // result is not copied over and over as it grows.
    const int64_t limit = Buffer_DecompressLimit();
    const int64_t step = std::max<int64_t>(2 * int64_t(m_usedSize), 8192);
    int64_t capacity = std::min(step, limit);
    std::unique_ptr<uint8_t, BlockFree> out(
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(capacity), __FILE__, __LINE__, false)));
    stream.next_in = m_data;
    stream.avail_in = uInt(m_usedSize);
    while (out) {
        stream.next_out = out.get() + stream.total_out;
        stream.avail_out = uInt(capacity - int64_t(stream.total_out));
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) {
            DebugConsole_Printf("inflate failed with error:%d %s\n", status, stream.msg ? stream.msg : "");
            break;
        }
        if (stream.avail_out != 0) continue;
        if (capacity >= limit) {
            DebugConsole_Printf("inflate failed: output larger than %lld bytes\n", static_cast<long long>(limit));
            status = Z_BUF_ERROR;
            break;
        }
        capacity = std::min(capacity + std::max(step, capacity), limit);
        auto* grown = static_cast<uint8_t*>(
            MemoryManager::ReAlloc(out.get(), size_t(capacity), __FILE__, __LINE__, false));
        if (!grown) {
            status = Z_MEM_ERROR; // reported by the allocator; out still holds the old block
            break;
        }
        out.release();
        out.reset(grown);
    }
    const auto produced = int32_t(stream.total_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || !out) return nullptr;
    *sizeOut = produced;
    return out.release();
}
