#pragma once
// Distance-field fonts (game.json "msdfFonts"): a face, from a file of the game folder or a family
// fontconfig finds, rendered glyph by glyph by FreeType's signed-distance renderer into one atlas,
// the same field in red, green and blue (the text shader takes the median of the three, so one
// field serves), opaque. The atlas becomes a one-frame sprite of the font's name, never trimmed,
// tagged "typeset msdf" and with the font's own tags; its description, <name>.json, is written
// beside the data file among the included files, with what the text library's MSDF loader reads:
// the atlas's em size and distance range, the line height, each glyph's code point, advance,
// plane bounds (ems from the pen, y up) and atlas bounds (pixels from the atlas's bottom-left,
// half a texel outside the glyph's field), and the face's kerning pairs in ems.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PackGame;

struct PackMsdfFont {
    std::string name;
    // Exactly one of them: a file of the game folder, or a family fontconfig finds.
    std::string file;
    std::string family;
    // Atlas pixels per em, and the field's range in pixels (the spread on both sides, even).
    int32_t size = 32;
    int32_t distanceRange = 4;
    // Inclusive code point ranges; the space is always added.
    std::vector<std::pair<uint32_t, uint32_t>> ranges{{32, 126}};
    std::vector<std::string> tags;
    // Filled by Pack_ReadMsdfFonts: the description's text.
    std::string description;
};

struct MsdfAtlas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    std::string description;
};

// The atlas and description of the face's glyphs in the font's ranges (and the space). False
// with the reason in error when the face cannot be opened, sized or rendered.
bool MsdfFont_Bake(const std::vector<uint8_t>& face, const PackMsdfFont& font, MsdfAtlas* out, std::string* error);

// Bakes every font of game->msdfFonts (read from folder), adding its sprite, its image and its
// tags to the game and keeping its description. False with the font and the reason in error.
bool Pack_ReadMsdfFonts(const std::string& folder, PackGame* game, std::string* error);

// Writes each font's description as <name>.json into outputFolder.
bool Pack_WriteMsdfDescriptions(const PackGame& game, const std::string& outputFolder, std::string* error);
