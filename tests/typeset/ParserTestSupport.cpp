/*
 * Builds a text element and a model, runs the generator's stages on them and turns the rows left
 * in the generator state into text that tests can compare. A build goes from Element through Model
 * to the fixture script, and the readers then look at the state, which the next build overwrites,
 * so results must be read before building again. Expected rows come either from the font's own
 * glyph data or from a fixed list of cells, in the same column order and text form as the rows
 * read back.
 */
#include "ParserTestSupport.h"

#include "Pack.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace G = TypesetGenGlyph;

namespace {

// The control types by value, as the rows' text names them.
const char* const kControlTypes[] = {"EVENT", "HALIGN", "COLOUR", "EFFECT", "CYCLE", "REGION", "FONT"};

// The grid is fetched from the state at each call rather than kept, so a reader gets the one in
// use after the latest build.
Value GeneratorGrid(const Name& grid)
{
    return Get(ParserTest::State(), grid);
}

std::string CellText(const Value& value)
{
    return TypesetTest::KindAndText(value);
}

} // namespace

// Codes must be below 0x10000, as there is no four-byte form. For example 0x05E9 becomes 0xC0 |
// 0x17 = 0xD7, then 0x80 | 0x29 = 0xA9. Surrogates are not rejected.
std::string Utf8(std::initializer_list<uint32_t> codes)
{
    std::string text;
    for (uint32_t code : codes) {
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

PackFont ParserTest_DejaVu()
{
    // Baked once: every test's game holds the same font.
    static const PackFont baked = [] {
        PackFont font;
        font.name = kParserFont;
        font.family = "DejaVu Sans";
        font.size = 12;
        // The ranges are Latin, Hebrew letters, Arabic letters, Arabic marks and Arabic
        // presentation forms. Tests use U+4E00 as a missing character, so it must stay outside
        // them.
        font.ranges = {{32, 126}, {0x05D0, 0x05EA}, {0x0621, 0x064A}, {0x064B, 0x0652}, {0xFE70, 0xFEFC}};
        std::vector<PackFont> fonts{font};
        PackTextures scratch;
        std::string error;
        // EXPECT is needed here because a fatal assertion returns nothing, which a function
        // returning a font cannot do. The reader fills in the font inside the vector, so the
        // result is taken from there and not from the local font.
        EXPECT_TRUE(Pack_ReadFonts("", &fonts, &scratch, &error)) << error;
        return fonts[0];
    }();
    return baked;
}

void ParserTest::AddToGame(PackGame& game)
{
    TypesetTest_AddFont(game, ParserTest_DejaVu());
    // Sprite 2: two images at half an image a game step.
    PackSprite sprite;
    sprite.name = "spr_two";
    sprite.width = 3;
    sprite.height = 5;
    // Each image is 3 by 5 pixels of four bytes, hence the 60 bytes, all 0xFF for opaque white.
    for (const char* image : {"spr_two_0", "spr_two_1"})
        sprite.frames.push_back(Pack_AddImage(&game.textures, image, "default", 3, 5, std::vector<uint8_t>(60, 0xFF)));
    sprite.playbackSpeed = 0.5f;
    sprite.playbackSpeedType = 1;
    game.sprites.push_back(sprite);
    PackSound sound;
    sound.name = "snd_blip";
    sound.file = "snd_blip.ogg";
    sound.bytes = {'O', 'g', 'g', 'S', 1, 2, 3};
    game.sounds.push_back(sound);
}

void ParserTest::SetUp()
{
    // The base class sets up first, as making a font below needs its running game.
    TypesetFontTest::SetUp();
    // The Thai font: base consonants (with an ascender U+0E1B, a descender U+0E0E), the vowels and
    // marks, and the private-use forms they move to.
    std::vector<double> codes{32, 63, 0x0E01, 0x0E0D, 0x0E0E, 0x0E10, 0x0E1B, 0x0E31, 0x0E32, 0x0E33};
    for (double code = 0x0E34; code <= 0x0E3A; ++code) codes.push_back(code);
    for (double code = 0x0E47; code <= 0x0E4D; ++code) codes.push_back(code);
    for (double code = 0xF700; code <= 0xF71A; ++code) codes.push_back(code);
    MakeFont("fnt_thai", codes);
    // Drops whatever the setup logged, so a test's first reading holds only its own lines.
    NewLines();
}

Value ParserTest::Element(const std::string& text)
{
    // Each under an id of its own, so two cases of one text never share an element.
    static double s_id = 0;
    // The text is passed as a C string, so it ends at the first zero byte. Control characters such
    // as 0x01 get through.
    const Value element = Run(twl_Script_typeset, String(text.c_str()), Real(++s_id));
    CallMember(element, typeset::n_starting_format, GlobalObject, String(kParserFont));
    return element;
}

Value ParserTest::Model()
{
    return Run(twl_Script_parser_fixture_model);
}

void ParserTest::Prepare(const Value& element)
{
    const Value state = State();
    // The reset comes first so that it cannot clear the element and direction set after it.
    CallMember(state, n___Reset, GlobalObject);
    Set(state, n___element, element);
    Set(state, n___overall_bidi, Get(element, n___bidi_hint));
}

Value ParserTest::Limits(const Value& model)
{
    // The model must hold a struct, since its object is passed as self and the stage writes its
    // flags there.
    return Call(twl_Script___typeset_gen_1_model_limits_and_bezier_curves, model.Raw()->AsObject(), GlobalObject);
}

Value ParserTest::Parse(const Value& model)
{
    return Call(twl_Script___typeset_gen_2_parser, model.Raw()->AsObject(), GlobalObject);
}

Value ParserTest::Build(const std::string& text)
{
    return Build(Element(text));
}

Value ParserTest::Build(const Value& element)
{
    const Value model = Model();
    // The model is made here and handed to the script, so the caller can read the flags the stages
    // left on it.
    Run(twl_Script_parser_fixture_build, element, model);
    return model;
}

int32_t ParserTest::GlyphCount()
{
    return Get(State(), n___glyph_count).ToInt32();
}

int32_t ParserTest::ControlCount()
{
    return Get(State(), n___control_count).ToInt32();
}

std::vector<int64_t> ParserTest::Codes()
{
    std::vector<int64_t> codes;
    // Stops one short of the count to leave out the terminating row. After a failed parse the
    // count is 0 and the list is empty.
    for (int32_t row = 0; row + 1 < GlyphCount(); ++row) codes.push_back(Cell(row, G::UNICODE).ToInt64());
    return codes;
}

Value ParserTest::Cell(int32_t row, int32_t column)
{
    return Generator_GlyphCell(GlobalObject, GlobalObject, row, column);
}

Lines ParserTest::Row(int32_t row)
{
    Lines cells;
    for (int32_t column = 0; column < G::COUNT; ++column) cells.push_back(CellText(Cell(row, column)));
    return cells;
}

Lines ParserTest::Controls()
{
    return ControlsFrom(0);
}

Lines ParserTest::ControlsFrom(int32_t first)
{
    Lines rows;
    const Value grid = GeneratorGrid(n___control_grid);
    // A first index at or past the count gives an empty list, which is how tests state that no tag
    // wrote a control.
    for (int32_t row = first; row < ControlCount(); ++row) {
        const Value type = DsGridGet_Fast(grid, Real(row), Real(TypesetGenControl::TYPE));
        const Value data = DsGridGet_Fast(grid, Real(row), Real(TypesetGenControl::DATA));
        // The type is used directly as an index, so the names must follow the order of the control
        // type values and cover each of them.
        std::string text = std::string(kControlTypes[type.ToInt32()]) + " ";
        // An event holds a struct with a name and a list, printed part by part. Other controls
        // hold one value, printed with its kind.
        if (type.ToInt64() == TypesetGenControlType::EVENT) {
            text += Get(data, n_name).ToText() + ":";
            for (const std::string& part : Texts(Get(data, n_data))) text += " " + part;
        } else {
            text += CellText(data);
        }
        rows.push_back(text);
    }
    return rows;
}

int32_t ParserTest::GridWidth(const Name& grid)
{
    return Run(f_ds_grid_width, GeneratorGrid(grid)).ToInt32();
}

Lines ParserTest::FontRow(const char* font, double code, int32_t controlCount)
{
    const Value record = Run(twl_Script___typeset_get_font_data, String(font));
    // The map gives the code point's row in the font's glyph grid. The code must be in the font,
    // as a failed lookup is not handled.
    const Value slot = Run(f_ds_map_find_value, Get(record, n___glyphs_map), Real(code));
    Lines cells;
    for (int32_t column = TypesetGlyphColumn::UNICODE; column <= TypesetGlyphColumn::BILINEAR; ++column)
        cells.push_back(CellText(DsGridGet_Fast(Get(record, n___glyph_data_grid), slot, Real(column))));
    cells.push_back(CellText(Real(controlCount)));
    // These are the character index, then -1 for no sprite and two zeros. With the 18 font columns
    // and the control count they make 23 cells, the same length as a made row.
    for (const char* rest : {"number 0", "number -1", "number 0", "number 0"}) cells.push_back(rest);
    return cells;
}

Lines ParserTest::MadeRowText(const std::string& unicode, int64_t bidi, double width, double height, double separation,
                              int32_t controlCount)
{
    const auto number = [](double value) { return CellText(Real(value)); };
    // The cells follow the glyph grid's column order and are compared as a whole, so a new column
    // needs an entry here and in FontRow. The height appears twice, as the glyph's own height and
    // as the font height.
    return {unicode,
            CellText(Int64(bidi)),
            "number 0",
            "number 0",
            number(width),
            number(height),
            number(height),
            number(separation),
            "number 0",
            "number 1",
            "number 0",
            "number 0",
            "number 0",
            "number 0",
            "number 0",
            "undefined undefined",
            "undefined undefined",
            "undefined undefined",
            number(controlCount),
            "number 0",
            "number -1",
            "number 0",
            "number 0"};
}

double ParserTest::SpaceWidth()
{
    const Value record = Run(twl_Script___typeset_get_font_data, String(kParserFont));
    const Value slot = Run(f_ds_map_find_value, Get(record, n___glyphs_map), Real(32));
    // The width comes from the font's space glyph, the same source the parser's blank rows are
    // measured against.
    return DsGridGet_Fast(Get(record, n___glyph_data_grid), slot, Real(TypesetGlyphColumn::WIDTH)).ToReal();
}

double ParserTest::LineHeight()
{
    const Value record = Run(twl_Script___typeset_get_font_data, String(kParserFont));
    const Value slot = Run(f_ds_map_find_value, Get(record, n___glyphs_map), Real(32));
    // The line height is the font height stored in the space's glyph row, not the height of the
    // space glyph itself.
    return DsGridGet_Fast(Get(record, n___glyph_data_grid), slot, Real(TypesetGlyphColumn::FONT_HEIGHT)).ToReal();
}
