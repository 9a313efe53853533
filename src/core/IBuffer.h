#pragma once
// IBuffer: the byte-buffer operations that values are written with and read from.
//
// Only the part of the buffer class that the value code uses; the buffer kinds, alignment,
// seeking and the remaining operations belong to the buffer implementation.

#include <cstdint>

struct RValue;

// Element types of Write and Read; the numbers are those scripts pass.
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
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

class IBuffer {
public:
    virtual ~IBuffer() = default;

    // Converts value to the data type and stores it at the cursor; 0 on success, negative on
    // failure (-1 bad type or a value without text, -2 no room).
    virtual int Write(int dataType, const RValue* value) = 0;

    // Reads one item at the cursor into value (which it overwrites without releasing): int32
    // for types 1-4, 6 and 10, int64 for 5 and 12, real for 7-9, string for 11 and 13. Returns
    // 0, or -1 when the item lies outside the data (value is then the real -3).
    virtual int Read(int dataType, RValue* value) = 0;

    // The zero-terminated text at the cursor as a copy from MemoryManager::Alloc that the
    // caller frees, or null when the cursor is at or past the end of the data.
    virtual char* ReadString() = 0;

    // Bytes between the cursor and the end of the data; readers bound what they allocate by it.
    virtual int64_t BytesLeft() const = 0;
};
