#include "core/SHA1.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Assert.h"

namespace {

constexpr uint32_t kInitialHash[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

uint32_t LoadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void ProcessBlock(SHA1Context* context)
{
    // The schedule lives in a 16-word ring filled as the rounds go, and the rounds are fully
    // unrolled so every ring index is a constant. A separate 80-word pass got vectorised two
    // words wide and stalled on store forwarding (each word needs the one three places back);
    // with that and rolled loops this ran at a quarter of the speed.
    uint32_t w[16];
    for (int t = 0; t < 16; ++t) w[t] = LoadBE32(context->block + 4 * t);
    auto word = [&w](int t) {
        if (t < 16) return w[t];
        uint32_t& slot = w[t & 15];
        slot = std::rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ slot, 1);
        return slot;
    };

    uint32_t a = context->hash[0], b = context->hash[1], c = context->hash[2], d = context->hash[3],
             e = context->hash[4];
    auto step = [&](uint32_t f, uint32_t k, int t) {
        uint32_t temp = std::rotl(a, 5) + f + e + word(t) + k;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    };
#pragma GCC unroll 20
    for (int t = 0; t < 20; ++t) step(d ^ (b & (c ^ d)), 0x5A827999, t);
#pragma GCC unroll 20
    for (int t = 20; t < 40; ++t) step(b ^ c ^ d, 0x6ED9EBA1, t);
#pragma GCC unroll 20
    for (int t = 40; t < 60; ++t) step((b & c) | (d & (b | c)), 0x8F1BBCDC, t);
#pragma GCC unroll 20
    for (int t = 60; t < 80; ++t) step(b ^ c ^ d, 0xCA62C1D6, t);

    context->hash[0] += a;
    context->hash[1] += b;
    context->hash[2] += c;
    context->hash[3] += d;
    context->hash[4] += e;
    context->blockIndex = 0;
}

} // namespace

void SHA1_Init(SHA1Context* context)
{
    std::memcpy(context->hash, kInitialHash, sizeof kInitialHash);
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->blockIndex = 0;
    context->computed = 0;
    context->corrupted = 0;
}

void SHA1_Update(SHA1Context* context, const void* bytes, int32_t n)
{
    // A negative count from a caller's arithmetic must not become a huge read.
    if (n <= 0) return;
    if (context->computed || context->corrupted) {
        context->corrupted = 1;
        return;
    }
    TWL_ASSERT(bytes != nullptr, "the caller passes its bytes");
    const uint8_t* in = static_cast<const uint8_t*>(bytes);

    while (n > 0 && !context->corrupted) {
        int32_t take = std::min(n, 64 - context->blockIndex);
        // The byte that carries the 64-bit bit length past its top is the last one taken.
        uint64_t bits = uint64_t(context->lengthHigh) << 32 | context->lengthLow;
        uint64_t bytesToWrap = (uint64_t(0) - bits) / 8;
        if (bytesToWrap != 0 && bytesToWrap < uint64_t(take)) take = int32_t(bytesToWrap);

        std::memcpy(context->block + context->blockIndex, in, size_t(take));
        context->blockIndex += take;
        in += take;
        n -= take;
        bits += uint64_t(take) * 8;
        context->lengthLow = uint32_t(bits);
        context->lengthHigh = uint32_t(bits >> 32);
        if (bits == 0) context->corrupted = 1;
        if (context->blockIndex == 64) ProcessBlock(context);
    }
}

int SHA1_Final(SHA1Context* context)
{
    if (context->corrupted) return 0;
    if (context->computed) return 1;

    context->block[context->blockIndex++] = 0x80;
    if (context->blockIndex > 56) {
        std::memset(context->block + context->blockIndex, 0, size_t(64 - context->blockIndex));
        ProcessBlock(context);
    }
    std::memset(context->block + context->blockIndex, 0, size_t(56 - context->blockIndex));
    StoreBE32(context->block + 56, context->lengthHigh);
    StoreBE32(context->block + 60, context->lengthLow);
    ProcessBlock(context);
    context->computed = 1;
    return 1;
}

void SHA1_Digest(const SHA1Context* context, uint8_t digest[20])
{
    TWL_ASSERT(context->computed, "the digest is read after the last update");
    for (int j = 0; j < 5; ++j) StoreBE32(digest + 4 * j, context->hash[j]);
}
