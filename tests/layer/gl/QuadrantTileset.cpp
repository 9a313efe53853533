/*
 * Paints a small tile image, packs it with one animated tile set into an in-memory data file, then
 * reads textures and tile set back from those bytes, so the set has been through both writer and
 * reader.
 */
#include "QuadrantTileset.h"

#include "DataFileWriter.h"
#include "SpriteTestSupport.h"
#include "TextureTestSupport.h"
#include "TilesetWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Background.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kYellow = 0xFF00FFFF;

uint32_t TileImage(int32_t x, int32_t y)
{
    const uint32_t quadrants[4] = {kRed, kGreen, kBlue, kYellow};
    const uint32_t colour = quadrants[(x % 8 < 4 ? 0 : 1) + (y % 8 < 4 ? 0 : 2)];
    const uint32_t tile = uint32_t(y / 8 * 4 + x / 8);
    // Tile 0 keeps full brightness and tile 7 drops to 255 - 168 = 87, so no tile turns black and
    // all eight differ.
    const uint32_t scale = 255 - tile * 24;
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * scale / 255) << shift;
    return out;
}

} // namespace

bool QuadrantTileset_Load(std::vector<uint8_t>* image, std::string* error)
{
    PackTextures textures;
    textures.images.push_back(TextureTest_Image("tiles", "default", 32, 16, TileImage));
    std::vector<PackTileset> tilesets(1);
    tilesets[0].name = "ts_quadrants";
    tilesets[0].hasImage = true;
    tilesets[0].image = 0;
    tilesets[0].tiles = BackgroundTilesRecord{8, 8, 0, 0, 4, 4, 8, 0};
    // Ids are grouped by tile, four frames together: frame f of tile t is entry t * 4 + f, 32 in
    // all.
    for (uint32_t tile = 0; tile < 8; ++tile)
        for (uint32_t frame = 0; frame < 4; ++frame)
            tilesets[0].tileIds.push_back(tile == 1 ? 1 + frame : (tile == 5 && frame == 1) ? 0 : tile);
    if (!Pack_LayOutTextures(&textures, error)) return false;
    DataFileWriter file;
    Pack_WriteTextures(file, textures);
    Pack_WriteTilesets(file, tilesets, textures, 2);
    *image = file.Finish();
    // The textures load first; a failure there skips the tile set chunk.
    return TextureTest_Load(image, error) && SpriteTest_ReadChunk(image, CHUNK_BGND, BGND_Load, 2, error) &&
           Background_Get(0) != nullptr;
}
