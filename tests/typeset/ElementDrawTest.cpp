// The text element's draw, format and colour settings, standard-font uniforms, geometry, the null
// element and the convenience functions: the clock and the blink, two draws in a frame, the world
// matrix put back; the setters' change tests and their bad inputs; the uniform writes (the zero
// set once, skew alone, flash then none, the animation upload, the curve's zeros once, the legacy
// reveal); the matrix kept at a tiny move and rebuilt for a move, a new model, a new fit scale;
// the null element's reports; draw_text_typeset's font, blend, alignment and reveal.

#include "ElementTestSupport.h"
#include "runner/world/FrameClock.h"

using namespace twl;
using namespace typeset;

namespace {

// The last test sets these three parts of the draw state through Run, under the names
// f_draw_set_font, f_draw_set_alpha and f_draw_set_halign.
TWL_FUNCTION(draw_set_font);
TWL_FUNCTION(draw_set_alpha);
TWL_FUNCTION(draw_set_halign);

using ElementDraw = ElementTest;

// The uniform writes but the three of every draw and the method's "no typewriter".
std::vector<std::string> EffectWrites()
{
    // Taking the uniforms also empties the record, so each call reports what was written since the
    // one before. The tests rely on this when they expect an empty list after a second draw.
    std::vector<std::string> writes;
    for (const std::string& write : ElementTest::TakeUniforms()) {
        // The name is the text before the first space, so "u_vSkew 0 0.2" gives "u_vSkew"; a write
        // without a space would be kept whole.
        const std::string name = write.substr(0, write.find(' '));
        // The typewriter method is matched with its value, unlike the four names before it:
        // "u_iTypewriterMethod 1" has to get through, because the reveal check below expects it
        // first in its list.
        if (name == "u_fTime" || name == "u_vColourBlend" || name == "u_fBlinkState" || name == "u_aDataFields" ||
            write == "u_iTypewriterMethod 0")
            continue;
        writes.push_back(write);
    }
    return writes;
}

using Writes = std::vector<std::string>;
// The order counts, since the lists are compared entry by entry. These five go up as one group: a
// single effect in use sends them all, and the first draw without an effect sends them once more
// as zeros.
const Writes kZeroSet = {"u_vGradient 0 0 0 0", "u_vSkew 0 0", "u_vFlash 0 0 0 0", "u_vRegionActive 0 0",
                         "u_vRegionColour 0 0 0 0"};

TEST_F(ElementDraw, TheClockAdvancesOnceAFrameAndTheBlinkFollowsIt)
{
    // The frame time is pinned so that a speed of 1 adds exactly 1 to the clock, as in the first
    // case, which goes from 10 to 11.
    g_FrameClock.deltaTime = 16666;
    const Value element = Typeset("ab");
    struct Case {
        double start, speed, expected;
        bool blink;
    };
    // The clock wraps at 16383, so 16382.5 plus 1 gives 0.5, but it is not wrapped below zero: 0.5
    // minus 1 stays at -0.5 with the blink on. The last two cases sit on either side of the
    // blink's edge: at 49.9 it is still on, at exactly 50 it is off.
    const Case cases[] = {
        {10, 1, 11, true},       {10, 0, 10, true},     {0.5, -1, -0.5, true},
        {16382.5, 1, 0.5, true}, {48.9, 1, 49.9, true}, {49, 1, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Set(element, n___animation_time, Real(c.start));
        Set(element, n___animation_speed, Real(c.speed));
        // The frame has to move on before the draw, because the clock steps at the first draw of a
        // frame. The second draw below, at another position, falls in the same frame; if it
        // stepped the clock too, the first case would end at 12.
        NextFrame();
        EXPECT_FALSE(Draw(element).IsUndefined());
        Draw(element, 5, 5);
        EXPECT_NEAR(Get(element, n___animation_time).ToReal(), c.expected, 1e-9);
        EXPECT_EQ(Get(element, n___last_drawn).ToReal(), StateMember(n___frames).ToReal());
        EXPECT_EQ(bool(Get(element, n___animation_blink_state)), c.blink);
    }
    // With both durations at zero the blink has no period, and the state must come out as on. The
    // last case left the clock at 50 with the blink off, so this also shows that a further draw in
    // the same frame works the blink out again.
    Set(TypesetTest::State(), n___blink_on_duration, Real(0));
    Set(TypesetTest::State(), n___blink_off_duration, Real(0));
    Draw(element);
    EXPECT_TRUE(Get(element, n___animation_blink_state) == Bool(true));
    // An empty text draws nothing and keeps its clock and stamp.
    const Value empty = Typeset("");
    const Value before = Get(empty, n___animation_time), stamp = Get(empty, n___last_drawn);
    NextFrame();
    EXPECT_TRUE(Draw(empty).IsUndefined());
    EXPECT_TRUE(Get(empty, n___animation_time) == before);
    EXPECT_TRUE(Get(empty, n___last_drawn) == stamp);
}

TEST_F(ElementDraw, ADrawSubmitsThePageThroughTheElementMatrixAndPutsTheWorldMatrixBack)
{
    // A world matrix moved by 3 and 4 is used because an identity matrix would hide a draw that
    // resets the world matrix rather than restoring it.
    const Value world = Run(f_matrix_build, Real(3), Real(4), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1),
                            Real(1));
    Run(f_matrix_set, Real(matrix_world), world);
    const Value element = Typeset("ab");
    // Building the element may have recorded calls of its own; they are dropped here so that the
    // first entry below belongs to the draw.
    TakeCalls();
    Draw(element, 10, 20);
    const std::vector<std::string> calls = TakeCalls();
    // The uniforms between the standard shader's set and reset, then the page's buffer between
    // its own set and reset of the shader.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls.front(), "shader_set 1");
    // The closing calls are counted from the end, since the number of uniform writes ahead of them
    // varies. The size check above must stay an ASSERT: it ends the test before size() - 4 could
    // run below zero.
    EXPECT_EQ(calls[calls.size() - 4], "shader_reset");
    EXPECT_EQ(calls[calls.size() - 3], "shader_set 1");
    // rfind with position 0 is a prefix test, so the arguments of the submit are left open.
    EXPECT_EQ(calls[calls.size() - 2].rfind("vertex_submit", 0), 0u);
    EXPECT_EQ(calls.back(), "shader_reset");
    EXPECT_EQ(Texts(Run(f_matrix_get, Real(matrix_world))), Texts(world));
    // Entries 12 and 13 are the x and y translation. They hold the draw position alone, 10 and 20,
    // without the 3 and 4 of the world matrix.
    EXPECT_EQ(Get(element, n___matrix).At(12).ToReal(), 10);
    EXPECT_EQ(Get(element, n___matrix).At(13).ToReal(), 20);
}

TEST_F(ElementDraw, UniformWritesFollowTheEffectsInUseAndClearThemOnce)
{
    const Value plain = Typeset("plain");
    Draw(plain);
    // Nothing has been sent yet, so even an element without effects writes its zeros; the next
    // draw finds them in place and writes nothing.
    EXPECT_EQ(EffectWrites(), kZeroSet);
    Draw(plain);
    EXPECT_EQ(EffectWrites(), Writes{});

    const Value skewed = Typeset("skewed");
    // The skew is stored directly in its field. One non-zero effect brings the whole group up, and
    // the flash then goes as its stored white at alpha 0, "1 1 1 0", not as the four zeros of the
    // zero set.
    Set(skewed, n___skew_y, Real(0.2));
    Draw(skewed);
    EXPECT_EQ(EffectWrites(), (Writes{"u_vGradient 0 0 0 0", "u_vSkew 0 0.2", "u_vFlash 1 1 1 0", "u_vRegionActive 0 0",
                                      "u_vRegionColour 0 0 0 0"}));
    const Value flashed = Typeset("flashed");
    Method(flashed, n_flash, "c_red"_s, Real(0.5));
    // Red is the low byte of a colour: 65535 is 0x00FFFF, so red and green are full and blue is 0,
    // which gives "1 1 0". Its alpha is 0, and the colour goes up here only because the flash puts
    // the group in use.
    Method(flashed, n_gradient, Real(65535), Real(0));
    Draw(flashed);
    EXPECT_EQ(EffectWrites(), (Writes{"u_vGradient 1 1 0 0", "u_vSkew 0 0", "u_vFlash 1 0 0 0.5", "u_vRegionActive 0 0",
                                      "u_vRegionColour 0 0 0 0"}));
    // This element has already sent its zeros once, yet it must send them again, because the
    // skewed and flashed elements have drawn since. What was last sent is thus remembered across
    // elements, not in each one.
    Draw(plain);
    EXPECT_EQ(EffectWrites(), kZeroSet);

    // A gradient colour without its alpha is no effect.
    Method(plain, n_gradient, Real(255), Real(0));
    Draw(plain);
    EXPECT_EQ(EffectWrites(), Writes{});

    const Value curved = Typeset("curved");
    // The flag and the array are written directly, past the bezier method, so the six entries 100
    // to 600 reach the shader just as they are stored.
    Set(curved, n___bezier_using, Bool(true));
    Set(curved, n___bezier_array, Run(f_array_create, Real(6), Real(0)));
    for (int i = 0; i < 6; ++i) Set(curved, n___bezier_array, Real(i), Real(100 * (i + 1)));
    Draw(curved);
    // The curve is tracked apart from the group of five: drawing it sends no gradient, skew or
    // flash, and the plain element after it clears the curve alone.
    EXPECT_EQ(EffectWrites(), Writes{"u_aBezier 100 200 300 400 500 600"});
    Draw(plain);
    EXPECT_EQ(EffectWrites(), Writes{"u_aBezier 0 0 0 0 0 0"});
    Draw(plain);
    EXPECT_EQ(EffectWrites(), Writes{});

    const Value revealed = Typeset("revealed");
    // The 5 arrives as the first entry of the window array, with zeros behind it. The remaining
    // typewriter uniforms go up along with it at their resting values, such as a start scale of 1
    // 1.
    Method(revealed, n_reveal, Real(5));
    Draw(revealed);
    EXPECT_EQ(EffectWrites(),
              (Writes{"u_iTypewriterMethod 1", "u_iTypewriterCharMax 0", "u_fTypewriterSmoothness 0",
                      "u_vTypewriterStartPos 0 0", "u_vTypewriterStartScale 1 1", "u_fTypewriterStartRotation 0",
                      "u_fTypewriterAlphaDuration 1", "u_fTypewriterWindowArray 5 0 0 0 0 0"}));
}

TEST_F(ElementDraw, TheAnimationParametersGoUpOnceAfterTheyChange)
{
    const Value element = Typeset("ab");
    // This draw sends whatever parameters are still waiting, and the take after it drops them, so
    // the single upload counted below is owed to the wave call.
    Draw(element);
    TakeCalls();
    Run(twl_Script_typeset_anim_wave, Real(5), Real(50), Real(0.2));
    EXPECT_TRUE(bool(StateMember(n___standard_anim_desync)));
    Draw(element);
    std::vector<std::string> uploads;
    for (const std::string& write : TakeUniforms())
        if (write.rfind("u_aDataFields", 0) == 0) uploads.push_back(write);
    ASSERT_EQ(uploads.size(), 1u);
    // The three arguments of the wave call lead the upload in their order. Only the first five
    // entries are checked.
    EXPECT_EQ(uploads[0].rfind("u_aDataFields 5 50 0.2 2 0.4", 0), 0u) << uploads[0];
    // Each of the two shaders has its own flag. The draw went through the standard one, so its
    // flag comes down while the other stays up until that shader gets the new values.
    EXPECT_FALSE(bool(StateMember(n___standard_anim_desync)));
    EXPECT_TRUE(bool(StateMember(n___msdf_anim_desync)));
    Draw(element);
    for (const std::string& write : TakeUniforms()) EXPECT_NE(write.rfind("u_aDataFields", 0), 0u);
}

TEST_F(ElementDraw, TheMatrixIsKeptForATinyMoveAndRebuiltForAMoveAModelOrAFitScale)
{
    const Value element = Typeset("ab");
    // A rebuild sets the inverse matrix to undefined. Planting a number there before each draw
    // therefore shows whether the matrix was rebuilt: the number survives if it was kept.
    const Value marker = Real(1);
    Draw(element, 10, 10);
    struct Case {
        const char* what;
        double x;
        std::function<void()> change;
        bool rebuilt;
    };
    // The cases build on one another, so their order matters. The first three change only the
    // position; from the fourth on, x stays at 11, so that the change alone can cause the rebuild.
    const Case cases[] = {
        {"the same place", 10, [] {}, false},
        {"a move of 0.000005", 10.000005, [] {}, false},
        {"a move of 1", 11, [] {}, true},
        {"another fit scale", 11, [&] { Set(Get(element, n___model), n___fit_scale, Real(0.5)); }, true},
        {"another model", 11, [&] { Method(element, n_overwrite, "cd"_s); }, true},
        {"a new depth", 11, [&] { Method(element, n_z, Real(4)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker has to be planted again for each case, as a rebuild in the case before has
        // removed it.
        Set(element, n___matrix_inverse, marker);
        c.change();
        Draw(element, c.x, 10);
        EXPECT_EQ(Get(element, n___matrix_inverse).IsUndefined(), c.rebuilt);
    }
    // Entry 14 is the z translation, which holds the depth of the last case.
    EXPECT_EQ(Get(element, n___matrix).At(14).ToReal(), 4);
}

TEST_F(ElementDraw, BoxesComeFromTheModelAndAnElementWithoutOneFitsAtScaleOne)
{
    const Value element = Typeset("ab");
    const Value box = Method(element, n_get_bbox);
    EXPECT_EQ(Get(box, n_x).ToReal(), 0);
    EXPECT_EQ(Get(box, n_y).ToReal(), 0);
    const Value model = Get(element, n___model);
    // The 1 counts both edges in: a model reaching from 0 to 9 would be 10 wide.
    EXPECT_EQ(Method(element, n_get_width).ToReal(),
              1 + Get(model, n___max_x).ToReal() - Get(model, n___min_x).ToReal());
    EXPECT_EQ(Method(element, n_get_left).ToReal(), Get(model, n___min_x).ToReal());
    // No reveal has been set on this element, so the revealed box must start at the same left edge
    // as the full one.
    EXPECT_TRUE(Method(element, n_get_bbox_revealed, Real(3), Real(4)) != Undefined());
    EXPECT_EQ(Get(Method(element, n_get_bbox_revealed, Real(3), Real(4)), n_left).ToReal(),
              Get(Method(element, n_get_bbox, Real(3), Real(4)), n_left).ToReal());
    // Scale to box: never enlarged; without a model the factor is 1.
    Set(element, n___scale_to_box_max_width, Real(1000));
    // The width is written directly, past the setter that would raise this flag, so the test
    // raises it before asking for the update.
    Set(element, n___scale_to_box_dirty, Bool(true));
    Method(element, n___update_scale_to_box_scale);
    EXPECT_EQ(Get(element, n___scale_to_box_scale).ToReal(), 1);
    // A limit of 1 is narrower than the text "ab", so here the factor has to drop below 1.
    Set(element, n___scale_to_box_max_width, Real(1));
    Set(element, n___scale_to_box_dirty, Bool(true));
    Method(element, n___update_scale_to_box_scale);
    EXPECT_LT(Get(element, n___scale_to_box_scale).ToReal(), 1);
    const Value empty = Typeset("");
    Set(empty, n___scale_to_box_max_width, Real(50));
    Method(empty, n___update_scale_to_box_scale);
    EXPECT_EQ(Get(empty, n___scale_to_box_scale).ToReal(), 1);
    // Without a model the extents count as zero, which leaves just the 1 added in the width above.
    EXPECT_EQ(Method(empty, n_get_width).ToReal(), 1);
}

TEST_F(ElementDraw, FormatSettersChangeOnlyWhatDiffers)
{
    struct Case {
        const char* what;
        std::function<void(const Value&)> call;
        const Name& member;
        // The member is compared by its text, so the kind does not show: the number 4 and the text
        // "4" look alike here, and 0.5 reads "0.50".
        const char* stored;
        // Whether the model has to be looked up again. Font, starting colour and alignment are
        // part of the model; blend, gradient and flash are not, so changing them must leave this
        // flag down.
        bool dirty;
    };
    // Colours are cut to whole numbers and to 24 bits: 255.9 becomes 255, and 0x7F123456 becomes
    // 0x123456, which is 1193046. An undefined or negative colour leaves the stored 16777215 as it
    // is. Of the alignment names, "pin_center" turns into 4 and "fa_justify" into 6, while
    // "fa_centre" is stored as text.
    const Case cases[] = {
        {"the same font", [](const Value& e) { Method(e, n_starting_format, String(kParserFont), Undefined()); },
         n___starting_font, kParserFont, false},
        {"nothing", [](const Value& e) { Method(e, n_starting_format, Undefined(), Undefined()); }, n___starting_colour,
         "16777215", false},
        {"a negative colour", [](const Value& e) { Method(e, n_starting_format, Undefined(), Real(-1)); },
         n___starting_colour, "16777215", false},
        {"c_red", [](const Value& e) { Method(e, n_starting_format, Undefined(), "c_red"_s); }, n___starting_colour,
         "255", true},
        {"a real colour", [](const Value& e) { Method(e, n_starting_format, Undefined(), Real(255.9)); },
         n___starting_colour, "255", true},
        {"bits above 24 dropped", [](const Value& e) { Method(e, n_starting_format, Undefined(), Real(0x7F123456)); },
         n___starting_colour, "1193046", true},
        {"pin_center", [](const Value& e) { Method(e, n_align, "pin_center"_s, Real(0)); }, n___starting_halign, "4",
         true},
        {"fa_justify", [](const Value& e) { Method(e, n_align, "fa_justify"_s, Real(0)); }, n___starting_halign, "6",
         true},
        {"fa_centre", [](const Value& e) { Method(e, n_align, "fa_centre"_s, Real(0)); }, n___starting_halign,
         "fa_centre", true},
        // Only a text names a pin or justify; a number, or a text of one, stays as it was given.
        {"a number", [](const Value& e) { Method(e, n_align, Real(4), Real(0)); }, n___starting_halign, "4", true},
        {"a numeric text", [](const Value& e) { Method(e, n_align, "3"_s, Real(0)); }, n___starting_halign, "3",
         true},
        {"one alignment", [](const Value& e) { Method(e, n_align, Real(0)); }, n___starting_valign, "undefined", true},
        {"blend alpha", [](const Value& e) { Method(e, n_blend, Undefined(), Real(0.5)); }, n___blend_alpha, "0.50",
         false},
        {"blend -1", [](const Value& e) { Method(e, n_blend, Real(-1), Undefined()); }, n___blend_colour, "16777215",
         false},
        {"gradient without alpha", [](const Value& e) { Method(e, n_gradient, Real(255), Undefined()); },
         n___gradient_alpha, "undefined", false},
        {"gradient colour at alpha 0", [](const Value& e) { Method(e, n_gradient, Real(255), Real(0)); },
         n___gradient_colour, "255", false},
        {"blend above 24 bits", [](const Value& e) { Method(e, n_blend, Real(0x7F123456), Undefined()); },
         n___blend_colour, "1193046", false},
        {"gradient above 24 bits", [](const Value& e) { Method(e, n_gradient, Real(0x7F123456), Real(1)); },
         n___gradient_colour, "1193046", false},
        {"flash above 24 bits", [](const Value& e) { Method(e, n_flash, Real(0x7F123456), Real(1)); }, n___flash_colour,
         "1193046", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's name serves as the text, which gives each case an element of its own; the
        // same text would bring back the cached element with the settings of an earlier case.
        const Value element = Typeset(c.what);
        // Fetching the model first brings the flag down, so a flag found up afterwards was raised
        // by the setter.
        Method(element, n___get_model, Bool(false));
        c.call(element);
        EXPECT_EQ(Get(element, c.member).ToText(), c.stored);
        EXPECT_EQ(bool(Get(element, n___model_cache_name_dirty)), c.dirty);
    }
    const Value element = Typeset("origin");
    Set(element, n___matrix_dirty, Bool(false));
    Set(element, n___bbox_dirty, Bool(false));
    // An origin of 0, 0 is what the element already has, so no flag may go up; the comparison also
    // shows that both setters return the element.
    EXPECT_TRUE(Method(Method(element, n_origin, Real(0), Real(0)), n_blend, Real(0), Real(1)) == element);
    EXPECT_FALSE(bool(Get(element, n___matrix_dirty)));
    Method(element, n_origin, Real(5), Real(0));
    EXPECT_TRUE(bool(Get(element, n___matrix_dirty)) && bool(Get(element, n___bbox_dirty)));
    EXPECT_EQ(Get(element, n___origin_x).ToReal(), 5);
}

TEST_F(ElementDraw, BadInputsStopWithTheirTexts)
{
    const Value element = Typeset("ab");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"fog", [&] { Method(element, n_fog, Real(255), Real(1)); }, ".fog() has been replaced by .flash()"},
        {"a font as a number", [&] { Method(element, n_starting_format, Real(0), Undefined()); },
         "Fonts should be specified using their name as a string\nUse <undefined> to not set a new font"},
        {"an unknown starting colour", [&] { Method(element, n_starting_format, Undefined(), "c_nope"_s); },
         "Colour \"c_nope\" not recognised. Please add it to __typeset_config_colours()"},
        {"an unknown blend colour", [&] { Method(element, n_blend, "c_nope"_s, Real(1)); },
         "Colour name \"c_nope\" not recognised"},
        {"an unknown flash colour", [&] { Method(element, n_flash, "c_nope"_s, Real(1)); },
         "Colour name \"c_nope\" not recognised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ErrorOf runs the call and returns the text it stopped with, and TypesetError puts the
        // message in the library's usual frame. An unknown colour is worded differently by
        // starting_format than by blend and flash.
        EXPECT_EQ(ErrorOf(c.call), TypesetError(c.message));
    }
    // Here it only matters that the call stops: "(no error)" is what ErrorOf returns when nothing
    // was raised.
    EXPECT_NE(ErrorOf([&] { Method(element, n_gradient, Undefined(), Real(1)); }), "(no error)");
}

TEST_F(ElementDraw, WhatDrawReturnsAnswersEveryMethodWithTheOneError)
{
    const Value a = Typeset("ab"), b = Typeset("cd");
    const Value null = Draw(a);
    // Both draws return one and the same object, so it holds nothing that belongs to either
    // element.
    EXPECT_TRUE(Draw(b) == null);
    EXPECT_EQ(Run(f_instanceof, null).ToText(), "__typeset_class_null_element");
    const std::string message = TypesetError(
        "Cannot call text element methods using the result from .draw()\nThis can occur in two situations:\n  1. "
        "typeset().draw().method();\n  2. t = typeset().draw(); t.method()\n\nInstead use:\n  1. "
        "typeset().method().draw();\n  2. t = typeset(); t.method(); t.draw();");
    // The methods get the same two arguments whatever they normally take, because the null element
    // raises its error without regard to them.
    for (const Name* method : {&n_align, &n_get_width, &n_draw, &n_region_detect, &n_region_set_active,
                               &n_typewriter_off, &n_get_typewriter_pos}) {
        SCOPED_TRACE(method->Text());
        EXPECT_EQ(ErrorOf([&] { Method(null, *method, Real(1), "x"_s); }), message);
    }
    // The align call above went to the null element and must not have been passed on to the
    // element that was drawn.
    EXPECT_EQ(Get(a, n___starting_halign).ToReal(), 0);
}

TEST_F(ElementDraw, DrawTextTypesetCopiesTheDrawStateIntoTheCachedElement)
{
    Set(TypesetTest::State(), n___default_font, "fnt_default_name"_s);
    // A draw font of -1 means that none is set, and the element then takes the name of the default
    // font.
    Run(f_draw_set_font, Real(-1));
    const Value empty = Run(twl_Script_draw_text_typeset, Real(0), Real(0), ""_s);
    EXPECT_EQ(Get(empty, n___starting_font).ToText(), "fnt_default_name");

    Run(f_draw_set_font, Run(f_asset_get_index, String(kParserFont)));
    Run(f_draw_set_colour, Real(255));
    Run(f_draw_set_alpha, Real(0.5));
    Run(f_draw_set_halign, Real(1));
    // The fourth argument is the reveal, here 0 characters. The draw state has to be set before
    // this call, since it is read during it.
    const Value element = Run(twl_Script_draw_text_typeset, Real(4), Real(5), "ab"_s, Real(0));
    EXPECT_TRUE(Run(twl_Script_typeset, "ab"_s) == element);
    EXPECT_EQ(Get(element, n___starting_font).ToText(), kParserFont);
    // The draw colour goes into the blend, not into the starting colour, which stays white. The
    // model therefore does not depend on the draw colour.
    EXPECT_EQ(Get(element, n___starting_colour).ToText(), "16777215");
    EXPECT_EQ(Get(element, n___blend_colour).ToText(), "255");
    EXPECT_NEAR(Get(element, n___blend_alpha).ToReal(), 0.5, 0.01);
    EXPECT_EQ(Get(element, n___starting_halign).ToReal(), 1);
    EXPECT_EQ(Get(element, n___tw_reveal).ToReal(), 0);
    EXPECT_EQ(Get(element, n___last_drawn).ToReal(), StateMember(n___frames).ToReal());
    // The reveal stays; a second draw in the frame draws the same element.
    EXPECT_TRUE(Run(twl_Script_draw_text_typeset, Real(40), Real(5), "ab"_s) == element);
    // This call left the reveal out, and that must not reset the 0 stored by the first one.
    EXPECT_EQ(Get(element, n___tw_reveal).ToReal(), 0);
    // The measures set only the font.
    EXPECT_EQ(Run(twl_Script_string_width_typeset, "ab"_s).ToReal(), Method(element, n_get_width).ToReal());
    EXPECT_EQ(Run(twl_Script_string_height_typeset, "ab"_s).ToReal(), Method(element, n_get_height).ToReal());
}

} // namespace
