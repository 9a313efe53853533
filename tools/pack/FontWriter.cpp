/*
 * Bakes the game's fonts and writes them as the FONT chunk. Pack_ReadFonts loads each font's
 * bytes, has them baked and adds the glyph sheet to the textures, keeping the returned image
 * index. Pack_WriteFonts later turns that index into a texture page entry offset, so it must run
 * after reading and be given the same textures. Record sizes are computed ahead of writing and
 * have to match what WriteRecord emits.
 */
#include "FontWriter.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "font/SystemFont.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/FontFormat.h"

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // An empty file also counts as read; whether its bytes form a font is left to the baker.
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The record's fixed part, its glyph offset table, then each glyph with its pairs.
size_t RecordSize(const PackFont& font, uint8_t formatVersion)
{
    // The 4 is the glyph count and each glyph adds a 4-byte offset. The fixed part depends on the
    // format version, so sizing and writing must be given the same one.
    const size_t size = Layout_Size<FontRecord>(formatVersion) + 4 + 4 * font.baked.glyphs.size();
    return size + font.baked.glyphs.size() * Layout_Size<GlyphRecord>() +
           font.baked.pairs.size() * Layout_Size<KerningPair>();
}

void WriteRecord(ChunkWriter& chunk, size_t at, const PackFont& font, const PackTextures& textures,
                 uint8_t formatVersion)
{
    const BakedFont& baked = font.baked;
    FontRecord record;
    record.name = font.name.c_str();
    record.faceName = baked.faceName.c_str();
    record.size = font.size;
    // The whole-number size drops the fraction: 12.5 is stored as 12.
    record.oldSize = int32_t(font.size);
    record.bold = font.bold;
    record.italic = font.italic;
    // Glyphs are sorted by character, so the front and back ones bound the range. A font without
    // glyphs gets 32 for both ends.
    const uint32_t first = baked.glyphs.empty() ? 32 : baked.glyphs.front().character;
    record.range = FontRange_Make(first, 0, font.antialias ? 4 : 1);
    record.last = baked.glyphs.empty() ? first : baked.glyphs.back().character;
    record.sheet = Pack_TexturePageEntryOffset(textures, font.sheet);
    record.ascenderOffset = 0;
    record.ascender = baked.ascender;
    // The first glyph starts past the fixed part, the count and the offsets; with 95 glyphs that
    // is 4 + 380 = 384 bytes after the fixed part.
    size_t glyphAt = at + Layout_Size<FontRecord>(formatVersion) + 4 + 4 * baked.glyphs.size();
    std::vector<FileOffset> glyphs;
    for (const FontGlyph& glyph : baked.glyphs) {
        glyphs.push_back(FileOffset{uint32_t(glyphAt), nullptr});
        // A glyph's pairs sit directly behind its record, so the next glyph starts after them.
        glyphAt += Layout_Size<GlyphRecord>() + size_t(glyph.kerningCount) * Layout_Size<KerningPair>();
    }
    Layout_Write(chunk, record, formatVersion);
    Layout_Write(chunk, glyphs);
    for (const FontGlyph& glyph : baked.glyphs) {
        Layout_Write(chunk, GlyphRecord{glyph.character, glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift,
                                        glyph.offset, glyph.kerningCount});
        // All glyphs share one pair array; firstPair and kerningCount mark this glyph's slice of
        // it.
        for (int16_t k = 0; k < glyph.kerningCount; ++k) Layout_Write(chunk, baked.pairs[glyph.firstPair + size_t(k)]);
    }
}

} // namespace

bool Pack_ReadFonts(const std::string& folder, std::vector<PackFont>* fonts, PackTextures* textures, std::string* error)
{
    for (size_t i = 0; i < fonts->size(); ++i) {
        PackFont& font = (*fonts)[i];
        if (!font.present) continue;
        const std::string where = "fonts[" + std::to_string(i) + "] (" + font.name + "): ";
        // A file takes precedence over a family. An empty path means that no installed font
        // matched, which the message below tells apart from an unreadable file.
        std::string path = font.file.empty() ? SystemFont_FindFamily(font.family.c_str(), font.bold, font.italic)
                                             : folder + "/" + font.file;
        std::vector<uint8_t> bytes;
        if (path.empty() || !ReadFile(path, &bytes)) {
            const std::string style = font.bold && font.italic ? " in bold italic"
                                      : font.bold              ? " in bold"
                                      : font.italic            ? " in italic"
                                                               : "";
            *error = where + (path.empty() ? "no installed font of the family \"" + font.family + "\"" + style
                                           : "cannot read \"" + path + "\"");
            return false;
        }
        // Whatever the baker or the face raises is reported here, with the file.
        bool baked = false;
        try {
            baked = FontBaker_Bake(bytes, font.size, font.ranges, font.antialias, &font.baked, error);
        } catch (const std::exception& e) {
            *error = e.what();
        }
        if (!baked) {
            *error = where + path + ": " + *error;
            return false;
        }
        font.sheet = Pack_AddImage(textures, font.name + "_sheet", font.textureGroup, font.baked.sheetWidth,
                                   font.baked.sheetHeight, font.baked.rgba);
        textures->images[font.sheet].whole = true;
    }
    return true;
}

void Pack_WriteFonts(DataFileWriter& file, const std::vector<PackFont>& fonts, const PackTextures& textures,
                     uint8_t formatVersion)
{
    std::vector<std::optional<size_t>> sizes;
    // An absent font still takes a place in the table, so later fonts keep their index.
    for (const PackFont& font : fonts)
        sizes.push_back(font.present ? std::optional<size_t>(RecordSize(font, formatVersion)) : std::nullopt);
    ChunkWriter& chunk = file.Chunk(CHUNK_FONT);
    Layout_WriteOffsetTable(chunk, sizes);
    // Size() at the call is the record's start, from which its glyph offsets are counted.
    for (const PackFont& font : fonts)
        if (font.present) WriteRecord(chunk, chunk.Size(), font, textures, formatVersion);
}
