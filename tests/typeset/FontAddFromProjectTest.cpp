// The project font loader, on font assets of the test's game made glyph by glyph: each row is the
// runner's font_get_info of its glyph (its own texture, whatever asset shares its name), the
// loaders' class rule for the CJK and full-width ranges before the Unicode tables, kerning
// partners as their low 16 bits with only 0 skipped, the Krutidev shift, the ceil scale of a
// font shrunk at build time, a second load of a name, the default font, and a failed load that
// leaves the registry as it was.

#include "TypesetTestSupport.h"

#include <algorithm>
#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// The fonts of the game, by index.
enum FontIndex {
    // The order must follow the TypesetTest_AddFont calls in AddToGame, because these values are
    // passed to the loader and to font_get_texture as font indices. A font added in the middle
    // there needs its entry at the same place here.
    kClasses,
    kKerning,
    kKrutidev,
    kScaleTwo,
    kScaleThird,
    kScaleOne,
    kScaleBelow,
    kSpaceless,
    kNamedLikeASprite,
};

// Code points and the class the loaders give them.
struct ClassRow {
    uint16_t code;
    // Kind and text together, as KindAndText writes them, so a class stored as a real instead of
    // an int64 fails the comparison.
    const char* bidi;
};
// Most codes sit at the edges of a range: 0x303F is still class 1 and 0x3040 already class 3,
// 0x9FFF is 3 and 0xA000 is 4. The rows need not be in order, since AddToGame sorts the codes.
const ClassRow kClassRows[] = {
    {0x0020, "int64 0"}, {0x202A, "int64 0"}, {0x0021, "int64 1"}, {0x000A, "int64 2"}, {0x0041, "int64 4"},
    {0x05D0, "int64 6"}, {0x0628, "int64 7"}, {0x0915, "int64 5"}, {0x2FFF, "int64 4"}, {0x3000, "int64 1"},
    {0x3001, "int64 1"}, {0x303F, "int64 1"}, {0x3040, "int64 3"}, {0x3042, "int64 3"}, {0x30FF, "int64 3"},
    {0x3100, "int64 4"}, {0x4DFF, "int64 4"}, {0x4E00, "int64 3"}, {0x9FFF, "int64 3"}, {0xA000, "int64 4"},
    {0xFEFF, "int64 7"}, {0xFF00, "int64 1"}, {0xFF01, "int64 1"}, {0xFF0F, "int64 1"}, {0xFF10, "int64 4"},
    {0xFF1A, "int64 1"}, {0xFF1F, "int64 1"}, {0xFF20, "int64 4"}, {0xFF5A, "int64 4"}, {0xFF5B, "int64 1"},
    {0xFF64, "int64 1"}, {0xFF65, "int64 4"},
};

// Glyphs of the codes in one row of the sheet, 2 x 2 pixels three apart; the space spaceHeight
// tall.
std::vector<FontGlyph> RowOfGlyphs(const std::vector<uint16_t>& codes, int16_t spaceHeight = 16)
{
    // Codes {32, 65, 86} land at x = 1, 4 and 7. The space's height matters beyond its looks: the
    // loader takes it as the font's height and divides the font size by it to find the scale.
    std::vector<FontGlyph> glyphs;
    int16_t x = 1;
    for (uint16_t code : codes) {
        const int16_t height = code == 32 ? spaceHeight : 2;
        glyphs.push_back(TypesetTest_Glyph(code, x, 1, 2, height, 3, int16_t(code % 3)));
        x = int16_t(x + 3);
    }
    return glyphs;
}

// A glyph's kerning pairs, in the order of their other characters (signed, as the runner keeps
// them).
void Pairs(PackFont& font, uint16_t code, const std::vector<KerningPair>& pairs)
{
    // A glyph refers to its pairs by a start index and a count into one list shared by the font,
    // so the start is read before the pairs are appended. In fnt_kerning, 65 gets start 0 and
    // count 1, then 86 gets start 1 and count 4. A code without a glyph changes nothing.
    for (FontGlyph& glyph : font.baked.glyphs) {
        if (glyph.character != code) continue;
        glyph.firstPair = uint32_t(font.baked.pairs.size());
        glyph.kerningCount = int16_t(pairs.size());
        font.baked.pairs.insert(font.baked.pairs.end(), pairs.begin(), pairs.end());
    }
}

class FontAddFromProject : public TypesetFontTest {
protected:
    void AddToGame(PackGame& game) override
    {
        std::vector<uint16_t> codes;
        for (const ClassRow& row : kClassRows) codes.push_back(row.code);
        std::sort(codes.begin(), codes.end()); // a font's glyphs come in ascending order
        // The 32 glyphs, three pixels apart, end at pixel 96, hence 128 here where 16 is enough
        // for two or three glyphs.
        TypesetTest_AddFont(game, TypesetTest_Font("fnt_classes", RowOfGlyphs(codes), {}, 12, 128, 20));
        PackFont kerning = TypesetTest_Font("fnt_kerning", RowOfGlyphs({32, 65, 86}), {}, 12, 16, 20);
        Pairs(kerning, 65, {{86, -1}});
        // Read as unsigned 16-bit values, -32767 is 32769 (0x8001) and -1 is 65535. The partner 0
        // is there to be skipped, so these four pairs leave three entries.
        Pairs(kerning, 86, {{int16_t(-32767), 3}, {-1, 4}, {0, 5}, {65, -2}});
        TypesetTest_AddFont(game, kerning);
        PackFont krutidev = TypesetTest_Font("fnt_krutidev", RowOfGlyphs({32, 65, 66}), {}, 12, 16, 20);
        Pairs(krutidev, 65, {{66, -1}});
        TypesetTest_AddFont(game, krutidev);
        // Size over space height gives the factors 2, 1.3333, 1 and 0.75, one font on each side of
        // the point where scaling starts.
        const struct {
            const char* name;
            float size;
            int16_t spaceHeight;
        } scaled[] = {{"fnt_scale_two", 32, 16},
                      {"fnt_scale_third", 20, 15},
                      {"fnt_scale_one", 16, 16},
                      {"fnt_scale_below", 12, 16}};
        for (const auto& [name, size, spaceHeight] : scaled)
            TypesetTest_AddFont(game, TypesetTest_Font(name, RowOfGlyphs({32, 65}, spaceHeight), {}, size, 16, 20));
        TypesetTest_AddFont(game, TypesetTest_Font("fnt_spaceless", RowOfGlyphs({65, 66}), {}, 12, 16, 8));
        TypesetTest_AddFont(game, TypesetTest_Font("spr_per_frame", RowOfGlyphs({32, 66}), {}, 12, 16, 20));
        game.tags.push_back({"fnt_krutidev", {"typeset krutidev"}});
        // Keeps the font out of the start-up sweep, where its missing space would raise an error
        // before any test ran. The tests load it by index instead.
        game.tags.push_back({"fnt_spaceless", {"typeset skip"}});
    }

    static Value Load(int font) { return Run(twl_Script___typeset_font_add_from_project, Real(font)); }
    static Value FontOf(const char* name) { return Run(f_ds_map_find_value, FontMap(), String(name)); }
    static int32_t CellsDiffering(const char* name, int font)
    {
        return Run(twl_Script_fonts_fixture_cells_differing, String(name), Real(font)).ToInt32();
    }
    // The kerning map's entries, "high:low=amount" sorted.
    static Lines KerningEntries(const Value& font)
    {
        // A key holds the glyph's code above its partner's low 16 bits: 86 and 65 make 86 * 65536
        // + 65 = 5636161, written "86:65". The entries are sorted because a map's keys come in no
        // promised order. The sort is by text, so "86:65535=4" comes before "86:65=-2".
        const Value map = Get(font, n___kerning_map);
        const Value keys = Run(f_ds_map_keys_to_array, map);
        Lines entries;
        for (int32_t i = 0; i < Length(keys); ++i) {
            const int64_t key = keys.At(i).ToInt64();
            entries.push_back(std::string(keys.At(i).KindName()) + " " + std::to_string(key >> 16) + ":" +
                              std::to_string(key & 0xFFFF) + "=" + Run(f_ds_map_find_value, map, keys.At(i)).ToText());
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

const char kReadError[] = "There was an error whilst reading \"fnt_spaceless\"\nPlease reimport the font into Tarnwick "
                          "and reset character ranges\nIf this issue persists, please report it";

// The two fonts with a scale of 2 are left out of the cell comparison, because their metrics are
// multiplied and no longer equal the runner's. fnt_spaceless is missing from the names because of
// its skip tag.
TEST_F(FontAddFromProject, TheSweepRegisteredEveryFontWithRowsAsTheRunnerDescribesThem)
{
    EXPECT_EQ(FontNames(), (Lines{"fnt_classes", "fnt_kerning", "fnt_krutidev", "fnt_scale_below", "fnt_scale_one",
                                  "fnt_scale_third", "fnt_scale_two", "spr_per_frame"}));
    const struct {
        const char* name;
        int font;
    } unscaled[] = {{"fnt_classes", kClasses},        {"fnt_kerning", kKerning},
                    {"fnt_krutidev", kKrutidev},      {"fnt_scale_one", kScaleOne},
                    {"fnt_scale_below", kScaleBelow}, {"spr_per_frame", kNamedLikeASprite}};
    for (const auto& [name, font] : unscaled) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CellsDiffering(name, font), 0);
        const Value record = FontOf(name);
        EXPECT_TRUE(Get(record, n___msdf) == Bool(false));
        EXPECT_TRUE(Get(record, n___height) == Real(16)) << "the space's height";
    }
    // The texture is the font's own, not that of the sprite its name finds first.
    const Value twin = FontOf("spr_per_frame");
    EXPECT_TRUE(Cell(twin, 0, Column::TEXTURE) == Run(f_font_get_texture, Real(kNamedLikeASprite)));
    // The name finds asset 1, the sprite. A loader that looked the font up by name and used that
    // index as a font would come to the texture of font 1, fnt_kerning.
    EXPECT_FALSE(Cell(twin, 0, Column::TEXTURE) == Run(f_font_get_texture, Real(1)));
    EXPECT_TRUE(Run(f_asset_get_index, "spr_per_frame"_s) == Real(1)) << "the name finds the sprite";
}

TEST_F(FontAddFromProject, TheCjkAndFullWidthRangesComeBeforeTheUnicodeTables)
{
    const Value font = FontOf("fnt_classes");
    for (const ClassRow& row : kClassRows) {
        SCOPED_TRACE(row.code);
        // The slot is looked up by code, since the glyphs were sorted and no longer follow the
        // table's order. A code that was not loaded gives -1.
        const int32_t slot = SlotOf(font, row.code);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(KindAndText(Cell(font, slot, Column::BIDI)), row.bidi);
    }
}

TEST_F(FontAddFromProject, KerningPartnersAreTheirLow16BitsAndOnlyZeroIsSkipped)
{
    EXPECT_EQ(KerningEntries(FontOf("fnt_kerning")),
              (Lines{"int64 65:86=-1", "int64 86:32769=3", "int64 86:65535=4", "int64 86:65=-2"}));
    // The pair A, V is found under V with A as its partner, so the answer is -2, from V's own
    // list, and not the -1 listed under A. In the same way 0x8001 before V finds the pair given as
    // -32767.
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "fnt_kerning"_s, "A"_s, "V"_s) == Real(-2));
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "fnt_kerning"_s, Real(0x8001), "V"_s) == Real(3));
}

// The shift is 65535, not 65536, so A moves from 65 to 65600 and B from 66 to 65601. In a kerning
// key 65600 is cut to 65600 - 65536 = 64, while the partner stays at 66.
TEST_F(FontAddFromProject, AKrutidevFontsGlyphsButItsSpaceMoveUp65535)
{
    const Value font = FontOf("fnt_krutidev");
    EXPECT_TRUE(Get(font, n___is_krutidev) == Bool(true));
    const int32_t space = SlotOf(font, 32);
    ASSERT_GE(space, 0);
    EXPECT_EQ(KindAndText(Cell(font, space, Column::BIDI)), "int64 0");
    EXPECT_TRUE(Cell(font, space, Column::UNICODE) == Real(32));
    // The old code must be gone: the glyph is moved, not registered a second time.
    EXPECT_EQ(SlotOf(font, 65), -1);
    const int32_t a = SlotOf(font, 65600);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(Cell(font, a, Column::UNICODE) == Real(65600));
    EXPECT_EQ(KindAndText(Cell(font, a, Column::BIDI)), "int64 5");
    EXPECT_TRUE(Cell(font, a, Column::CHARACTER) == Run(f_chr, Real(65600)));
    EXPECT_GE(SlotOf(font, 65601), 0);
    EXPECT_EQ(KerningEntries(font), Lines{"int64 64:66=-1"})
        << "A's pair with B under A's shifted code, cut to 16 bits, the partner as the runner gives it";
}

// For fnt_scale_third, 20 / 15 = 1.3333 is rounded up to 2, so the height becomes 15 * 2 = 30 and
// the advance 3 * 2 = 6. The warning still reports the factor before rounding. Factors of 1 and
// 0.75 give scale 1 and no warning.
TEST_F(FontAddFromProject, AFontShrunkAtBuildTimeIsScaledByTheCeilOfItsFactor)
{
    const Lines warnings = {
        "Typeset: Warning! Font \"fnt_scale_two\" may have been scaled during compilation (font size = 32.0000, "
        "space height = 16.0000, scaling factor = 2.0000). Check that the font is rendering correctly. If it is not, "
        "try setting TYPESET_ATTEMPT_FONT_SCALING_FIX to <false>",
        "Typeset: Warning! Font \"fnt_scale_third\" may have been scaled during compilation (font size = 20.0000, "
        "space height = 15.0000, scaling factor = 1.3333). Check that the font is rendering correctly. If it is not, "
        "try setting TYPESET_ATTEMPT_FONT_SCALING_FIX to <false>",
    };
    // The first two lines are the library's banner. Comparing all the rest also proves that the
    // other fonts logged nothing.
    EXPECT_EQ(Lines(m_loadLines.begin() + 2, m_loadLines.end()), warnings);
    struct Row {
        const char* name;
        double scale, height, advance;
    };
    for (const Row& row : {Row{"fnt_scale_two", 2, 32, 6}, Row{"fnt_scale_third", 2, 30, 6},
                           Row{"fnt_scale_one", 1, 16, 3}, Row{"fnt_scale_below", 1, 16, 3}}) {
        SCOPED_TRACE(row.name);
        const Value font = FontOf(row.name);
        EXPECT_TRUE(Get(font, n___scale) == Real(row.scale));
        EXPECT_TRUE(Get(font, n___height) == Real(row.height));
        // Slot 1 is the letter A, as the space comes first in these fonts.
        EXPECT_TRUE(Cell(font, 1, Column::ADVANCE) == Real(row.advance));
        EXPECT_TRUE(Cell(font, 1, Column::FONT_SCALE) == Real(row.scale));
    }
}

TEST_F(FontAddFromProject, ASecondLoadOfANameReplacesTheOlderRecord)
{
    const Value older = FontOf("fnt_kerning");
    const Value olderGrid = Grid(older);
    EXPECT_TRUE(Load(kKerning).IsUndefined());
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! A font for \"fnt_kerning\" has already been added. "
                                             "Destroying the old font and creating a new one")});
    const Value newer = FontOf("fnt_kerning");
    EXPECT_FALSE(newer == older);
    EXPECT_TRUE(Get(older, n___glyph_data_grid) == Real(-1)) << "the older record is destroyed";
    EXPECT_EQ(CellsDiffering("fnt_kerning", kKerning), 0);
    // Four entries again, so the new record has a full kerning map of its own. The count of eight
    // names below shows that the name was replaced, not added beside the old one.
    EXPECT_EQ(KerningEntries(newer).size(), 4u);
    EXPECT_EQ(FontNames().size(), 8u);
    static_cast<void>(olderGrid);
}

TEST_F(FontAddFromProject, TheFirstFontBecomesTheDefaultOnlyWhenThereIsNone)
{
    // The fixture starts with a default font in place, so it is cleared first to let a load choose
    // one.
    Set(State(), n___default_font, Undefined());
    Load(kScaleOne);
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "fnt_scale_one"_s);
    Load(kScaleBelow);
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "fnt_scale_one"_s);
    // Cleared once more for a load that fails: the name stays as the default although the font
    // itself is not registered.
    Set(State(), n___default_font, Undefined());
    EXPECT_NE(ErrorOf([] { Load(kSpaceless); }), "(no error)");
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "fnt_spaceless"_s) << "chosen before the font is read";
}

TEST_F(FontAddFromProject, AFontWithoutASpaceIsNotRegistered)
{
    // The loader needs the space's glyph for the font's height, and without one the read raises.
    // The loader catches that, traces it and raises its own message.
    EXPECT_EQ(ErrorOf([] { Load(kSpaceless); }), TypesetError(kReadError));
    const Lines lines = NewLines();
    const Lines log = TypesetErrorLog(kReadError);
    ASSERT_GT(lines.size(), log.size());
    // The caught error traced first (its long message spans lines), then the library's error.
    std::string traced;
    // Joins everything before the library's own error lines, which are the last log.size()
    // entries. The traced message may span several lines, so it is searched as one string, and
    // rfind with position 0 checks only its start.
    for (size_t i = 0; i + log.size() < lines.size(); ++i) traced += lines[i] + "\n";
    EXPECT_EQ(traced.rfind("Typeset: { ", 0), 0u) << traced;
    EXPECT_NE(traced.find("I32 argument is undefined"), std::string::npos) << traced;
    EXPECT_EQ(Lines(lines.end() - long(log.size()), lines.end()), log);
    EXPECT_FALSE(bool(Run(twl_Script_typeset_font_exists, "fnt_spaceless"_s))) << "the half-filled record is gone";
    EXPECT_EQ(FontNames().size(), 8u);
}

// The older font has the space that the project's font lacks, and it is registered under the same
// name first. The load therefore sets it aside, fails, and has to put back the same record with
// its grid still alive, not a copy.
TEST_F(FontAddFromProject, AFailedLoadPutsTheOlderRecordBack)
{
    const Value older = MakeFont("fnt_spaceless", {32, 65});
    EXPECT_EQ(ErrorOf([] { Load(kSpaceless); }), TypesetError(kReadError));
    const Lines lines = NewLines();
    EXPECT_EQ(lines.front(), TypesetTrace("Warning! A font for \"fnt_spaceless\" has already been added. Destroying "
                                          "the old font and creating a new one"));
    EXPECT_TRUE(FontOf("fnt_spaceless") == older);
    EXPECT_TRUE(DsExists(Grid(older), 5)) << "with its structures";
    // Slot 1 because 65 is the second of the codes given to MakeFont. Reading the width by the
    // font's name below shows that the restored record is the one the public functions reach.
    EXPECT_EQ(SlotOf(older, 65), 1);
    EXPECT_TRUE(Run(twl_Script_typeset_glyph_get, "fnt_spaceless"_s, "A"_s, Real(Column::WIDTH)) == Real(11));
}

} // namespace
