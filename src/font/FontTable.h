#pragma once
// The font table: every font by the index scripts hold, with its name. Filled from the data
// file's FONT chunk; fonts added at run time are appended (a full table grows by 5 slots), and a
// deleted font leaves an empty slot whose index is never reused.

#include <cstdint>

class CFontTW;
class DataReader;

// Before the data file is (re)read: FreeType started, every font and name deleted.
void Font_Reset();
// Reads FONT (after the texture entries its sheets name) with the data file's format version;
// a record that fails the load keeps nothing.
bool FONT_Load(DataReader& chunk, uint8_t formatVersion);
// The end of a run: every font's page released, then the fonts and names; the settings of
// fonts added at run time back to their defaults.
void Font_Shutdown();

CFontTW* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
// The first index of an existing font of exactly that name, or -1.
int32_t Font_Find(const char* name);
// "<undefined>" for an index out of range or an empty slot.
const char* Font_GetName(int32_t index);
bool Font_Delete(int32_t index);
// Slots, filled or not.
int32_t Font_Count();

// The adders: a new index named "__newfont<index>", or -1 when the font could not be built.
int32_t Font_AddTrueType(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// A sprite font put in place of the slot's font (the name stays); false when it is not valid
// or the index is out of range.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
