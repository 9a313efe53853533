// The MSDF font loader, on atlas sprites of the test's game and hand-written descriptions in a
// game folder of the test's own: the glyph rows (the atlas rectangle one pixel inside, em sizes,
// advances rounded to even, the classes, the Krutidev shift), a trimmed frame mapped through its
// page entry, the space added or corrected, kerning, a second load, the default font, and bad
// descriptions refused with nothing changed; and the thickness offset's setter.

#include "TypesetTestSupport.h"
#include "typeset/ModelInternal.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lib/LoadSave.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

// The sprites after the common game's two.
enum SpriteIndex { kAtlas = 2, kTrimmed, kKrutidev };
// The same 64 by 256 is written in Description, so the two have to change together. The tests'
// rows depend on the height because atlas rectangles measure y upward from the bottom: a top of
// 60.5 lies 256 - 60.5 = 195.5 rows below the sprite's top.
constexpr int32_t kAtlasWidth = 64;
constexpr int32_t kAtlasHeight = 256;
// The trimmed atlas's transparent margin, cropped off when the game is built.
constexpr int32_t kTrimLeft = 8;
// With kTrimLeft this leaves an opaque part of 56 by 240 pixels whose corner is at (8, 16). The
// trimmed-frame test picks its rectangle to begin exactly there.
constexpr int32_t kTrimTop = 16;

// A description of em size 32, range 4 and line height 1.25 ems (40 pixels) with the glyphs and
// pairs given as JSON object texts.
std::string Description(const std::string& glyphs, const std::string& kerning = "")
{
    // Both arguments are pasted between the brackets as they are, so the caller supplies the
    // commas between objects. An empty string gives an empty array, which is still a present
    // member, unlike the missing ones in the bad descriptions.
    return R"({"atlas":{"type":"msdf","size":32,"distanceRange":4,"width":64,"height":256},)"
           R"("metrics":{"emSize":1,"lineHeight":1.25},"glyphs":[)" +
           glyphs + R"(],"kerning":[)" + kerning + "]}";
}

// A glyph: the rectangle 10.5, 60.5, 30.5, 20.5 in the atlas, the pen's left 0.0625 and top 0.75.
std::string Glyph(int code, const char* advance = "0.5")
{
    // The advance is passed as text so that the exact decimal reaches the parser. Values such as
    // 0.515625 are exact in binary, and times 32 they land on a half (16.5), which is what the
    // rounding checks need.
    return R"({"unicode":)" + std::to_string(code) + R"(,"advance":)" + advance +
           R"(,"planeBounds":{"left":0.0625,"bottom":-0.1,"right":0.6,"top":0.75},)"
           R"("atlasBounds":{"left":10.5,"bottom":20.5,"right":30.5,"top":60.5}})";
}

// Each test writes its descriptions into a folder of its own and loads them by sprite. The loader
// finds a file by the sprite's name, so the names in AddToGame and the names given to Write have
// to agree.
class FontAddMsdfFromProject : public TypesetFontTest {
protected:
    void AddToGame(PackGame& game) override
    {
        // The first two atlases differ only in their transparent margin and the third only in its
        // tag, so a difference between their fonts comes from that one property.
        const struct {
            const char* name;
            bool trimmed;
        } atlases[] = {{"spr_msdf", false}, {"spr_msdf_trimmed", true}, {"spr_msdf_krutidev", false}};
        for (const auto& [name, trimmed] : atlases) {
            std::vector<uint8_t> rgba(size_t(kAtlasWidth * kAtlasHeight * 4), 0xFF);
            // Only the alpha byte (offset 3 of each pixel) is cleared, in the left 8 columns and
            // the top 16 rows. The other atlases stay opaque to their edges.
            if (trimmed)
                for (int32_t y = 0; y < kAtlasHeight; ++y)
                    for (int32_t x = 0; x < kAtlasWidth; ++x)
                        if (x < kTrimLeft || y < kTrimTop) rgba[size_t((y * kAtlasWidth + x) * 4 + 3)] = 0;
            PackSprite sprite;
            sprite.name = name;
            sprite.width = kAtlasWidth;
            sprite.height = kAtlasHeight;
            sprite.frames.push_back(
                Pack_AddImage(&game.textures, name, "default", kAtlasWidth, kAtlasHeight, std::move(rgba)));
            // The index is the one Pack_AddImage just returned, so this has to follow the push.
            // Only the trimmed atlas is left open to cropping.
            game.textures.images[sprite.frames.back()].whole = !trimmed;
            game.sprites.push_back(sprite);
        }
        // The tag, not the sprite's name, is what ties this entry to the Krutidev handling; the
        // name only has to match the sprite's.
        game.tags.push_back({"spr_msdf_krutidev", {"typeset krutidev"}});
    }
    void SetUp() override
    {
        TypesetFontTest::SetUp();
        // The process id keeps test processes running side by side from writing to or deleting
        // each other's descriptions.
        m_root = std::filesystem::temp_directory_path() / ("typeset_msdf_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_root);
        // Both directories point at the same folder, so a description is found there whichever of
        // the two a read goes through.
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
    }
    void TearDown() override
    {
        // The directories are reset before the folder goes, so that nothing run later in this
        // process is still pointed at a deleted path.
        LoadSave_SetDirectories("", "");
        std::filesystem::remove_all(m_root);
        TypesetFontTest::TearDown();
    }

    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the next call loads it. Writing the same name again replaces the earlier text.
    void Write(const std::string& file, const std::string& text) const { std::ofstream(m_root / file) << text; }
    static Value Load(int sprite) { return Run(twl_Script___typeset_font_add_msdf_from_project, Real(sprite)); }
    static Value FontOf(const char* name) { return Run(f_ds_map_find_value, FontMap(), String(name)); }
    // Elements 0 to 3 are the frame's left, top, right and bottom on its texture page, in texture
    // coordinates. Elements 4 and 5 are the pixels trimmed from its left and top.
    static double Uv(int sprite, int element)
    {
        return Run(f_sprite_get_uvs, Real(sprite), Real(0)).At(Real(element)).ToReal();
    }
    static double Texel(int sprite, bool height)
    {
        // Texel sizes belong to the texture page, not to the sprite, so they turn a distance in
        // atlas pixels into a distance in the page's coordinates.
        const Value texture = Run(f_sprite_get_texture, Real(sprite), Real(0));
        return Run(height ? f_texture_get_texel_height : f_texture_get_texel_width, texture).ToReal();
    }

    std::filesystem::path m_root;
};

// A and B share one rectangle and differ only in advance, while C has no rectangles at all. The
// inset takes one pixel off each side: 10.5 to 30.5 becomes 11.5 to 29.5, which is 18 wide, and
// 60.5 down to 20.5 becomes 38 high.
TEST_F(FontAddMsdfFromProject, AGlyphRowIsItsRectangleOnePixelInsideAndItsPlacementInEms)
{
    Write("spr_msdf.json",
          Description(Glyph(65, "0.515625") + "," + Glyph(66, "0.546875") + "," + R"({"unicode":67,"advance":0.5})"));
    // With no default font set, the load has to make its own font the default, which is checked
    // below.
    Set(State(), n___default_font, Undefined());
    EXPECT_TRUE(Load(kAtlas).IsUndefined());
    const Value font = FontOf("spr_msdf");
    ASSERT_FALSE(font.IsUndefined());
    EXPECT_TRUE(Get(font, n___msdf) == Bool(true));
    EXPECT_TRUE(Get(font, n___runtime) == Bool(true));
    EXPECT_TRUE(Get(font, n___is_krutidev) == Bool(false));
    EXPECT_TRUE(Get(font, n___msdf_pxrange) == Real(4));
    EXPECT_TRUE(Get(font, n___height) == Real(40)) << "the line height";
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "spr_msdf"_s) << "there was none";
    // The expected coordinates are built from the frame's place on its page, so they hold wherever
    // the packer put the sprite. For A the top is 256 - 60.5 + 1 = 196.5 rows down and the bottom
    // 256 - 20.5 - 1 = 234.5.
    const double u = Uv(kAtlas, 0), v = Uv(kAtlas, 1), tw = Texel(kAtlas, false), th = Texel(kAtlas, true);
    const Value texture = Run(f_sprite_get_texture, Real(kAtlas), Real(0));
    // Worked at 32 pixels to the em: the x offset is 0.0625 * 32 = 2 and the y offset 32 - 0.75 *
    // 32 = 8. The advances are 16.5 and 17.5 before rounding, and halves go to the even number,
    // giving 16 and 18. The left offset comes out as -(2 + 1), or -1 for C, whose x offset is 0.
    const struct Row {
        int column;
        Value a, b, c;
    } rows[] = {
        {Column::CHARACTER, "A"_s, "B"_s, "C"_s},
        {Column::UNICODE, Real(65), Real(66), Real(67)},
        {Column::BIDI, Int64(4), Int64(4), Int64(4)},
        {Column::X_OFFSET, Real(2), Real(2), Real(0)},
        {Column::Y_OFFSET, Real(8), Real(8), Real(0)},
        {Column::WIDTH, Real(18), Real(18), Real(0)},
        {Column::HEIGHT, Real(38), Real(38), Real(0)},
        {Column::FONT_HEIGHT, Real(40), Real(40), Real(40)},
        {Column::ADVANCE, Real(16), Real(18), Real(16)},
        {Column::LEFT_OFFSET, Real(-3), Real(-3), Real(-1)},
        {Column::FONT_SCALE, Real(1), Real(1), Real(1)},
        {Column::TEXTURE, texture, texture, texture},
        {Column::U0, Real(u + 11.5 * tw), Real(u + 11.5 * tw), Real(u)},
        {Column::U1, Real(u + 29.5 * tw), Real(u + 29.5 * tw), Real(u)},
        {Column::V0, Real(v + 196.5 * th), Real(v + 196.5 * th), Real(v)},
        {Column::V1, Real(v + 234.5 * th), Real(v + 234.5 * th), Real(v)},
        {Column::MSDF_PXRANGE, Real(4), Real(4), Real(4)},
        {Column::MSDF_THICKNESS_OFFSET, Real(0), Real(0), Real(0)},
        {Column::BILINEAR, Bool(true), Bool(true), Bool(true)},
    };
    // Kind and text are compared together, so an int64 4 in the class column would not pass as a
    // real 4. Slots follow the order of the glyphs in the description.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.column);
        EXPECT_EQ(KindAndText(Cell(font, 0, row.column)), KindAndText(row.a));
        EXPECT_EQ(KindAndText(Cell(font, 1, row.column)), KindAndText(row.b));
        EXPECT_EQ(KindAndText(Cell(font, 2, row.column)), KindAndText(row.c)) << "no rectangles";
    }
}

TEST_F(FontAddMsdfFromProject, TheSpaceIsAddedOrGivenItsAdvanceAndTheLineHeight)
{
    // No glyph of code 32 is described, so the loader has to append one, with a warning, behind A
    // in slot 1.
    Write("spr_msdf.json", Description(Glyph(65)));
    Load(kAtlas);
    EXPECT_EQ(NewLines(),
              Lines{TypesetTrace("Warning! Space character not found in character set for MSDF font \"spr_msdf\"")});
    Value font = FontOf("spr_msdf");
    EXPECT_EQ(GridWidth(font), 2);
    EXPECT_EQ(SlotOf(font, 32), 1);
    // The values stand in column order, since the loop below uses the column as the index. The
    // added space is 20 wide, half the line height of 40, and its MSDF columns stay undefined.
    const Value added[] = {" "_s,    Real(32), Int64(0),    Real(0),     Real(0),     Real(20), Real(40),
                           Real(40), Real(20), Real(0),     Real(1),     Undefined(), Real(0),  Real(0),
                           Real(0),  Real(0),  Undefined(), Undefined(), Undefined()};
    for (int column = 0; column < Column::COUNT; ++column) {
        SCOPED_TRACE(column);
        // The texture is left out of the comparison, and its entry in the array only keeps the
        // later columns in place.
        if (column == Column::TEXTURE) continue;
        EXPECT_EQ(KindAndText(Cell(font, 1, column)), KindAndText(added[column]));
    }
    EXPECT_TRUE(Get(font, n___height) == Real(40));

    // Now the space is described, with an advance of 0.25 * 32 = 8. Width and height are
    // overwritten with 8 and 40 in place of the 18 and 38 its rectangle would give, and its x
    // offset of 2 is kept.
    Write("spr_msdf.json", Description(Glyph(65) + "," + Glyph(32, "0.25")));
    Load(kAtlas);
    font = FontOf("spr_msdf");
    EXPECT_EQ(GridWidth(font), 2);
    EXPECT_EQ(SlotOf(font, 32), 1);
    EXPECT_TRUE(Cell(font, 1, Column::WIDTH) == Real(8)) << "its advance";
    EXPECT_TRUE(Cell(font, 1, Column::HEIGHT) == Real(40));
    EXPECT_TRUE(Cell(font, 1, Column::X_OFFSET) == Real(2)) << "the rest as computed";
    EXPECT_TRUE(Cell(font, 1, Column::BIDI) == Int64(0));
}

TEST_F(FontAddMsdfFromProject, KerningIsKeyedByTheFollowingCharacterHighAndRoundedToEven)
{
    // The first two amounts are -0.0625 * 32 = -2 and 0.015625 * 32 = 0.5, a half that goes to the
    // even 0. The third is 0.1 * 32 = 3.2, which becomes 3.
    Write("spr_msdf.json",
          Description(
              Glyph(32) + "," + Glyph(65) + "," + Glyph(86),
              R"({"unicode1":65,"unicode2":86,"advance":-0.0625},{"unicode1":86,"unicode2":65,"advance":0.015625},)"
              R"({"unicode1":65601,"unicode2":65,"advance":0.1})"));
    Load(kAtlas);
    const Value kerning = Get(FontOf("spr_msdf"), n___kerning_map);
    // The following character takes the bits from 16 up and the preceding one is cut to the low
    // 16, so the order of a pair matters. 65601 is 65536 + 65, so its pair with 65 is stored under
    // the key of 65 followed by 65.
    const struct {
        int64_t key;
        double amount;
    } pairs[] = {{(86 << 16) | 65, -2}, {(65 << 16) | 86, 0}, {(65 << 16) | (65601 & 0xFFFF), 3}};
    for (const auto& [key, amount] : pairs) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(Run(f_ds_map_find_value, kerning, Int64(key)) == Real(amount));
    }
    // The public getter takes the pair in reading order, A then V, and has to arrive at the same
    // key as the first row.
    EXPECT_TRUE(Run(twl_Script_typeset_kerning_pair_get, "spr_msdf"_s, "A"_s, "V"_s) == Real(-2));
}

TEST_F(FontAddMsdfFromProject, ClassesComeFromTheLoadersRangesAndKrutidevShiftsAllButWhitespace)
{
    // The codes sit on or next to the ends of ranges: 0x9FFF still has class 3 while 0xA000
    // already has 4. The Krutidev font gives class 5 to every row whose class here is not 0.
    const struct {
        int code;
        int64_t bidi;
    } classes[] = {{0x3000, 1}, {0x303F, 1}, {0xFF64, 1}, {0x3040, 3}, {0x9FFF, 3},
                   {0xFF10, 4}, {0xA000, 4}, {0x0628, 7}, {0x0021, 1}, {32, 0}};
    std::string glyphs;
    for (const auto& row : classes) glyphs += (glyphs.empty() ? "" : ",") + Glyph(row.code);
    Write("spr_msdf.json", Description(glyphs));
    // Both sprites get the same text, so only the tag can account for the differences between the
    // two fonts.
    Write("spr_msdf_krutidev.json", Description(glyphs));
    Load(kAtlas);
    Load(kKrutidev);
    const Value font = FontOf("spr_msdf");
    const Value krutidev = FontOf("spr_msdf_krutidev");
    EXPECT_TRUE(Get(krutidev, n___is_krutidev) == Bool(true));
    for (size_t i = 0; i < std::size(classes); ++i) {
        SCOPED_TRACE(classes[i].code);
        EXPECT_EQ(KindAndText(Cell(font, double(i), Column::BIDI)), KindAndText(Int64(classes[i].bidi)));
        // The shift depends on class 0, not on looking blank: 0x3000 has class 1 and moves to
        // 12288 + 65535 = 77823, while 32 stays where it is.
        const bool shifted = classes[i].bidi != 0;
        const double code = classes[i].code + (shifted ? 65535 : 0);
        EXPECT_EQ(KindAndText(Cell(krutidev, double(i), Column::BIDI)), KindAndText(Int64(shifted ? 5 : 0)));
        EXPECT_TRUE(Cell(krutidev, double(i), Column::UNICODE) == Real(code));
        // The character column keeps the character of the unshifted code; only the code column and
        // the key in the glyph map are moved.
        EXPECT_TRUE(Cell(krutidev, double(i), Column::CHARACTER) == Run(f_chr, Real(classes[i].code)));
        EXPECT_EQ(SlotOf(krutidev, code), int32_t(i));
    }
}

TEST_F(FontAddMsdfFromProject, ATrimmedFramesPixelsMapThroughItsPageEntry)
{
    // Inset by one pixel, A's rectangle runs from column 8 to 40 and from row 256 - 241 + 1 = 16
    // to 256 - 10 - 1 = 245. The described space comes first, so A is in slot 1.
    Write("spr_msdf_trimmed.json",
          Description(Glyph(32) +
                      R"(,{"unicode":65,"advance":0.5,"atlasBounds":{"left":7,"bottom":10,"right":41,"top":241}})"));
    Load(kTrimmed);
    // If the frame were stored whole, the expectations below would be measured from the wrong
    // corner, so the test stops here instead.
    ASSERT_EQ(Uv(kTrimmed, 4), kTrimLeft) << "the frame is stored trimmed";
    ASSERT_EQ(Uv(kTrimmed, 5), kTrimTop);
    const Value font = FontOf("spr_msdf_trimmed");
    // A's rectangle starts at the first stored column and row: the stored part's corner.
    const double tw = Texel(kTrimmed, false), th = Texel(kTrimmed, true);
    EXPECT_DOUBLE_EQ(Cell(font, 1, Column::U0).ToReal(), Uv(kTrimmed, 0));
    EXPECT_DOUBLE_EQ(Cell(font, 1, Column::V0).ToReal(), Uv(kTrimmed, 1));
    // The right edge is 40 - 8 = 32 stored columns from the corner and the bottom 245 - 16 = 229
    // stored rows. The trimmed margin has to be subtracted before scaling to page coordinates.
    EXPECT_DOUBLE_EQ(Cell(font, 1, Column::U1).ToReal(), Uv(kTrimmed, 0) + 32 * tw);
    EXPECT_DOUBLE_EQ(Cell(font, 1, Column::V1).ToReal(), Uv(kTrimmed, 1) + (245 - 16) * th);
}

TEST_F(FontAddMsdfFromProject, TheFileWithoutItsExtensionIsTheSecondChoice)
{
    Write("spr_msdf", Description(Glyph(32)));
    Load(kAtlas);
    // The line about the .json file shows the order of the attempts: that name is tried first, and
    // its failure is logged but does not stop the load.
    EXPECT_EQ(NewLines(), Lines{"ERROR!!! :: Failed to open file: spr_msdf.json for buffer_load()"});
    EXPECT_EQ(SlotOf(FontOf("spr_msdf"), 32), 0);
}

TEST_F(FontAddMsdfFromProject, ASecondLoadReplacesTheFirstOnceTheNewRecordIsWhole)
{
    Write("spr_msdf.json", Description(Glyph(32)));
    Load(kAtlas);
    const Value older = FontOf("spr_msdf");
    const size_t fonts = FontNames().size();
    // The first load's lines are taken here, so the comparison below sees those of the second load
    // alone.
    NewLines();
    Load(kAtlas);
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! An MSDF font for \"spr_msdf\" has already been added. "
                                             "Destroying the old MSDF font and creating a new one")});
    const Value newer = FontOf("spr_msdf");
    EXPECT_FALSE(newer == older);
    EXPECT_TRUE(Get(older, n___glyph_data_grid) == Real(-1)) << "the older record is destroyed";
    EXPECT_TRUE(DsExists(Grid(newer), 5));
    EXPECT_EQ(FontNames().size(), fonts);
    // The default font is not cleared in this test, so neither load may take the place of the one
    // already set.
    EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == "typeset_fallback_font"_s) << "a default is kept";
}

// Bad descriptions: each raises naming its file and member, and changes nothing: the older record
// stays registered with its structures, the default font stays undefined, no decoded map is left.
TEST_F(FontAddMsdfFromProject, ABadDescriptionRaisesWithNothingChanged)
{
    const Value older = MakeFont("spr_msdf", {32, 65});
    const std::string glyphs = Glyph(32);
    // Apart from the unreadable texts, each description holds the members checked before the one
    // it fails on, so the rows also fix the order of the checks. A member of the wrong type counts
    // as missing, such as the text "4" for a number or an object for the glyph array. A null file
    // means that nothing is written.
    const struct {
        const char* file;
        std::string text;
        std::string error;
    } cases[] = {
        {nullptr, "", "Could not find \"spr_msdf.json\"\nPlease add it to the project's Included Files"},
        {"spr_msdf.json", "{", "MSDF font \"spr_msdf.json\" has no atlas"},
        {"spr_msdf.json", "[1, 2]", "MSDF font \"spr_msdf.json\" has no atlas"},
        {"spr_msdf", R"({"atlas":{"distanceRange":4}})", "MSDF font \"spr_msdf\" has no atlas/size"},
        {"spr_msdf.json", R"({"atlas":{"size":32,"distanceRange":"4"}})",
         "MSDF font \"spr_msdf.json\" has no atlas/distanceRange"},
        {"spr_msdf.json", R"({"atlas":{"size":32,"distanceRange":4},"metrics":{}})",
         "MSDF font \"spr_msdf.json\" has no metrics/lineHeight"},
        {"spr_msdf.json", R"({"atlas":{"size":32,"distanceRange":4},"metrics":{"lineHeight":1},"glyphs":{}})",
         "MSDF font \"spr_msdf.json\" has no glyphs"},
        {"spr_msdf.json", Description(glyphs + R"(,{"advance":0.5})"),
         "MSDF font \"spr_msdf.json\" has no glyphs/1/unicode"},
        {"spr_msdf.json", Description(glyphs + R"(,7)"), "MSDF font \"spr_msdf.json\" has no glyphs/1"},
        {"spr_msdf.json", Description(R"({"unicode":32,"advance":0.5,"planeBounds":{"left":0}})"),
         "MSDF font \"spr_msdf.json\" has no glyphs/0/planeBounds/top"},
        {"spr_msdf.json", Description(R"({"unicode":32,"advance":0.5,"atlasBounds":[]})"),
         "MSDF font \"spr_msdf.json\" has no glyphs/0/atlasBounds"},
        {"spr_msdf.json", R"({"atlas":{"size":32,"distanceRange":4},"metrics":{"lineHeight":1},"glyphs":[]})",
         "MSDF font \"spr_msdf.json\" has no kerning"},
        {"spr_msdf.json", Description(glyphs, R"({"unicode1":65,"unicode2":86})"),
         "MSDF font \"spr_msdf.json\" has no kerning/0/advance"},
    };
    for (const auto& [file, text, error] : cases) {
        SCOPED_TRACE(error);
        // Both names are removed, since a .json file left by an earlier case would be chosen
        // before the file without an extension.
        std::filesystem::remove(m_root / "spr_msdf.json");
        std::filesystem::remove(m_root / "spr_msdf");
        if (file != nullptr) Write(file, text);
        Set(State(), n___default_font, Undefined());
        // The handle of a map made and destroyed at once shows where the next maps would be
        // placed. The eight handles from there on are checked after the load, so a decoded
        // description left behind would be found.
        const Value probe = Run(f_ds_map_create);
        Run(f_ds_map_destroy, probe);
        EXPECT_EQ(ErrorOf([] { Load(kAtlas); }), TypesetError(error));
        EXPECT_TRUE(FontOf("spr_msdf") == older);
        EXPECT_TRUE(DsExists(Grid(older), 5)) << "with its structures";
        EXPECT_TRUE(Get(State(), n___default_font).IsUndefined());
        for (int id = 0; id < 8; ++id) EXPECT_FALSE(DsExists(probe + Real(id), 1)) << "decoded map " << id;
        NewLines();
    }
}

TEST_F(FontAddMsdfFromProject, TheThicknessOffsetIsStoredAsGiven)
{
    EXPECT_TRUE(StateMember(n___msdf_thickness_offset) == Real(0));
    // Neither the range nor the type is checked by the setter: a number, a text and undefined are
    // each stored with their kind unchanged.
    for (const Value& offset : {Real(0.25), "thick"_s, Undefined()}) {
        SCOPED_TRACE(offset.ToText());
        EXPECT_TRUE(Run(twl_Script_typeset_msdf_thickness_offset, offset).IsUndefined());
        EXPECT_EQ(KindAndText(StateMember(n___msdf_thickness_offset)), KindAndText(offset));
    }
    Run(twl_Script_typeset_msdf_thickness_offset);
    EXPECT_TRUE(StateMember(n___msdf_thickness_offset).IsUndefined()) << "no argument";
}

} // namespace
