// Word building (stage 4) on glyph rows set by hand: where words begin and end in both paragraph
// directions, the symbol take-over, newlines, per-character wrapping, the right-to-left offsets
// and the shared reveal indices of joined scripts.

#include "LayoutTestSupport.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

using BuildWords = LayoutTest;
namespace B = TypesetBidi;

// An opening parenthesis, by default as wide as a letter. It has no direction of its own and takes
// that of a neighbouring word.
HandGlyph Symbol(double advance = 10)
{
    return {40, B::SYMBOL, advance};
}
// A glyph of the given class. The class comes from the argument and not from the character code,
// so one code serves for every class tested.
HandGlyph Of(int64_t bidi, double advance)
{
    return {1000, bidi, advance};
}

// In a word row the first number is the class the word was built from and the second the direction
// it is ordered by. The expected rows show the numbers: 0 space, 1 symbol, 2 newline, 3 CJK, 4
// left to right, 5 Devanagari, 6 right to left, 7 Arabic. Here 2 and 3 are ordered as 4, and 7 as
// 6, while the others keep their number.
struct WordCase {
    const char* name;
    int64_t paragraph;
    bool perChar;
    std::vector<HandGlyph> glyphs;
    // The word rows, the terminal row included ("raw bidi start-end width height").
    Lines words;
    // Where given: each glyph's x and reveal index after the stage.
    std::vector<double> x = {};
    std::vector<double> reveal = {};
};

// Runs stage 4 alone for each case and compares every word row, then the glyph columns where a
// case lists them.
TEST_F(BuildWords, WordsFollowTheGlyphsClasses)
{
    const Value model = NewModel();
    // Right-to-left offsets count down from the word's width: advances 3, 5 and 7 make 15, so x is
    // 15 - 3 = 12, then 12 - 5 = 7, then 0. Left to right they are 0, 3, 8. A shared reveal index
    // is that of the run's first glyph, and the count then goes on from the glyph's own position:
    // 2, 2, 2, then 5. The end glyph has no width; it joins a last word of its own class, but
    // stands alone after another class or when wrapping per character.
    const WordCase cases[] = {
        {"empty, left to right", B::L2R, false, {End()}, {"4 4 0-0 0 0", "1 1 1-1 0 0"}},
        {"empty, right to left", B::R2L, false, {End(B::R2L)}, {"6 6 0-0 0 0", "1 1 1-1 0 0"}},
        {"two words, left to right",
         B::L2R,
         false,
         {Letter(), Letter(), Space(), Letter(), Letter(), End()},
         {"4 4 0-1 20 10", "0 0 2-2 10 10", "4 4 3-5 20 10", "1 1 6-6 0 0"}},
        {"two words, right to left: the terminating row is a word",
         B::R2L,
         false,
         {Letter(), Letter(), Space(), Letter(), Letter(), End(B::R2L)},
         {"4 4 0-1 20 10", "0 0 2-2 10 10", "4 4 3-4 20 10", "6 6 5-5 0 0", "1 1 6-6 0 0"}},
        {"two spaces",
         B::L2R,
         false,
         {Letter(), Space(), Space(), Letter(), End()},
         {"4 4 0-0 10 10", "0 0 1-1 10 10", "0 0 2-2 10 10", "4 4 3-4 10 10", "1 1 5-5 0 0"}},
        {"a symbol joins the letters before it",
         B::L2R,
         false,
         {Letter(), Letter(), Symbol(), End()},
         {"4 4 0-3 30 10", "1 1 4-4 0 0"}},
        {"an opening parenthesis is taken over by the letters after it",
         B::L2R,
         false,
         {Symbol(), Letter(), Letter(), End()},
         {"4 4 0-3 30 10", "1 1 4-4 0 0"}},
        {"a symbol after a space begins a word",
         B::L2R,
         false,
         {Letter(), Space(), Symbol(), Symbol()},
         {"4 4 0-0 10 10", "0 0 1-1 10 10", "1 1 2-3 20 10", "1 1 4-4 0 0"}},
        {"a newline is a word, the glyph after it begins one",
         B::L2R,
         false,
         {Letter(), Newline(), Symbol(), Newline(), Of(B::CJK, 10), Newline(), Letter(), End()},
         {"4 4 0-0 10 10", "2 4 1-1 0 10", "1 1 2-2 10 10", "2 4 3-3 0 10", "3 4 4-4 10 10", "2 4 5-5 0 10",
          "4 4 6-7 10 10", "1 1 8-8 0 0"}},
        {"per character: every letter a word, symbols still join",
         B::L2R,
         true,
         {Symbol(), Letter(), Letter(), Symbol(), Space(), Letter(), End()},
         {"4 4 0-1 20 10", "4 4 2-3 20 10", "0 0 4-4 10 10", "4 4 5-5 10 10", "4 4 6-6 0 0", "1 1 7-7 0 0"}},
        {"a class-6 run reads from its right edge",
         B::L2R,
         false,
         {Of(B::R2L, 3), Of(B::R2L, 5), Of(B::R2L, 7), End()},
         {"6 6 0-2 15 10", "4 4 3-3 0 0", "1 1 4-4 0 0"},
         {12, 7, 0, 0},
         {0, 1, 2, 3}},
        {"a class-7 run shares its first reveal index and orders as 6",
         B::L2R,
         false,
         {Letter(), Space(), Of(B::R2L_ARABIC, 3), Of(B::R2L_ARABIC, 5), Of(B::R2L_ARABIC, 7), End()},
         {"4 4 0-0 10 10", "0 0 1-1 10 10", "7 6 2-4 15 10", "4 4 5-5 0 0", "1 1 6-6 0 0"},
         {0, 0, 12, 7, 0, 0},
         {0, 1, 2, 2, 2, 5}},
        {"a class-5 run reads left to right and shares its reveal index",
         B::L2R,
         false,
         {Of(B::DEVANAGARI, 3), Of(B::DEVANAGARI, 5), Of(B::DEVANAGARI, 7), End()},
         {"5 5 0-2 15 10", "4 4 3-3 0 0", "1 1 4-4 0 0"},
         {0, 3, 8, 0},
         {0, 0, 0, 3}},
        {"a parenthesis before one class-6 letter ends at its right",
         B::R2L,
         false,
         {Symbol(4), Of(B::R2L, 6), End(B::R2L)},
         {"6 6 0-2 10 10", "1 1 3-3 0 0"},
         {6, 0, 0},
         {0, 1, 2}},
        {"class 4 then class 6, and two class-3 glyphs, are two words each",
         B::L2R,
         false,
         {Letter(), Of(B::R2L, 10), Of(B::CJK, 10), Of(B::CJK, 10), End()},
         {"4 4 0-0 10 10", "6 6 1-1 10 10", "3 4 2-2 10 10", "3 4 3-3 10 10", "4 4 4-4 0 0", "1 1 5-5 0 0"}},
        {"a first word right to left starts its reveal at 0",
         B::R2L,
         false,
         {Of(B::R2L, 4), Of(B::R2L, 4), End(B::R2L)},
         {"6 6 0-2 8 10", "1 1 3-3 0 0"},
         {4, 0, 0},
         {0, 1, 2}},
        {"a class outside the table joins the word in progress",
         B::L2R,
         false,
         {Letter(), Of(9, 10), Letter(), End()},
         {"4 4 0-3 30 10", "1 1 4-4 0 0"}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is reused for all cases, so each one begins a new build before it sets its
        // glyphs and direction.
        Begin(LayoutElement("", -1, -1, false, c.perChar), model);
        SetGlyphs(c.glyphs);
        SetState(n___overall_bidi, Int64(c.paragraph));
        Stage(twl_Script___typeset_gen_4_build_words, model);
        // The terminal row is not counted as a word, though it is written: it starts one past the
        // last glyph, with no size. The next check reads it by asking for one row more than the
        // count.
        EXPECT_EQ(WordCount(), int32_t(c.words.size()) - 1);
        EXPECT_EQ(Words(int32_t(c.words.size())), c.words);
        // Includes the end glyph, whose x and reveal index the cases list too.
        const int32_t count = int32_t(c.glyphs.size());
        if (!c.x.empty()) {
            EXPECT_EQ(GlyphColumn(G::X, count), c.x);
        }
        if (!c.reveal.empty()) {
            EXPECT_EQ(GlyphColumn(G::CHARACTER_INDEX, count), c.reveal);
        }
    }
}

// Glyphs set by hand start with x at 0, so they cannot show whether the stage adds to x or
// overwrites it. Parsed text can, because parsing leaves the font's own offset there.
TEST_F(BuildWords, ParsedTextKeepsTheFontsOffsetsUnderThePen)
{
    const Value model = NewModel();
    Begin(LayoutElement("ab"), model);
    Parse(model);
    // Both values are read before the stage runs, since it changes x in place. The pen reaches the
    // second glyph after the first one's advance, so the expected x is offset plus advance.
    const double offsetB = GlyphReal(1, G::X);
    const double advanceA = GlyphReal(0, G::SEPARATION);
    Stage(twl_Script___typeset_gen_4_build_words, model);
    EXPECT_EQ(GlyphReal(1, G::X), offsetB + advanceA);
    // The word's width is the sum of the advances, without the offsets. Its height is taken from
    // the row itself, so this test says nothing about it. The width goes through Real and ToText
    // to be rounded to the same text as the row's.
    EXPECT_EQ(Words(2), (Lines{"4 4 0-2 " + Real(advanceA + GlyphReal(1, G::SEPARATION)).ToText() + " " +
                                   Word(0, TypesetGenWord::HEIGHT).ToText(),
                               "1 1 3-3 0 0"}));
}

} // namespace
