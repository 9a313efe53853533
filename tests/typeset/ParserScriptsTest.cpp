// The markup parser's complex scripts: Arabic forms and ligatures in DejaVu Sans, the Thai marks'
// private-use forms in a font made for them, Hebrew and Devanagari, and the model's flags.

#include "ParserTestSupport.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

using ParserScripts = ParserTest;

struct Sequence {
    const char* name;
    std::string text;
    std::vector<int64_t> codes;
};

void ExpectSequences(const char* font, std::initializer_list<Sequence> sequences)
{
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        const Value element = ParserTest::Element(sequence.text);
        Set(element, n___starting_font, String(font));
        ParserTest::Build(element);
        EXPECT_EQ(ParserTest::Codes(), sequence.codes);
    }
}

TEST_F(ParserScripts, ArabicLettersTakeTheirFormsByTheirNeighbours)
{
    ExpectSequences(kParserFont, {
                                     {"beh beh", Utf8({0x0628, 0x0628}), {0xFE91, 0xFE90}},
                                     {"beh space beh", Utf8({0x0628, 0x20, 0x0628}), {0xFE8F, 32, 0xFE8F}},
                                     {"lam alef", Utf8({0x0644, 0x0627}), {0xFEFB}},
                                     {"beh lam alef", Utf8({0x0628, 0x0644, 0x0627}), {0xFE91, 0xFEFC}},
                                     {"lam hamza alef", Utf8({0x0644, 0x0623}), {0xFEF7}},
                                     {"beh fatha beh", Utf8({0x0628, 0x064E, 0x0628}), {0xFE91, 0x064E, 0xFE90}},
                                     {"lam fatha alef", Utf8({0x0644, 0x064E, 0x0627}), {0xFEDF, 0x064E, 0xFE8E}},
                                     {"beh, a tag, beh", Utf8({0x0628}) + "[/c]" + Utf8({0x0628}), {0xFE8F, 0xFE90}},
                                     {"beh at the end", "a" + Utf8({0x0628}), {'a', 0xFE8F}},
                                 });
    const Value model = Build(Utf8({0x0628}));
    EXPECT_EQ(KindAndText(Get(model, n___has_arabic)), "bool 1");
    EXPECT_EQ(KindAndText(Get(model, n___has_r2l)), "bool 1");
    EXPECT_EQ(TakeLines(), Lines{});
}

TEST_F(ParserScripts, ThaiMarksMoveToTheirPrivateUseForms)
{
    ExpectSequences(
        "fnt_thai",
        {
            {"a tone mark first", Utf8({0x0E48}), {0x0E48}},
            {"a tone mark after an upper vowel", Utf8({0x0E1B, 0x0E34, 0x0E48}), {0x0E1B, 0xF701, 0x0E48}},
            {"a tone mark over an ascender", Utf8({0x0E1B, 0x0E48}), {0x0E1B, 0xF705}},
            {"a tone mark over a plain base", Utf8({0x0E01, 0x0E48}), {0x0E01, 0xF70A}},
            {"SARA AM after an ascender's tone mark", Utf8({0x0E1B, 0x0E48, 0x0E33}), {0x0E1B, 0xF713, 0xF711, 0x0E32}},
            {"NIKHAHIT after an ascender's tone mark", Utf8({0x0E1B, 0x0E48, 0x0E4D}), {0x0E1B, 0xF713, 0xF711}},
            {"SARA AM after a plain base's tone mark", Utf8({0x0E01, 0x0E48, 0x0E33}), {0x0E01, 0x0E48, 0x0E33}},
            {"the base two back", Utf8({0x0E01, 0x0E38, 0x0E48}), {0x0E01, 0x0E38, 0xF70A}},
            {"an upper vowel after an ascender", Utf8({0x0E1B, 0x0E34}), {0x0E1B, 0xF701}},
            {"a lower vowel after a descender", Utf8({0x0E0E, 0x0E38}), {0x0E0E, 0xF718}},
            {"YO YING before a lower vowel", Utf8({0x0E0D, 0x0E38}), {0xF70F, 0x0E38}},
            {"THO THAN before a lower vowel", Utf8({0x0E10, 0x0E38}), {0xF700, 0x0E38}},
        });
    // SARA AM's rows may outgrow the grid's first size: a text of them all grows it row by row.
    std::string text;
    for (int i = 0; i < 800; ++i) text += Utf8({0x0E1B, 0x0E48, 0x0E33});
    const Value element = Element(text);
    Set(element, n___starting_font, "fnt_thai"_s);
    const Value model = Build(element);
    EXPECT_EQ(GlyphCount(), 3201);
    EXPECT_EQ(Cell(3199, G::UNICODE).ToInt64(), 0x0E32);
    EXPECT_EQ(KindAndText(Get(model, n___has_thai)), "bool 1");
    EXPECT_EQ(KindAndText(Get(model, n___has_r2l)), "bool 0");
}

TEST_F(ParserScripts, HebrewAndDevanagari)
{
    Value model = Build(Utf8({0x05E9, 0x05DC}));
    EXPECT_EQ(Codes(), (std::vector<int64_t>{0x05E9, 0x05DC}));
    EXPECT_EQ(KindAndText(Get(model, n___has_hebrew)), "bool 1");
    EXPECT_EQ(KindAndText(Get(model, n___has_r2l)), "bool 1");

    // A Devanagari row is its code point and control count only: stage 3 writes the rest.
    Build("[scale,3]" + Utf8({0x0628}) + "a");
    model = Build("[c_red]" + Utf8({0x0915}));
    EXPECT_EQ(KindAndText(Cell(0, G::UNICODE)), "int64 2325");
    EXPECT_EQ(KindAndText(Cell(0, G::CONTROL_COUNT)), "number 4");
    EXPECT_EQ(KindAndText(Get(model, n___has_devanagari)), "bool 1");
    EXPECT_EQ(KindAndText(Get(model, n___has_r2l)), "bool 0");
    EXPECT_EQ(TakeLines(), Lines{});
}

} // namespace
