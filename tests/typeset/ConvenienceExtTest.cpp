// The convenience functions with a wrap width and the element type test: the starting font from
// the draw font or the library's default, the draw colour and alpha as the blend, the starting
// colour white, the width wrapped, a reveal of 0 passed and an absent one skipped, the element
// returned, the measures on the same element leaving its draw settings; the type test over
// elements, null elements, structs, numbers, strings, arrays and instances.

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

TWL_FUNCTION(draw_set_font);
TWL_FUNCTION(draw_set_alpha);
TWL_FUNCTION(draw_set_halign);
TWL_FUNCTION(asset_get_index);

using ConvenienceExt = ElementTest;

TEST_F(ConvenienceExt, TheDrawTakesTheDrawStateAndTheWidth)
{
    Set(TypesetTest::State(), n___default_font, "fnt_default_name"_s);
    Run(f_draw_set_font, Real(-1));
    const Value unset = Run(twl_Script_draw_text_typeset_ext, Real(0), Real(0), ""_s, Real(100));
    EXPECT_EQ(Get(unset, n___starting_font).ToText(), "fnt_default_name");

    Run(f_draw_set_font, Run(f_asset_get_index, String(kParserFont)));
    Run(f_draw_set_colour, Real(255));
    Run(f_draw_set_alpha, Real(0.5));
    Run(f_draw_set_halign, Real(1));
    const Value element = Run(twl_Script_draw_text_typeset_ext, Real(4), Real(5), "ab cd"_s, Real(30), Real(0));
    EXPECT_TRUE(Run(twl_Script_typeset, "ab cd"_s) == element);
    struct Case {
        const Name& member;
        const char* stored;
    };
    const Case cases[] = {
        {n___starting_font, kParserFont},
        {n___starting_colour, "16777215"},
        {n___blend_colour, "255"},
        {n___blend_alpha, "0.50"},
        {n___starting_halign, "1"},
        {n___wrap_max_width, "30"},
        {n___tw_reveal, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.Text());
        EXPECT_EQ(Get(element, c.member).ToText(), c.stored);
    }
    EXPECT_EQ(Get(element, n___last_drawn).ToReal(), StateMember(n___frames).ToReal());

    // Without a reveal count the one given before stays.
    Method(element, n_reveal, Real(3));
    EXPECT_TRUE(Run(twl_Script_draw_text_typeset_ext, Real(4), Real(5), "ab cd"_s, Real(30)) == element);
    EXPECT_EQ(Get(element, n___tw_reveal).ToReal(), 3);

    // The measures wrap the same element and leave its draw settings.
    Run(f_draw_set_colour, Real(65280));
    Run(f_draw_set_halign, Real(0));
    const double width = Run(twl_Script_string_width_typeset_ext, "ab cd"_s, Real(1000)).ToReal();
    EXPECT_EQ(Get(element, n___wrap_max_width).ToReal(), 1000);
    EXPECT_EQ(width, Method(element, n_get_width).ToReal());
    EXPECT_EQ(Run(twl_Script_string_height_typeset_ext, "ab cd"_s, Real(1000)).ToReal(),
              Method(element, n_get_height).ToReal());
    EXPECT_GT(Method(Method(element, n_wrap, Real(30)), n_get_height).ToReal(),
              Run(twl_Script_string_height_typeset_ext, "ab cd"_s, Real(1000)).ToReal())
        << "the narrow wrap breaks the line";
    EXPECT_EQ(Get(element, n___blend_colour).ToText(), "255");
    EXPECT_EQ(Get(element, n___starting_halign).ToText(), "1");
    EXPECT_EQ(Get(element, n___tw_reveal).ToReal(), 3);
}

TEST_F(ConvenienceExt, TheTypeTestKnowsOnlyTextElements)
{
    const Value element = Typeset("ab");
    struct Case {
        const char* what;
        Value value;
        const char* answer;
    };
    const Case cases[] = {
        {"an element", element, "number 1"},
        {"a null element", Draw(element), "number 0"},
        {"a struct literal", Run(twl_Script___typeset_get_state), "number 0"},
        {"an event record",
         New(twl_Script___typeset_class_event, GlobalObject, GlobalObject, Real(0), "pause"_s, Array()), "number 0"},
        {"a number", Real(1), "number 0"},
        {"a string", "__typeset_class_element"_s, "number 0"},
        {"an array", Array(element), "number 0"},
        {"undefined", Undefined(), "number 0"},
        {"the global instance", Object(GlobalObject), "number 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KindAndText(Run(twl_Script_typeset_is_text_element, c.value)), c.answer);
    }
}

} // namespace
