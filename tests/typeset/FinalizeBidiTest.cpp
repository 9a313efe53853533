// Bidirectional word order (stage 5): the classes neutral words take from their neighbours and the
// paragraph direction, on words built from glyph rows set by hand.

#include "LayoutTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using FinalizeBidi = LayoutTest;
namespace B = TypesetBidi;

// One row of the table: the glyphs to lay out, the paragraph direction, and whether the model
// claims to hold right-to-left text. In the results 4 is left to right, 6 right to left and 0
// neutral.
struct BidiCase {
    const char* name;
    int64_t paragraph;
    bool hasR2l;
    std::vector<HandGlyph> glyphs;
    // Each word's bidi after the stage.
    std::vector<double> bidi;
};

// With two spaces between 6 and 4 in a left-to-right paragraph, the first space takes 6 from the
// word before it, and the second, now between 6 and 4, takes the paragraph's 4. When no word has a
// direction the result is 4, even in a right-to-left paragraph.
TEST_F(FinalizeBidi, NeutralWordsTakeTheirNeighboursDirection)
{
    const Value model = NewModel();
    const BidiCase cases[] = {
        {"no right-to-left text: left as built", B::L2R, false, {Hebrew(), Space(), Hebrew(), End()}, {6, 0, 6, 4}},
        {"a space between right-to-left words", B::L2R, true, {Hebrew(), Space(), Hebrew(), End()}, {6, 6, 6, 4}},
        {"between right to left and left to right, in a left-to-right paragraph",
         B::L2R,
         true,
         {Hebrew(), Space(), Letter(), End()},
         {6, 4, 4}},
        {"the same in a right-to-left paragraph",
         B::R2L,
         true,
         {Hebrew(), Space(), Letter(), End(B::R2L)},
         {6, 6, 4, 6}},
        {"between left-to-right words in a right-to-left paragraph",
         B::R2L,
         true,
         {Letter(), Space(), Letter(), End(B::R2L)},
         {4, 4, 4, 6}},
        {"a neutral first word takes the class after it", B::L2R, true, {Space(), Hebrew(), End()}, {6, 6, 4}},
        {"a neutral first word before a neutral one", B::L2R, true, {Space(), Space(), Letter()}, {4, 4, 4}},
        {"a neutral last word takes the class before it", B::L2R, true, {Letter(), Hebrew(), Space()}, {4, 6, 6}},
        {"two neutral words between the directions",
         B::L2R,
         true,
         {Hebrew(), Space(), Space(), Letter(), End()},
         {6, 6, 4, 4}},
        {"every word neutral, in a right-to-left paragraph", B::R2L, true, {Space(), Space()}, {4, 4}},
        {"a single neutral word", B::R2L, true, {Space()}, {4}},
    };
    for (const BidiCase& c : cases) {
        SCOPED_TRACE(c.name);
        Begin(LayoutElement(""), model);
        // The model is shared by all the cases, so the flag is written each time, false included.
        Set(model, n___has_r2l, Bool(c.hasR2l));
        SetGlyphs(c.glyphs);
        SetState(n___overall_bidi, Int64(c.paragraph));
        Layout(model, 5);
        // Stops the test if the glyphs were split into another number of words, as the list
        // comparison would then pair the wrong words.
        ASSERT_EQ(WordCount(), int32_t(c.bidi.size()));
        std::vector<double> bidi;
        for (int32_t word = 0; word < WordCount(); ++word) bidi.push_back(Word(word, TypesetGenWord::BIDI).ToReal());
        EXPECT_EQ(bidi, c.bidi);
    }
}

} // namespace
