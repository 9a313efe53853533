#pragma once
// Random: the process-wide WELL512a generator behind every random built-in, saved and restored
// whole for input recording and rollback.

#include <cstdint>

// The saved form of the generator: the 16 state words, the index, the seed, in that order.
struct RandomState {
    uint32_t state[16];
    uint32_t index;
    uint32_t seed;
};
static_assert(sizeof(RandomState) == 72, "recordings and rollback snapshots store 72 bytes");

// Main thread only; there is no lock. The generator is seeded with 0 before any dynamic
// initialisation runs, so static initialisers may already draw from it.

// Resets the state from the seed; returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
// The last seed given, however many draws have happened since.
uint32_t Random_GetSeed();

uint32_t Random_NextU32();
// The next output modulo |n|, |n| taken as unsigned (INT32_MIN gives 2^31). n must not be 0.
uint32_t Random_Int(int32_t n);
// In [0, x): the next output times 2^-32, times x unless x is 1.0.
double Random_Real(double x);

void Random_SaveState(RandomState& out);
// The state comes from recordings and network peers: an index outside 0..15 raises a runtime
// error and leaves the generator as it was.
void Random_RestoreState(const RandomState& in);
