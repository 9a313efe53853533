#pragma once
// The buffer_* built-ins that scripts call, and the direct entries of the byte read, peek and
// poke of compiled scripts.

#include <cstdint>

struct RValue;

// Creates the two buffer locks and registers the 41 buffer built-ins, in their fixed order.
void RegisterBufferFunctions();

// buffer_read, buffer_peek and buffer_poke of one buffer_u8 byte, for compiled scripts: as the
// built-ins, the buffer named by a plain index. result arrives as a fresh undefined value: a read
// leaves the byte (an int32) or, past the end, 0 after the message; a peek past the end leaves it
// undefined.
void BufferReadByte_Fast(RValue* result, int32_t index);
void BufferPeekByte_Fast(RValue* result, int32_t index, int32_t offset);
void BufferPokeByte_Fast(int32_t index, int32_t offset, const RValue* value);
