// Fuzz target: fonts. The first byte chooses the path. Even: the rest is a TrueType or OpenType
// file, opened and sized (the second byte gives the size), its glyph records built with
// kerning, a 256 x 256 glyph cache made and twenty of its glyphs rendered into it, then a line
// measured. Odd: the rest is a whole "FORM" image whose TPAG chunk is read first, then FONT in
// the older and the newer layout; whatever is accepted is looked up and measured.
//
// Seeds: "-write_seeds=<folder>" writes a FONT image of a font baked by the packer's baker and
// DejaVu Sans Mono's file (the fuzz build runs it; fuzz/README.md).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDataImage.h"
#include "FuzzFontImages.h"
#include "FuzzSupport.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "font/GlyphCache.h"
#include "font/TrueTypeFace.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

volatile uint32_t g_sink = 0;

void WriteSeeds(const std::string& folder)
{
    std::vector<uint8_t> trueType{0, 12};
    const std::vector<uint8_t> bytes = FuzzFont_FileBytes();
    trueType.insert(trueType.end(), bytes.begin(), bytes.end());
    Fuzz_WriteFile(folder + "/truetype.bin", trueType);
    const std::vector<std::vector<uint8_t>> images = FuzzFont_BakedImages();
    const char* const names[] = {"/font_15.bin", "/font_17.bin"};
    for (size_t i = 0; i < images.size(); ++i) {
        std::vector<uint8_t> image{1};
        image.insert(image.end(), images[i].begin(), images[i].end());
        Fuzz_WriteFile(folder + names[i], image);
    }
}

uint32_t Measure(CFontTW& font)
{
    static const uint32_t kText[] = {'W', 'a', 'v', 'e', ' ', 0x25AF, 0x10041, 'A', 'V', 0};
    // The real width may be anything a scale from the data makes of it: only its bits are kept.
    uint32_t sum = uint32_t(font.TextWidth(kText, 1.5f)) + std::bit_cast<uint32_t>(font.TextWidthN(kText, 5, 0.5f));
    sum += uint32_t(font.LineHeight());
    for (const uint32_t* c = kText; *c != 0; ++c) {
        const FontGlyph* glyph = font.FindGlyph(*c);
        if (glyph != nullptr && font.FindKerning('A', glyph) != nullptr) ++sum;
    }
    return sum;
}

uint32_t TrueType(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    CFontTW font;
    font.InitTrueTypeFromData("fuzz", std::vector<uint8_t>(data + 1, data + size), float(data[0] % 64), false, false, 0,
                              255);
    if (!font.m_valid) return 0;
    uint32_t sum = uint32_t(font.Glyphs().size() + font.Pairs().size());
    // Twenty glyphs into the cache, then a line measured and drawn through it.
    for (size_t i = 0; i < font.Glyphs().size() && i < 20; ++i) font.FindGlyph(font.Glyphs()[i].character);
    return sum + Measure(font) + uint32_t(font.Cache() != nullptr ? font.Cache()->CellCount() : 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1) return 0;
    uint32_t sum = 0;
    if ((input[0] & 1) == 0) {
        sum = TrueType(input + 1, size - 1);
    } else {
        const FuzzDataImage image(input + 1, size - 1);
        if (!image.Listed()) return 0;
        for (const ChunkHeader& header : image.Chunks()) {
            DataReader chunk = image.Reader(header);
            if (header.tag == Chunk_Tag(CHUNK_TPAG)) TPAG_Load(chunk);
        }
        for (uint8_t version : {uint8_t(15), FONT_RECORD_ASCENDER_FORMAT}) {
            for (const ChunkHeader& header : image.Chunks()) {
                DataReader chunk = image.Reader(header);
                if (header.tag == Chunk_Tag(CHUNK_FONT)) sum += FONT_Load(chunk, version) ? 1 : 0;
            }
            for (int32_t i = 0; i < Font_Count(); ++i)
                if (CFontTW* font = Font_Get(i)) sum += Measure(*font);
            Font_Shutdown();
        }
        Textures_FreeRun();
        TexturePage_FreeAll();
    }
    g_sink = sum;
    return 0;
}
