#pragma once
// The shaders chunk (SHDR): an offset table of shader entries (offset 0: no entry, no slot).
//
// Entry (u32 words; offsets absolute, 0 for none): name (a string), kind (bit 31: the extended
// part follows the attribute names), pairs 1 to 4 as (vertex, pixel) offsets, the attribute
// count c and c name offsets; the extended part is a version v, for v >= 1 four (offset, size)
// block pairs, for v >= 2 three more words. Only pair 4 is drawn with.
//
// Pair 4's offsets each point at a stage block: a u32 byte count and that many bytes (padded
// to four). With both set the blocks are the two stages' blobs (gfx/ShaderBlob.h); with only
// one set its block is the text of that stage's compile failure; with neither the shader is
// invalid.

#include <cstdint>

constexpr char CHUNK_SHDR[] = "SHDR";

constexpr uint32_t kShaderKindExtended = 0x80000000u;
constexpr uint32_t kShaderPairs = 4;
// name, kind, four pairs, the attribute count.
constexpr uint32_t kShaderEntryFixedWords = 2 + 2 * kShaderPairs + 1;
constexpr uint32_t kShaderExtendedBlocks = 4;
// The attribute names a packed entry may carry; more is a malformed entry.
constexpr uint32_t kShaderMaxAttributes = 64;
