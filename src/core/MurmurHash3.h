#pragma once
// MurmurHash3: the published x86 32-bit MurmurHash3, the hash of the runner's string tables.

#include <cstdint>

// Blocks are read as little-endian words whatever the host, so hashes are the same everywhere.
uint32_t MurmurHash3_x86_32(const void* key, uint32_t length, uint32_t seed);

// MurmurHash3_x86_32 of the text up to its terminator, seed 0.
uint32_t HashCString(const char* text);
