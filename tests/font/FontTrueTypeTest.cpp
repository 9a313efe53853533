// Run-time TrueType fonts: where the file is found, the glyph records and kerning of DejaVu
// Sans, the cache's size, its cells' reuse in fill order with the batch flushed before a cell
// used this frame is refilled, a refilled cell holding nothing of its earlier glyph, a text
// operation's glyph memo leaving the cache as plain lookups do, antialiasing off, and a baked
// font measuring as the same file added at run time, and a process that ends with fonts still
// added.
#include "font/Font.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FontTestSupport.h"
#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "font/FontSettings.h"
#include "font/FontTable.h"
#include "font/GlyphCache.h"
#include "font/GlyphMemo.h"
#include "font/SystemFont.h"
#include "font/TrueTypeFace.h"
#include "gfx/VertexBatch.h"
#include "lib/LoadSave.h"
#include "runner/world/FrameClock.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kFonts = "/usr/share/fonts/truetype/dejavu";

std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TrueTypeFonts : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        fs::create_directories(m_root / "game");
        fs::create_directories(m_root / "save");
        LoadSave_SetDirectories((m_root / "game").c_str(), (m_root / "save").c_str());
        Font_Reset();
        Font_Settings() = FontSettings{};
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        Font_Settings() = FontSettings{};
        FontTest_Reset();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
        RecordedDeviceFixture::TearDown();
    }

    // Two fonts of the same face and size whose caches hold a few cells each (a 64-pixel page).
    static void AddTwoSmallCaches(CFontTW** first, CFontTW** second)
    {
        Font_Settings().texturePageSize = 64;
        *first = Font_Get(Font_AddTrueType("DejaVuSansMono.ttf", 12, false, false, 32, 127));
        *second = Font_Get(Font_AddTrueType("DejaVuSansMono.ttf", 12, false, false, 32, 127));
        ASSERT_NE(*first, nullptr);
        ASSERT_NE(*second, nullptr);
    }

    // True when the font is the monospaced face: 'i' advances as far as 'W'.
    static bool Monospaced(CFontTW* font) { return font->GetShift('i') == font->GetShift('W'); }

    fs::path m_root = fs::temp_directory_path() / ("font-truetype-" + std::to_string(::getpid()));
};

TEST_F(TrueTypeFonts, FilesAreFoundInTheSaveAreaTheGameAndTheSystem)
{
    // The save area comes before the game's files, and both before the system's fonts.
    fs::copy_file(kFonts / "DejaVuSansMono.ttf", m_root / "save" / "DejaVuSans.ttf");
    fs::copy_file(kFonts / "DejaVuSans.ttf", m_root / "game" / "DejaVuSans.ttf");
    fs::copy_file(kFonts / "DejaVuSansMono.ttf", m_root / "game" / "mono.ttf");
    int32_t index = Font_AddTrueType("DejaVuSans.ttf", 12, false, false, 32, 127);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(Monospaced(Font_Get(index)));
    EXPECT_STREQ(Font_GetName(index), ("__newfont" + std::to_string(index)).c_str());
    fs::remove(m_root / "save" / "DejaVuSans.ttf");
    index = Font_AddTrueType("DejaVuSans.ttf", 12, false, false, 32, 127);
    ASSERT_GE(index, 0);
    EXPECT_FALSE(Monospaced(Font_Get(index)));
    EXPECT_TRUE(Monospaced(Font_Get(Font_AddTrueType("mono.ttf", 12, false, false, 32, 127))));
    // The system's fonts by file name, then with ".ttf" appended.
    EXPECT_TRUE(Monospaced(Font_Get(Font_AddTrueType("DejaVuSansMono.ttf", 12, false, false, 32, 127))));
    EXPECT_TRUE(Monospaced(Font_Get(Font_AddTrueType("DejaVuSansMono", 12, false, false, 32, 127))));
    TextureDebugCapture capture;
    const int32_t before = Font_Count();
    EXPECT_EQ(Font_AddTrueType("NoSuchFace", 12, false, false, 32, 127), -1);
    EXPECT_EQ(Font_Count(), before);
    EXPECT_NE(capture.Text().find("FreeType :: unable to find font file NoSuchFace\n"), std::string::npos);
    // A file that is no font: FreeType's error, and no font.
    std::ofstream(m_root / "save" / "junk.ttf") << "not a font";
    EXPECT_EQ(Font_AddTrueType("junk.ttf", 12, false, false, 32, 127), -1);
    EXPECT_NE(capture.Text().find("Unable to open font file junk.ttf"), std::string::npos);
}

// A family's faces by style, as the packer asks for them: a style the family lacks finds nothing
// (fontconfig would answer the regular face), and a family not installed finds nothing.
TEST_F(TrueTypeFonts, AFamilysFaceIsFoundOnlyInTheStyleAskedFor)
{
    struct Row {
        const char* family;
        bool bold, italic;
        const char* file; // empty: not found
    };
    const Row rows[] = {
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", false, true, "DejaVuSans-Oblique.ttf"},
        {"DejaVu Sans", true, true, "DejaVuSans-BoldOblique.ttf"},
        {"dejavu sans", false, false, "DejaVuSans.ttf"},
        {"DejaVu Math TeX Gyre", false, false, "DejaVuMathTeXGyre.ttf"},
        {"DejaVu Math TeX Gyre", false, true, ""},
        {"DejaVu Math TeX Gyre", true, false, ""},
        {"No Such Family", false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.family) + (row.bold ? " bold" : "") + (row.italic ? " italic" : ""));
        const std::string path = SystemFont_FindFamily(row.family, row.bold, row.italic);
        EXPECT_EQ(path.empty() ? "" : fs::path(path).filename().string(), row.file);
    }
    // The packer refuses a font whose face is missing, naming the style.
    std::vector<PackFont> fonts(1);
    fonts[0].name = "fnt_math";
    fonts[0].family = "DejaVu Math TeX Gyre";
    fonts[0].italic = true;
    PackTextures textures;
    std::string error;
    EXPECT_FALSE(Pack_ReadFonts(".", &fonts, &textures, &error));
    EXPECT_EQ(error, "fonts[0] (fnt_math): no installed font of the family \"DejaVu Math TeX Gyre\" in italic");
    EXPECT_TRUE(textures.images.empty());
}

TEST_F(TrueTypeFonts, RecordsCoverTheBasicPlaneAndKerningTheClampedRange)
{
    const int32_t index = Font_AddTrueType("DejaVuSans.ttf", 12, false, false, 0, 1000);
    ASSERT_GE(index, 0);
    CFontTW* font = Font_Get(index);
    EXPECT_EQ(font->m_first, 0u);
    EXPECT_EQ(font->m_last, 255u);
    // One record per code of the map below 0x10000, and the space in front.
    const std::vector<uint8_t> bytes = Bytes(kFonts / "DejaVuSans.ttf");
    TrueTypeFace face;
    std::string error;
    ASSERT_TRUE(face.Open(bytes.data(), bytes.size(), 12, &error)) << error;
    std::vector<FontGlyph> glyphs;
    std::vector<KerningPair> pairs;
    face.BuildGlyphs(0, 255, &glyphs, &pairs);
    EXPECT_EQ(font->Glyphs().size(), glyphs.size());
    EXPECT_GT(font->Glyphs().size(), 3000u);
    size_t kerned = 0;
    for (const FontGlyph& g : font->Glyphs()) {
        if (g.kerningCount == 0) continue;
        ++kerned;
        EXPECT_LE(g.character, 255) << g.character;
        for (int16_t k = 0; k < g.kerningCount; ++k) EXPECT_LE(font->Pairs()[g.firstPair + size_t(k)].other, 255);
    }
    if (face.HasKerning()) {
        EXPECT_GT(kerned, 0u);
    }
    EXPECT_EQ(font->m_tallest, face.LineHeight());
    // The cache: halved from 1024 while it would hold more than four cells per code.
    int64_t side = 1024;
    const int64_t area = int64_t(face.LineHeight() + 4) * (face.MaxAdvance() + 4);
    while ((side * side) / area > 4 * int64_t(1 + face.CodeCount())) side >>= 1;
    ASSERT_NE(font->Cache(), nullptr);
    EXPECT_EQ(font->Cache()->Width(), side);
    EXPECT_EQ(font->Cache()->Height(), side);
    EXPECT_EQ(font->Cache()->CellWidth(), face.MaxAdvance());
    EXPECT_EQ(font->Cache()->CellHeight(), face.CellHeight());
}

TEST_F(TrueTypeFonts, CellsAreReusedInFillOrderFlushingFirst)
{
    Font_Settings().texturePageSize = 64;
    const int32_t index = Font_AddTrueType("DejaVuSansMono.ttf", 12, false, false, 32, 127);
    ASSERT_GE(index, 0);
    CFontTW* font = Font_Get(index);
    GlyphCache* cache = font->Cache();
    ASSERT_NE(cache, nullptr);
    const int32_t cells = cache->CellCount();
    ASSERT_GT(cells, 2);
    ASSERT_LT(cells, 40);
    std::vector<VertexBatchFlushRecord> records;
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    g_FrameClock.frameCount = 7;
    // Fill every cell in one frame, drawing each character.
    std::vector<uint32_t> text;
    for (int32_t i = 0; i < cells; ++i) text.push_back(uint32_t('A' + i));
    text.push_back(0);
    font->DrawText(0, 0, text.data(), 0xFFFFFF, 1.0f);
    EXPECT_TRUE(records.empty());
    EXPECT_NE(font->FindGlyph('A')->x, -1);
    // One more character this frame: the first filled cell is refilled, the batch flushed first.
    const uint32_t more[] = {uint32_t('A' + cells), 0};
    font->DrawText(0, 0, more, 0xFFFFFF, 1.0f);
    EXPECT_EQ(records.size(), 1u);
    const FontGlyph* a = &font->Glyphs()[0];
    for (const FontGlyph& g : font->Glyphs())
        if (g.character == 'A') a = &g;
    EXPECT_EQ(a->x, -1);
    EXPECT_EQ(a->y, -1);
    EXPECT_NE(font->FindGlyph('B')->x, -1);
    // A later frame: looking up only stamps, so the next refill (of B's cell) needs no flush.
    g_FrameClock.frameCount = 8;
    records.clear();
    GR_VB_Flush();
    records.clear();
    const uint32_t again[] = {'A', 0};
    font->DrawText(0, 0, again, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(records.empty());
    g_FrameClock.frameCount = 0;
}

// The pixels of the cell a glyph occupies, row by row.
std::vector<uint8_t> CellPixels(CFontTW* font, uint32_t character)
{
    const FontGlyph* glyph = font->FindGlyph(character);
    const GlyphCache* cache = font->Cache();
    std::vector<uint8_t> pixels;
    for (int32_t y = glyph->y; y < glyph->y + cache->CellHeight(); ++y) {
        const uint8_t* row = cache->Pixels() + (size_t(y) * size_t(cache->Width()) + size_t(glyph->x)) * 4;
        pixels.insert(pixels.end(), row, row + size_t(cache->CellWidth()) * 4);
    }
    return pixels;
}

TEST_F(TrueTypeFonts, ARefilledCellHoldsOnlyItsNewGlyph)
{
    CFontTW* used = nullptr;
    CFontTW* fresh = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddTwoSmallCaches(&used, &fresh));
    const int32_t cells = used->Cache()->CellCount();
    ASSERT_GT(cells, 3);
    // Every cell holds a large glyph; each small one then takes the oldest large glyph's cell,
    // and must leave it as a cell that never held anything else would be.
    const std::string large = "@WM#%&QBDGHKNOR8$0";
    ASSERT_GE(large.size(), size_t(cells));
    for (int32_t i = 0; i < cells; ++i) used->FindGlyph(uint8_t(large[size_t(i)]));
    for (uint32_t small : {'.', '-', '\''}) {
        SCOPED_TRACE(char(small));
        EXPECT_EQ(CellPixels(used, small), CellPixels(fresh, small));
    }
    // The cells were refilled: the oldest large glyph has none now.
    for (const FontGlyph& g : used->Glyphs())
        if (g.character == '@') {
            EXPECT_EQ(g.x, -1);
        }
}

TEST_F(TrueTypeFonts, AnOperationsMemoLeavesTheCacheAsPlainLookupsDo)
{
    CFontTW* memoised = nullptr;
    CFontTW* plain = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddTwoSmallCaches(&memoised, &plain));
    ASSERT_LT(memoised->Cache()->CellCount(), 26);
    // More distinct characters than cells, repeated after their eviction, then in a later frame
    // (a memo of its own) a few of them, a code above 255 and one the font lacks.
    const std::u32string first = U"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::u32string second = U"AZ\u263A\u0416AZ\U0001F600Z";
    const auto code = [](const FontGlyph* glyph) { return glyph != nullptr ? glyph->character : 0; };
    for (const auto& [frame, text] : {std::pair{11, first}, std::pair{12, second}}) {
        g_FrameClock.frameCount = frame;
        GlyphMemo memo(*memoised);
        for (char32_t c : text) EXPECT_EQ(code(memo.Find(c)), code(plain->FindGlyph(c)));
    }
    for (size_t i = 0; i < plain->Glyphs().size(); ++i) {
        EXPECT_EQ(memoised->Glyphs()[i].x, plain->Glyphs()[i].x) << i;
        EXPECT_EQ(memoised->Glyphs()[i].y, plain->Glyphs()[i].y) << i;
    }
    const GlyphCacheCell* a = memoised->Cache()->Head();
    const GlyphCacheCell* b = plain->Cache()->Head();
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        EXPECT_EQ(a->lastUse, b->lastUse);
        EXPECT_EQ(a->glyph != nullptr ? a->glyph->character : 0, b->glyph != nullptr ? b->glyph->character : 0);
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    g_FrameClock.frameCount = 0;
}

TEST_F(TrueTypeFonts, AFaceThatFitsIsNeverEvicted)
{
    Font_Settings().texturePageSize = 4096;
    const int32_t index = Font_AddTrueType("DejaVuSansMono.ttf", 4, false, false, 32, 127);
    ASSERT_GE(index, 0);
    CFontTW* font = Font_Get(index);
    ASSERT_GE(size_t(font->Cache()->CellCount()), font->Glyphs().size());
    std::set<uint16_t> codes;
    for (const FontGlyph& g : font->Glyphs()) codes.insert(g.character);
    for (uint16_t c : codes) font->FindGlyph(c);
    for (const FontGlyph& g : font->Glyphs())
        if (g.character != 32) {
            EXPECT_NE(g.x, -1) << g.character;
        }
}

TEST_F(TrueTypeFonts, WithoutAntialiasingAlphaIsAllOrNothing)
{
    for (bool antialias : {false, true}) {
        Font_Settings().addEnableAntialias = antialias;
        const int32_t index = Font_AddTrueType("DejaVuSans.ttf", 20, false, false, 32, 127);
        ASSERT_GE(index, 0);
        CFontTW* font = Font_Get(index);
        EXPECT_EQ(font->m_antialias, antialias ? 3 : 0);
        for (uint32_t c : {'W', 'g', '@'}) font->FindGlyph(c);
        const GlyphCache* cache = font->Cache();
        std::set<uint8_t> alphas;
        for (size_t p = 3; p < size_t(cache->Width()) * size_t(cache->Height()) * 4; p += 4)
            alphas.insert(cache->Pixels()[p]);
        EXPECT_EQ(alphas.size() > 2, antialias);
        EXPECT_TRUE(alphas.count(255) == 1 || antialias);
    }
}

TEST_F(TrueTypeFonts, AFontTooLargeForOneSheetIsRefusedWithItsSizeAndTheFile)
{
    // At 600 the sheet's glyph positions once passed their 16 bits and were written out of
    // bounds; now the sheet is held to the image size rule before a pixel of it is made.
    BakedFont baked;
    std::string error;
    EXPECT_FALSE(FontBaker_Bake(Bytes(kFonts / "DejaVuSans.ttf"), 600, {{32, 126}}, true, &baked, &error));
    EXPECT_EQ(error.rfind("a size of 600 needs a glyph sheet of 1024 x ", 0), 0u) << error;
    EXPECT_NE(error.find("more than the 16384 a side one sheet may have"), std::string::npos) << error;
    EXPECT_TRUE(baked.rgba.empty());

    // Through the packer's reader the font's name and file go with it.
    const fs::path folder = m_root / "pack";
    fs::create_directories(folder);
    fs::copy_file(kFonts / "DejaVuSans.ttf", folder / "big.ttf");
    std::vector<PackFont> fonts(1);
    fonts[0].name = "fnt_big";
    fonts[0].file = "big.ttf";
    fonts[0].size = 600;
    fonts[0].ranges = {{32, 126}};
    PackTextures textures;
    EXPECT_FALSE(Pack_ReadFonts(folder.string(), &fonts, &textures, &error));
    EXPECT_EQ(error.rfind("fonts[0] (fnt_big): " + (folder / "big.ttf").string() + ": a size of 600 needs", 0), 0u)
        << error;
    EXPECT_TRUE(textures.images.empty());
}

TEST_F(TrueTypeFonts, ABakedFontMeasuresAsTheFileAddedAtRunTime)
{
    PackFont packed;
    packed.name = "fnt_baked";
    packed.size = 14;
    std::string error;
    ASSERT_TRUE(FontBaker_Bake(Bytes(kFonts / "DejaVuSans.ttf"), 14, {{32, 126}}, true, &packed.baked, &error))
        << error;
    packed.ranges = {{32, 126}};
    std::vector<uint8_t> image;
    ASSERT_TRUE(FontTest_Load({packed}, FONT_RECORD_ASCENDER_FORMAT, &image, &error)) << error;
    CFontTW* baked = Font_Get(0);
    const int32_t index = Font_AddTrueType("DejaVuSans.ttf", 14, false, false, 32, 126);
    ASSERT_GE(index, 0);
    CFontTW* added = Font_Get(index);
    for (uint32_t c = 32; c < 127; ++c) {
        const FontGlyph* b = baked->FindGlyph(c);
        const FontGlyph* a = added->FindGlyph(c);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(b->shift, a->shift) << char(c);
        EXPECT_EQ(b->offset, a->offset) << char(c);
        // Glyphs reaching below the line record the line's height when baked.
        if (c != 32) {
            EXPECT_EQ(b->height, std::min(a->height, int16_t(added->LineHeight()))) << char(c);
        }
    }
    // The space has no ink, but its box is as wide as it advances: layout that reads glyph boxes
    // would otherwise run words together.
    const FontGlyph* space = baked->FindGlyph(32);
    EXPECT_GT(space->shift, 0);
    EXPECT_EQ(space->width, space->shift);
    EXPECT_EQ(baked->LineHeight(), added->LineHeight());
    const uint32_t text[] = {'W', 'a', 'v', 'e', 0};
    EXPECT_EQ(baked->TextWidth(text, 0), added->TextWidth(text, 0));
}

// A baked pair is applied when its glyph follows the pair's character: o after T kerns by
// FreeType's kerning of T followed by o, and T after o, which DejaVu does not kern, not at all.
TEST_F(TrueTypeFonts, ABakedPairKernsItsGlyphAfterThePairsCharacter)
{
    PackFont packed;
    packed.name = "fnt_baked";
    std::string error;
    const std::vector<uint8_t> bytes = Bytes(kFonts / "DejaVuSans.ttf");
    ASSERT_TRUE(FontBaker_Bake(bytes, 12, {{32, 126}}, true, &packed.baked, &error)) << error;
    std::vector<uint8_t> image;
    ASSERT_TRUE(FontTest_Load({packed}, FONT_RECORD_ASCENDER_FORMAT, &image, &error)) << error;
    TrueTypeFace face;
    ASSERT_TRUE(face.Open(bytes.data(), bytes.size(), 12, &error)) << error;
    int16_t to = 0, oT = 0;
    ASSERT_TRUE(face.Kerning('T', 'o', &to));
    EXPECT_FALSE(face.Kerning('o', 'T', &oT));
    CFontTW* baked = Font_Get(0);
    const KerningPair* pair = baked->FindKerning('T', baked->FindGlyph('o'));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->amount, to);
    EXPECT_EQ(baked->FindKerning('o', baked->FindGlyph('T')), nullptr);
}

TEST_F(TrueTypeFonts, SmallCachesAndHugeSizesStayInsideTheirTextures)
{
    // A page smaller than a cell: the cells shrink to the page, and glyphs are clipped to them.
    Font_Settings().texturePageSize = 12;
    int32_t index = Font_AddTrueType("DejaVuSans.ttf", 40, false, false, 32, 127);
    ASSERT_GE(index, 0);
    CFontTW* font = Font_Get(index);
    EXPECT_LE(font->Cache()->CellWidth() + 4, font->Cache()->Width());
    const uint32_t wide[] = {'W', 'M', '@', 0};
    font->DrawText(0, 0, wide, 0xFFFFFF, 1.0f);
    // A page of one pixel holds no cell: glyphs are measured but never drawn.
    Font_Settings().texturePageSize = 0;
    index = Font_AddTrueType("DejaVuSans.ttf", 12, false, false, 32, 127);
    ASSERT_GE(index, 0);
    font = Font_Get(index);
    EXPECT_EQ(font->Cache()->CellCount(), 0);
    std::vector<VertexBatchFlushRecord> records;
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    font->DrawText(0, 0, wide, 0xFFFFFF, 1.0f);
    GR_VB_Flush();
    EXPECT_TRUE(records.empty());
    EXPECT_GT(font->TextWidth(wide, 0), 0);
    // Sizes beyond what 26.6 holds saturate instead of overflowing.
    Font_Settings() = FontSettings{};
    TextureDebugCapture capture;
    for (float size : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        const int32_t huge = Font_AddTrueType("DejaVuSans.ttf", size, false, false, 32, 127);
        if (huge >= 0) Font_Delete(huge);
    }
}

TEST_F(TrueTypeFonts, AProcessMayEndWithFontsStillAdded)
{
    // Fonts still added when the process ends must not reach for texture pages or the graphics
    // layer's tables after static storage has destroyed them; a child process shows it (a use
    // after free aborts it in the sanitized build).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int32_t index = Font_AddTrueType("DejaVuSans.ttf", 12, false, false, 32, 127);
        std::exit(index >= 0 && Font_Get(index)->Cache()->CellCount() > 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
