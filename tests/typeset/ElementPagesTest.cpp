// The text element's pages, queries and animation settings: page selection kept within the
// model's pages (the mended model without pages and the model rebuilt with fewer among them), the
// queries with and without a model, events, the legacy reveal, the speed and the retired methods.

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using ElementPages = ElementTest;

TEST_F(ElementPages, APageOutsideTheModelsPagesIsClampedAndLogged)
{
    const Value element = Typeset("a[/page]b[/page]c");
    // Without a model page does not lay the text out.
    Method(element, n_page, Real(2));
    // The page asked for is 2, but without a model there are no known pages to check it against,
    // so it is kept at 0.
    EXPECT_EQ(Method(element, n_get_page).ToReal(), 0);
    // This query builds the model. Two page tags make three pages, with indexes 0 to 2, and from
    // here on page has a range to clamp to.
    EXPECT_EQ(Method(element, n_get_page_count).ToReal(), 3);
    struct Case {
        double page, expected;
        Lines lines;
    };
    // Page 1 is inside the range and logs nothing. Page 5 is brought down to the last index, 2,
    // and -1 up to 0, each with one warning.
    const Case cases[] = {
        {1, 1, {}},
        // The trace writes reals with four decimals.
        {5,
         2,
         {TypesetTrace("Warning! Page 5.0000 is too big. Valid pages are from 0 to 2.0000 (pages are 0-indexed)")}},
        {-1, 0, {TypesetTrace("Warning! Cannot set a text element's page to less than 0")}},
    };
    // Drops earlier output, so the first row can expect an empty log.
    TakeLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_TRUE(Method(element, n_page, Real(c.page)) == element);
        EXPECT_EQ(Method(element, n_get_page).ToReal(), c.expected);
        EXPECT_EQ(TakeLines(), c.lines);
    }
    Method(element, n_page, Real(1));
    EXPECT_EQ(Method(element, n_on_last_page).ToReal(), 0);
    // The flag is lowered by hand to show that choosing the page already shown does not make the
    // box be measured again.
    Set(element, n___bbox_dirty, Bool(false));
    Method(element, n_page, Real(1));
    EXPECT_FALSE(bool(Get(element, n___bbox_dirty)));
    Method(element, n_page, Real(2));
    EXPECT_EQ(Method(element, n_on_last_page).ToReal(), 1);
}

TEST_F(ElementPages, APageOfAModelWithoutPagesOrOfOneRebuiltShorterStaysDrawable)
{
    // A model without pages (its page array emptied) keeps the page at 0.
    const Value empty = Typeset("a");
    const Value model = Method(empty, n___get_model, Bool(true));
    // With a count of 0 the last index would be -1, so the lower limit of 0 has to win over the
    // upper one when the page is clamped.
    Set(model, n___pages, Real(0));
    Method(empty, n_page, Real(3));
    EXPECT_EQ(Method(empty, n_get_page).ToReal(), 0);
    // Page 2 of three, then the text overwritten with one page: the next model brings it to 0.
    const Value element = Typeset("a[/page]b[/page]c");
    // Called to build the model: without one the next line would leave the page at 0, and the test
    // would not start from a page that the new text lacks.
    Method(element, n_get_page_count);
    Method(element, n_page, Real(2));
    Method(element, n_overwrite, "one page"_s);
    // The draw looks up the model of the new text, which has one page. The page has to be
    // corrected before it is used as an index, since 2 is no longer valid.
    EXPECT_FALSE(Draw(element).IsUndefined());
    EXPECT_EQ(Method(element, n_get_page).ToReal(), 0);
    EXPECT_NE(TakeCalls(), std::vector<std::string>{});
}

TEST_F(ElementPages, QueriesWithoutAModelGiveTheirEmptyAnswers)
{
    const Value element = Typeset("");
    struct Case {
        const Name& method;
        const char* text;
    };
    // The answers are numbers, even for get_text and get_glyph_data. With no pages the element
    // counts as being on its last page.
    const Case cases[] = {
        {n_get_page_count, "0"}, {n_get_text, "0"},    {n_get_glyph_data, "0"}, {n_get_glyph_count, "0"},
        {n_get_line_count, "0"}, {n_get_wrapped, "0"}, {n_is_animated, "0"},    {n_on_last_page, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Method(element, c.method).ToText(), c.text);
    }
    // The events are the exception: an empty array comes back instead of 0, so a caller can loop
    // over it without a check.
    EXPECT_EQ(Length(Method(element, n_get_events, Real(0))), 0);
}

TEST_F(ElementPages, QueriesOfAModelAndItsEvents)
{
    const Value element = Typeset("ab\ncd[wave]e");
    EXPECT_EQ(Method(element, n_get_line_count).ToReal(), 2);
    // The letters make five glyphs and the line break is the sixth; the wave tag adds none but
    // makes the text animated.
    EXPECT_EQ(Method(element, n_get_glyph_count, Real(0)).ToReal(), 6);
    EXPECT_TRUE(bool(Method(element, n_is_animated)));
    // A line break written in the text is not wrapping, although there are two lines.
    EXPECT_FALSE(bool(Method(element, n_get_wrapped)));
    // The page index is checked before the setting that allows the text getter. Index 4 therefore
    // gives the page error, and the call for the existing page below gives the other one.
    EXPECT_EQ(ErrorOf([&] { Method(element, n_get_text, Real(4)); }),
              TypesetError("Page index 4 doesn't exist. Maximum page index is 0"));
    EXPECT_EQ(ErrorOf([&] { Method(element, n_get_text); }),
              TypesetError("Cannot get text, TYPESET_ALLOW_TEXT_GETTER = <false>\nPlease set TYPESET_ALLOW_TEXT_GETTER "
                           "to <true> to get text"));
    const Value withEvent = Typeset("ab[pause]c");
    // The pause tag follows the second letter, so its event is found at position 2 and not at 1.
    const Value events = Method(withEvent, n_get_events, Real(2));
    EXPECT_EQ(Length(events), 1);
    EXPECT_TRUE(Method(withEvent, n_get_events, Real(2)) == events);
    EXPECT_EQ(Length(Method(withEvent, n_get_events, Real(1))), 0);
}

TEST_F(ElementPages, RevealAndSpeedAreStoredAndRetiredMethodsNameTheirReplacements)
{
    const Value element = Typeset("ab");
    EXPECT_TRUE(Method(element, n_reveal, Real(10)) == element);
    // A marker of 99 is put in the first slot. It survives the second call, which shows that
    // revealing the same amount again leaves the window array alone.
    Set(element, n___tw_reveal_window_array, Real(0), Real(99));
    Method(element, n_reveal, Real(10));
    EXPECT_EQ(Get(element, n___tw_reveal_window_array).At(0).ToReal(), 99);
    EXPECT_EQ(Method(element, n_get_reveal).ToReal(), 10);
    Method(element, n_reveal, Undefined());
    EXPECT_TRUE(Method(element, n_get_reveal).IsUndefined());
    // A negative speed is stored as given, without a lower limit.
    Method(element, n_animation_speed, Real(-1));
    EXPECT_EQ(Method(element, n_get_animation_speed).ToReal(), -1);
    struct Case {
        const Name& method;
        const char* message;
    };
    // Calling a retired method raises an error whose text names the replacement, or says that
    // there is none.
    const Case cases[] = {
        {n_get_pages, ".get_pages() has been replaced by .get_page_count()"},
        {n_animation_tick_speed, ".animation_tick_speed() has been replaced by .animation_speed()"},
        {n_animation_sync, ".animation_sync() has been removed\nPlease get in touch if this feature is essential for "
                           "your project"},
        {n_animation_wave, ".animation_wave() has been replaced by typeset_anim_wave()"},
        {n_animation_blink, ".animation_blink() has been replaced by typeset_anim_blink()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorOf([&] { Method(element, c.method, Real(1)); }), TypesetError(c.message));
    }
}

} // namespace
