#include "FontTestSupport.h"

#include "DataFileWriter.h"
#include "TextureTestSupport.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"

PackFont FontTest_Font(const std::string& name, std::vector<FontGlyph> glyphs, std::vector<KerningPair> pairs,
                       int32_t sheetWidth, int32_t sheetHeight)
{
    PackFont font;
    font.name = name;
    font.baked.faceName = "Test Face";
    font.baked.ascender = 7;
    font.baked.sheetWidth = sheetWidth;
    font.baked.sheetHeight = sheetHeight;
    font.baked.rgba.assign(size_t(sheetWidth) * size_t(sheetHeight) * 4, 0xFF);
    for (size_t p = 3; p < font.baked.rgba.size(); p += 4) font.baked.rgba[p] = 0;
    for (const FontGlyph& g : glyphs)
        for (int32_t y = g.y; y < g.y + g.height && y < sheetHeight; ++y)
            for (int32_t x = g.x; x < g.x + g.width && x < sheetWidth; ++x)
                font.baked.rgba[(size_t(y) * size_t(sheetWidth) + size_t(x)) * 4 + 3] = 0xFF;
    font.baked.glyphs = std::move(glyphs);
    font.baked.pairs = std::move(pairs);
    return font;
}

bool FontTest_Load(std::vector<PackFont> fonts, uint8_t formatVersion, std::vector<uint8_t>* bytes, std::string* error)
{
    PackTextures textures;
    for (PackFont& font : fonts) {
        if (!font.present) continue;
        font.sheet = Pack_AddImage(&textures, font.name + "_sheet", font.textureGroup, font.baked.sheetWidth,
                                   font.baked.sheetHeight, font.baked.rgba);
        textures.images[font.sheet].whole = true;
    }
    if (!Pack_LayOutTextures(&textures, error)) return false;
    DataFileWriter file;
    Pack_WriteTextures(file, textures);
    Pack_WriteFonts(file, fonts, textures, formatVersion);
    file.StringTableHere();
    *bytes = file.Finish();
    if (!TextureTest_Load(bytes, error)) return false;
    const DataImage image{bytes->data(), bytes->size()};
    std::vector<ChunkHeader> chunks;
    if (!Container_List(image, &chunks, error)) return false;
    for (const ChunkHeader& chunk : chunks) {
        if (chunk.tag != Chunk_Tag(CHUNK_FONT)) continue;
        DataReader data = Container_ChunkReader(image, chunk);
        Font_Reset();
        if (!FONT_Load(data, formatVersion)) {
            *error = data.Error().empty() ? "refused" : data.Error();
            return false;
        }
    }
    return true;
}

void FontTest_Reset()
{
    Text_Shutdown();
    Font_Shutdown();
    TextureTest_Reset();
}
