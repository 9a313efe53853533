// Fuzz target: the sprites and tile-set chunks of a data file. The input is a whole "FORM" image;
// its TPAG chunk goes through its reader first (sprite frames and tile-set images name its
// entries), then SPRT and BGND as a file of major version 1 and as one of version 2. Whatever
// they accept is read back: every sprite's frames, the corners of every mask, the boxes scaled
// for an instance, a precise test; every tile set's size, texture and tile ids.
//
// Seeds: "-write_seeds=<folder>" writes data images with the packer's sprite and tile-set
// writers (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDataImage.h"
#include "DataFileWriter.h"
#include "FuzzSupport.h"
#include "SpriteWriter.h"
#include "TextureWriter.h"
#include "TilesetWriter.h"
#include "core/GC.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

volatile uint32_t g_sink = 0;

PackImage Disc(const std::string& name, int32_t size, int32_t shift)
{
    PackImage image{name, "default", size, size, std::vector<uint8_t>(size_t(size) * size_t(size) * 4)};
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t dx = x - size / 2 - shift, dy = y - size / 2;
            image.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = dx * dx + dy * dy < size * size / 4 ? 255 : 0;
        }
    return image;
}

void WriteSeeds(const std::string& folder)
{
    for (int32_t major : {1, 2}) {
        PackTextures textures;
        std::vector<PackSprite> sprites(4);
        for (int32_t f = 0; f < 3; ++f) {
            textures.images.push_back(Disc("d" + std::to_string(f), 9, f - 1));
            sprites[0].frames.push_back(textures.images.size() - 1);
            sprites[2].frames.push_back(textures.images.size() - 1);
        }
        sprites[0].name = "spr_disc";
        sprites[0].width = sprites[0].height = 9;
        sprites[0].collisionKind = SPRITE_RECORD_PRECISE;
        sprites[0].nineSlice = NineSliceRecord{2, 2, 2, 2, true, {0, 1, 2, 3, 4}};
        sprites[1].present = false;
        sprites[2].name = "spr_shared";
        sprites[2].width = sprites[2].height = 9;
        sprites[2].collisionKind = SPRITE_RECORD_PRECISE;
        sprites[2].separateMasks = false;
        sprites[2].version = 1;
        sprites[3].name = "spr_short";
        sprites[3].extended = false;
        std::vector<PackTileset> tilesets(2);
        tilesets[0].name = "ts";
        tilesets[0].hasImage = true;
        tilesets[0].image = 0;
        tilesets[0].tiles = BackgroundTilesRecord{3, 3, 1, 1, 3, 2, 2, 0};
        tilesets[0].tileIds = {0, 1, 1, 0};
        tilesets[1].present = false;
        std::string error;
        if (!Pack_LayOutTextures(&textures, &error)) return;
        Pack_PrepareSprites(&sprites, textures);
        DataFileWriter file;
        Pack_WriteTextures(file, textures);
        Pack_WriteSprites(file, sprites, textures, major);
        Pack_WriteTilesets(file, tilesets, textures, major);
        Fuzz_WriteFile(folder + "/sprites_" + std::to_string(major) + ".dat", file.Finish());
    }
}

uint32_t ReadBackSprites()
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < Sprite_SlotCount(); ++i) {
        const CSprite* sprite = Sprite_Get(i);
        if (sprite == nullptr) continue;
        sum += uint32_t(sprite->GetTPE(-1)) + uint32_t(sprite->m_boundingRadius);
        const int32_t w = sprite->m_width, h = sprite->m_height;
        for (int32_t frame : {0, 1, -1, sprite->m_frameCount}) {
            const uint8_t* mask = sprite->GetMask(frame);
            for (int32_t y : {0, h - 1, h})
                for (int32_t x : {-1, 0, w - 1, w}) sum += sprite->MaskBit(x, y, mask) ? 1 : 0;
        }
        float box[4];
        sprite->GetScaledBBox(box, -1.5f, 2.0f);
        const float wide[4] = {-8, -8, 8, 8};
        sum += sprite->CollideRectangle(0, wide, 0, 0, 1, 1, 0, wide) ? 1 : 0;
        sum += sprite->CollidePoint(0, wide, 0, 0, 1, 1, 30, 1, 1) ? 1 : 0;
        sum += (box[0] < box[2] ? 1u : 0u) + (sprite->m_nineSlice ? sprite->m_nineSlice->tileModes[4] : 0);
    }
    for (int32_t i = 0; i < Background_Count(); ++i) {
        const CBackground* background = Background_Get(i);
        if (background == nullptr) continue;
        sum += uint32_t(background->GetWidth()) + uint32_t(background->GetTexture());
        for (int32_t t = 0; t < background->m_tileCount; ++t)
            for (int32_t f = 0; f < background->m_framesPerTile; ++f) sum += background->TileId(t, f);
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    // No collector runs here: each sprite destroys its own nine-slice settings when freed.
    GC_SetGenerational(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const FuzzDataImage image(input, size);
    if (!image.Listed()) return 0;
    for (const ChunkHeader& header : image.Chunks()) {
        DataReader chunk = image.Reader(header);
        if (header.tag == Chunk_Tag(CHUNK_TPAG)) TPAG_Load(chunk);
    }
    uint32_t sum = 0;
    for (int32_t major : {1, 2}) {
        for (const ChunkHeader& header : image.Chunks()) {
            DataReader chunk = image.Reader(header);
            if (header.tag == Chunk_Tag(CHUNK_SPRT)) sum += SPRT_Load(chunk, major) ? 1 : 0;
            if (header.tag == Chunk_Tag(CHUNK_BGND)) sum += BGND_Load(chunk, major) ? 1 : 0;
        }
        sum += ReadBackSprites();
        Sprite_Reset();
        Background_Shutdown();
    }
    g_sink = sum;
    Textures_FreeRun();
    TexturePage_FreeAll();
    return 0;
}
