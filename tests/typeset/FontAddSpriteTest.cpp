// The sprite font loaders, on sprites of the test's game whose frames are trimmed glyph images:
// the rows of proportional and fixed spacing, the space the runner adds or the map holds, the
// origin, the Krutidev shift, one texture per page, both names on the new record (and the older
// record's names gone with it), and a sprite the runner makes no font of refused with nothing
// changed.

#include "TypesetTestSupport.h"
#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// The sprites after the common game's two.
enum SpriteIndex { kGlyphs = 2, kFive, kKrutidev, kBlank };

// A sprite's frames: frame i's opaque part starts at (x, y) and is width(i) wide, height high.
struct FrameShape {
    // The part is given apart from the frame's size so that the trim offsets are known in advance.
    // The rest of the frame is transparent.
    int32_t x, y, height;
    // The width is a function of the frame, so a glyph given the wrong frame can show up as a
    // wrong width.
    int32_t (*width)(int32_t frame);
};
// 94 frames of 8 x 12, the parts at (1, 2), 3 to 6 wide: the sprite's box runs from 1 to 6.
int32_t GlyphsWidth(int32_t frame)
{
    // The widths repeat 3, 4, 5, 6. The widest part covers columns 1 to 1 + 6 - 1 = 6, which sets
    // the right edge of the sprite's box.
    return 3 + frame % 4;
}
// 5 frames of 10 x 14, origin (4, 10), the parts at (2, 3), 4 to 8 wide.
int32_t FiveWidth(int32_t frame)
{
    // All five widths differ, so an advance tells which frame it came from. The widest part covers
    // columns 2 to 2 + 8 - 1 = 9.
    return 4 + frame;
}

// The helpers reach a font in two steps, by name in the font map and then by code in its glyph
// map. That way the tests need not know the slot in which a glyph was placed.
class FontAddSprite : public TypesetFontTest {
protected:
    void AddToGame(PackGame& game) override
    {
        const struct {
            const char* name;
            int32_t width, height, frames, originX, originY;
            FrameShape shape;
        } sprites[] = {
            {"spr_glyphs", 8, 12, 94, 0, 0, {1, 2, 7, GlyphsWidth}},
            {"spr_five", 10, 14, 5, 4, 10, {2, 3, 6, FiveWidth}},
            {"spr_krutidev_glyphs", 8, 12, 3, 0, 0, {1, 2, 7, GlyphsWidth}},
        };
        for (const auto& [name, width, height, frames, originX, originY, shape] : sprites) {
            PackSprite sprite;
            sprite.name = name;
            sprite.width = width;
            sprite.height = height;
            sprite.originX = originX;
            sprite.originY = originY;
            for (int32_t f = 0; f < frames; ++f) {
                // The buffer starts fully transparent, and only the rectangle of the shape is
                // filled with opaque white. It is made anew for each frame because the image call
                // takes it over.
                std::vector<uint8_t> rgba(size_t(width * height * 4), 0);
                for (int32_t y = shape.y; y < shape.y + shape.height; ++y)
                    for (int32_t x = shape.x; x < shape.x + shape.width(f); ++x)
                        for (int32_t c = 0; c < 4; ++c) rgba[size_t((y * width + x) * 4 + c)] = 0xFF;
                // The frame number is appended to give each image its own name, such as spr_five0
                // and spr_five1.
                sprite.frames.push_back(Pack_AddImage(&game.textures, std::string(name) + std::to_string(f), "default",
                                                      width, height, std::move(rgba)));
            }
            game.sprites.push_back(sprite);
        }
        // A sprite without frames: the runner makes no font of it.
        PackSprite blank;
        // It has a size but no images, so it reaches the loaders as an existing sprite and fails
        // only when the font is made.
        blank.name = "spr_blank";
        blank.width = 4;
        blank.height = 4;
        game.sprites.push_back(blank);
        game.tags.push_back({"spr_krutidev_glyphs", {"typeset krutidev"}});
    }

    // Frames stand for consecutive codes beginning with first: with 33, frame 32 is code 65. The
    // result is the runner's font, not the record, which FontOf finds.
    static Value Add(int sprite, double first, bool proportional, double separation)
    {
        return Run(twl_Script___typeset_font_add_sprite, Real(sprite), Real(first), Bool(proportional),
                   Real(separation));
    }
    // Here the map's characters name the frames in order, so in "A B" the space is frame 1.
    static Value AddExt(int sprite, const char* map, bool proportional, double separation)
    {
        return Run(twl_Script___typeset_font_add_sprite_ext, Real(sprite), String(map), Bool(proportional),
                   Real(separation));
    }
    // The font map holds a record under the sprite's name and under the runner font's name, so
    // either may be passed.
    static Value FontOf(const Value& name) { return Run(f_ds_map_find_value, FontMap(), name); }
    static Value FontOf(const char* name) { return FontOf(String(name)); }
    static Value RunnerName(const Value& font) { return Run(f_font_get_name, font); }
    static Value Frame(int sprite, int frame)
    {
        return Get(Run(f_sprite_get_info, Real(sprite)), n_frames).At(Real(frame));
    }
    static double FrameMember(int sprite, int frame, const Name& member)
    {
        return Get(Frame(sprite, frame), member).ToReal();
    }
    // The code has to be in the font, because SlotOf gives -1 for one that is not. The result is a
    // plain number, so tests that care about the kind of a cell read it with Cell.
    static double CellOf(const Value& font, double code, int column)
    {
        return Cell(font, SlotOf(font, code), column).ToReal();
    }
};

TEST_F(FontAddSprite, ProportionalAndFixedRowsFromTheFirstCharacter)
{
    // The second pass adds the same sprite again and replaces the first record, so everything is
    // looked up anew inside the loop.
    for (const bool proportional : {true, false}) {
        SCOPED_TRACE(proportional);
        const Value runnerFont = Add(kGlyphs, 33, proportional, 1);
        const Value font = FontOf("spr_glyphs");
        ASSERT_FALSE(font.IsUndefined());
        EXPECT_EQ(GridWidth(font), 95) << "codes 33 to 126 and the space the runner adds";
        // A glyph map as large as the grid shows that no two glyphs ended up under one code.
        EXPECT_EQ(Run(f_ds_map_size, Get(font, n___glyphs_map)).ToInt32(), 95);
        EXPECT_TRUE(Get(font, n___msdf) == Bool(false));
        EXPECT_TRUE(Get(font, n___runtime) == Bool(false));
        EXPECT_TRUE(Get(font, n___height) == Real(12)) << "the sprite's height, from the space";
        EXPECT_TRUE(FontOf(RunnerName(runnerFont)) == font) << "under the runner font's name too";
        // These codes are frames 32, 33, 57 and 89, with parts 3, 4, 4 and 4 pixels wide.
        for (const int code : {65, 66, 90, 122}) {
            SCOPED_TRACE(code);
            const int frame = code - 33;
            const double x = FrameMember(kGlyphs, frame, n_x_offset);
            // The fixed-spacing expectations use this trim offset. Were it 0, the two kinds of
            // spacing would agree in the offset columns and the test would not tell them apart.
            ASSERT_EQ(x, 1);
            const double width = GlyphsWidth(frame);
            const Value uvs = Run(f_sprite_get_uvs, Real(kGlyphs), Real(frame));
            // For code 66 the part is 4 wide. Proportional spacing drops the left margin and
            // advances 4 + 1 = 5, while fixed spacing keeps the margin of 1 and advances the whole
            // frame, 8 + 1 = 9. The entries for the character and the texture only hold their
            // places.
            const double expected[Column::COUNT] = {0,
                                                    double(code),
                                                    4,
                                                    proportional ? 0 : x,
                                                    2,
                                                    width,
                                                    7,
                                                    12,
                                                    proportional ? width + 1 : 9,
                                                    proportional ? 0 : -x,
                                                    1,
                                                    0,
                                                    uvs.At(Real(0)).ToReal(),
                                                    uvs.At(Real(2)).ToReal(),
                                                    uvs.At(Real(1)).ToReal(),
                                                    uvs.At(Real(3)).ToReal()};
            // The loop leaves out the character and the texture, which are not numbers and are
            // compared on their own below.
            for (int column = Column::UNICODE; column <= Column::V1; ++column) {
                SCOPED_TRACE(column);
                if (column == Column::TEXTURE) continue;
                EXPECT_DOUBLE_EQ(CellOf(font, code, column), expected[column]);
            }
            const int32_t slot = SlotOf(font, code);
            EXPECT_TRUE(Cell(font, slot, Column::CHARACTER) == Run(f_chr, Real(code)));
            EXPECT_EQ(Cell(font, slot, Column::BIDI).KindName(), std::string("int64"));
            EXPECT_TRUE(Cell(font, slot, Column::TEXTURE) == Cell(font, SlotOf(font, 33), Column::TEXTURE))
                << "one page";
            for (int column : {Column::MSDF_PXRANGE, Column::MSDF_THICKNESS_OFFSET, Column::BILINEAR})
                EXPECT_TRUE(Cell(font, slot, column).IsUndefined()) << column;
        }
        // The space the runner added after the last frame: from the sprite's box (1 to 6), or the
        // whole frame.
        const double spaceAdvance = proportional ? 1 + 6 - 1 + 1 : 9;
        // The list begins at the code column, hence the index of column - 1. The proportional
        // advance of 7 is the box's inclusive width, 1 + 6 - 1 = 6, plus the separation of 1; the
        // width column holds the same value.
        const double space[] = {32, 0, 0, 0, spaceAdvance, 12, 12, spaceAdvance, 0, 1};
        for (int column = Column::UNICODE; column <= Column::FONT_SCALE; ++column) {
            SCOPED_TRACE(column);
            EXPECT_DOUBLE_EQ(CellOf(font, 32, column), space[column - 1]);
        }
        // The added space has no image to draw, and its cell holds the page number from the
        // sprite's info where the other glyphs hold a fetched texture.
        EXPECT_TRUE(Cell(font, SlotOf(font, 32), Column::TEXTURE) == Get(Frame(kGlyphs, 0), n_texture))
            << "the first frame's page number";
        // This takes the lines logged in this pass, among them the warning that comes when the
        // second pass replaces the font.
        NewLines();
    }
}

TEST_F(FontAddSprite, MapsOfCharactersToFrames)
{
    // Frame widths are 4 to 8, so each space advance points to its source: 7 is frame 3, 5 is
    // frame 1, 8 is the inclusive width of the box from 2 to 9, and 10 is the whole frame. Codes
    // lists every glyph expected, with the characters past frame 4 left out.
    const struct {
        const char* map;
        bool proportional;
        std::vector<double> codes;
        double spaceAdvance;
        const char* why;
    } cases[] = {
        {"ABC", true, {65, 66, 67, 32}, 7, "the added space is frame 3: its trimmed width"},
        {"ABCDEFG", true, {65, 66, 67, 68, 69, 32}, 1 + 9 - 2, "past the last frame: no glyph, the box's space"},
        {"A B", true, {65, 32, 66}, 5, "the map's space is its frame's glyph"},
        {"A B", false, {65, 32, 66}, 10, "fixed: the whole frame"},
        {"ABCDE ", true, {65, 66, 67, 68, 69, 32}, 1 + 9 - 2, "the only space past the last frame"},
    };
    for (const auto& [map, proportional, codes, spaceAdvance, why] : cases) {
        SCOPED_TRACE(why);
        AddExt(kFive, map, proportional, 0);
        const Value font = FontOf("spr_five");
        // The exact size matters: it shows that F and G left no empty rows behind and that a space
        // in the map is not added a second time.
        EXPECT_EQ(GridWidth(font), int32_t(codes.size()));
        EXPECT_EQ(Run(f_ds_map_size, Get(font, n___glyphs_map)).ToInt32(), int32_t(codes.size()));
        for (const double code : codes) EXPECT_GE(SlotOf(font, code), 0) << code;
        EXPECT_DOUBLE_EQ(CellOf(font, 32, Column::ADVANCE), spaceAdvance);
        // The separation is 0 here, so this does not tell whether the width includes it; the test
        // with a separation of 1 above does.
        EXPECT_DOUBLE_EQ(CellOf(font, 32, Column::WIDTH), spaceAdvance);
        EXPECT_TRUE(Get(font, n___height) == Real(14));
        NewLines();
    }
}

// The origin (4, 10) is subtracted from each offset. A's part starts at (2, 3), so with fixed
// spacing it lands at 2 - 4 = -2 and 3 - 10 = -7. Proportional spacing has dropped the margin of 2
// first, which gives 0 - 4 = -4.
TEST_F(FontAddSprite, TheOriginMovesEveryGlyphAndTheSpace)
{
    for (const bool proportional : {true, false}) {
        SCOPED_TRACE(proportional);
        AddExt(kFive, "AB", proportional, 0);
        const Value font = FontOf("spr_five");
        EXPECT_DOUBLE_EQ(CellOf(font, 65, Column::X_OFFSET), proportional ? -4 : -2);
        EXPECT_DOUBLE_EQ(CellOf(font, 65, Column::Y_OFFSET), -7);
        // The left offset undoes only the margin inside the frame, so the origin leaves it alone:
        // -2 with fixed spacing and 0 with proportional.
        EXPECT_DOUBLE_EQ(CellOf(font, 65, Column::LEFT_OFFSET), proportional ? 0 : -2);
        // The space has no margin of its own, so its offsets are just the negated origin under
        // both kinds of spacing.
        EXPECT_DOUBLE_EQ(CellOf(font, 32, Column::X_OFFSET), -4);
        EXPECT_DOUBLE_EQ(CellOf(font, 32, Column::Y_OFFSET), -10);
        NewLines();
    }
}

TEST_F(FontAddSprite, AKrutidevSpriteShiftsAllButTheSpace)
{
    // The map gives a, the space and b one frame each, so the space here is a glyph from the map
    // and is still left unshifted.
    AddExt(kKrutidev, "a b", true, 0);
    const Value font = FontOf("spr_krutidev_glyphs");
    EXPECT_TRUE(Get(font, n___is_krutidev) == Bool(true));
    for (const double code : {97.0, 98.0}) {
        SCOPED_TRACE(code);
        const double shifted = code + 65535;
        EXPECT_GE(SlotOf(font, shifted), 0);
        // The glyph moves instead of being listed twice: a is found at 97 + 65535 = 65632 and no
        // longer at 97.
        EXPECT_EQ(SlotOf(font, code), -1);
        EXPECT_DOUBLE_EQ(CellOf(font, shifted, Column::UNICODE), shifted);
        EXPECT_EQ(KindAndText(Cell(font, SlotOf(font, shifted), Column::BIDI)), "int64 5");
    }
    EXPECT_DOUBLE_EQ(CellOf(font, 32, Column::UNICODE), 32);
    EXPECT_EQ(KindAndText(Cell(font, SlotOf(font, 32), Column::BIDI)), "int64 0");
}

TEST_F(FontAddSprite, GlyphsOfOnePageShareTheFirstTextureFetchedForIt)
{
    // Sharing can only be seen if the packer put both sprites on one page, so the test stops when
    // it did not.
    ASSERT_TRUE(Get(Frame(kGlyphs, 0), n_texture) == Get(Frame(kFive, 0), n_texture)) << "one page";
    // The order matters: spr_glyphs is added first, so its texture is the one spr_five has to
    // reuse.
    Add(kGlyphs, 33, true, 0);
    AddExt(kFive, "AB", true, 0);
    // The first glyph's frame is the first met on the page.
    const Value glyphs = FontOf("spr_glyphs");
    // The space may stand in slot 0, and an added one holds a page number and not a texture, so
    // the first drawn glyph is then in slot 1.
    const int32_t firstSlot = Cell(glyphs, 0, Column::UNICODE) == Real(32) ? 1 : 0;
    const Value first = Cell(glyphs, firstSlot, Column::TEXTURE);
    // The frame is worked out from the code because the order of the rows is not assumed.
    const double firstFrame = Cell(glyphs, firstSlot, Column::UNICODE).ToReal() - 33;
    EXPECT_TRUE(first == Run(f_sprite_get_texture, Real(kGlyphs), Real(firstFrame)));
    EXPECT_TRUE(Cell(glyphs, SlotOf(glyphs, 126), Column::TEXTURE) == first);
    const Value five = FontOf("spr_five");
    for (const double code : {65.0, 66.0}) EXPECT_TRUE(Cell(five, SlotOf(five, code), Column::TEXTURE) == first);
}

TEST_F(FontAddSprite, ASecondAddLeavesNoNameOnTheOlderRecord)
{
    Set(State(), n___default_font, Undefined());
    const Value firstFont = AddExt(kFive, "AB", true, 0);
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "spr_five"_s) << "there was none";
    const Value older = FontOf("spr_five");
    // The name is read before the second add replaces the font, since the check below needs it
    // once that font is no longer registered.
    const Value firstName = RunnerName(firstFont);
    EXPECT_TRUE(FontOf(firstName) == older);
    EXPECT_EQ(NewLines(), Lines{});
    const Value secondFont = AddExt(kFive, "CD", true, 0);
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! A spritefont for \"spr_five\" has already been added. "
                                             "Destroying the old spritefont and creating a new one")});
    EXPECT_FALSE(firstFont == secondFont);
    const Value newer = FontOf("spr_five");
    EXPECT_FALSE(newer == older);
    // The test still holds the older record itself, so it can see that its grid was given up and
    // not merely that the name now leads elsewhere.
    EXPECT_TRUE(Get(older, n___glyph_data_grid) == Real(-1)) << "the older record is destroyed";
    EXPECT_TRUE(FontOf(RunnerName(secondFont)) == newer);
    EXPECT_TRUE(FontOf(firstName).IsUndefined()) << "the earlier runner font's name went with it";
    // The new map "CD" shares no character with "AB", so finding 67 and missing 65 shows that the
    // glyphs were replaced and not merged.
    EXPECT_GE(SlotOf(newer, 67), 0);
    EXPECT_EQ(SlotOf(newer, 65), -1);
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "spr_five"_s);
}

TEST_F(FontAddSprite, ASpriteTheRunnerMakesNoFontOfRaisesWithNothingChanged)
{
    // A working record already stands under the sprite's name, so a loader that removed it before
    // knowing whether the new font exists would be caught.
    const Value older = MakeFont("spr_blank", {32, 65});
    Set(State(), n___default_font, Undefined());
    const Lines names = FontNames();
    for (const bool ext : {false, true}) {
        SCOPED_TRACE(ext);
        // Both loaders have to raise the same error, whether the characters come from a first code
        // or from a map.
        EXPECT_EQ(ErrorOf([&] { ext ? AddExt(kBlank, "AB", true, 0) : Add(kBlank, 65, true, 0); }),
                  TypesetError("Could not create a font from sprite \"spr_blank\""));
        EXPECT_TRUE(FontOf("spr_blank") == older);
        EXPECT_TRUE(DsExists(Grid(older), 5)) << "with its structures";
        EXPECT_TRUE(Get(State(), n___default_font).IsUndefined());
        // The whole list of names is compared, so a leftover entry under a runner font's name
        // would show up as well.
        EXPECT_EQ(FontNames(), names);
        NewLines();
    }
}

} // namespace
