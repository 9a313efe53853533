/*
 * Builds a whole data image in memory and runs the loaders over it, so a test's fonts are read as
 * a data file's are. Sheets are placed on pages before anything is written, and textures are
 * loaded before the fonts. Resetting goes the other way: text state, fonts, then textures.
 */
#include "FontTestSupport.h"

#include "DataFileWriter.h"
#include "TextureTestSupport.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"

bool FontTest_Load(std::vector<PackFont> fonts, uint8_t formatVersion, std::vector<uint8_t>* bytes, std::string* error)
{
    PackTextures textures;
    for (PackFont& font : fonts) {
        // An absent font gets no sheet but stays in the list, so later fonts keep their indices.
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
        // A refusal may leave the reader without an error; the fallback text keeps the message
        // from being empty.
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
