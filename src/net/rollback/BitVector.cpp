/*
 * Moves single bits and eight-bit groups between a byte array and the caller, least significant
 * bit first. Every operation asks Fits about its whole span before it touches the array or the
 * offset, so a refusal changes neither, and a success advances the offset by exactly the bits
 * handled.
 */
#include "net/rollback/BitVector.h"

#include "net/rollback/RollbackLog.h"

namespace rollback {
namespace {

bool Fits(int byteLength, int32_t offset, int bitCount)
{
    // The sum is formed in 64 bits so that an offset near the int32_t maximum cannot wrap. With 2
    // bytes, 8 bits at offset 8 fit (16 <= 16), at offset 9 they do not.
    return offset >= 0 && byteLength >= 0 && int64_t(offset) + bitCount <= int64_t(byteLength) * 8;
}

void Put(uint8_t* vector, int32_t at, bool on)
{
    const uint8_t mask = uint8_t(1u << (at % 8));
    if (on)
        vector[at / 8] |= mask;
    else
        vector[at / 8] &= uint8_t(~mask);
}

} // namespace

bool BitVector_SetBit(uint8_t* vector, int byteLength, int32_t* offset)
{
    if (!Fits(byteLength, *offset, 1)) return false;
    Put(vector, (*offset)++, true);
    return true;
}

bool BitVector_ClearBit(uint8_t* vector, int byteLength, int32_t* offset)
{
    if (!Fits(byteLength, *offset, 1)) return false;
    Put(vector, (*offset)++, false);
    return true;
}

bool BitVector_ReadBit(const uint8_t* vector, int byteLength, int32_t* offset, int* bit)
{
    if (!Fits(byteLength, *offset, 1)) return false;
    const int32_t at = (*offset)++;
    *bit = (vector[at / 8] >> (at % 8)) & 1;
    return true;
}

bool BitVector_WriteNibble(uint8_t* vector, int byteLength, int nibble, int32_t* offset)
{
    ROLLBACK_CHECK(nibble >= 0 && nibble < (1 << BITVECTOR_NIBBLE_SIZE), "nibble < (1 << BITVECTOR_NIBBLE_SIZE)");
    if (!Fits(byteLength, *offset, BITVECTOR_NIBBLE_SIZE)) return false;
    // The group need not start on a byte boundary: 5 written at offset 3 sets bits 3 and 5 and
    // clears 4 and 6 to 10.
    for (int i = 0; i < BITVECTOR_NIBBLE_SIZE; ++i) Put(vector, (*offset)++, (nibble >> i) & 1);
    return true;
}

bool BitVector_ReadNibble(const uint8_t* vector, int byteLength, int32_t* offset, int* nibble)
{
    if (!Fits(byteLength, *offset, BITVECTOR_NIBBLE_SIZE)) return false;
    int value = 0;
    for (int i = 0; i < BITVECTOR_NIBBLE_SIZE; ++i) {
        const int32_t at = (*offset)++;
        value |= ((vector[at / 8] >> (at % 8)) & 1) << i;
    }
    *nibble = value;
    return true;
}

} // namespace rollback
