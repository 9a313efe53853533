#pragma once
// The layout generator's tests: a game with DejaVu Sans baked by the packer (Latin, Hebrew, Arabic
// and its presentation forms), a two-image sprite, a sound and a font made by hand for the Thai
// private-use forms; a text element and a stand-in model (a struct with the model's flags) built
// as the model builds them; stages 1 and 2 run on them; and the rows they leave, as text.

#include <string>
#include <vector>

#include "TypesetTestSupport.h"
#include "typeset/ParserInternal.h"

// The font the tests parse in, its line height and space width.
constexpr const char* kParserFont = "fnt_dejavu";

class ParserTest : public TypesetFontTest {
public:
    // A new text element of text at its first settings, in the DejaVu font.
    static twl::Value Element(const std::string& text);
    // The parser fixture's stand-in model: the flags the generator sets, at their first values.
    static twl::Value Model();
    static twl::Value State() { return Run(twl_Script___typeset_get_generator_state); }
    // The generator state reset for element, its direction from the element's hint, as the model
    // does it before the stages.
    static void Prepare(const twl::Value& element);
    // Stage 1, or stage 2, with the model as self; the stage's result.
    static twl::Value Limits(const twl::Value& model);
    static twl::Value Parse(const twl::Value& model);
    // Prepare, stage 1 and stage 2 of a text with the element's other settings as they are made
    // (the parser fixture's build); the model.
    static twl::Value Build(const std::string& text);
    static twl::Value Build(const twl::Value& element);

    // What stage 2 left: the counts, the glyph rows' code points (the terminating row left out),
    // one cell of a row, a whole row (each cell's kind and text), and the control rows
    // ("FONT string fnt_dejavu", "COLOUR int64 4294967295", "EVENT name: part, part").
    static int32_t GlyphCount();
    static int32_t ControlCount();
    static std::vector<int64_t> Codes();
    static twl::Value Cell(int32_t row, int32_t column);
    static Lines Row(int32_t row);
    static Lines Controls();
    // The control rows from index first on.
    static Lines ControlsFrom(int32_t first);
    static int32_t GridWidth(const twl::Name& grid);
    // The font's glyph row of the code point as the glyph write copies it (its columns 1 to 18),
    // with control count, character index 0 and no sprite.
    static Lines FontRow(const char* font, double code, int32_t controlCount);
    // A whole-row expectation of a row the parser makes: its code point, class, width, height and
    // font height, separation, control count; no texture, scale 1, no sprite.
    static Lines MadeRowText(const std::string& unicode, int64_t bidi, double width, double height, double separation,
                             int32_t controlCount);

    // The debug console's lines since the last call.
    Lines TakeLines() { return NewLines(); }

    // The DejaVu font's space width and line height.
    static double SpaceWidth();
    static double LineHeight();

protected:
    void AddToGame(PackGame& game) override;
    void SetUp() override;
};

// The UTF-8 form of code points below 0x10000.
std::string Utf8(std::initializer_list<uint32_t> codes);

// The DejaVu font of the tests' game, baked by the packer.
PackFont ParserTest_DejaVu();
