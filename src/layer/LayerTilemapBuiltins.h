#pragma once
// The tilemap family of the layer built-ins: tilemaps made, found, read, edited cell by cell or
// through room positions, resized and drawn, draw_tile, and the tileset rows registered with them.

void RegisterLayerTilemapFunctions();
