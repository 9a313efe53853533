#pragma once
// Bits: powers of two and the platform's byte order.

#include <bit>
#include <cstdint>

// The smallest power of two at least n; 0 gives 0, and so does anything above 2^31 (the
// result does not fit).
constexpr uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

// The vertex-buffer built-ins swap bytes only when this is true.
constexpr bool IsBigEndianPlatform()
{
    return std::endian::native == std::endian::big;
}
