#pragma once
// The skeleton block of a type 2 sprite record, and the key that scrambles its two texts.
//
// The block follows the sprite type word (all words u32, little-endian; offsets from the
// block's start):
//
// | offset | field                                                                     |
// |--------|---------------------------------------------------------------------------|
// | 0      | version (0 or 1: one page; 2 or 3: a page table; above 3: not read)       |
// | 4      | a word nobody reads                                                       |
// | 8      | JSON text length J                                                        |
// | 12     | atlas text length A                                                       |
// | 16     | one page: page image size S, width, height, then J + A + S bytes          |
// | 16     | page table: page count N, then J + A bytes, then N page records           |
//
// A page record is u32 width, u32 height, u32 size S, then S bytes of encoded image (PNG). The
// texts are stored scrambled: each byte is raised (modulo 256) by the low byte of a running key
// that starts at the seed for each text and takes a step after every byte.

#include <cstddef>
#include <cstdint>

constexpr uint32_t SKELETON_BLOCK_VERSION = 3;
constexpr uint32_t SKELETON_BLOCK_HEADER = 16;
constexpr uint32_t SKELETON_PAGE_HEADER = 12;

constexpr uint32_t kSkeletonTextSeed = 0x6B2E5A17u;

// A xorshift step with an added constant, so the key never sticks at zero.
constexpr uint32_t SkeletonText_Step(uint32_t key)
{
    key ^= key << 13;
    key ^= key >> 17;
    key ^= key << 5;
    return key + 0x9E3779B9u;
}

inline void SkeletonText_Scramble(uint8_t* text, size_t length)
{
    uint32_t key = kSkeletonTextSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = uint8_t(text[i] + uint8_t(key));
        key = SkeletonText_Step(key);
    }
}

inline void SkeletonText_Restore(uint8_t* text, size_t length)
{
    uint32_t key = kSkeletonTextSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = uint8_t(text[i] - uint8_t(key));
        key = SkeletonText_Step(key);
    }
}
