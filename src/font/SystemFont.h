#pragma once
// SystemFont: the system's font files as fontconfig lists them. A name is looked up among the
// files' names (the name as given, then with ".ttf" appended); a name with a folder in it is
// never looked up.

#include <cstdint>
#include <string>
#include <vector>

// The path of the system font file of that name, or empty.
std::string SystemFont_Find(const char* name);
bool SystemFont_Exists(const char* name);
// The whole file; false when there is no such font or it cannot be read.
bool SystemFont_Read(const char* name, std::vector<uint8_t>* data);
// The file of the best match for a family (with its style), through fontconfig's matching;
// empty when nothing of the family matches, or when the match is not of the style asked for
// (fontconfig answers a family's regular face for a bold or italic one it lacks). The packer
// bakes fonts named so.
std::string SystemFont_FindFamily(const char* family, bool bold, bool italic);
