/*
 * Builds pixel images, packs them into an in-memory data file and reads that file back, so tests
 * exercise writer and readers together. A test fills a PackTextures with images and groups, passes
 * it to the pack step and hands the resulting bytes to the load step. Loading fills texture state
 * shared by the whole process, which is why the reset belongs after every test that loads or
 * creates pages.
 */
#include "TextureTestSupport.h"

#include "DataFileWriter.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <cstring>

PackImage TextureTest_Image(const std::string& name, const std::string& group, int32_t width, int32_t height,
                            const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    PackImage image{name, group, width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            // Rows are stored top to bottom without padding; on a little-endian machine the low
            // byte, red, lands first.
            std::memcpy(&image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4], &c, 4);
        }
    return image;
}

PackTextureGroup TextureTest_Group(const std::string& name, const std::string& format, bool external)
{
    PackTextureGroup group;
    group.name = name;
    group.pageFormat = format;
    group.external = external;
    return group;
}

std::vector<uint8_t> TextureTest_Pack(PackTextures* textures)
{
    std::string error;
    // An empty result means the layout failed; its reason is not passed on.
    if (!Pack_LayOutTextures(textures, &error)) return {};
    DataFileWriter file;
    Pack_WriteTextures(file, *textures);
    return file.Finish();
}

bool TextureTest_Load(std::vector<uint8_t>* bytes, std::string* error)
{
    const DataImage image{bytes->data(), bytes->size()};
    std::vector<ChunkHeader> chunks;
    if (!Container_List(image, &chunks, error)) return false;
    for (const ChunkHeader& chunk : chunks) {
        bool (*reader)(DataReader&) = chunk.tag == Chunk_Tag(CHUNK_TGIN)   ? TGIN_Load
                                      : chunk.tag == Chunk_Tag(CHUNK_TPAG) ? TPAG_Load
                                      : chunk.tag == Chunk_Tag(CHUNK_EMBI) ? EMBI_Load
                                      : chunk.tag == Chunk_Tag(CHUNK_TXTR) ? TXTR_Load
                                                                           : nullptr;
        // Chunks with other tags are skipped, not treated as errors.
        if (reader == nullptr) continue;
        DataReader data = Container_ChunkReader(image, chunk);
        // Stops at the first failure without undoing chunks already read. A reader that gives no
        // message is reported as "refused" after its chunk name.
        if (!reader(data)) {
            *error = std::string(chunk.name) + ": " + (data.Error().empty() ? "refused" : data.Error());
            return false;
        }
    }
    return true;
}

void TextureTest_Reset()
{
    Textures_FreeRun();
    TexturePage_FreeAll();
}

uint32_t TextureTest_Pixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    uint32_t value;
    // With width 4, pixel (1, 1) starts at byte (1 * 4 + 1) * 4 = 20. Coordinates are not
    // range-checked.
    std::memcpy(&value, &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4], 4);
    return value;
}
