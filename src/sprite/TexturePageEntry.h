#pragma once
// TexturePageEntry: the images placed on texture pages. The TPAG chunk's entries, and entries
// made at run time, are the entries the page module knows; a script's texture value that is
// neither a page id nor a known entry is refused, never dereferenced.
//
// Sprites, backgrounds, fonts and embedded images name TPAG entries by their absolute offset in
// the data file; the reader keeps each entry (its page already a page id once TXTR is read)
// where that offset finds it. Entries never move while known.

#include "runner/data/format/TextureFormat.h"

#include <cstdint>

class DataReader;

// Reads TPAG; nothing is kept when a count or offset is refused.
bool TPAG_Load(DataReader& chunk);
int32_t TPAG_Count();
// The TPAG entry read from that absolute offset, or null.
TexturePageEntry* TPAG_EntryAt(uint32_t absoluteOffset);
// The entry of that TPAG index, or null.
TexturePageEntry* TPAG_Get(int32_t index);

// A zeroed entry made at run time, known until freed.
TexturePageEntry* TexturePageEntry_Create();
void TexturePageEntry_Free(TexturePageEntry* entry);
// Whether the value is the address of an entry the page module knows.
bool TexturePage_IsEntry(const void* value);
// Forgets the TPAG entries and every run-time entry (the end of a run).
void TexturePageEntry_FreeAll();
