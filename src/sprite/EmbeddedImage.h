#pragma once
// EmbeddedImage: the named images of the EMBI chunk, each a TPAG entry, and the fallback image
// among them (the first whose name contains "fallbacktexture") that is drawn over a page while
// it loads.

#include <cstdint>

class DataReader;
struct TexturePageEntry;

struct EmbeddedImage {
    const char* name = nullptr; // the data file's text
    TexturePageEntry* entry = nullptr;
};

// Version 1 only; any other version, or a count, name or entry outside the file, fails the
// chunk and keeps nothing. Sets the fallback image.
bool EMBI_Load(DataReader& chunk);
// The first image whose name equals the text exactly, or (bySubstring) contains it; null for none.
EmbeddedImage* EmbeddedImage_Find(const char* name, bool bySubstring);
int32_t EmbeddedImage_Count();
void FindFallbackTexture();
// The fallback image, or null.
const EmbeddedImage* EmbeddedImage_Fallback();
// Forgets the table (the end of a run).
void EmbeddedImage_FreeAll();
