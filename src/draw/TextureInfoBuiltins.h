#pragma once
// Where assets' images lie on the texture pages, for scripts: script texture values resolved
// only through the page module's own checks, UV arrays, and the sprite, texture and tileset
// built-ins of the asset information family (the family's table lives with the fonts, whose
// rows it interleaves).

#include <cstdint>

#include "core/FunctionTable.h"

struct TexturePageEntry;

// The entry a script's texture value names: only an entry the page module knows. Page ids, -1
// and every other number give null, so no value is ever followed blindly.
const TexturePageEntry* TextureValue_Entry(int64_t value);
// The page a texture value stands for: a page id as given, a known entry's page, else -1.
int32_t TextureValue_Page(int64_t value);

// The eight reals of an entry's place on its page: u0, v0, u1, v1, x offset, y offset and the
// trimmed share of the original width and height; 0, 0, 1, 1, 0, 0, 1, 1 without an entry or page.
// TextureInfo_Uvs fills them (false for the no-entry answer), TextureInfo_MakeUvs makes the array.
bool TextureInfo_Uvs(const TexturePageEntry* entry, double uvs[8]);
void TextureInfo_MakeUvs(RValue* result, const TexturePageEntry* entry);

// tileset_get_texture and tileset_get_uvs for a background index (the layer built-ins register
// them and call these through their hooks).
void Tileset_GetTexture(RValue* result, int32_t tileset);
void Tileset_GetUvs(RValue* result, int32_t tileset);

TWL_BUILTIN(F_SpriteGetUvs);
TWL_BUILTIN(F_SpriteGetTexture);
TWL_BUILTIN(F_SpriteGetInfo);
TWL_BUILTIN(F_TextureGetWidth);
TWL_BUILTIN(F_TextureGetHeight);
TWL_BUILTIN(F_TexturePreload);
TWL_BUILTIN(F_TextureSetPriority);
TWL_BUILTIN(F_TextureGlobalScale);
TWL_BUILTIN(F_TextureGetUvs);
