#pragma once
// The backgrounds chunk (BGND): the tile sets of game.json, each one image (an image on the
// texture pages) cut into tiles, with the ids of each tile's animation frames.

#include <cstdint>
#include <string>
#include <vector>

#include "TextureWriter.h"
#include "runner/data/format/BackgroundFormat.h"

class DataFileWriter;

struct PackTileset {
    // False: an empty slot.
    bool present = true;
    std::string name;
    std::string imageFile;
    std::string textureGroup = "default";
    // The image's index in PackTextures::images, set by Pack_ReadTilesetImages.
    size_t image = 0;
    bool hasImage = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    BackgroundTilesRecord tiles;
    // tiles.tileCount x tiles.framesPerTile ids, each tile's frames together.
    std::vector<uint32_t> tileIds;
    // The record's version (tests write version 1, which has no tiles).
    uint32_t version = BACKGROUND_RECORD_VERSION;
};

// Reads every tile set's image file from the folder into the textures; false with the tile set
// and the reason in error.
bool Pack_ReadTilesetImages(const std::string& folder, std::vector<PackTileset>* tilesets, PackTextures* textures,
                            std::string* error);
// BGND, after the texture chunks; majorVersion is the data file's.
void Pack_WriteTilesets(DataFileWriter& file, const std::vector<PackTileset>& tilesets, const PackTextures& textures,
                        int32_t majorVersion);
