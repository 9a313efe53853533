#pragma once
// The whole-file read behind LoadCSV: the save area first, then the game directory.

#include <string>

// The file's bytes; false when it is in neither place or cannot be read.
bool LoadCSV_ReadFile(const char* name, std::string* bytes);
