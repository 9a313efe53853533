#pragma once
// The sprite table: every sprite of the game by its index, with the names that find them. Filled
// from the data file's sprites chunk, grown by sprites made at run time; a deleted slot stays
// empty and its index is never reused.

#include <cstdint>
#include <memory>
#include <vector>

class CSprite;
class DataReader;

// Once the graphics device exists: textures for every sprite made from bitmaps, in index order.
void Sprite_InitTextures();

// Empties the table before the game data is (re)loaded.
void Sprite_Reset();
// At shutdown: every sprite's textures released, then the sprites and names.
void Sprite_FreeAll();

// Reads SPRT (after the texture entries it names). A record that leaves the chunk, a list that
// does not fit it, or a frame naming no texture entry fails the load and keeps nothing.
bool SPRT_Load(DataReader& chunk, int32_t majorVersion);

// The loader's result: slot i holds sprites[i] (null: empty) under names[i].
struct SpriteTableContents {
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<const char*> names;
};
// Replaces the whole table.
void SpriteTable_Replace(SpriteTableContents contents);

// Appends a slot holding sprite (null: an empty slot) under a copy of name; its index.
int32_t Sprite_Add(CSprite* sprite, const char* name);

// Puts sprite into an existing slot (whatever it held is destroyed), under the slot's name or,
// for a slot without one, "__newsprite<index>"; false (sprite destroyed) for an index out of range.
bool Sprite_Fill(int32_t index, CSprite* sprite);

CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The index of the sprite of that name (names compared whole), or -1.
int32_t Sprite_Find(const char* name);
// The name, or "<undefined>" for an index out of range or an empty slot.
const char* Sprite_GetName(int32_t index);
// Filled slots.
int32_t Sprite_Count();
// Slots, filled or not.
int32_t Sprite_SlotCount();
bool Sprite_Delete(int32_t index);
