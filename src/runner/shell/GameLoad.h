#pragma once
// The passes over the loaded data file: the header pass (string table, general information, code
// presence, variable references and the registration of the built-ins), the main pass that hands
// each chunk to its subsystem's reader through the chunk table, the preparation that turns the
// loaded records into a runnable game, and the release of everything read.

#include <cstddef>
#include <cstdint>

// The header pass: string table, general information, code presence and variable references,
// and the registration of the built-ins. False when the main pass must not run.
bool ReadChunkHeaders(uint8_t* image, size_t size);
// "LoadGameData()" and the main pass over the loaded image; false means the game must not start.
bool LoadGameData();
bool LoadChunks(uint8_t* image, size_t size);
// The preparation steps after every chunk was read; false (with its message shown) when the
// game must not start.
bool PrepareGame();
// Forgets the image and everything read from it.
void FreeGameData();
