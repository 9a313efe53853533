#pragma once
// IBuffer: the runner's byte-buffer interface, its kinds and its element data types.
//
// The class is abstract here because the core writes values through it without knowing the
// buffer implementation (src/lib/Buffer.h), which sits above the core. The 21 operations keep
// their slot order; the two after them serve the value form's reader (core/RValue.cpp), and the
// last one the saved games' number reader.
//
// Status results: 0 success, -1 a data type outside the accepted codes or a value without
// text, -2 no room, -4 a data type the operation does not accept. Element operations never
// raise; the buffer built-ins turn their statuses into script errors or results.
//
// A byte stream that only carries values (a test double, a packet reader) need not implement
// the range operations: their defaults below refuse, leaving everything untouched.

#include <cstdint>

struct RValue;

// What happens at the end of a buffer; the numbers are those scripts pass.
enum BufferKind : int32_t {
    BUFFER_FIXED = 0,   // element writes that do not fit fail with -2
    BUFFER_GROW = 1,    // writes that do not fit enlarge the buffer
    BUFFER_WRAP = 2,    // the cursor and every range continue at the start
    BUFFER_FAST = 3,    // as fixed, unsigned 8-bit elements only, no alignment
    BUFFER_VBUFFER = 4, // as fixed
};

// Element types of Write, Read, Peek, Poke and Fill; the numbers are those scripts pass.
enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11, // text and a terminating zero byte
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13, // text without a terminator
};

class IBuffer {
public:
    // Slot 1.
    virtual ~IBuffer() = default;

    // Slots 2-7: element operations.
    // Converts value to the data type and stores it at the (aligned) cursor.
    virtual int Write(int dataType, const RValue* value) = 0;
    // Copies count bytes at the cursor, without alignment; only BUFFER_U8 is accepted.
    virtual int WriteArray(int /*dataType*/, const uint8_t* /*bytes*/, int32_t /*count*/) { return -4; }
    // Reads one item at the (aligned) cursor into value, which it overwrites without releasing:
    // int32 for types 1-4, 6 and 10, int64 for 5 and 12, real for 7-9, string for 11 and 13.
    // A read past the end gives -1 with value the real -3.
    virtual int Read(int dataType, RValue* value) = 0;
    // base 0 from the start, 1 relative, 2 from the end; returns the new cursor.
    virtual int32_t Seek(int /*base*/, int32_t /*offset*/) { return 0; }
    // Reads or writes at offset without alignment and without moving the cursor; an offset out
    // of range leaves the value, or the buffer, untouched.
    virtual void Peek(int32_t /*offset*/, int /*dataType*/, RValue* /*value*/) {}
    virtual void Poke(int32_t /*offset*/, int /*dataType*/, const RValue* /*value*/) {}

    // Slots 8-9: files, through the save-area rules.
    virtual bool Save(const char* /*fileName*/, int32_t /*offset*/, int32_t /*size*/) { return false; }
    virtual bool Load(const char* /*fileName*/, int32_t /*sourceOffset*/, int32_t /*size*/, int32_t /*destOffset*/)
    {
        return false;
    }

    // Slots 10-14: encodings and digests of a range; out is set only on success.
    virtual void Base64Encode(RValue* /*out*/, int32_t /*offset*/, int32_t /*size*/) {}
    virtual bool Base64Decode(const char* /*text*/, int32_t /*destOffset*/, int32_t /*size*/) { return false; }
    virtual void MD5(RValue* /*out*/, int32_t /*offset*/, int32_t /*size*/) {}
    virtual void SHA1(RValue* /*out*/, int32_t /*offset*/, int32_t /*size*/) {}
    virtual void CRC32(RValue* /*out*/, int32_t /*offset*/, int32_t /*size*/) {}

    // Slot 15: returns the new used size.
    virtual int32_t Resize(int32_t /*newSize*/) { return 0; }

    // Slots 16-17: copies a range into another buffer; fills a range with one encoded value.
    virtual void Copy(int32_t /*sourceOffset*/, int32_t /*size*/, IBuffer* /*dest*/, int32_t /*destOffset*/) {}
    virtual void Fill(int32_t /*offset*/, int32_t /*size*/, int /*dataType*/, const RValue* /*value*/,
                      int32_t /*stride*/, bool /*zeroGaps*/)
    {}

    // Slots 18-19: surface pixels (red, green, blue, alpha bytes, rows from the top).
    virtual void GetSurface(int32_t /*surface*/) {}
    virtual int SetSurface(int32_t /*surface*/, int32_t /*offset*/) { return -1; }

    // Slots 20-21: zlib streams. The block comes from MemoryManager::Alloc and belongs to the
    // caller; null when there is nothing to give.
    virtual uint8_t* Compress(int32_t /*offset*/, int32_t /*size*/, int32_t* sizeOut)
    {
        *sizeOut = 0;
        return nullptr;
    }
    virtual uint8_t* Decompress(int32_t* sizeOut)
    {
        *sizeOut = 0;
        return nullptr;
    }

    // The zero-terminated text at the cursor as a copy from MemoryManager::Alloc that the
    // caller frees, or null when the cursor is at or past the end of the data.
    virtual char* ReadString() = 0;

    // Bytes between the cursor and the end of the data; readers bound what they allocate by it.
    virtual int64_t BytesLeft() const = 0;

    // The count bytes at the cursor, which moves past them, where they lie whole in the block
    // with no alignment or wrapping to apply; otherwise null, the cursor unmoved, and the caller
    // reads through Read.
    virtual const uint8_t* TakeBytes(int32_t /*count*/) { return nullptr; }
};
