#pragma once
// Highscore: the game's ten-place high-score table and its file "hiscore.dat" in the save area.
//
// File (little-endian): "HISC", u32 total length (header included), then ten records in rank
// order: u32 name length n, the name's n bytes padded with 0xF0 to a multiple of 4, s32 score.
// A record without a name has length 0 and score 0. A file that is foreign, claims more than
// it holds, or whose record runs out (or names more than 256 bytes) leaves the table from that
// record on as it was.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kHighscorePlaces = 10;
constexpr const char* kHighscoreDefaultName = "<nobody>";

// Every place "<nobody>" with 0: early start-up, and highscore_clear (which does not count as a
// change).
void Highscore_Init();
void Highscore_Clear();
// Inserts before the first place holding a strictly lower score; the tenth falls out. No place
// lower: nothing changes.
void Highscore_Add(const char* name, int32_t value);
// Places 1 to 10; any other gives "" and 0.
const char* Highscore_GetName(int position);
int32_t Highscore_GetValue(int position);

// "hiscore.dat" from the save area (the "HighScore.." step of the registration); the table is
// unchanged afterwards in every case.
void Highscore_Load();
// Writes "hiscore.dat" when the table changed since it was loaded or saved (shutdown).
void Highscore_Save();
bool Highscore_Changed();

// The file's bytes for the table, and the table read from bytes (what Save and Load use).
std::vector<uint8_t> Highscore_Encode();
void Highscore_Decode(const uint8_t* bytes, int64_t size);
