// The font built-ins on fonts made at run time from a packed game's sprites and from the system's
// DejaVu Sans: their queries and the defaults of a missing or deleted font, the anti-aliasing
// switch of fonts added later, sprite fonts replaced, and the messages of missing fonts and
// sprites.

#include <functional>
#include <string>

#include "AssetGameSupport.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "TextureWriter.h"

namespace {

// Starts a packed game with two small sprites, then calls the font built-ins by name and checks
// their results, the messages they raise and, where no query tells enough, the state behind
// Font_Get and Font_Count. The fixture's SetUp has to succeed first, because the sprite indices
// used in the tests come from the packed game. One table of getters serves both the sprite font
// test and the TrueType test, and each supplies its expected answers in the table's order. Font
// indices are taken from the results of the calls, and later names and counts are computed from
// them.
constexpr const char* kSystemFont = "DejaVuSans.ttf";

// spr_glyphs: three 5 x 7 frames; spr_wide: two 9 x 7 frames.
class FontBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        PackGame game = Game();
        Pack_DefaultTextureGroups(&game.textures);
        // The list order gives the sprite indices: the first entry is kGlyphs (0) and the second
        // kWide (1). Swapping them would change the frame counts and names the tests expect.
        game.sprites = {SolidSprite(&game, "spr_glyphs", 5, 7, 3), SolidSprite(&game, "spr_wide", 9, 7, 2)};
        ASSERT_TRUE(StartWithSprites(game));
    }

    static constexpr int32_t kGlyphs = 0;
    static constexpr int32_t kWide = 1;
    // Lies beyond both sprites and the few fonts a test makes, so it serves as a missing sprite
    // and as a missing font.
    static constexpr int32_t kMissing = 40;
};

struct Query {
    const char* getter;
    // The answer expected for an index that holds no font, whether deleted, never used or
    // negative.
    double missing;
};
// The arrays present and given are matched to this table by position, so a query added or moved
// here needs the same change in both. A longer table alone would read past their ends.
const Query kQueries[] = {{"font_exists", 0},     {"font_get_size", 0},   {"font_get_bold", 0},
                          {"font_get_italic", 0}, {"font_get_first", -1}, {"font_get_last", -1}};

TEST_F(FontBuiltins, ASpriteFontsQueriesAndTheDefaultsOnceItIsDeleted)
{
    const double font = Real(Call("font_add_sprite", R(kGlyphs), R('A'), R(1), R(1)));
    ASSERT_GE(font, 0);
    EXPECT_EQ(Text(Call("font_get_name", R(font))), "__newfont" + std::to_string(int(font)));
    EXPECT_EQ(Text(Call("font_get_fontname", R(font))), "spr_glyphs");
    // A, B and C with the space a sprite font is given: from 32, four characters.
    const double present[] = {1, 12, 0, 0, 32, 36};
    for (size_t i = 0; i < std::size(kQueries); ++i)
        EXPECT_EQ(Real(Call(kQueries[i].getter, R(font))), present[i]) << kQueries[i].getter;

    EXPECT_EQ(Real(Call("font_delete", R(font))), 1);
    // Three ways to have no font: an index that was valid until the delete, one that was never
    // given out, and a negative one. The getters must answer alike for each, without raising.
    for (double gone : {font, double(kMissing), -1.0}) {
        for (const Query& query : kQueries)
            EXPECT_EQ(Real(Call(query.getter, R(gone))), query.missing) << query.getter << " " << gone;
        EXPECT_EQ(Text(Call("font_get_name", R(gone))), "<undefined>") << gone;
        EXPECT_EQ(Text(Call("font_get_fontname", R(gone))), "") << gone;
    }
    // If the slot were reused this would return font itself, and an index still held from before
    // the delete would name a different font.
    const double next = Real(Call("font_add_sprite_ext", R(kWide), S("xy"), R(0), R(0)));
    EXPECT_EQ(next, font + 1) << "a deleted font's index is not used again";
}

// Three fonts from the same file bracket the switch: before is made while it is on, after while it
// is off, and again once it is back on. The setting is taken when a font is made and stays with
// it.
TEST_F(FontBuiltins, AntiAliasingIsOnAtStartAndReachesOnlyTheFontsAddedAfterAChange)
{
    EXPECT_EQ(Real(Call("font_add_get_enable_aa")), 1);
    const double before = Real(Call("font_add", S(kSystemFont), R(14), R(1), R(1), R(32), R(127)));
    ASSERT_GE(before, 0);
    // The getters give back the arguments of font_add unchanged: size 14, bold, italic and the
    // range 32 to 127. Unlike a sprite font, the last character is the one asked for, not a count
    // from the first.
    const double given[] = {1, 14, 1, 1, 32, 127};
    for (size_t i = 0; i < std::size(kQueries); ++i)
        EXPECT_EQ(Real(Call(kQueries[i].getter, R(before))), given[i]) << kQueries[i].getter;
    EXPECT_EQ(Text(Call("font_get_name", R(before))), "__newfont" + std::to_string(int(before)));

    EXPECT_TRUE(Call("font_add_enable_aa", R(0)).get()->Kind() == VALUE_UNDEFINED) << "no result";
    EXPECT_EQ(Real(Call("font_add_get_enable_aa")), 0);
    const double after = Real(Call("font_add", S(kSystemFont), R(14), R(0), R(0), R(32), R(127)));
    Call("font_add_enable_aa", R(1));
    const double again = Real(Call("font_add", S(kSystemFont), R(14), R(0), R(0), R(32), R(127)));
    // A failed font_add gives -1, so these two are checked before fields are read through the
    // pointers. The first font was already checked by its index.
    ASSERT_NE(Font_Get(int32_t(after)), nullptr);
    ASSERT_NE(Font_Get(int32_t(again)), nullptr);
    EXPECT_EQ(Font_Get(int32_t(before))->m_antialias, 3) << "made before the switch: kept";
    EXPECT_EQ(Font_Get(int32_t(after))->m_antialias, 0);
    EXPECT_EQ(Font_Get(int32_t(again))->m_antialias, 3);
}

TEST_F(FontBuiltins, ASpriteFontIsReplacedUnderItsOwnName)
{
    const double font = Real(Call("font_add_sprite", R(kGlyphs), R('A'), R(1), R(1)));
    // Starting at '0', the two frames stand for 0 and 1, and the space makes three characters, so
    // the last is 32 + 3 = 35. The start character does not show in the range.
    EXPECT_EQ(Real(Call("font_replace_sprite", R(font), R(kWide), R('0'), R(0), R(2))), 1);
    EXPECT_EQ(Text(Call("font_get_fontname", R(font))), "spr_wide");
    EXPECT_EQ(Real(Call("font_get_last", R(font))), 35) << "two frames and the space";
    // Here the space is already in the string, so none is added: three characters again give 32 +
    // 3 = 35.
    EXPECT_EQ(Real(Call("font_replace_sprite_ext", R(font), R(kGlyphs), S("a b"), R(0), R(0))), 1);
    EXPECT_EQ(Real(Call("font_get_last", R(font))), 35) << "three characters, the space among them";
    EXPECT_EQ(Text(Call("font_get_name", R(font))), "__newfont" + std::to_string(int(font)));
}

// A call that raises must leave the font table as it was. In the case where both the font and the
// sprite are missing, the message is the font's, which fixes the order of the two checks.
TEST_F(FontBuiltins, MissingFontsAndSpritesRaiseAndChangeNothing)
{
    const double font = Real(Call("font_add_sprite", R(kGlyphs), R('A'), R(1), R(1)));
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { Call("font_add_sprite", R(kMissing), R('A'), R(1), R(1)); },
         "Trying to create font from non-existing sprite."},
        {[] { Call("font_add_sprite_ext", R(-1), S("ab"), R(1), R(1)); },
         "Trying to create font from non-existing sprite."},
        {[&] { Call("font_replace_sprite", R(font), R(kMissing), R('A'), R(1), R(1)); },
         "Trying to replace font from non-existing sprite."},
        {[&] { Call("font_replace_sprite_ext", R(font), R(kMissing), S("ab"), R(1), R(1)); },
         "Trying to replace font from non-existing sprite."},
        {[] { Call("font_replace_sprite", R(kMissing), R(kGlyphs), R('A'), R(1), R(1)); },
         "Trying to replace non-existing font."},
        {[] { Call("font_replace_sprite_ext", R(kMissing), R(kMissing), S("ab"), R(1), R(1)); },
         "Trying to replace non-existing font."},
        {[] { Call("font_delete", R(kMissing)); }, "Trying to delete non-existing font."},
    };
    for (const auto& c : cases) EXPECT_NE(RaisedText(c.call).find(c.message), std::string::npos) << c.message;
    // The count is one past the highest index given out, so a font slipped in by one of the failed
    // calls would show here.
    EXPECT_EQ(Font_Count(), int32_t(font) + 1) << "no font was added";
    EXPECT_EQ(Text(Call("font_get_fontname", R(font))), "spr_glyphs") << "nor replaced";
}

TEST_F(FontBuiltins, TheCacheSizeIsNotKeptAndGivesZero)
{
    const double font = Real(Call("font_add_sprite", R(kGlyphs), R('A'), R(1), R(1)));
    // A negative, a zero and an ordinary size are tried on an existing font and on a missing one.
    // The answer is 0 for both, and the missing font raises nothing.
    for (double size : {-1.0, 0.0, 64.0}) {
        EXPECT_EQ(Real(Call("font_set_cache_size", R(font), R(size))), 0) << size;
        EXPECT_EQ(Real(Call("font_set_cache_size", R(kMissing), R(size))), 0) << size;
    }
}

TEST_F(FontBuiltins, ATrueTypeFontThatCannotBeMadeGivesMinusOneAndTakesNoSlot)
{
    const struct {
        const char* file;
        double size;
    } cases[] = {{"no_such_font.ttf", 12}, {"", 12}, {kSystemFont, 1e9}};
    // The last case names a font file that does load in the tests above, so there it is the size
    // alone that makes the call fail. The count is checked after each case, since a slot taken by
    // a failure would shift later indices.
    for (const auto& c : cases) {
        EXPECT_EQ(Real(Call("font_add", S(c.file), R(c.size), R(0), R(0), R(32), R(127))), -1)
            << c.file << " " << c.size;
        EXPECT_EQ(Font_Count(), 0) << c.file << " " << c.size;
    }
}

} // namespace
