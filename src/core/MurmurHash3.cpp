/*
 * Folds a key into a 32-bit state four bytes at a time, then mixes in the leftover bytes and the
 * length, and scrambles the result. HashCString sends text down the same path.
 */
#include "core/MurmurHash3.h"

#include <bit>
#include <cstring>

#include "core/Assert.h"

namespace {

constexpr uint32_t kC1 = 0xcc9e2d51;
constexpr uint32_t kC2 = 0x1b873593;

// memcpy, not a pointer cast: keys are arbitrary bytes with no alignment promise.
uint32_t LoadLE32(const uint8_t* p)
{
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    return word;
}

uint32_t MixKey(uint32_t k)
{
    k *= kC1;
    k = std::rotl(k, 15);
    return k * kC2;
}

// Multiplying spreads a changed bit only upward, so the shifts bring high bits back down.
uint32_t FinalMix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace

uint32_t MurmurHash3_x86_32(const void* key, uint32_t length, uint32_t seed)
{
    const uint8_t* data = static_cast<const uint8_t*>(key);
    uint32_t h = seed;

    const uint32_t blockBytes = length & ~3u;
    for (uint32_t i = 0; i < blockBytes; i += 4) {
        h ^= MixKey(LoadLE32(data + i));
        h = std::rotl(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const uint8_t* tail = data + blockBytes;
    uint32_t k = 0;
    // For length 7, blockBytes is 4 and the cases fall through, packing bytes 6, 5 and 4 into k.
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= MixKey(k);
    }

    // Zero tail bytes leave h unchanged, so the length separates keys differing only in those.
    h ^= length;
    return FinalMix(h);
}

uint32_t HashCString(const char* text)
{
    TWL_ASSERT(text != nullptr, "the caller passes a text");
    return MurmurHash3_x86_32(text, uint32_t(std::strlen(text)), 0);
}
