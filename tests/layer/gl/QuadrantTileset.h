#pragma once
// The layer GL tests' tile set: a packed 32 x 16 image of 8 x 8 tiles, 4 a row, each in quadrants
// red, green / blue, yellow, darker for later tiles, so that turns, mirrors and the tile's number
// all show. Four frames a tile: tile 1 shows tiles 1, 2, 3, 4 in turn, tile 5 is empty in its
// second frame, the others hold still.

#include <cstdint>
#include <string>
#include <vector>

// Packs it and reads it as tile set 0 (its pages loaded); the data image must outlive the set.
bool QuadrantTileset_Load(std::vector<uint8_t>* image, std::string* error);
