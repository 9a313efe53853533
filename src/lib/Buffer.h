#pragma once
// Buffer_Standard and Buffer_Fast: the byte buffers behind IBuffer, with the raw byte helpers
// and the span copy that the file layer, saved games, networking and vertex buffers share.
//
// Invariants:
// - 0 <= m_usedSize <= m_size <= BUFFER_MAX_SIZE; the alignment is a power of two, 1 to 1024,
//   and never changes, nor does the kind.
// - 0 <= m_cursor. The cursor may stand past the end (reads then fail, fixed writes fail and
//   grow writes enlarge the buffer up to it), but every cursor and size sum is formed in 64
//   bits and held to BUFFER_MAX_SIZE, so no position can wrap negative or index outside the
//   block.
// - 0 <= m_wrapPhase < m_alignment: for a wrap buffer, how far the stream has run past the end
//   and restarted at 0, modulo the alignment; 0 for the other kinds.
// - A wrap buffer of size 0 has nowhere to wrap to: element operations on it report no room,
//   and ranges over it move nothing (buffer_create refuses to make one).
// - m_data stays valid until the next Resize, which always moves the bytes to a new block.
//
// Multi-byte values are little-endian. Main thread only: code on another thread takes
// g_BufferMutex (BufferTable.h) first.

#include <bit>
#include <cstdint>

#include "core/ArgumentGetters.h"
#include "core/Assert.h"
#include "core/Convert.h"
#include "core/IBuffer.h"

// The largest buffer: its size plus the alignment still fits the signed 32-bit allocated size.
constexpr int32_t BUFFER_MAX_SIZE = INT32_MAX - 1024;
constexpr int32_t BUFFER_MAX_ALIGNMENT = 1024;
// The most bytes that decompression produces by default; a stream that inflates further is
// refused, so a small hostile input cannot make the runner allocate gigabytes.
constexpr int32_t BUFFER_DECOMPRESS_LIMIT = 256 << 20;

// Bytes of one element: 1 for u8, s8 and bool; 2 for u16, s16 and f16; 4 for u32, s32 and
// f32; 8 for f64 and u64; 0 for the two text types and any other code.
int32_t Buffer_SizeOfType(int dataType);
// The smallest power of two not below the request, within 1 to 1024.
int32_t Buffer_AlignmentFor(int32_t requested);

// The output limit of Decompress and of the memory stream's inflation (tests lower it).
int32_t Buffer_DecompressLimit();
void Buffer_SetDecompressLimit(int32_t bytes);

class Buffer_Standard : public IBuffer {
public:
    // A zero-filled owned block of size bytes (IBuffer::IBuffer).
    Buffer_Standard(int32_t size, int32_t kind, int32_t requestedAlignment);
    // Over the caller's bytes, not re-aligned, owned when owns is set (IBufferOverData).
    Buffer_Standard(uint8_t* data, int32_t size, int32_t kind, int32_t requestedAlignment, bool owns);
    // An empty grow buffer of alignment 1 (IBufferEmpty).
    Buffer_Standard();
    ~Buffer_Standard() override;
    Buffer_Standard(const Buffer_Standard&) = delete;
    Buffer_Standard& operator=(const Buffer_Standard&) = delete;

    // Inline below for its common case, one number as one byte into a block that holds it (the
    // same for both classes, so calls through this class need no dispatch); every other case is
    // WriteElement's, which each class gives its own rules.
    int Write(int dataType, const RValue* value) final;
    int WriteArray(int dataType, const uint8_t* bytes, int32_t count) override;
    int Read(int dataType, RValue* value) override;
    int32_t Seek(int base, int32_t offset) override;
    void Peek(int32_t offset, int dataType, RValue* value) override;
    void Poke(int32_t offset, int dataType, const RValue* value) override;
    bool Save(const char* fileName, int32_t offset, int32_t size) override;
    bool Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destOffset) override;
    void Base64Encode(RValue* out, int32_t offset, int32_t size) override;
    bool Base64Decode(const char* text, int32_t destOffset, int32_t size) override;
    void MD5(RValue* out, int32_t offset, int32_t size) override;
    void SHA1(RValue* out, int32_t offset, int32_t size) override;
    void CRC32(RValue* out, int32_t offset, int32_t size) override;
    // A size below 0 or above BUFFER_MAX_SIZE, or a block that cannot be had, changes nothing.
    int32_t Resize(int32_t newSize) override;
    void Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset) override;
    void Fill(int32_t offset, int32_t size, int dataType, const RValue* value, int32_t stride, bool zeroGaps) override;
    void GetSurface(int32_t surface) override;
    int SetSurface(int32_t surface, int32_t offset) override;
    uint8_t* Compress(int32_t offset, int32_t size, int32_t* sizeOut) override;
    uint8_t* Decompress(int32_t* sizeOut) override;
    char* ReadString() override;
    int64_t BytesLeft() const override;
    const uint8_t* TakeBytes(int32_t count) override;

    // Raw byte helpers: no alignment, and the wrap phase is not touched. They return the bytes
    // moved; an element count whose byte total passes the 32-bit range moves nothing.
    int32_t ReadBytes(void* dest, int32_t elementSize, int32_t count);
    int32_t WriteBytes(const void* source, int32_t elementSize, int32_t count);
    // Writes the text as BUFFER_STRING; a null text is written as the one-byte text "\x04".
    int WriteString(const char* text);

    // The span copy into a buffer: returns the destination position after the copy, or -1 for
    // a missing side, an empty source, a destination of size 0 or a destination offset past
    // the end of a destination that neither grows nor wraps. A negative size means the whole
    // source. A wrapping copy longer than the destination overwrites its own beginning.
    static int32_t CopyMemory(Buffer_Standard* dest, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                              int32_t size, int32_t destOffset, bool mayGrow, bool destWraps, bool sourceWraps);
    // The same between two plain blocks, without growing and without a used size.
    static int32_t CopyMemoryToMemory(uint8_t* dest, int32_t destLength, const uint8_t* source, int32_t sourceLength,
                                      int32_t sourceOffset, int32_t size, int32_t destOffset, bool destWraps,
                                      bool sourceWraps);

    bool IsWrap() const { return m_kind == BUFFER_WRAP; }
    // used size := min(max(used size, end), size).
    void RaiseUsedSize(int64_t end);
    // The invariants above, asserted in test builds; the table checks them whenever it hands a
    // buffer out, so an operation that broke them is caught at the next use.
    void AssertInvariants() const;

    uint8_t* m_block = nullptr; // owned when m_ownsData is set
    int32_t m_allocatedSize = 0;
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_alignment = 1;
    uint32_t m_kind = BUFFER_GROW;
    int32_t m_cursor = 0;
    int32_t m_usedSize = 0;
    int32_t m_wrapPhase = 0;
    bool m_ownsData = true;
    // Pending asynchronous operations that will write into the buffer; it cannot be deleted
    // while this is above zero.
    int32_t m_refCount = 0;

protected:
    // Moves the cursor up to the next multiple of the alignment, counted on the stream.
    void AlignCursor();
    // Brings a cursor at or past the end of a (non-empty) wrap buffer back inside it.
    void WrapCursor();
    // Stores n bytes at the cursor of a wrap buffer, continuing at the start; the cursor ends
    // after the last byte.
    void StoreWrapping(const uint8_t* bytes, int64_t n);
    // Grows a grow buffer for an element write that must end at need; false when it cannot.
    bool GrowForWrite(int64_t need);
    // Write's every case: alignment, wrapping, growth and the element encoding. Kept out of
    // Write, whose one-byte case then needs no stack frame.
    virtual int WriteElement(int dataType, const RValue* value);
    // Alignment 1 and no wrapping (or the fast kind, which has neither): a number written as one
    // byte goes at the cursor as it stands.
    bool m_bytesInPlace = true;

private:
    void ReleaseStorage();
};

// Kind 3: unsigned 8-bit elements only, no alignment, no conversion table.
class Buffer_Fast final : public Buffer_Standard {
public:
    Buffer_Fast(int32_t size, int32_t kind, int32_t requestedAlignment);

    int Read(int dataType, RValue* value) override;
    void Peek(int32_t offset, int dataType, RValue* value) override;
    void Poke(int32_t offset, int dataType, const RValue* value) override;

protected:
    // Another type than u8 gives -4, a full buffer -2; a value of another kind than a number is
    // converted as an int32 argument.
    int WriteElement(int dataType, const RValue* value) override;
};

// Half precision (data type 7). Writing rounds the double to single precision (nearest, ties
// to even), then to half with ties away from zero; reading gives the exact binary16 value.
uint16_t Buffer_DoubleToHalf(double value);
float Buffer_HalfToFloat(uint16_t half);

// The byte that a u8 element of the value is, for a real or an integer: the low 8 bits of its
// int32 conversion (a real's 64-bit truncation, INT64_MIN for NaN and reals past the int64 range,
// as the argument getters give). False for other kinds, whose conversion may raise or call out.
inline bool Buffer_NumberByte(const RValue* value, uint8_t* byte)
{
    const RValueKind kind = value->Kind();
    if (kind == VALUE_REAL) {
        *byte = uint8_t(Convert_TruncToInt64(value->AsReal()));
        return true;
    }
    // Both integer kinds keep their low bits in the low payload bytes.
    if (kind == VALUE_INT32 || kind == VALUE_INT64) {
        *byte = uint8_t(value->RawPayload());
        return true;
    }
    return false;
}

inline int Buffer_Standard::Write(int dataType, const RValue* value)
{
    // A number as one byte inside a block that holds it, where no alignment or wrapping can
    // apply: byte-by-byte writing, without the element encoding and without a call. (Other kinds
    // may run a conversion that changes the buffer, so they take the checks of WriteElement.)
    uint8_t byte;
    const int32_t at = m_cursor;
    if (dataType == BUFFER_U8 && m_bytesInPlace && at < m_size && Buffer_NumberByte(value, &byte)) {
        // The counters first: the byte's store may alias anything, and would make them be read
        // again.
        m_cursor = at + 1;
        if (at >= m_usedSize) m_usedSize = at + 1;
        m_data[at] = byte;
        return 0;
    }
    return WriteElement(dataType, value);
}

inline void Buffer_Standard::AssertInvariants() const
{
    TWL_ASSERT(0 <= m_usedSize && m_usedSize <= m_size && m_size <= BUFFER_MAX_SIZE,
               "0 <= used size <= size <= the largest buffer");
    TWL_ASSERT(m_cursor >= 0, "the cursor never goes negative");
    TWL_ASSERT(m_alignment >= 1 && m_alignment <= BUFFER_MAX_ALIGNMENT && std::has_single_bit(uint32_t(m_alignment)),
               "the alignment is a power of two from 1 to 1024");
    TWL_ASSERT(m_wrapPhase >= 0 && m_wrapPhase < m_alignment && (IsWrap() || m_wrapPhase == 0),
               "the wrap phase is below the alignment, and 0 unless the buffer wraps");
    TWL_ASSERT(m_size == 0 || m_data != nullptr, "a buffer with bytes has a block");
}
