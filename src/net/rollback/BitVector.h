#pragma once
// Single bits and 8-bit values ("nibbles") at a running bit offset in a byte array, the
// encoding of inputs in peer messages. Bit i is bit (i mod 8) of byte i / 8.
//
// Every operation takes the array's length in bytes: a read or write that would leave the array
// (or a negative offset) does nothing, leaves the offset where it was and answers false, so a
// length or offset taken from a peer's message can never reach past its bytes.

#include <cstdint>

namespace rollback {

constexpr int BITVECTOR_NIBBLE_SIZE = 8;

bool BitVector_SetBit(uint8_t* vector, int byteLength, int32_t* offset);
bool BitVector_ClearBit(uint8_t* vector, int byteLength, int32_t* offset);
bool BitVector_ReadBit(const uint8_t* vector, int byteLength, int32_t* offset, int* bit);
// nibble below 256 (a consistency check: callers write their own values).
bool BitVector_WriteNibble(uint8_t* vector, int byteLength, int nibble, int32_t* offset);
bool BitVector_ReadNibble(const uint8_t* vector, int byteLength, int32_t* offset, int* nibble);

} // namespace rollback
