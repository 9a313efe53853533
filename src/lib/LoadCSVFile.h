#pragma once
// The whole-file read behind LoadCSV.
//
// Stand-in: the file layer with its path rules (the save area first, then the game's files) is
// not built yet, so the name is read as a path, as given. When the file layer arrives, this
// read goes through its whole-file helper and this file goes away.

#include <string>

// The file's bytes; false when it cannot be opened or read.
bool LoadCSV_ReadFile(const char* name, std::string* bytes);
