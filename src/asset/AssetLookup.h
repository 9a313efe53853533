#pragma once
// Assets by name, kind and index: one name searched across every asset table in a fixed order,
// and the reverse step from a kind and an index to the asset's name; with asset_get_index and
// asset_get_type, and the refresh of the instances that show a changed sprite.

#include <cstdint>

// The index of the first table's asset of exactly that name (a script as index + 100000), its
// kind written to *kind; -1 with *kind untouched when no table holds it. Tables are asked in
// order: objects, sprites, sounds, backgrounds, paths, fonts, timelines, scripts, rooms,
// shaders, sequences, animation curves.
int32_t Asset_ResolveTypeAndIndex(const char* name, int32_t* kind);
// The name of an existing asset (a script by index or id); null for a kind outside 0 .. 12 or
// an index that holds no asset.
const char* Asset_GetNameByTypeIndex(int32_t index, int32_t kind);
// A script by its index or its id (index + 100000).
bool Asset_ScriptExists(int32_t indexOrId);
// The end of a run: earlier searches answer nothing in the next.
void Asset_ForgetSearches();
// Whether the data file's major version is 2 or more: backgrounds are then tile sets (kind 9)
// and the newer built-ins are registered.
bool Asset_DataVersionFlag();

// After a sprite's offset, box or mask changed: every instance of the current room (active, then
// deactivated) that shows the sprite gets its box marked out of date and queued for the spatial
// index. Nothing without a current room.
void Sprite_InvalidateInstanceBBoxes(int32_t sprite);

// asset_get_index and asset_get_type.
void RegisterAssetLookupFunctions();
