#pragma once
// The tile cell word of a tilemap: index bits, the three drawing flags, and the tile_* built-ins
// that read and change a word without any element.

#include <cstdint>

constexpr uint32_t kTileIndexBits = 0x0007FFFF;
constexpr uint32_t kTileMirrorBit = 0x10000000;
constexpr uint32_t kTileFlipBit = 0x20000000;
constexpr uint32_t kTileRotateBit = 0x40000000;

constexpr uint32_t TileWord_Index(uint32_t word)
{
    return word & kTileIndexBits;
}
// The index is not limited to its 19 bits: higher bits land in the flags, as scripts expect.
constexpr uint32_t TileWord_SetIndex(uint32_t word, uint32_t index)
{
    return (word & ~kTileIndexBits) | index;
}
constexpr uint32_t TileWord_SetFlag(uint32_t word, uint32_t bit, bool on)
{
    return on ? word | bit : word & ~bit;
}

// The ten tile_* built-ins, registered after the tilemap family.
void RegisterTileWordFunctions();
