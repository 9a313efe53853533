#pragma once
// Data images of one font as the packer writes it: DejaVu Sans Mono baked at 9
// pixels for U+0020 to U+005A by the packer's baker, its sheet on a texture page, in a FONT chunk
// of each record layout beside the page's TPAG; the seeds of the targets that read FONT chunks.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "FontWriter.h"
#include "TextureWriter.h"
#include "runner/data/format/ContainerFormat.h"

inline const char* const kFuzzFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The font file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> FuzzFont_FileBytes()
{
    std::ifstream file(kFuzzFontFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One image per record layout (the older 15 and the ascender layout), in that order; none when
// the font does not bake or its page does not lay out.
inline std::vector<std::vector<uint8_t>> FuzzFont_BakedImages()
{
    PackFont font;
    font.name = "fnt";
    std::string error;
    if (!FontBaker_Bake(FuzzFont_FileBytes(), 9, {{32, 90}}, false, &font.baked, &error)) return {};
    PackTextures textures;
    font.sheet = Pack_AddImage(&textures, "sheet", "default", font.baked.sheetWidth, font.baked.sheetHeight,
                               font.baked.rgba);
    textures.images[font.sheet].whole = true;
    if (!Pack_LayOutTextures(&textures, &error)) return {};
    std::vector<std::vector<uint8_t>> images;
    for (uint8_t version : {uint8_t(15), FONT_RECORD_ASCENDER_FORMAT}) {
        DataFileWriter writer;
        Pack_WriteTextures(writer, textures);
        Pack_WriteFonts(writer, {font}, textures, version);
        writer.StringTableHere();
        images.push_back(writer.Finish());
    }
    return images;
}
