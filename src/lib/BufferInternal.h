#pragma once
// Private to the buffer files: element encoding and decoding, and the range rules that the
// whole-range operations share.

#include <cstdint>

struct RValue;
class Buffer_Standard;

// One encoded element: fixed-size values live in `local`, texts point at the argument's own
// text (valid until the built-in returns).
struct BufferElement {
    uint8_t local[8];
    const uint8_t* bytes;
    int64_t length;
};

// Write follows the data-type table; Fill takes u16 and u32 from the signed 32-bit getter.
enum class BufferEncodeRules { Write, Fill };

// 0, or -1 for a code outside 1 to 13.
int BufferElement_Encode(int dataType, const RValue* value, BufferEncodeRules rules, BufferElement* out);
// Converts the bytes of a numeric element (codes 1-10 and 12) into value, which it overwrites
// without releasing; false, leaving value alone, for any other code.
bool BufferElement_Decode(int dataType, const uint8_t* bytes, RValue* value);

// A range of bytes over a length L: offset in [0, L), size from 0 up.
struct BufferRange {
    int64_t offset;
    int64_t size;
};
// Offset clamped to [0, L - 1], a negative size taken as L, the size cut to L - offset; empty
// when L is 0.
BufferRange Buffer_ClampedRange(int32_t offset, int32_t size, int32_t length);
// Offset brought into [0, L) modulo L, a negative size taken as L, the size left as given (the
// range runs on from the end to the start). L must be above 0.
BufferRange Buffer_CyclicRange(int32_t offset, int32_t size, int32_t length);

// Stores n bytes (zeros when bytes is null) from pos of a buffer of size above 0, continuing at
// its start, and raises the used size after each piece. Returns the position after the last
// byte (0 when that is the end) and, in *laps, how many times the end was reached.
int64_t Buffer_StoreCyclic(Buffer_Standard* buffer, int64_t pos, const uint8_t* bytes, int64_t n, int64_t* laps);

// value modulo length into [0, length); length above 0.
inline int64_t Buffer_Modulo(int64_t value, int64_t length)
{
    int64_t m = value % length;
    return m < 0 ? m + length : m;
}
