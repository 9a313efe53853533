#pragma once
// The small list chunks (laid out in CodeFormat.h): the global-initialisation list (GLOB), the
// game-end list (TWEN), both code indices, and the feature strings (FEAT).

#include <cstdint>
#include <vector>

class DataReader;

bool GLOB_Load(DataReader& chunk);
bool TWEN_Load(DataReader& chunk);
bool FEAT_Load(DataReader& chunk);
void ChunkLists_Clear();

// Code indices of the global scripts, run once at preparation, in list order.
const std::vector<int32_t>& ChunkLists_GlobalScripts();
// Code indices run once when the game ends.
const std::vector<int32_t>& ChunkLists_GameEndScripts();
// The feature strings, pointing into the loaded image.
const std::vector<const char*>& ChunkLists_Features();
