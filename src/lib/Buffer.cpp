/*
 * Stores typed values in a byte block through a cursor, with kinds that keep a fixed size, grow,
 * or continue at the start when they reach the end. Writes turn a script value into a
 * BufferElement and then place its bytes; reads decode bytes back into a value, and both move the
 * cursor. Alignment, the wrap phase and the used size are shared state that these steps must
 * update together. Resize replaces the block, so pointers into it have to be fetched again
 * afterwards. The span copies work on explicit offsets and leave the cursor where it was, and
 * Buffer_Fast narrows the element operations to unsigned bytes.
 */
#include "lib/Buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/BufferInternal.h"

// Sizes, offsets and the cursor are signed 32-bit, as scripts see them, but a script can seek
// the cursor anywhere up to 2^31 - 1. Every sum of a cursor or offset with a length is
// therefore formed in 64 bits and compared against the size before any byte moves, and grown
// sizes are held to BUFFER_MAX_SIZE; a wrap buffer's laps round the end are counted with
// division rather than by subtracting the size in a loop, which would never end for a size
// of 0 and take seconds for a size of 1.
//
// Element bytes are stored as the host lays them out: the runner only targets little-endian
// machines, which the static_assert below holds it to.

static_assert(std::endian::native == std::endian::little, "buffers store values little-endian");

namespace {

// The mask only works for powers of two, which Buffer_AlignmentFor guarantees. With alignment 16,
// address 0x1005 becomes 0x1010; an address that is already aligned stays put.
uint8_t* AlignPointer(uint8_t* block, int32_t alignment)
{
    auto address = reinterpret_cast<uintptr_t>(block);
    auto mask = uintptr_t(alignment) - 1;
    return reinterpret_cast<uint8_t*>((address + mask) & ~mask);
}

int32_t ClampSize(int32_t size)
{
    return std::clamp(size, 0, BUFFER_MAX_SIZE);
}

// memcpy and memmove must not see a null pointer even for no bytes, and an empty buffer may
// have no block at all.
void MoveBytes(uint8_t* dest, const uint8_t* source, int64_t n)
{
    if (n > 0) std::memmove(dest, source, size_t(n));
}

// The type of the argument decides how many bytes are stored, so the casts at the call sites in
// BufferElement_Encode are part of the data format, not decoration.
template <class T>
void StoreValue(BufferElement* element, T value)
{
    std::memcpy(element->local, &value, sizeof value);
    element->length = sizeof value;
}

// A number's element is 1, 2, 4 or 8 bytes of its own: a copy of a known size is one move where
// memmove would be a call, and one-byte writes are the common case.
void StoreElement(uint8_t* dest, const BufferElement& element)
{
    // Only numbers live in the element's own storage; text points at the value's characters and
    // takes the general copy below.
    if (element.bytes == element.local) {
        switch (element.length) {
        case 1:
            dest[0] = element.local[0];
            return;
        case 2:
            std::memcpy(dest, element.local, 2);
            return;
        case 4:
            std::memcpy(dest, element.local, 4);
            return;
        case 8:
            std::memcpy(dest, element.local, 8);
            return;
        default:
            break;
        }
    }
    MoveBytes(dest, element.bytes, element.length);
}

// memcpy lets the value start at any byte, since an element in an unaligned buffer can sit at an
// odd address where a direct typed load would be undefined.
template <class T>
T LoadValue(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The string value of length bytes; `terminated` says a zero byte follows them in memory.
void MakeStringFromBytes(RValue* value, const uint8_t* bytes, int64_t length, bool terminated)
{
    if (terminated) {
        RValue_MakeString(value, reinterpret_cast<const char*>(bytes));
        return;
    }
    // RValue_MakeString takes zero-terminated text, so text cut off by the end of the block needs
    // a temporary copy with a terminator added. The copy is freed straight after the value is
    // made. If the allocation fails, the value is an empty string.
    auto* copy = static_cast<char*>(MemoryManager::Alloc(size_t(length) + 1, __FILE__, __LINE__, false));
    if (!copy) {
        RValue_MakeString(value, "");
        return;
    }
    std::memcpy(copy, bytes, size_t(length));
    copy[length] = 0;
    RValue_MakeString(value, copy);
    MemoryManager::Free(copy);
}

// The text from offset up to the first zero byte or the end of the block.
void MakeStringAt(RValue* value, const uint8_t* data, int64_t size, int64_t offset, int64_t* length)
{
    if (offset >= size) {
        *length = 0;
        RValue_MakeString(value, "");
        return;
    }
    const uint8_t* start = data + offset;
    // The search stops at the end of the block, so text without a zero byte is as long as the
    // bytes that remain. With 8 bytes, offset 5 and no zero, the length is 3.
    const void* zero = std::memchr(start, 0, size_t(size - offset));
    *length = zero ? static_cast<const uint8_t*>(zero) - start : size - offset;
    MakeStringFromBytes(value, start, *length, zero != nullptr);
}

bool IsTextType(int dataType)
{
    return dataType == BUFFER_STRING || dataType == BUFFER_TEXT;
}

// Reads n bytes from pos of a cyclic block, continuing at its start; returns the position after.
int64_t LoadCyclic(const uint8_t* data, int64_t size, int64_t pos, uint8_t* out, int64_t n)
{
    // Needs a size above 0 and a position inside the block, or the pieces would not shrink n;
    // ReadBytes ensures both first. n may exceed the size, in which case the block is read
    // repeatedly.
    while (n > 0) {
        int64_t piece = std::min(n, size - pos);
        std::memcpy(out, data + pos, size_t(piece));
        pos += piece;
        out += piece;
        n -= piece;
        if (pos == size) pos = 0;
    }
    return pos;
}

// The common walk of both span copies: one piece when neither side passes its end, else pieces
// as long as the smallest of what is left and what each side has before its end.
template <class OnPiece>
int64_t CopySpan(uint8_t* dest, int64_t destLength, int64_t destPos, const uint8_t* source, int64_t sourceLength,
                 int64_t sourcePos, int64_t size, OnPiece onPiece)
{
    // On this path a copy that ends exactly at the end returns destLength, not 0: position 6 plus
    // 2 bytes in a block of 8 returns 8. The loop below reduces its position and would give 0.
    if (sourcePos + size <= sourceLength && destPos + size <= destLength) {
        MoveBytes(dest + destPos, source + sourcePos, size);
        onPiece(destPos + size);
        return destPos + size;
    }
    while (size > 0) {
        // With 5 bytes to copy, a destination of 8 at position 6 and a source of 5 at position 3,
        // the first piece is 2 bytes. Both positions then become 0, the second piece is 3 bytes,
        // and 3 is returned.
        int64_t piece = std::min({size, destLength - destPos, sourceLength - sourcePos});
        MoveBytes(dest + destPos, source + sourcePos, piece);
        onPiece(destPos + piece);
        size -= piece;
        destPos = (destPos + piece) % destLength;
        sourcePos = (sourcePos + piece) % sourceLength;
    }
    return destPos;
}

// The source side of a span copy: a wrapping source keeps the size as given, any other is cut.
BufferRange SourceRange(int32_t sourceLength, int32_t sourceOffset, int32_t size, bool sourceWraps)
{
    return sourceWraps ? Buffer_CyclicRange(sourceOffset, size, sourceLength)
                       : Buffer_ClampedRange(sourceOffset, size, sourceLength);
}

// The destination side when it neither grows: false when nothing can be written.
bool FixedDestination(int64_t destLength, bool destWraps, int64_t* destOffset, int64_t* size)
{
    // Ruling out an empty destination here keeps a length of 0 away from the modulo below and from
    // the one in CopySpan.
    if (destLength < 1) return false;
    // A wrapping destination moves only its offset into range. The size is left alone, so a copy
    // longer than the block overwrites its own earlier bytes.
    if (destWraps) {
        *destOffset = Buffer_Modulo(*destOffset, destLength);
        return true;
    }
    *destOffset = std::max<int64_t>(*destOffset, 0);
    // A plain destination is cut at its end: length 10, offset 7 and size 5 leave 3 bytes to
    // write. A negative offset has already become 0, without shortening the size.
    if (*destOffset >= destLength) return false;
    *size = std::min(*size, destLength - *destOffset);
    return true;
}

} // namespace

int32_t Buffer_SizeOfType(int dataType)
{
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_BOOL:
        return 1;
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_F16:
        return 2;
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32:
        return 4;
    case BUFFER_F64:
    case BUFFER_U64:
        return 8;
    // Text types land here too, as their length depends on the content. Read and Peek therefore
    // handle text separately, and an unknown type reads no bytes and then fails to decode.
    default:
        return 0;
    }
}

namespace {
// One limit for the whole process, not one per buffer; the setter stores the number as given,
// without a range check.
int32_t s_decompressLimit = BUFFER_DECOMPRESS_LIMIT;
} // namespace

int32_t Buffer_DecompressLimit()
{
    return s_decompressLimit;
}

void Buffer_SetDecompressLimit(int32_t bytes)
{
    s_decompressLimit = bytes;
}

// Rounds up to a power of two, which the masks in AlignPointer and AlignCursor depend on: 3 gives
// 4, 5 gives 8, and zero or a negative request gives 1.
int32_t Buffer_AlignmentFor(int32_t requested)
{
    if (requested <= 1) return 1;
    if (requested >= BUFFER_MAX_ALIGNMENT) return BUFFER_MAX_ALIGNMENT;
    return int32_t(std::bit_ceil(uint32_t(requested)));
}

// Returns 0, or -1 for an unknown type, when the element's length has not been set. For text,
// bytes points at the value's own characters, so the value must stay unchanged until they are
// stored. For numbers it points into the element itself, so a copied element would still refer to
// the first one.
int BufferElement_Encode(int dataType, const RValue* value, BufferEncodeRules rules, BufferElement* out)
{
    const bool fill = rules == BufferEncodeRules::Fill;
    out->bytes = out->local;
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_S8:
        StoreValue(out, uint8_t(PTGetInt32(value, 0)));
        break;
    case BUFFER_U16:
        // Fill and Write differ only for the unsigned 16-bit and 32-bit types: Fill converts
        // through the signed getter, Write through the unsigned one.
        StoreValue(out, uint16_t(fill ? uint32_t(PTGetInt32(value, 0)) : PTGetUint32(value, 0)));
        break;
    case BUFFER_S16:
        StoreValue(out, uint16_t(PTGetInt32(value, 0)));
        break;
    case BUFFER_U32:
        StoreValue(out, fill ? uint32_t(PTGetInt32(value, 0)) : PTGetUint32(value, 0));
        break;
    case BUFFER_S32:
        StoreValue(out, PTGetInt32(value, 0));
        break;
    case BUFFER_F16:
        StoreValue(out, Buffer_DoubleToHalf(PTGetReal(value, 0)));
        break;
    case BUFFER_F32:
        StoreValue(out, PTGetFloat(value, 0));
        break;
    case BUFFER_F64:
        StoreValue(out, PTGetReal(value, 0));
        break;
    case BUFFER_BOOL:
        StoreValue(out, uint8_t(PTGetBool(value, 0) ? 1 : 0));
        break;
    case BUFFER_U64:
        StoreValue(out, RValue_ToInt64(value));
        break;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
        // The getter's text is zero-terminated, so a string's terminator comes with it.
        const char* text = PTGetString(value, 0);
        out->bytes = reinterpret_cast<const uint8_t*>(text);
        out->length = int64_t(std::strlen(text)) + (dataType == BUFFER_STRING ? 1 : 0);
        break;
    }
    default:
        return -1;
    }
    return 0;
}

// The caller must supply at least Buffer_SizeOfType bytes. Text and unknown types return false and
// leave the value as it was. The byte 0xFF decodes to 255 as U8 and to -1 as S8.
bool BufferElement_Decode(int dataType, const uint8_t* bytes, RValue* value)
{
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_BOOL:
        RValue_MakeInt32(value, bytes[0]);
        return true;
    case BUFFER_S8:
        RValue_MakeInt32(value, int8_t(bytes[0]));
        return true;
    case BUFFER_U16:
        RValue_MakeInt32(value, LoadValue<uint16_t>(bytes));
        return true;
    case BUFFER_S16:
        RValue_MakeInt32(value, LoadValue<int16_t>(bytes));
        return true;
    case BUFFER_U32:
        // The upper half of the unsigned 32-bit range does not fit a signed 32-bit value, so this
        // type is widened to 64 bits: 0xFFFFFFFF reads as 4294967295, not -1.
        RValue_MakeInt64(value, LoadValue<uint32_t>(bytes));
        return true;
    case BUFFER_S32:
        RValue_MakeInt32(value, LoadValue<int32_t>(bytes));
        return true;
    case BUFFER_F16:
        RValue_MakeReal(value, double(Buffer_HalfToFloat(LoadValue<uint16_t>(bytes))));
        return true;
    case BUFFER_F32:
        RValue_MakeReal(value, double(LoadValue<float>(bytes)));
        return true;
    case BUFFER_F64:
        RValue_MakeReal(value, LoadValue<double>(bytes));
        return true;
    case BUFFER_U64:
        RValue_MakeInt64(value, LoadValue<int64_t>(bytes));
        return true;
    default:
        return false;
    }
}

// A null bytes pointer stores zeros. laps counts how often the end was reached, including a store
// that finishes exactly there: size 8, position 6 and 2 bytes give one lap and return 0. The
// buffer must not be empty when n is above 0.
int64_t Buffer_StoreCyclic(Buffer_Standard* buffer, int64_t pos, const uint8_t* bytes, int64_t n, int64_t* laps)
{
    const int64_t size = buffer->m_size;
    *laps = 0;
    while (n > 0) {
        int64_t piece = std::min(n, size - pos);
        if (bytes) {
            MoveBytes(buffer->m_data + pos, bytes, piece);
            bytes += piece;
        } else {
            std::memset(buffer->m_data + pos, 0, size_t(piece));
        }
        buffer->RaiseUsedSize(pos + piece);
        pos += piece;
        n -= piece;
        if (pos == size) {
            pos = 0;
            ++*laps;
        }
    }
    return pos;
}

BufferRange Buffer_ClampedRange(int32_t offset, int32_t size, int32_t length)
{
    if (length <= 0) return {0, 0};
    // The start is held to the last byte, so a range over a non-empty block never begins past it.
    // For length 10, offset 12 with size 5 becomes start 9 and count 1; a negative size means all
    // that remains from the start.
    int64_t start = std::clamp<int64_t>(offset, 0, int64_t(length) - 1);
    int64_t count = size < 0 ? length : size;
    return {start, std::min(count, length - start)};
}

// The size is not cut to the length, because a cyclic range may go round more than once. A
// negative size means exactly one full round.
BufferRange Buffer_CyclicRange(int32_t offset, int32_t size, int32_t length)
{
    return {Buffer_Modulo(offset, length), size < 0 ? int64_t(length) : int64_t(size)};
}

// ---- construction ----

Buffer_Standard::Buffer_Standard(int32_t size, int32_t kind, int32_t requestedAlignment)
    : m_alignment(Buffer_AlignmentFor(requestedAlignment)), m_kind(uint32_t(kind)),
      m_bytesInPlace(m_alignment == 1 && kind != BUFFER_WRAP)
{
    size = ClampSize(size);
    // The extra bytes leave room to move the start up to an aligned address. At most alignment - 1
    // of them are skipped, so the full size still fits, and even a buffer of size 0 asks for a
    // real block.
    m_block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size) + size_t(m_alignment), __FILE__, __LINE__, true));
    if (!m_block) return; // the allocator has reported it; the buffer stays empty
    m_allocatedSize = size + m_alignment;
    m_data = AlignPointer(m_block, m_alignment);
    m_size = size;
}

// Uses the given memory where it stands, without AlignPointer. With owns set, ReleaseStorage and
// Resize hand it to MemoryManager::Free, so it must come from that allocator; otherwise the caller
// keeps it alive until the buffer lets go of it.
Buffer_Standard::Buffer_Standard(uint8_t* data, int32_t size, int32_t kind, int32_t requestedAlignment, bool owns)
    : m_block(data), m_data(data), m_alignment(Buffer_AlignmentFor(requestedAlignment)), m_kind(uint32_t(kind)),
      m_ownsData(owns), m_bytesInPlace(m_alignment == 1 && kind != BUFFER_WRAP)
{
    m_size = data ? ClampSize(size) : 0;
    m_allocatedSize = m_size + m_alignment;
}

Buffer_Standard::Buffer_Standard() = default;

Buffer_Standard::~Buffer_Standard()
{
    ReleaseStorage();
}

void Buffer_Standard::ReleaseStorage()
{
    // Borrowed memory is only forgotten, not freed. Clearing m_block makes a second call do
    // nothing.
    if (m_ownsData && m_block) MemoryManager::Free(m_block);
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_allocatedSize = 0;
}

void Buffer_Standard::RaiseUsedSize(int64_t end)
{
    // The used size is a high-water mark held to the block's size, so storing at a low position
    // does not reduce it.
    m_usedSize = int32_t(std::min(std::max<int64_t>(m_usedSize, end), int64_t(m_size)));
}

// ---- cursor ----

void Buffer_Standard::AlignCursor()
{
    if (m_alignment <= 1) return;
    int64_t mask = m_alignment - 1;
    // The phase is what earlier laps add to the position, modulo the alignment, so alignment
    // follows the unbroken stream rather than the block. With size 6 and alignment 4, one lap
    // leaves cursor 0 and phase 2: (0 + 2 + 3) & ~3 is 4, less 2 puts the cursor at 2, which is
    // stream position 8.
    int64_t aligned = ((int64_t(m_cursor) + m_wrapPhase + mask) & ~mask) - m_wrapPhase;
    m_cursor = int32_t(std::min<int64_t>(aligned, INT32_MAX));
}

// Callers must rule out a size of 0, since it is the divisor. With size 6 and alignment 4, cursor
// 13 is two laps: the cursor becomes 1 and the phase (0 + 2 * 2) % 4 = 0, matching 13 % 4 = 1.
void Buffer_Standard::WrapCursor()
{
    int64_t laps = m_cursor / m_size;
    m_cursor = int32_t(m_cursor - laps * m_size);
    m_wrapPhase = int32_t((m_wrapPhase + laps * (m_size % m_alignment)) % m_alignment);
}

void Buffer_Standard::StoreWrapping(const uint8_t* bytes, int64_t n)
{
    int64_t laps;
    m_cursor = int32_t(Buffer_StoreCyclic(this, m_cursor, bytes, n, &laps));
    // Only the laps modulo the alignment matter to the phase, so they are reduced before
    // multiplying, which keeps the product small.
    m_wrapPhase = int32_t((m_wrapPhase + laps % m_alignment * (m_size % m_alignment)) % m_alignment);
}

bool Buffer_Standard::GrowForWrite(int64_t need)
{
    if (need > BUFFER_MAX_SIZE) return false;
    // Doubling keeps the number of reallocations low over many small writes, and an empty buffer
    // starts from 4 because doubling 0 would never end. Size 64 with a need of 100 gives 128.
    int64_t newSize = m_size == 0 ? 4 : m_size;
    while (newSize < need) newSize *= 2;
    Resize(int32_t(std::min<int64_t>(newSize, BUFFER_MAX_SIZE)));
    // Resize does not report a failed allocation through its result, so the size itself is
    // checked.
    return m_size >= need;
}

// Base 0 counts from the start, 1 from the cursor and 2 backwards from the end; any other base
// changes nothing. The result is the new cursor. Only base 0 and relative seeks on non-wrapping
// buffers can leave it beyond the size, which the later read or write has to deal with.
int32_t Buffer_Standard::Seek(int base, int32_t offset)
{
    switch (base) {
    case 0:
        m_wrapPhase = 0;
        m_cursor = std::max(offset, 0);
        break;
    case 1:
        if (IsWrap() && m_size > 0) {
            int64_t c = int64_t(m_cursor) + offset;
            if (c < 0) {
                // Going backwards past the start adds whole laps, rounded up, and takes their
                // share out of the phase by adding its complement. With size 6, alignment 4 and
                // phase 0, cursor 2 and offset -5 give c = -3, one lap, cursor 3 and phase 2; 3 +
                // 2 and -3 agree modulo 4.
                int64_t laps = (-c + m_size - 1) / m_size;
                c += laps * m_size;
                int64_t step = m_alignment - m_size % m_alignment;
                m_wrapPhase = int32_t((m_wrapPhase + laps % m_alignment * step) % m_alignment);
            }
            m_cursor = int32_t(c);
            if (m_cursor >= m_size) WrapCursor();
        } else {
            m_cursor = int32_t(std::clamp<int64_t>(int64_t(m_cursor) + offset, 0, INT32_MAX));
        }
        break;
    case 2:
        m_wrapPhase = 0;
        // The offset counts back from the end and is held to the block: with size 10, offset 3
        // gives 7, a negative offset gives 10 and a large one 0.
        m_cursor = m_size - std::min(std::max(offset, 0), m_size);
        break;
    default:
        break;
    }
    return m_cursor;
}

int64_t Buffer_Standard::BytesLeft() const
{
    return std::max<int64_t>(int64_t(m_size) - m_cursor, 0);
}

// ---- element operations ----

int Buffer_Standard::WriteElement(int dataType, const RValue* value)
{
    // Alignment comes before the room check because it can push the cursor to or past the end:
    // cursor 6 with alignment 4 becomes 8. The cursor keeps that aligned position even when the
    // write then fails, with -2 for no room or -1 for an unknown type.
    AlignCursor();
    if (m_cursor >= m_size) {
        if (IsWrap()) {
            if (m_size == 0) return -2;
            WrapCursor();
        } else if (m_kind != BUFFER_GROW) {
            return -2;
        }
    }
    BufferElement element;
    if (BufferElement_Encode(dataType, value, BufferEncodeRules::Write, &element) != 0) return -1;
    int64_t end = int64_t(m_cursor) + element.length;
    if (end > m_size) {
        if (m_kind == BUFFER_GROW) {
            if (!GrowForWrite(end)) return -2;
        } else if (!IsWrap()) {
            return -2;
        }
    }
    if (IsWrap()) {
        // The used size rises to where the cursor ends, as after any write: the bytes stored at
        // the end of the block on the way round do not raise it on their own.
        const int32_t used = m_usedSize;
        // With size 8, alignment 1, cursor 7 and used size 2, a 4-byte value fills bytes 7, 0, 1
        // and 2. StoreWrapping raises the used size to 8 on the way; restoring 2 and then raising
        // to the new cursor leaves 3.
        StoreWrapping(element.bytes, element.length);
        m_usedSize = used;
        RaiseUsedSize(m_cursor);
        return 0;
    }
    StoreElement(m_data + m_cursor, element);
    m_cursor = int32_t(end);
    RaiseUsedSize(end);
    return 0;
}

// Takes unsigned bytes only and writes all of them or none, without aligning the cursor. It
// returns -4 for another type, -1 for bad arguments and -2 for no room; a wrap buffer does not go
// round here but also gets -2.
int Buffer_Standard::WriteArray(int dataType, const uint8_t* bytes, int32_t count)
{
    if (dataType != BUFFER_U8) return -4;
    if (count < 0 || (count > 0 && !bytes)) return -1;
    int64_t end = int64_t(m_cursor) + count;
    if (end > m_size) {
        if (m_kind != BUFFER_GROW || end > BUFFER_MAX_SIZE) return -2;
        // Grows to at least double, or to the exact need if that is more: size 100, cursor 90 and
        // 20 bytes need 110 and get 200.
        Resize(int32_t(std::min<int64_t>(std::max<int64_t>(2 * int64_t(m_size), end), BUFFER_MAX_SIZE)));
        if (end > m_size) return -2;
    }
    MoveBytes(m_data + m_cursor, bytes, count);
    m_cursor = int32_t(end);
    RaiseUsedSize(end);
    return 0;
}

int Buffer_Standard::Read(int dataType, RValue* value)
{
    // The value is a number from the start, whatever happens next: running out of data leaves -3.0
    // with result -1, while an unknown type leaves 0.0 with result -1.
    RValue_MakeReal(value, 0.0);
    AlignCursor();
    if (m_cursor >= m_size) {
        if (!IsWrap() || m_size == 0) {
            RValue_MakeReal(value, -3.0);
            return -1;
        }
        WrapCursor();
    }
    if (IsTextType(dataType)) {
        // Strings never wrap: they end at a zero byte or at the end of the buffer.
        int64_t length;
        MakeStringAt(value, m_data, m_size, m_cursor, &length);
        // The extra 1 steps over the terminator. Text that runs to the end without one therefore
        // leaves the cursor at the size plus 1.
        m_cursor = int32_t(m_cursor + length + 1);
        return 0;
    }
    int64_t n = Buffer_SizeOfType(dataType);
    if (int64_t(m_cursor) + n > m_size && !IsWrap()) {
        RValue_MakeReal(value, -3.0);
        return -1;
    }
    if (!IsWrap()) {
        // The element lies whole in the block: decoded where it stands (saved games read
        // hundreds of thousands of them).
        const uint8_t* at = m_data + m_cursor;
        m_cursor = int32_t(m_cursor + n);
        return BufferElement_Decode(dataType, at, value) ? 0 : -1;
    }
    // Eight bytes hold the largest numeric type. A wrapping element is gathered byte by byte,
    // since it may lie partly at the end and partly at the start of the block.
    uint8_t bytes[8];
    int64_t pos = m_cursor;
    int64_t laps = 0;
    for (int64_t i = 0; i < n; ++i) {
        bytes[i] = m_data[pos];
        if (++pos == m_size) {
            pos = 0;
            ++laps;
        }
    }
    m_cursor = int32_t(pos);
    m_wrapPhase = int32_t((m_wrapPhase + laps * (m_size % m_alignment)) % m_alignment);
    return BufferElement_Decode(dataType, bytes, value) ? 0 : -1;
}

// Gives direct access to the next count bytes and moves past them. When they cannot be had in one
// piece without alignment, it returns null and leaves the cursor alone. The pointer is good only
// until the block is replaced or released.
const uint8_t* Buffer_Standard::TakeBytes(int32_t count)
{
    if (m_alignment > 1 || IsWrap() || count <= 0 || int64_t(m_cursor) + count > m_size) return nullptr;
    const uint8_t* at = m_data + m_cursor;
    m_cursor += count;
    return at;
}

void Buffer_Standard::Peek(int32_t offset, int dataType, RValue* value)
{
    if (offset < 0) return;
    int64_t n = Buffer_SizeOfType(dataType);
    int64_t at = offset;
    if (!IsWrap()) {
        // The value stays untouched when the element does not fit: in 8 bytes a 4-byte type can be
        // peeked at offset 4 but not 5. Text counts as 0 bytes here, so an offset equal to the
        // size is let through and gives an empty string.
        if (at > int64_t(m_size) - n) return;
    } else {
        if (m_size == 0) return;
        at %= m_size;
    }
    if (IsTextType(dataType)) {
        int64_t length;
        MakeStringAt(value, m_data, m_size, at, &length);
        return;
    }
    RValue_MakeReal(value, 0.0);
    uint8_t bytes[8];
    for (int64_t i = 0; i < n; ++i) bytes[i] = m_data[(at + i) % m_size];
    BufferElement_Decode(dataType, bytes, value);
}

void Buffer_Standard::Poke(int32_t offset, int dataType, const RValue* value)
{
    if (offset < 0 || dataType < BUFFER_U8 || dataType > BUFFER_TEXT) return;
    int64_t at = offset;
    if (dataType == BUFFER_U8 || dataType == BUFFER_S8) {
        if (!IsWrap()) {
            if (at >= m_size) return;
        } else {
            if (m_size == 0) return;
            at %= m_size;
        }
        m_data[at] = uint8_t(PTGetInt32(value, 0));
        RaiseUsedSize(at + 1);
        return;
    }
    BufferElement element;
    if (BufferElement_Encode(dataType, value, BufferEncodeRules::Write, &element) != 0) return;
    if (!IsWrap()) {
        if (at > int64_t(m_size) - element.length) return;
    } else {
        if (m_size == 0) return;
        at %= m_size;
    }
    // Unlike WriteElement, a poke that goes round counts the end of the block as used: size 8,
    // offset 6 and 4 bytes raise the used size to 8.
    RaiseUsedSize(std::min(at + element.length, int64_t(m_size)));
    int64_t laps;
    // For a buffer that does not wrap, the range check above makes this one plain copy. The laps
    // are dropped because the phase belongs to the cursor, which a poke does not move.
    Buffer_StoreCyclic(this, at, element.bytes, element.length, &laps);
}

// The result is the used size on success and failure alike, so callers that need the room compare
// m_size afterwards.
int32_t Buffer_Standard::Resize(int32_t newSize)
{
    if (newSize < 0 || newSize > BUFFER_MAX_SIZE) return m_usedSize;
    auto* block = static_cast<uint8_t*>(
        MemoryManager::Alloc(size_t(newSize) + size_t(m_alignment), __FILE__, __LINE__, false));
    if (!block) return m_usedSize; // reported by the allocator; the buffer keeps its bytes
    uint8_t* data = AlignPointer(block, m_alignment);
    int32_t kept = std::min(m_size, newSize);
    if (kept > 0) std::memcpy(data, m_data, size_t(kept));
    std::memset(data + kept, 0, size_t(newSize - kept));
    // The old block goes only after its bytes were copied. From here on the buffer owns its
    // memory, even if it started on a borrowed block.
    if (m_ownsData && m_block) MemoryManager::Free(m_block);
    m_block = block;
    m_data = data;
    m_ownsData = true;
    m_size = newSize;
    m_allocatedSize = newSize + m_alignment;
    if (m_cursor >= newSize) {
        m_cursor = 0;
        m_wrapPhase = 0;
    }
    // Bytes before the cursor count as used: used 10 and cursor 12, resized to 14, give 12.
    // Resized to 8, the cursor has gone back to 0 and the used size is cut to 8.
    m_usedSize = std::min(std::max(m_usedSize, m_cursor), newSize);
    return m_usedSize;
}

// ---- raw byte helpers ----

int32_t Buffer_Standard::ReadBytes(void* dest, int32_t elementSize, int32_t count)
{
    // The result counts bytes, not elements. A wrap buffer delivers all n, repeating its content
    // if need be; any other stops at the end and may return part of an element.
    int64_t n = int64_t(elementSize) * count;
    if (!dest || n <= 0 || n > INT32_MAX || m_size == 0) return 0;
    auto* out = static_cast<uint8_t*>(dest);
    if (IsWrap()) {
        m_cursor = int32_t(Buffer_Modulo(m_cursor, m_size));
        m_cursor = int32_t(LoadCyclic(m_data, m_size, m_cursor, out, n));
        return int32_t(n);
    }
    if (m_cursor >= m_size) return 0;
    n = std::min(n, int64_t(m_size) - m_cursor);
    std::memcpy(out, m_data + m_cursor, size_t(n));
    m_cursor = int32_t(m_cursor + n);
    return int32_t(n);
}

int32_t Buffer_Standard::WriteBytes(const void* source, int32_t elementSize, int32_t count)
{
    if (!source) return 0;
    int64_t n = int64_t(elementSize) * count;
    if (n <= 0) {
        // A write of no bytes still marks everything up to the cursor as used.
        RaiseUsedSize(m_cursor);
        return 0;
    }
    if (n > INT32_MAX) return 0;
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (m_kind == BUFFER_GROW) {
        int64_t end = int64_t(m_cursor) + n;
        if (end > m_size) {
            if (end > BUFFER_MAX_SIZE) return 0;
            // Grows to exactly the needed size, without the doubling of GrowForWrite: size 10,
            // cursor 8 and 5 bytes give 13. If that fails nothing is written, whereas a fixed
            // buffer in the same position takes the first 2 bytes.
            Resize(int32_t(end));
            if (end > m_size) return 0;
        }
    } else if (m_size == 0) {
        return 0;
    } else if (IsWrap()) {
        int64_t laps;
        m_cursor = int32_t(Buffer_StoreCyclic(this, Buffer_Modulo(m_cursor, m_size), bytes, n, &laps));
        return int32_t(n);
    } else {
        if (m_cursor >= m_size) return 0;
        n = std::min(n, int64_t(m_size) - m_cursor);
    }
    MoveBytes(m_data + m_cursor, bytes, n);
    m_cursor = int32_t(m_cursor + n);
    RaiseUsedSize(m_cursor);
    return int32_t(n);
}

int Buffer_Standard::WriteString(const char* text)
{
    static char s_missingText[] = "\x04";
    char* chars = text ? const_cast<char*>(text) : s_missingText;
    // The string header lives on the stack and refers to the caller's characters, so the value
    // must not outlive this call. Null text is written as a one-character string instead.
    RefString holder = {chars, 1, int32_t(std::strlen(chars)) | RefString::BORROWED};
    RValue value;
    value.flags = 0;
    value.SetRefString(&holder);
    return Write(BUFFER_STRING, &value);
}

char* Buffer_Standard::ReadString()
{
    RValue value;
    if (Read(BUFFER_STRING, &value) != 0) return nullptr;
    // The caller owns the returned copy; null means the read failed. A failed read leaves a plain
    // number in the value, so the early return has nothing to release.
    char* copy = value.Kind() == VALUE_STRING ? PTStrDup(Convert_StringText(&value)) : nullptr;
    RValue_Free(&value);
    return copy;
}

// ---- span copies ----

int32_t Buffer_Standard::CopyMemory(Buffer_Standard* dest, const uint8_t* source, int32_t sourceLength,
                                    int32_t sourceOffset, int32_t size, int32_t destOffset, bool mayGrow,
                                    bool destWraps, bool sourceWraps)
{
    if (!dest || !source || sourceLength < 1) return -1;
    BufferRange from = SourceRange(sourceLength, sourceOffset, size, sourceWraps);
    int64_t count = from.size;
    int64_t at = destOffset;
    // Growing takes precedence over wrapping: a destination that may grow is extended to hold the
    // whole copy, even when destWraps is set. With size 4, offset 2 and 6 bytes it becomes 8.
    if (mayGrow && dest->m_kind == BUFFER_GROW) {
        at = std::max<int64_t>(at, 0);
        if (at + count > dest->m_size) {
            if (at + count > BUFFER_MAX_SIZE) return -1;
            dest->Resize(int32_t(at + count));
            if (at + count > dest->m_size) return -1;
        }
    } else if (!FixedDestination(dest->m_size, destWraps, &at, &count)) {
        return -1;
    }
    // The data pointer and size are read only now, because Resize may have replaced the block. The
    // result is the destination position after the copy, and each piece raises the used size as it
    // lands.
    return int32_t(CopySpan(dest->m_data, dest->m_size, at, source, sourceLength, from.offset, count,
                            [dest](int64_t end) { dest->RaiseUsedSize(end); }));
}

int32_t Buffer_Standard::CopyMemoryToMemory(uint8_t* dest, int32_t destLength, const uint8_t* source,
                                            int32_t sourceLength, int32_t sourceOffset, int32_t size,
                                            int32_t destOffset, bool destWraps, bool sourceWraps)
{
    if (!dest || !source || sourceLength < 1) return -1;
    BufferRange from = SourceRange(sourceLength, sourceOffset, size, sourceWraps);
    int64_t count = from.size;
    int64_t at = destOffset;
    if (!FixedDestination(destLength, destWraps, &at, &count)) return -1;
    // Raw memory has no used size to maintain, so the callback for each piece is empty.
    return int32_t(CopySpan(dest, destLength, at, source, sourceLength, from.offset, count, [](int64_t) {}));
}

// ---- the fast kind ----

Buffer_Fast::Buffer_Fast(int32_t size, int32_t kind, int32_t requestedAlignment)
    : Buffer_Standard(size, kind, requestedAlignment)
{
    // Set whatever the alignment, since this kind's element operations never align or wrap the
    // cursor.
    m_bytesInPlace = true;
}

// The type is checked first, then the room; only then is the value converted.
int Buffer_Fast::WriteElement(int dataType, const RValue* value)
{
    if (dataType != BUFFER_U8) return -4;
    if (m_cursor >= m_size) return -2;
    const uint8_t byte = uint8_t(PTGetInt32(value, 0));
    if (m_cursor >= m_size) return -2; // the conversion ran script code that shrank the buffer
    m_data[m_cursor] = byte;
    // Same effect as RaiseUsedSize, without the clamping, as the cursor is known to be below the
    // size here.
    if (m_cursor >= m_usedSize) m_usedSize = m_cursor + 1;
    ++m_cursor;
    return 0;
}

// Fails with -4 for any type but U8 and with -2 at the end, leaving 0.0, where the standard kind
// gives -1 and -3.0. A byte arrives as a real, not as the 32-bit integer that BufferElement_Decode
// makes.
int Buffer_Fast::Read(int dataType, RValue* value)
{
    RValue_MakeReal(value, 0.0);
    if (dataType != BUFFER_U8) return -4;
    if (m_cursor >= m_size) return -2;
    value->SetReal(m_data[m_cursor++]);
    return 0;
}

void Buffer_Fast::Peek(int32_t offset, int dataType, RValue* value)
{
    // The value is set to 0.0 even when the offset or type is refused, while the standard Peek
    // leaves it untouched for an offset out of range.
    RValue_MakeReal(value, 0.0);
    if (dataType == BUFFER_U8 && offset >= 0 && offset < m_size) value->SetReal(m_data[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int dataType, const RValue* value)
{
    if (dataType != BUFFER_U8 || offset < 0 || offset >= m_size) return;
    m_data[offset] = uint8_t(PTGetInt32(value, 0));
    if (offset >= m_usedSize) m_usedSize = offset + 1;
}
