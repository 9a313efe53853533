// The text element's transform and layout setters: the calls that change nothing on a new element,
// what each call that changes stores and which of the four dirty flags it raises, the wrap and
// fit-to-box fields the two share, the curve's differences and its zero curve, the direction
// hint's integers, a number after a percentage spacing; the curve's bad argument counts and
// non-numeric points, a spacing without "%" when the model is built, a negative layout width.

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using ElementLayout = ElementTest;

// RaisedFlags pairs these with its names by position, so the order here and the order there must
// be changed together.
const Name* const kFlags[] = {&n___model_cache_name_dirty, &n___matrix_dirty, &n___bbox_dirty, &n___scale_to_box_dirty};
// Settings prints this list, and the checks that a call changes nothing compare that print. A
// setting left out of the list could change without a test noticing.
const Name* const kSettings[] = {&n___xscale,
                                 &n___yscale,
                                 &n___angle,
                                 &n___skew_x,
                                 &n___skew_y,
                                 &n___scale_to_box_max_width,
                                 &n___scale_to_box_max_height,
                                 &n___wrap_max_width,
                                 &n___wrap_max_height,
                                 &n___wrap_per_char,
                                 &n___wrap_no_pages,
                                 &n___wrap_max_scale,
                                 &n___line_height_min,
                                 &n___line_height_max,
                                 &n___line_spacing,
                                 &n___padding_l,
                                 &n___padding_t,
                                 &n___padding_r,
                                 &n___padding_b,
                                 &n___bezier_using,
                                 &n___bidi_hint};

// Which of the four flags are up, as "model matrix bbox scale" with "-" for a flag down.
std::string RaisedFlags(const Value& element)
{
    const char* names[] = {"model", "matrix", "bbox", "scale"};
    std::string raised;
    // A transform that raises the second and third flag gives "- matrix bbox -".
    for (int i = 0; i < 4; ++i) raised += std::string(i ? " " : "") + (Get(element, *kFlags[i]) ? names[i] : "-");
    return raised;
}

void LowerFlags(const Value& element)
{
    for (const Name* flag : kFlags) Set(element, *flag, Bool(false));
}

// Every setting with its kind, and the curve's entries.
std::string Settings(const Value& element)
{
    std::string all;
    // The kind is printed along with the text because some setters depend on it: the number 100
    // and the string "100%" are different line spacings.
    for (const Name* setting : kSettings) all += ElementTest::KindAndText(Get(element, *setting)) + "; ";
    // The curve is an array, so its entries are added one by one after the single settings.
    for (const std::string& entry : ElementTest::Texts(Get(element, n___bezier_array))) all += entry + " ";
    return all;
}

// An element whose flags are all down, as after a draw.
Value Settled(const char* text)
{
    const Value element = ElementTest::Typeset(text);
    // The flags are lowered by hand, so any flag found up later was raised by the call under test.
    LowerFlags(element);
    return element;
}

TEST_F(ElementLayout, CallsWithTheStoredValuesChangeNothingOnANewElement)
{
    using Call = std::function<void(const Value&)>;
    // Some of these match only after the setter's own handling. A scale of 1.000001 is within the
    // tolerance around 1, a box of -10 is clamped to the stored 0, and eight tens make a curve
    // whose differences are all 0, the same as no curve.
    const std::pair<const char*, Call> cases[] = {
        {"transform 1", [](const Value& e) { Method(e, n_transform, Real(1)); }},
        {"transform 1.000001", [](const Value& e) { Method(e, n_transform, Real(1.000001)); }},
        {"wrap -1", [](const Value& e) { Method(e, n_wrap, Real(-1)); }},
        {"line_height -1 -1", [](const Value& e) { Method(e, n_line_height, Real(-1), Real(-1)); }},
        {"line_spacing 100%", [](const Value& e) { Method(e, n_line_spacing, "100%"_s); }},
        {"padding zeros", [](const Value& e) { Method(e, n_padding, Real(0), Real(0), Real(0), Real(0)); }},
        {"scale_to_box 0 0", [](const Value& e) { Method(e, n_scale_to_box, Real(0), Real(0)); }},
        {"scale_to_box -10", [](const Value& e) { Method(e, n_scale_to_box, Real(-10)); }},
        {"bezier without arguments", [](const Value& e) { Method(e, n_bezier); }},
        {"bezier eight tens",
         [](const Value& e) {
             const Value t = Real(10);
             Method(e, n_bezier, t, t, t, t, t, t, t, t);
         }},
        {"right_to_left undefined", [](const Value& e) { Method(e, n_right_to_left, Undefined()); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        const Value element = Settled(what);
        // The settings are printed before the call and compared with the print after it, so the
        // test needs no list of default values.
        const std::string before = Settings(element);
        call(element);
        EXPECT_EQ(Settings(element), before);
        EXPECT_EQ(RaisedFlags(element), "- - - -");
    }
}

TEST_F(ElementLayout, EachChangeStoresItsValuesAndRaisesItsFlags)
{
    struct Case {
        const char* what;
        std::function<void(const Value&)> call;
        const Name& member;
        const char* stored;
        // The expected result of RaisedFlags, in the order model, matrix, bbox, scale.
        const char* flags;
    };
    // A wrap raises the model, box and scale flags, while fit_to_box and padding raise the matrix
    // flag as well. Line height, line spacing, the curve and the direction hint raise the model
    // flag alone.
    const Case cases[] = {
        {"transform 2", [](const Value& e) { Method(e, n_transform, Real(2)); }, n___yscale, "number 2",
         "- matrix bbox -"},
        {"transform 2 then 2 2 0",
         [](const Value& e) {
             Method(e, n_transform, Real(2));
             // Lowering the flags between the calls means that only the second one is measured. It
             // changes nothing, because transform with one argument had already used the 2 for
             // both scales and left the angle at 0.
             LowerFlags(e);
             Method(e, n_transform, Real(2), Real(2), Real(0));
         },
         n___angle, "number 0", "- - - -"},
        {"skew without a test", [](const Value& e) { Method(e, n_skew, Real(0), Real(0.2)); }, n___skew_y,
         "number 0.20", "- - - -"},
        {"scale_to_box 200 100", [](const Value& e) { Method(e, n_scale_to_box, Real(200), Real(100)); },
         n___scale_to_box_max_height, "number 100", "- - - scale"},
        {"scale_to_box -10 after 200 100",
         [](const Value& e) {
             Method(e, n_scale_to_box, Real(200), Real(100));
             LowerFlags(e);
             // The -10 is clamped to 0 as on a new element, but here it replaces 200, so it counts
             // as a change.
             Method(e, n_scale_to_box, Real(-10));
         },
         n___scale_to_box_max_width, "number 0", "- - - scale"},
        {"wrap 300", [](const Value& e) { Method(e, n_wrap, Real(300)); }, n___wrap_max_width, "number 300",
         "model - bbox scale"},
        {"wrap 300 after fit_to_box 300 200",
         [](const Value& e) {
             Method(e, n_fit_to_box, Real(300), Real(200));
             LowerFlags(e);
             // The width is the same 300, yet this is a change: wrap puts the height that
             // fit_to_box had set back to -1, its value for no limit.
             Method(e, n_wrap, Real(300));
         },
         n___wrap_max_height, "number -1", "model - bbox scale"},
        {"fit_to_box 300 200", [](const Value& e) { Method(e, n_fit_to_box, Real(300), Real(200)); }, n___wrap_no_pages,
         "bool 1", "model matrix bbox scale"},
        {"fit_to_box 300 200 twice",
         [](const Value& e) {
             Method(e, n_fit_to_box, Real(300), Real(200));
             LowerFlags(e);
             Method(e, n_fit_to_box, Real(300), Real(200));
         },
         n___wrap_max_scale, "number 1", "- - - -"},
        {"fit_to_box a third time at scale 2",
         [](const Value& e) {
             Method(e, n_fit_to_box, Real(300), Real(200));
             Method(e, n_fit_to_box, Real(300), Real(200));
             LowerFlags(e);
             // Only the last argument differs from the calls before, and the maximum scale going
             // from 1 to 2 is enough to raise all four flags.
             Method(e, n_fit_to_box, Real(300), Real(200), Bool(false), Real(2));
         },
         n___wrap_max_scale, "number 2", "model matrix bbox scale"},
        {"line_height 10 -1", [](const Value& e) { Method(e, n_line_height, Real(10), Real(-1)); }, n___line_height_min,
         "number 10", "model - - -"},
        {"line_height keeps the maximum", [](const Value& e) { Method(e, n_line_height, Real(10), Real(-1)); },
         n___line_height_max, "number -1", "model - - -"},
        {"line_spacing 200%", [](const Value& e) { Method(e, n_line_spacing, "200%"_s); }, n___line_spacing,
         "string 200%", "model - - -"},
        {"line_spacing 100 after 100%", [](const Value& e) { Method(e, n_line_spacing, Real(100)); }, n___line_spacing,
         "number 100", "model - - -"},
        {"line_spacing 100% after 100",
         [](const Value& e) {
             Method(e, n_line_spacing, Real(100));
             LowerFlags(e);
             // Going from the number 100 to the text "100%" counts as a change, just as the other
             // way round does in the case above.
             Method(e, n_line_spacing, "100%"_s);
         },
         n___line_spacing, "string 100%", "model - - -"},
        {"padding", [](const Value& e) { Method(e, n_padding, Real(1), Real(2), Real(3), Real(4)); }, n___padding_b,
         "number 4", "model matrix bbox scale"},
        {"bezier",
         [](const Value& e) {
             Method(e, n_bezier, Real(0), Real(0), Real(100), Real(0), Real(200), Real(100), Real(300), Real(100));
         },
         n___bezier_using, "bool 1", "model - - -"},
        {"right_to_left true", [](const Value& e) { Method(e, n_right_to_left, Bool(true)); }, n___bidi_hint, "int64 6",
         "model - - -"},
        {"right_to_left false", [](const Value& e) { Method(e, n_right_to_left, Bool(false)); }, n___bidi_hint,
         "int64 4", "model - - -"},
        {"right_to_left true twice",
         [](const Value& e) {
             Method(e, n_right_to_left, Bool(true));
             LowerFlags(e);
             // Asking for the same direction again finds the stored 6 and raises nothing.
             Method(e, n_right_to_left, Bool(true));
         },
         n___bidi_hint, "int64 6", "- - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value element = Settled(c.what);
        c.call(element);
        // The kind is part of the comparison, so a direction hint stored as a plain number instead
        // of an int64 would fail here.
        EXPECT_EQ(KindAndText(Get(element, c.member)), c.stored);
        EXPECT_EQ(RaisedFlags(element), c.flags);
    }
}

TEST_F(ElementLayout, SettersReturnTheElementSoCallsChain)
{
    const Value element = Typeset("chain");
    const Value chained = Method(
        Method(Method(Method(Method(element, n_transform, Real(2)), n_skew, Real(0), Real(0)), n_wrap, Real(100)),
               n_padding, Real(1), Real(1), Real(1), Real(1)),
        n_right_to_left, Bool(true));
    EXPECT_TRUE(chained == element);
    // These are called without arguments, and even then they must hand back the element.
    for (const Name* setter : {&n_scale_to_box, &n_fit_to_box, &n_line_height, &n_line_spacing, &n_bezier})
        EXPECT_TRUE(Method(element, *setter) == element);
}

TEST_F(ElementLayout, TheCurveKeepsItsDifferencesAndItsFlagOnceSet)
{
    const Value element = Typeset("curve");
    Method(element, n_bezier, Real(0), Real(0), Real(100), Real(0), Real(200), Real(100), Real(300), Real(100));
    // The six entries are the last three points less the first. The first point is 0, 0 here, so
    // they equal the points as given; starting at 10, 10 would have made each entry 10 smaller.
    EXPECT_EQ(Texts(Get(element, n___bezier_array)), (Lines{"100", "0", "200", "100", "300", "100"}));
    Method(element, n_bezier);
    EXPECT_EQ(Texts(Get(element, n___bezier_array)), (Lines{"0", "0", "0", "0", "0", "0"}));
    // A call without arguments zeroes the differences but leaves the flag up, so the flag alone
    // does not tell whether there is a curve to draw.
    EXPECT_TRUE(bool(Get(element, n___bezier_using)));
}

TEST_F(ElementLayout, BadInputsStopOrWarnWithTheirTexts)
{
    const Value element = Settled("bad");
    const std::string before = Settings(element);
    // The count is checked before anything is stored, so the settings must be the same after the
    // error.
    EXPECT_EQ(ErrorOf([&] { Method(element, n_bezier, Real(1), Real(2), Real(3)); }),
              TypesetError("Wrong number of arguments (3) provided\nExpecting 0 or 8"));
    EXPECT_EQ(Settings(element), before);
    // Lines logged so far are taken and dropped, so the next take holds the warning alone.
    NewLines();
    // One point that is not a number makes the whole call a warning without effect: it does not
    // stop, stores none of the eight values and raises no flag.
    Method(element, n_bezier, Real(0), Real(0), "a"_s, Real(0), Real(0), Real(0), Real(0), Real(0));
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! One or more Bezier parameters were not numeric (0.0000, 0.0000, "
                                             "a, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000)")});
    EXPECT_EQ(Settings(element), before);
    EXPECT_EQ(RaisedFlags(element), "- - - -");

    // The setter accepts "12" without complaint. The text is first parsed when the model is built,
    // which get_width brings about, so the error appears there and not at the faulty call.
    const Value spaced = Method(Typeset("spaced"), n_line_spacing, "12"_s);
    EXPECT_EQ(ErrorOf([&] { Method(spaced, n_get_width); }),
              TypesetError("Could not parse line spacing \"12\"\nLine spacing must be number or percentage strings "
                           "e.g. \"200%\""));
}

TEST_F(ElementLayout, PaddingWiderThanTheWrapLeavesTheLayoutUnlimited)
{
    const char* text = "a line of words that a narrow layout would break";
    // The second argument keeps the two elements apart although their text is the same; sharing
    // one cached element, the later padding would replace the earlier.
    const Value unlimited = Method(Typeset(String(text), "unlimited"_s), n_wrap, Real(100));
    // The padding takes 60 from each side of 100, which leaves -20. A negative width counts as no
    // limit, so the text stays on one line.
    Method(unlimited, n_padding, Real(60), Real(0), Real(60), Real(0));
    const Value narrow = Method(Typeset(String(text), "narrow"_s), n_wrap, Real(100));
    // Here 100 less 40 on each side leaves 20, still a real limit, and the text has to break.
    Method(narrow, n_padding, Real(40), Real(0), Real(40), Real(0));
    EXPECT_EQ(Method(unlimited, n_get_line_count).ToReal(), 1);
    EXPECT_GT(Method(narrow, n_get_line_count).ToReal(), 1);
}

} // namespace
