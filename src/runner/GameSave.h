#pragma once
// The saved-game file of game_save and game_load: a checked header around the game state, and
// the load queued until the start of the next frame body.
//
// File layout (little-endian): the magic "TWLS", u32 format 1, u32 payload size, u32 CRC-32 of
// the payload, then the payload: s32 current room index, then the rooms section (RoomSave).
// A file whose header, size or checksum does not match is refused before anything changes.

#include <cstdint>
#include <string>
#include <vector>

class Buffer_Standard;

// Writes the game state to path; false when the file cannot be written (nothing is left behind
// but what the file system kept of a partial write).
bool GameSave_Write(const char* path);
// Reads and checks path and queues its state; false (nothing queued, nothing changed) for a
// missing or damaged file.
bool GameSave_QueueLoad(const char* path);
// The same file image written at a buffer's cursor, and read back from a buffer's used bytes.
bool GameSave_WriteBuffer(Buffer_Standard* buffer);
bool GameSave_QueueLoadBuffer(const Buffer_Standard* buffer);
// Applies a queued load: the current room index and every live room are replaced. True when a
// load was queued and applied.
bool GameSave_ApplyPendingLoad();
bool GameSave_LoadPending();
// The checked payload of a file image, or false when the image is damaged.
bool GameSave_CheckImage(const std::vector<uint8_t>& image, std::vector<uint8_t>* payload);

void RegisterGameSaveFunctions();
