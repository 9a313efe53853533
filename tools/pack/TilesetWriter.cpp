/*
 * Takes tile sets to BGND in two stages that share PackTextures. Reading loads each PNG, adds it
 * to the textures and keeps the returned index in the tile set; writing later turns that index
 * into the place of a texture page entry. The textures therefore have to be laid out between the
 * two calls.
 */
#include "TilesetWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "SpriteWriter.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

// Runs twice per tile set, first to measure and then to write, so its output size must depend on
// nothing but its arguments.
void WriteRecord(ChunkWriter& chunk, const PackTileset& tileset, const PackTextures& textures, int32_t majorVersion)
{
    BackgroundRecord head;
    head.name = tileset.name.c_str();
    head.transparent = tileset.transparent;
    head.smooth = tileset.smooth;
    head.preload = tileset.preload;
    if (tileset.hasImage) head.image = Pack_TexturePageEntryOffset(textures, tileset.image);
    head.version = tileset.version;
    Layout_Write(chunk, head);
    // Both versions must allow the tile part: a version 1 record ends after its head even in a
    // newer data file.
    if (majorVersion < BACKGROUND_TILES_MAJOR || tileset.version < 2) return;
    Layout_Write(chunk, tileset.tiles);
    // The ids carry no count of their own; 3 tiles of 2 frames mean 6 ids here.
    for (uint32_t id : tileset.tileIds) chunk.U32(id);
}

} // namespace

bool Pack_ReadTilesetImages(const std::string& folder, std::vector<PackTileset>* tilesets, PackTextures* textures,
                            std::string* error)
{
    for (size_t i = 0; i < tilesets->size(); ++i) {
        PackTileset& tileset = (*tilesets)[i];
        if (!tileset.present || tileset.imageFile.empty()) continue;
        int32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
        if (!Pack_ReadPNGFile(folder, tileset.imageFile, &width, &height, &rgba, error)) {
            *error = "tilesets[" + std::to_string(i) + "] (" + tileset.name + "): " + *error;
            return false;
        }
        tileset.image = Pack_AddImage(textures, tileset.name, tileset.textureGroup, width, height, std::move(rgba));
        // Kept whole: a tile set cropped on its page (an empty first tile is usual) can no longer
        // be cut in one grid, and every map of it would be drawn tile by tile.
        textures->images[tileset.image].whole = true;
        tileset.hasImage = true;
    }
    return true;
}

void Pack_WriteTilesets(DataFileWriter& file, const std::vector<PackTileset>& tilesets, const PackTextures& textures,
                        int32_t majorVersion)
{
    std::vector<std::optional<size_t>> sizes;
    for (const PackTileset& tileset : tilesets) {
        if (!tileset.present) {
            // An empty slot still takes its place in the table, so the tile sets after it keep
            // their indices.
            sizes.emplace_back();
            continue;
        }
        // The offset table precedes the records and needs their sizes, so each record is written
        // to a throwaway chunk first.
        ChunkWriter scratch(CHUNK_BGND);
        WriteRecord(scratch, tileset, textures, majorVersion);
        sizes.emplace_back(scratch.Size());
    }
    ChunkWriter& chunk = file.Chunk(CHUNK_BGND);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackTileset& tileset : tilesets)
        if (tileset.present) WriteRecord(chunk, tileset, textures, majorVersion);
}
