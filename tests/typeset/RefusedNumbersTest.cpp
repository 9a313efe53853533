// Numbers no later text could be laid out with, through the public functions: font scales that are
// NaN, infinite, 0, negative or past the scale range, [scale] factors that are infinite or past a
// million, a default font no font is registered under, and a macro's "script" that a call would
// not reach as a script. Each is refused with its message (a tag left out or clamped with its
// warning), nothing changes, and "Hello world" is laid out afterwards as it was before.

#include "ModelTestSupport.h"

#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace G = TypesetGenGlyph;

class RefusedNumbers : public ModelTest {
protected:
    // A model's pages, each page's glyph count, and its size.
    static std::string Shape(const Value& model)
    {
        std::string shape = "pages";
        const int32_t pages = CallMember(model, n___get_page_count, GlobalObject).ToInt32();
        for (int32_t p = 0; p < pages; ++p)
            shape += " " + CallMember(model, n___get_glyph_count, GlobalObject, Real(p)).ToText();
        return shape + " size " + Get(model, n___width).ToText() + "x" + Get(model, n___height).ToText();
    }
    static Value Font() { return Run(f_ds_map_find_value, FontMap(), String(kParserFont)); }
    static Value MacroOf(const char* name)
    {
        return Run(f_ds_map_find_value, Run(twl_Script___typeset_get_macros_map), String(name));
    }
};

TEST_F(RefusedNumbers, AreRefusedAndTheTextAfterThemIsLaidOutAsBefore)
{
    const std::string hello = "Hello world";
    const std::string laidOut = Shape(NewModel(hello, "before"));
    ASSERT_EQ(laidOut.substr(0, 9), "pages 11 ") << "one page of eleven glyphs";
    NewLines();
    const Value nan = Real(__builtin_nan(""));
    const Value inf = Real(__builtin_huge_val());
    const Value negInf = Real(-__builtin_huge_val());
    const std::string scale = "Font scale must be a finite number greater than 0 (was ";
    const std::string range = "Font scale would take font \"fnt_dejavu\" outside a millionth to a million times its "
                              "loaded size (was ";
    const auto scaleBy = [](const Value& factor) {
        return [factor] { Run(twl_Script_typeset_font_scale, String(kParserFont), factor); };
    };
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string error; // raised, or empty
        std::string tag;   // in front of the text laid out after the call
        Lines lines;       // what the console received
    };
    const auto refused = [](const char* name, std::function<void()> call, const std::string& error) {
        return Case{name, std::move(call), error, "", TypesetErrorLog(error)};
    };
    const auto leftOut = [](const char* tag, const char* command) {
        return Case{tag,
                    [] {},
                    "",
                    tag,
                    {TypesetTrace(std::string("Warning! Could not read argument 1 of [") + command + "] as a number")}};
    };
    const Case cases[] = {
        refused("font scale NaN", scaleBy(nan), scale + nan.ToText() + ")"),
        refused("font scale infinity", scaleBy(inf), scale + inf.ToText() + ")"),
        refused("font scale -infinity", scaleBy(negInf), scale + negInf.ToText() + ")"),
        refused("font scale 0", scaleBy(Real(0)), scale + "0)"),
        refused("font scale -2", scaleBy(Real(-2)), scale + "-2)"),
        refused("font scale of text", scaleBy("2"_s), scale + "2)"),
        refused("no font scale", scaleBy(Undefined()), scale + "undefined)"),
        refused("font scale 1e308", scaleBy(Real(1e308)), range + Real(1e308).ToText() + ")"),
        refused("font scale 1e-7", scaleBy(Real(1e-7)), range + Real(1e-7).ToText() + ")"),
        leftOut("[scale,inf]", "scale"),
        leftOut("[scaleStack,-inf]", "scaleStack"),
        refused(
            "the default font Nowhere", [] { Run(twl_Script_typeset_font_set_default, "Nowhere"_s); },
            "Font \"Nowhere\" not recognised"),
        refused(
            "the macro \"\" of 5, a script's index", [] { Run(twl_Script_typeset_add_macro, ""_s, Real(5)); },
            "Script with asset index 5 doesn't exist\n 0"),
        refused(
            "a macro of NaN", [=] { Run(twl_Script_typeset_add_macro, "hello"_s, nan); },
            "Script with asset index " + nan.ToText() + " doesn't exist\n 0"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value fontScale = Get(Font(), n___scale);
        const Value defaultFont = Run(twl_Script_typeset_font_get_default);
        EXPECT_EQ(ErrorOf(c.call), c.error.empty() ? "(no error)" : TypesetError(c.error));
        EXPECT_TRUE(Get(Font(), n___scale) == fontScale) << "the font unchanged";
        EXPECT_TRUE(Run(twl_Script_typeset_font_get_default) == defaultFont);
        EXPECT_TRUE(MacroOf("").IsUndefined() && MacroOf("hello").IsUndefined()) << "no macro stored";
        const Value model = NewModel(c.tag + hello, c.name);
        EXPECT_EQ(NewLines(), c.lines);
        EXPECT_EQ(Shape(model), laidOut);
        NextFrame();
    }
}

TEST_F(RefusedNumbers, ATextIsScaledUpToAMillionAndAFontToAMillionTimesItsSize)
{
    const struct {
        const char* text;
        const char* tag;
        double asked;
        double scale;
    } rows[] = {
        {"[scale,1e308]a", "scale", 1e308, 1e6},
        {"[scale,-2e6]a", "scale", -2e6, -1e6},
        {"[scale,1e5][scaleStack,1e5]a", "scaleStack", 1e10, 1e6},
        {"[scale,1e6]a", nullptr, 0, 1e6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Build(row.text);
        EXPECT_EQ(Cell(0, G::SCALE).ToReal(), row.scale);
        Lines warning;
        if (row.tag)
            warning.push_back(TypesetTrace(std::string("Warning! [") + row.tag + "] scale " + Real(row.asked).ToText() +
                                           " is beyond a million; " + Real(row.scale).ToText() + " used"));
        EXPECT_EQ(NewLines(), warning);
    }
    // A font's scale is the product of its scalings.
    Run(twl_Script_typeset_font_scale, String(kParserFont), Real(1000));
    Run(twl_Script_typeset_font_scale, String(kParserFont), Real(1000));
    EXPECT_EQ(Get(Font(), n___scale).ToReal(), 1e6);
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_font_scale, String(kParserFont), Real(1.5)); }),
              TypesetError("Font scale would take font \"fnt_dejavu\" outside a millionth to a million times its "
                           "loaded size (was 1.50)"));
    EXPECT_EQ(Get(Font(), n___scale).ToReal(), 1e6);
}

} // namespace
