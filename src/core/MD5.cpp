/*
 * Computes an MD5 digest over input that arrives in pieces of any size. MD5_Init seeds the
 * chaining words, MD5_Update keeps the bit count and hands 64-byte blocks to ProcessBlock while
 * the remainder waits in the context, and MD5_Final sends the padding and the length through
 * MD5_Update before writing the digest. The calls must come in that order, and a context needs
 * MD5_Init again before its next message, because the padding has changed its state and count.
 */
#include "core/MD5.h"

#include <bit>
#include <cstring>

#include "core/Assert.h"

namespace {

// floor(|sin(i + 1)| * 2^32), RFC 1321 section 3.4.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: bytes 01 02
// 03 04 give 0x04030201.
uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// One step of a round; Round picks the boolean function and the message word order.
template <int Round>
void Step(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* m, int i)
{
    uint32_t f;
    int g;
    if constexpr (Round == 0) {
        // Selects bit by bit: c where b has a 1, d where it has a 0.
        f = d ^ (b & (c ^ d));
        g = i;
    } else if constexpr (Round == 1) {
        f = c ^ (d & (b ^ c));
        // Steps 16, 17, 18 read words 1, 6, 11; the mask wraps the index within the 16 words.
        g = (5 * i + 1) & 15;
    } else if constexpr (Round == 2) {
        f = b ^ c ^ d;
        g = (3 * i + 5) & 15;
    } else {
        f = c ^ (b | ~d);
        g = (7 * i) & 15;
    }
    // Taken before the words change roles below, since a and b are both overwritten there.
    uint32_t rotated = std::rotl(a + f + kSine[i] + m[g], kShift[Round][i & 3]);
    a = d;
    d = c;
    c = b;
    b += rotated;
}

void ProcessBlock(uint32_t state[4], const uint8_t* block)
{
    uint32_t m[16];
    for (int j = 0; j < 16; ++j) m[j] = LoadLE32(block + 4 * j);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Fully unrolled, every table index and shift is a constant.
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) Step<0>(a, b, c, d, m, i);
#pragma GCC unroll 16
    for (int i = 16; i < 32; ++i) Step<1>(a, b, c, d, m, i);
#pragma GCC unroll 16
    for (int i = 32; i < 48; ++i) Step<2>(a, b, c, d, m, i);
#pragma GCC unroll 16
    for (int i = 48; i < 64; ++i) Step<3>(a, b, c, d, m, i);

    // Adding to the old state, not replacing it, chains each block to all those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5_Init(MD5Context* context)
{
    context->bitCountLow = 0;
    context->bitCountHigh = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5_Update(MD5Context* context, const void* bytes, uint32_t n)
{
    if (n == 0) return;
    TWL_ASSERT(bytes != nullptr, "the caller passes its bytes");
    const uint8_t* in = static_cast<const uint8_t*>(bytes);

    // Bytes already waiting in the block, read before the count moves: after 70 bytes, 560 >> 3 is
    // 70, and 70 & 63 is 6.
    uint32_t used = (context->bitCountLow >> 3) & 63;
    uint32_t addedBits = n << 3;
    context->bitCountLow += addedBits;
    // An unsigned sum smaller than what was added has wrapped, so it carries into the high word.
    // The three bits that n << 3 pushed out are added next, as n >> 29.
    if (context->bitCountLow < addedBits) ++context->bitCountHigh;
    context->bitCountHigh += n >> 29;

    if (used != 0) {
        uint32_t room = 64 - used;
        if (n < room) {
            std::memcpy(context->block + used, in, n);
            return;
        }
        std::memcpy(context->block + used, in, room);
        ProcessBlock(context->state, context->block);
        in += room;
        n -= room;
    }
    // Whole blocks straight from the caller's bytes, without staging them in the context.
    for (; n >= 64; in += 64, n -= 64) ProcessBlock(context->state, in);
    // Fewer than 64 bytes remain, possibly none. They start at offset 0 because an earlier partial
    // block has been used up by now.
    std::memcpy(context->block, in, n);
}

void MD5_Final(MD5Context* context)
{
    // Saved before padding, because MD5_Update counts the padding bytes as well.
    uint8_t length[8];
    StoreLE32(length, context->bitCountLow);
    StoreLE32(length + 4, context->bitCountHigh);

    static constexpr uint8_t kPadding[64] = {0x80};
    uint32_t used = (context->bitCountLow >> 3) & 63;
    // Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes used the padding is
    // 53; with 60 used it is 60, running into the next block; with 56 used it is a full 64, so the
    // 0x80 byte is never left out.
    uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    MD5_Update(context, kPadding, padLength);
    MD5_Update(context, length, 8);

    for (int j = 0; j < 4; ++j) StoreLE32(context->digest + 4 * j, context->state[j]);
}
