#pragma once
// Sprites made while the game runs: added from image files in the save area or beside the game
// (PNG, GIF, JPEG, by their first bytes; a strip split into frames), replaced, copied from other
// sprites, merged and given another sprite's alpha. Their frames are bitmaps with pages of their
// own. New slots are named "__newsprite<index>". Main thread only.

#include <cstdint>

class CSprite;

// A file's sprite in a new slot; -1 (and no slot) for a file found in neither place or that
// does not decode. A name starting "http://" or "https://" (case-sensitive) is a download, not
// built yet: -1.
int32_t Sprite_Add(const char* source, int32_t frames, bool precise, bool removeBackground, bool smooth, bool preload,
                   int32_t originX, int32_t originY, bool placeholder);
// The file's sprite in place of the slot's, keeping its index and name; false for an index out
// of range, an empty slot, a URL or a file that cannot be loaded.
bool Sprite_Replace(int32_t index, const char* source, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    bool preload, int32_t originX, int32_t originY);
// A copy of the sprite in a new slot, its frames as bitmaps (read back from the data file's
// pages and drawn at their original size); -1 for an index out of range or an empty slot.
int32_t Sprite_Duplicate(int32_t index);
// An empty sprite in a new slot.
int32_t Sprite_CreateEmpty();
// The source's frames and settings copied into destination (a bitmap sprite's frames copied, a
// data-file sprite's entries shared); nothing for a source that is not a plain sprite.
void Sprite_AssignFrom(CSprite* destination, const CSprite* source);
// Appends the source's frames, stretched to the destination's size; both need bitmaps (a
// runtime error otherwise).
void Sprite_Merge(CSprite* destination, const CSprite* source);
// Each frame takes the alpha of the source's frame (wrapped); both need bitmaps.
void Sprite_SetAlphaFromSprite(CSprite* destination, const CSprite* source);

// The loaders: the file's bytes (save area first, then beside the game) by their first bytes;
// decoded pixels as one frame or a strip of frames (at most one frame per pixel column).
bool Sprite_LoadFromFile(CSprite* sprite, const char* path, int32_t frames, bool precise, bool removeBackground,
                         bool smooth, int32_t originX, int32_t originY, bool keepAlpha);
bool Sprite_LoadFromBitmap(CSprite* sprite, const uint8_t* pixels, int32_t width, int32_t height, int32_t frames,
                           bool precise, bool removeBackground, bool smooth, int32_t originX, int32_t originY,
                           bool keepAlpha);
