// The markup parser's tags: the built-in command tags by id, and the named tags in their order of
// lookup (effects, colours, typist events, macros, fonts, sprites, sounds, sound aliases, colour
// literals), with the traces of tags that read as nothing and the arguments that read as no
// number.

#include "ParserTestSupport.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

using ParserTags = ParserTest;

constexpr const char* kWhite = "COLOUR int64 4294967295";

struct Case {
    const char* text;
    Lines controls; // from control row 3 on
    Lines lines;    // the traces
};

void ExpectCases(ParserTest& test, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParserTest::Build(c.text);
        EXPECT_EQ(ParserTest::ControlsFrom(3), c.controls);
        EXPECT_EQ(test.TakeLines(), c.lines);
    }
}

std::string Colour(int64_t alpha, int64_t bgr)
{
    return "COLOUR int64 " + std::to_string((alpha << 24) | bgr);
}

std::string Unrecognised(const std::string& tag)
{
    return TypesetTrace("Warning! Unrecognised command tag [" + tag + "]");
}

TEST_F(ParserTags, ResetsAndRestores)
{
    ExpectCases(
        *this,
        {
            {"[]", {"EFFECT number 0", kWhite}, {}},
            {"[/]", {"EFFECT number 0", kWhite}, {}},
            {"[B][Scale,2][NBSP]", {}, {Unrecognised("B"), Unrecognised("Scale,2"), Unrecognised("NBSP")}},
            {"[alpha,0.5]", {Colour(127, 0xFFFFFF)}, {}},
            {"[alpha,7]", {Colour(255, 0xFFFFFF)}, {}},
            {"[alpha,-1]", {Colour(0, 0xFFFFFF)}, {}},
            {"[alpha,0.5][c_red][/colour]", {Colour(127, 0xFFFFFF), Colour(127, 0xFF), Colour(127, 0xFFFFFF)}, {}},
            {"[alpha,0.5][/]", {Colour(127, 0xFFFFFF), "EFFECT number 0", kWhite}, {}},
            {"[alpha,0.5][/a]", {Colour(127, 0xFFFFFF), kWhite}, {}},
            {"[wave][/f]", {"EFFECT int64 2"}, {}},
        });
}

TEST_F(ParserTags, ScaleRegionsMultiplyTheirRows)
{
    const auto width = [](char c) { return std::stod(FontRow(kParserFont, c, 3)[G::WIDTH].substr(7)); };
    struct Scaled {
        const char* text;
        std::vector<double> scales;
    };
    const Scaled rows[] = {
        {"[scale,2]ab[/scale]cd", {2, 2, 1, 1}},
        {"[scale,2]a[scaleStack,3]b[/s]c", {2, 6, 1}},
        {"[scale,2]a[scale,1]b", {2, 1}},
        {"[scale,2]a[scale]b", {2, 2}},
        {"[scale,2]a[r]b", {2, 2}},
    };
    for (const Scaled& row : rows) {
        SCOPED_TRACE(row.text);
        Build(row.text);
        ASSERT_EQ(Codes().size(), row.scales.size());
        for (size_t i = 0; i < row.scales.size(); ++i) {
            EXPECT_EQ(Cell(int32_t(i), G::SCALE).ToReal(), row.scales[i]);
            EXPECT_EQ(Cell(int32_t(i), G::WIDTH).ToReal(), row.scales[i] * width(char(Codes()[i])));
        }
        NewLines();
    }
    Build("[scale]");
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Not enough parameters for [scale] tag!")});
    Build("[scaleStack]");
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Not enough parameters for [scaleStack] tag!")});
}

TEST_F(ParserTags, NonBreakingSpacesByCount)
{
    struct Count {
        const char* text;
        size_t rows;
        Lines lines;
    };
    const Count counts[] = {
        {"[nbsp]", 1, {}},
        {"[nbsp,3]", 3, {}},
        {"[&nbsp;,0]", 0, {}},
        {"[nbsp;,2.9]", 2, {}},
        {"[&nbsp,1,2]", 1, {}},
        {"[nbsp,1000000000]", 1000, {TypesetTrace("Warning! [nbsp] count 1000000000 is more than 1000; 1000 written")}},
    };
    for (const Count& count : counts) {
        SCOPED_TRACE(count.text);
        Build(count.text);
        EXPECT_EQ(Codes(), std::vector<int64_t>(count.rows, 160));
        EXPECT_EQ(NewLines(), count.lines);
    }
}

TEST_F(ParserTags, TheColourCycle)
{
    ExpectCases(*this, {
                           {"[cycle]", {"EFFECT int64 128", "CYCLE int64 0"}, {}},
                           {"[cycle,300]", {"EFFECT int64 128", "CYCLE int64 300"}, {}},
                           {"[cycle,0,0]", {"EFFECT int64 128", "CYCLE int64 257"}, {}},
                           {"[cycle,1,2,3,4]", {"EFFECT int64 128", "CYCLE int64 67305985"}, {}},
                           {"[cycle][/cycle]",
                            {"EFFECT int64 128", "CYCLE int64 0", "EFFECT int64 0", "CYCLE undefined undefined"},
                            {}},
                           {"[CYCLE][/CYCLE]", {"EFFECT int64 128", "EFFECT int64 0"}, {}},
                       });
    EXPECT_EQ(KindAndText(Get(Build("[cycle]"), n___has_animation)), "bool 1");
    EXPECT_EQ(KindAndText(Get(Build("[/cycle]"), n___has_animation)), "bool 0");
}

TEST_F(ParserTags, StyleVariantsSwitchToTheFontTheFamilyNames)
{
    ExpectCases(*this, {{"[b]", {}, {TypesetTrace("Bold style not set for font \"fnt_dejavu\"")}},
                        {"[r]", {}, {TypesetTrace("Regular style not set for font \"fnt_dejavu\"")}},
                        {"[i]", {}, {TypesetTrace("Italic style not set for font \"fnt_dejavu\"")}},
                        {"[bi]", {}, {TypesetTrace("Bold-Italic style not set for font \"fnt_dejavu\"")}}});
    MakeFont("fnt_thai_bold", {32, 63});
    Run(twl_Script_typeset_font_set_style_family, String(kParserFont), "fnt_thai_bold"_s, "fnt_gone"_s, Undefined());
    NewLines();
    ExpectCases(*this, {{"[b]", {"FONT string fnt_thai_bold"}, {}},
                        {"[b][/b]", {"FONT string fnt_thai_bold", "FONT string fnt_dejavu"}, {}},
                        {"[i]", {}, {TypesetTrace("Font \"fnt_gone\" not found (italic style for \"fnt_dejavu\")")}}});
}

TEST_F(ParserTags, RegionsAndTypistSounds)
{
    ExpectCases(
        *this,
        {
            {"[region,a]x[/region]", {"REGION string a", "REGION undefined undefined"}, {}},
            {"[typistSound,s,1,1,1]", {"EVENT __typeset_typist_sound__: typistSound s 1 1 1"}, {}},
            {"[typistSoundPerChar,s,1,1]", {"EVENT __typeset_typist_sound_per_char__: typistSoundPerChar s 1 1"}, {}},
            {"[typistSoundPerChar,s,1,1,x]",
             {"EVENT __typeset_typist_sound_per_char__: typistSoundPerChar s 1 1 x"},
             {}},
        });
    const struct {
        const char* text;
        const char* error;
    } errors[] = {
        {"[region]", "[region] tags must contain a name e.g. [region,This is a region]"},
        {"[region,a,b]", "[region] tags must contain a name e.g. [region,This is a region]"},
        {"[typistSound,s]", "[typistSound] tags must use the same arguments as .sound()"},
        {"[typistSoundPerChar,s,1]", "[typistSoundPerChar] tags must use the same arguments as .sound_per_char()"},
    };
    for (const auto& [text, error] : errors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { Build(text); }), TypesetError(error));
        NewLines();
    }
}

TEST_F(ParserTags, ArgumentsThatReadAsNoNumberLeaveTheTagOut)
{
    const struct {
        const char* text;
        const char* tag;
        int argument;
    } rows[] = {{"[scale,x]a", "scale", 1},     {"[scaleStack,x]a", "scaleStack", 1}, {"[alpha,x]a", "alpha", 1},
                {"[nbsp,x]a", "nbsp", 1},       {"[cycle,1,x]a", "cycle", 2},         {"[surface,x]a", "surface", 1},
                {"[spr_two,x]a", "spr_two", 1}, {"[spr_two,1,x]a", "spr_two", 2}};
    for (const auto& [text, tag, argument] : rows) {
        SCOPED_TRACE(text);
        Build(text);
        EXPECT_EQ(Codes(), std::vector<int64_t>{'a'});
        EXPECT_EQ(ControlCount(), 3);
        EXPECT_EQ(Cell(0, G::SCALE).ToReal(), 1);
        EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Could not read argument " + std::to_string(argument) +
                                                 " of [" + tag + "] as a number")});
    }
    ExpectCases(*this, {{"[alpha]", {}, {TypesetTrace("Not enough parameters for [alpha] tag!")}},
                        {"[surface]", {}, {TypesetTrace("Not enough parameters for [surface] tag!")}},
                        {"[surface,99]", {}, {TypesetTrace("Warning! Surface 99 does not exist")}}});
    EXPECT_EQ(Codes(), std::vector<int64_t>{});
}

TEST_F(ParserTags, EffectsAndColourNames)
{
    ExpectCases(*this, {
                           {"[wave]", {"EFFECT int64 2"}, {}},
                           {"[WAVE][shake]", {"EFFECT int64 2", "EFFECT int64 6"}, {}},
                           {"[/wave]", {"EFFECT int64 0"}, {}},
                           {"[wave][slant][/wave]", {"EFFECT int64 2", "EFFECT int64 1026", "EFFECT int64 1024"}, {}},
                           {"[Wave]", {}, {Unrecognised("Wave")}},
                           {"[alpha,0.5][c_lime]", {Colour(127, 0xFFFFFF), Colour(127, 0x00FF00)}, {}},
                       });
    EXPECT_EQ(KindAndText(Get(Build("[WAVE]"), n___has_animation)), "bool 1");
    EXPECT_EQ(KindAndText(Get(Build("[/wave]"), n___has_animation)), "bool 0");
}

TEST_F(ParserTags, ColourLiterals)
{
    ExpectCases(*this, {
                           {"[#FF0000]", {Colour(255, 0x0000FF)}, {}},
                           {"[$FF0000]", {Colour(255, 0x0000FF)}, {}},
                           {"[#F00]", {Colour(255, 0x000F00)}, {}},
                           {"[#0000FF]", {Colour(255, 0xFF0000)}, {}},
                           {"[#]", {Colour(255, 0)}, {}},
                           {"[#GGGGGG]", {Colour(255, 0)}, {}},
                           {"[#1234567]", {}, {Unrecognised("#1234567")}},
                           {"[d#255]", {Colour(255, 255)}, {}},
                           {"[D$255]", {Colour(255, 255)}, {}},
                           {"[d255]", {}, {Unrecognised("d255")}},
                           {"[alpha,0][#00FF00]", {Colour(0, 0xFFFFFF), Colour(0, 0x00FF00)}, {}},
                       });
    Build("[c_red][d#abc]");
    EXPECT_EQ(ControlsFrom(3), (Lines{Colour(255, 0xFF), kWhite}));
    // The caught error (the runtime's error struct, over several lines), then the library's line.
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    std::string caught;
    for (size_t i = 0; i + 1 < lines.size(); ++i) caught += lines[i] + "\n";
    EXPECT_EQ(caught.rfind("Typeset: {", 0), 0u) << caught;
    EXPECT_NE(caught.find("unable to convert string \"abc\" to number"), std::string::npos) << caught;
    EXPECT_EQ(lines.back(), TypesetTrace("Error! \"abc\" could not be converted into a decimal"));
}

TEST_F(ParserTags, TheLookupsOrder)
{
    const Value macros = Run(twl_Script___typeset_get_macros_map);
    const Value macro = Method(twl_Script_typeset_test_macro_tags);
    // A colour name before a macro, a macro before a font, a font before a sprite.
    Run(f_ds_map_set, macros, "c_red"_s, macro);
    Run(f_ds_map_set, macros, "fnt_thai"_s, macro);
    MakeFont("spr_two", {32, 63});
    ExpectCases(*this, {{"[c_red]", {Colour(255, 0xFF)}, {}},
                        {"[fnt_thai]", {Colour(255, 0xFF), kWhite}, {}},
                        {"[spr_two]", {"FONT string spr_two"}, {}}});
}

TEST_F(ParserTags, MacrosSpliceTheirTextIn)
{
    const Value macros = Run(twl_Script___typeset_get_macros_map);
    Run(twl_Script_typeset_add_macro, "join"_s, Method(twl_Script_typeset_test_macro_join));
    Run(twl_Script_typeset_add_macro, "tags"_s, Method(twl_Script_typeset_test_macro_tags));
    Run(twl_Script_typeset_add_macro, "self"_s, Method(twl_Script_typeset_test_macro_self));
    Run(twl_Script_typeset_add_macro, "long"_s, Method(twl_Script_typeset_test_macro_long));
    Run(twl_Script_typeset_add_macro, "nothing"_s, Method(twl_Script_typeset_test_macro_nothing));
    NewLines();
    const auto text = [] {
        std::string codes;
        for (int64_t code : Codes()) codes += char(code);
        return codes;
    };
    Build("[join,1,2,3,4,5,6,7,8]!");
    EXPECT_EQ(text(), "<1|2|3|4|5|6|7|8>!");
    Build("a[tags]y");
    EXPECT_EQ(text(), "axy");
    EXPECT_EQ(ControlsFrom(3), (Lines{Colour(255, 0xFF), kWhite}));
    EXPECT_EQ(KindAndText(Cell(2, G::CONTROL_COUNT)), "number 5");
    Build("[nothing]");
    EXPECT_EQ(text(), "undefined");
    EXPECT_EQ(ErrorOf([] { Build("[join,1,2,3,4,5,6,7,8,9]"); }), TypesetError("Macro argument count 10 unsupported"));
    NewLines();

    // A macro of its own tag stops; one of 3,000 characters grows the glyph grid past its size.
    EXPECT_EQ(ErrorOf([] { Build("[self]"); }), TypesetError("Macro expansion limit (1000) reached at [self]"));
    NewLines();
    Build("[long]b");
    EXPECT_EQ(GlyphCount(), 3002);
    EXPECT_EQ(text(), std::string(3000, 'a') + "b");
    EXPECT_GE(Generator_Tables().glyphs.Width(), 3002);
    EXPECT_GE(Generator_Tables().words.Width(), 3002);
    // The buffers stay swapped into the next parse, which reads its own text.
    Build("cd");
    EXPECT_EQ(text(), "cd");
}

TEST_F(ParserTags, SpritesSoundsAndTypistEvents)
{
    const Value sprite = Run(f_asset_get_index, "spr_two"_s);
    struct Form {
        const char* text;
        double image, speed;
        bool animates;
    };
    const Form forms[] = {{"[spr_two]", 0, 0.5, true},
                          {"[spr_two,3]", 3, 0, false},
                          {"[spr_two,3,0.5]", 3, 0.25, true},
                          {"[spr_two,3,0.5,9]", 3, 0.25, true},
                          {"[spr_per_frame]", 0, 0.5, false}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.text);
        const Value model = Build(form.text);
        const bool two = std::string(form.text).find("spr_two") != std::string::npos;
        Lines row = MadeRowText("number -1", TypesetBidi::SYMBOL, two ? 3 : 2, two ? 5 : 2, two ? 3 : 2, 3);
        row[G::SPRITE_INDEX] = KindAndText(two ? sprite : Run(f_asset_get_index, "spr_per_frame"_s));
        row[G::IMAGE_INDEX] = KindAndText(Real(form.image));
        row[G::IMAGE_SPEED] = KindAndText(Real(form.speed));
        EXPECT_EQ(Row(0), row);
        EXPECT_EQ(KindAndText(Get(model, n___has_animation)), form.animates ? "bool 1" : "bool 0");
    }
    const Value sound = Run(f_asset_get_index, "snd_blip"_s);
    Run(f_ds_map_set, Run(twl_Script___typeset_get_external_sound_map), "blip"_s, sound);
    ExpectCases(*this, {
                           {"[snd_blip,1]", {"EVENT __typeset_audio_playback__: snd_blip 1"}, {}},
                           {"[blip]", {"EVENT __typeset_audio_playback__: " + sound.ToText()}, {}},
                           {"[pause]", {"EVENT pause:"}, {}},
                           {"[delay,500]", {"EVENT delay: 500"}, {}},
                       });
}

} // namespace
