#pragma once
// Drawing the layer elements that hold pictures: backgrounds (a sprite tiled or stretched over the
// view, or a colour over the whole viewport), sprites, single tiles and tilemaps.

#include <cstdint>

class CBackground;
class CLayer;
class CRoom;
struct CLayerElement;

// One element of the layer inside the view rectangle (left, top, width, height); kinds without a
// picture here draw nothing.
void LayerElement_Draw(CRoom* room, CLayer* layer, CLayerElement* element, const float rect[4]);
// The tilemap's cells that meet the view, at the element's position plus (x, y).
void LayerTilemap_Draw(const CLayerElement& element, float x, float y, const float rect[4]);
// One tile word of the set at (x, y) with its flags (the global tile mask applied), in the draw
// colour and alpha; the frame wraps into the tile's frames.
void LayerTileset_DrawTile(const CBackground& tileset, uint32_t cell, int32_t frame, float x, float y,
                           const float rect[4]);
