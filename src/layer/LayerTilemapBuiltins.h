#pragma once
// The tilemap family of the layer built-ins: tilemaps made, found, read, edited cell by cell or
// through room positions, resized and drawn, draw_tile, and the tileset rows registered with them.

#include <cstdint>

#include "core/Hook.h"

struct RValue;

// tileset_get_texture and tileset_get_uvs are registered here but belong to the drawing
// built-ins, below this folder: their bodies for a background index, filled by the wiring.
struct LayerTilesetHooks {
    Required<void(RValue* result, int32_t tileset)> getTexture;
    Required<void(RValue* result, int32_t tileset)> getUvs;

    TWL_HOOK_FIELDS(getTexture, getUvs)
};
LayerTilesetHooks& LayerTileset_Hooks();

void RegisterLayerTilemapFunctions();
