#pragma once
// The fonts chunk (FONT): every font of game.json baked from its file (in the game folder) or
// its family (through fontconfig) by the font baker, its sheet an image on the texture pages,
// written as records of the data file's format version with their glyphs and kerning pairs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FontBaker.h"
#include "TextureWriter.h"

class DataFileWriter;

struct PackFont {
    // False: an empty slot.
    bool present = true;
    std::string name;
    // Exactly one of them: a file of the game folder, or a family fontconfig finds.
    std::string file;
    std::string family;
    float size = 12.0f;
    bool bold = false;
    bool italic = false;
    std::vector<std::pair<uint32_t, uint32_t>> ranges{{32, 126}};
    bool antialias = true;
    std::string textureGroup = "default";

    // Filled by Pack_ReadFonts: the baked font and its sheet's image.
    BakedFont baked;
    size_t sheet = 0;
};

// Bakes every font and adds its sheet to the textures; false with the font and the reason in
// error.
bool Pack_ReadFonts(const std::string& folder, std::vector<PackFont>* fonts, PackTextures* textures,
                    std::string* error);
// FONT, after the texture chunks its sheets name, in the layout of that format version.
void Pack_WriteFonts(DataFileWriter& file, const std::vector<PackFont>& fonts, const PackTextures& textures,
                     uint8_t formatVersion);
