#pragma once
// MD5: the RFC 1321 message digest, fed in pieces through a caller-owned context.

#include <cstdint>

// The layout is fixed: bit count low and high words, the four chaining words, the partial
// input block, then the digest that MD5_Final writes.
struct MD5Context {
    uint32_t bitCountLow;
    uint32_t bitCountHigh;
    uint32_t state[4];
    uint8_t block[64];
    uint8_t digest[16];
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, uint32_t n);
// Pads, appends the bit count and leaves the 16-byte result in context->digest.
void MD5_Final(MD5Context* context);
