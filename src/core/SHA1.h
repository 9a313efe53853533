#pragma once
// SHA1: the FIPS 180-1 secure hash, fed in pieces through a caller-owned context.

#include <cstdint>

// Once final has run the context is "computed": further input corrupts it rather than being
// folded into a digest that callers may already have read. A message past 2^64 bits corrupts
// it too. The digest is the five hash words, most significant byte first.
struct SHA1Context {
    uint32_t hash[5];
    uint32_t lengthLow;
    uint32_t lengthHigh;
    uint8_t block[64];
    int32_t blockIndex;
    int32_t computed;
    int32_t corrupted;
};

void SHA1_Init(SHA1Context* context);
// n <= 0 adds nothing.
void SHA1_Update(SHA1Context* context, const void* bytes, int32_t n);
// Returns 1 when the digest is ready (at once if it already was), 0 when the context is corrupted.
int SHA1_Final(SHA1Context* context);

// Writes the 20-byte digest of a computed context.
void SHA1_Digest(const SHA1Context* context, uint8_t digest[20]);
