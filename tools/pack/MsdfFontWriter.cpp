/*
 * Bakes signed-distance font atlases with FreeType and files them in the game as ordinary sprites.
 * Pack_ReadMsdfFonts finds each font's bytes, hands them to MsdfFont_Bake and spreads the result
 * over the game: pixels to the textures, a sprite and its tags to their lists, the JSON text back
 * into the font. Pack_WriteMsdfDescriptions writes that text out, so it has to run after the read.
 * The bake works in stages: render the glyphs, place them in rows, copy the fields, then describe
 * them, because the atlas height is known only once the last glyph is placed.
 */
#include "MsdfFontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "GameDescription.h"
#include "font/SystemFont.h"

namespace {

using json = nlohmann::ordered_json;

// Glyphs stand this many pixels apart on the atlas, so no field bleeds into its neighbour's
// half-texel edge.
constexpr int32_t kGap = 2;
// The width is fixed and the height grows with the rows, so a glyph can be refused only for its
// width.
constexpr int32_t kAtlasWidth = 512;

// One glyph between the stages of the bake. A width of 0 marks a glyph without a field, such as
// the space: it takes no room on the atlas and gets no bounds, but keeps its advance.
struct Placed {
    uint32_t code = 0;
    FT_UInt index = 0;
    double advance = 0;        // ems
    int32_t left = 0, top = 0; // the bitmap's corner from the pen, pixels, y up
    int32_t width = 0, height = 0;
    int32_t x = 0, y = 0; // on the atlas, from its top-left
    std::vector<uint8_t> field;
};

// The library and face of one bake, freed on every path.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        // The face goes first: FT_Done_FreeType also frees the faces its library still holds, so
        // in the other order this pointer would already be dead.
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// False means the file did not open. An empty file gives true with no bytes and is left for
// FreeType to refuse.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool MsdfFont_Bake(const std::vector<uint8_t>& bytes, const PackMsdfFont& font, MsdfAtlas* out, std::string* error)
{
    Face f;
    if (FT_Init_FreeType(&f.library) != 0) {
        *error = "FreeType did not start";
        return false;
    }
    // The spread is the reach on one side of the outline, the range covers both: a range of 4
    // gives a spread of 2. It must be set before the glyphs are rendered, since the renderer reads
    // it then.
    FT_Int spread = font.distanceRange / 2;
    if (FT_Property_Set(f.library, "sdf", "spread", &spread) != 0) {
        *error = "FreeType refused the spread " + std::to_string(spread);
        return false;
    }
    // FreeType reads the face from this memory without copying it, so bytes has to outlive f.
    if (FT_New_Memory_Face(f.library, bytes.data(), FT_Long(bytes.size()), 0, &f.face) != 0) {
        *error = "not a font FreeType opens";
        return false;
    }
    // A width of 0 means the same as the height, so one em is font.size pixels both ways; the
    // divisions by em below rest on that.
    if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(font.size)) != 0) {
        *error = "the face cannot be sized to " + std::to_string(font.size);
        return false;
    }
    const double em = font.size;
    // The set sorts the code points and drops repeats: ranges 65-70 and 68-72 give 65 to 72 once
    // each, after the 32 that starts it.
    std::set<uint32_t> codes{32};
    for (const auto& [first, last] : font.ranges)
        for (uint32_t c = first; c <= last; ++c) codes.insert(c);
    std::vector<Placed> glyphs;
    for (const uint32_t code : codes) {
        const FT_UInt index = FT_Get_Char_Index(f.face, code);
        // Index 0 means the face has no glyph for the code. Such codes are left out without an
        // error, except the space, which goes on to be loaded.
        if (index == 0 && code != 32) continue;
        // Hinting would fit the outline to the pixel grid of this one size, while the field is
        // meant to be scaled. A glyph that does not load is skipped; one that does not render ends
        // the bake.
        if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_HINTING) != 0) continue;
        Placed glyph;
        glyph.code = code;
        glyph.index = index;
        // FreeType counts the advance in 64ths of a pixel: 1024 at size 32 is 16 pixels, or 0.5
        // em.
        glyph.advance = double(f.face->glyph->advance.x) / 64.0 / em;
        if (f.face->glyph->outline.n_points > 0) {
            if (FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_SDF) != 0) {
                *error = "FreeType could not render the field of U+" + std::to_string(code);
                return false;
            }
            const FT_Bitmap& bitmap = f.face->glyph->bitmap;
            glyph.left = f.face->glyph->bitmap_left;
            glyph.top = f.face->glyph->bitmap_top;
            glyph.width = int32_t(bitmap.width);
            glyph.height = int32_t(bitmap.rows);
            // The field is copied because the next FT_Load_Glyph reuses the face's one glyph slot.
            // The copy is packed tight, while the source rows lie pitch bytes apart.
            glyph.field.resize(size_t(glyph.width) * size_t(glyph.height));
            for (int32_t row = 0; row < glyph.height; ++row)
                for (int32_t column = 0; column < glyph.width; ++column)
                    glyph.field[size_t(row * glyph.width + column)] = bitmap.buffer[row * bitmap.pitch + column];
        }
        glyphs.push_back(std::move(glyph));
    }
    // Rows of glyphs from the top-left, each glyph kGap from the next and from the edges.
    int32_t x = kGap, y = kGap, rowHeight = 0;
    for (Placed& glyph : glyphs) {
        if (glyph.width == 0) continue;
        // The gap on the right counts too: a glyph 30 wide still fits at x 480 (480 + 30 + 2 =
        // 512), but at 482 it starts a new row below the tallest glyph of this one.
        if (x + glyph.width + kGap > kAtlasWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        // A new row does not help a glyph over 508 pixels, which leaves no room for both gaps.
        if (glyph.width + 2 * kGap > kAtlasWidth) {
            *error = "U+" + std::to_string(glyph.code) + " is wider than the atlas";
            return false;
        }
        glyph.x = x;
        glyph.y = y;
        x += glyph.width + kGap;
        rowHeight = std::max(rowHeight, glyph.height);
    }
    out->width = kAtlasWidth;
    // The last row is not closed by a wrap, so its height is added here. With no field to place,
    // the atlas is 2 + 0 + 2 = 4 pixels high and still a valid image.
    out->height = y + rowHeight + kGap;
    // Zero is the field's value farthest outside a glyph, so the gaps read as empty space.
    out->rgba.assign(size_t(out->width) * size_t(out->height) * 4, 0);
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 0xFF;
    json list = json::array();
    // Placement counts y from the top, the description from the bottom, so the atlas bounds
    // subtract from the height: in an atlas 100 high, a glyph at y 2 and 20 high gets bottom 77.5
    // and top 98.5.
    const double h = out->height;
    for (const Placed& glyph : glyphs) {
        for (int32_t row = 0; row < glyph.height; ++row)
            for (int32_t column = 0; column < glyph.width; ++column) {
                uint8_t* pixel =
                    &out->rgba[(size_t(glyph.y + row) * size_t(out->width) + size_t(glyph.x + column)) * 4];
                pixel[0] = pixel[1] = pixel[2] = glyph.field[size_t(row * glyph.width + column)];
            }
        json entry = {{"unicode", glyph.code}, {"advance", glyph.advance}};
        if (glyph.width > 0) {
            // The field's samples stand at pixel centres: the glyph's quad runs from the first
            // column's centre to the last's, and its atlas bounds half a texel outside them.
            entry["planeBounds"] = {{"left", (glyph.left + 0.5) / em},
                                    {"bottom", (glyph.top - glyph.height + 0.5) / em},
                                    {"right", (glyph.left + glyph.width - 0.5) / em},
                                    {"top", (glyph.top - 0.5) / em}};
            entry["atlasBounds"] = {{"left", glyph.x - 0.5},
                                    {"bottom", h - glyph.y - glyph.height - 0.5},
                                    {"right", glyph.x + glyph.width + 0.5},
                                    {"top", h - glyph.y + 0.5}};
        }
        list.push_back(entry);
    }
    json kerning = json::array();
    if (FT_HAS_KERNING(f.face))
        for (const Placed& first : glyphs)
            for (const Placed& second : glyphs) {
                // Each ordered pair is asked for, the glyph with itself included, so the work
                // grows with the square of the glyph count. Unscaled amounts are in font units,
                // hence the division by units_per_EM: -100 of 1000 is -0.1 em. Pairs of 0 are left
                // out.
                FT_Vector amount{};
                if (FT_Get_Kerning(f.face, first.index, second.index, FT_KERNING_UNSCALED, &amount) != 0 ||
                    amount.x == 0)
                    continue;
                kerning.push_back({{"unicode1", first.code},
                                   {"unicode2", second.code},
                                   {"advance", double(amount.x) / double(f.face->units_per_EM)}});
            }
    const json description = {
        {"atlas",
         {{"type", "sdf"},
          {"distanceRange", font.distanceRange},
          {"size", font.size},
          {"width", out->width},
          {"height", out->height},
          {"yOrigin", "bottom"}}},
        {"metrics", {{"emSize", 1}, {"lineHeight", double(f.face->size->metrics.height) / 64.0 / em}}},
        {"glyphs", list},
        {"kerning", kerning},
    };
    out->description = description.dump();
    return true;
}

bool Pack_ReadMsdfFonts(const std::string& folder, PackGame* game, std::string* error)
{
    // A failure stops at that font; the sprites, images and tags of the fonts before it stay in
    // the game.
    for (size_t i = 0; i < game->msdfFonts.size(); ++i) {
        PackMsdfFont& font = game->msdfFonts[i];
        const std::string where = "msdfFonts[" + std::to_string(i) + "] (" + font.name + "): ";
        // A file name wins over a family. An empty path can then only mean that the family was not
        // found, which the error below relies on.
        const std::string path = font.file.empty() ? SystemFont_FindFamily(font.family.c_str(), false, false)
                                                   : folder + "/" + font.file;
        std::vector<uint8_t> bytes;
        if (path.empty() || !ReadBytes(path, &bytes)) {
            *error = where + (path.empty() ? "no installed font of the family \"" + font.family + "\""
                                           : "cannot read \"" + path + "\"");
            return false;
        }
        MsdfAtlas atlas;
        // The bake leaves its bare reason in error, and the next step puts the font and path in
        // front of it.
        if (!MsdfFont_Bake(bytes, font, &atlas, error)) {
            *error = where + path + ": " + *error;
            return false;
        }
        PackSprite sprite;
        sprite.name = font.name;
        sprite.width = atlas.width;
        sprite.height = atlas.height;
        sprite.frames.push_back(
            Pack_AddImage(&game->textures, font.name, "default", atlas.width, atlas.height, std::move(atlas.rgba)));
        // The back of frames is the index Pack_AddImage has just returned; the flag keeps the
        // image from being trimmed, which would shift the atlas bounds.
        game->textures.images[sprite.frames.back()].whole = true;
        game->sprites.push_back(std::move(sprite));
        std::vector<std::string> tags{"typeset msdf"};
        tags.insert(tags.end(), font.tags.begin(), font.tags.end());
        game->tags.push_back({font.name, tags});
        font.description = std::move(atlas.description);
    }
    return true;
}

bool Pack_WriteMsdfDescriptions(const PackGame& game, const std::string& outputFolder, std::string* error)
{
    for (const PackMsdfFont& font : game.msdfFonts) {
        const std::filesystem::path file = std::filesystem::path(outputFolder) / (font.name + ".json");
        std::ofstream out(file, std::ios::binary);
        out << font.description;
        // One test covers both steps, as output to a stream that failed to open does nothing and
        // leaves it failed.
        if (!out) {
            *error = "msdfFonts: cannot write " + file.string();
            return false;
        }
    }
    return true;
}
