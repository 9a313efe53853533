// The outline and shadow bakes: the colour argument resolved (a name of the colour table, or a
// number of which only the low 24 bits count), the uniforms stored in each function's shader, the
// margins and separation each hands the bake, the default size, and the removed function.

#include "FontBakeTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

class FontBakeEffects : public FontBakeTest {
protected:
    void SetUp() override
    {
        FontBakeTest::SetUp();
        m_texture = SurfaceTexture();
        // Row 0 is the glyph with an image, which Pads and Separation read. Code 32 is there
        // because HandFont works out the font's height only for a font that has it, and its null
        // texture keeps it out of the drawn quads.
        HandFont("Source", {{65, 10, 16, &m_texture}, {32, 6, 20, nullptr}});
    }
    // The pads the bake gave the font, read back from its columns: left, top, right, bottom.
    static std::vector<double> Pads(const char* name)
    {
        // The bake moves the offsets back by the left and top pads and widens the cell by both
        // pads of an axis, so the right and bottom pads are what remains of the growth. For a
        // shadow at 3, -2 the x offset is unchanged and the width grows by 3, giving left 0 and
        // right 3; the y offset drops by 2 and the height grows by 2, giving top 2 and bottom 0. A
        // negated zero still equals 0 in the comparisons.
        const Value source = FontOf("Source"), baked = FontOf(name);
        const auto grew = [&](int column) {
            return Cell(baked, 0, column).ToReal() - Cell(source, 0, column).ToReal();
        };
        const double left = -grew(Column::X_OFFSET), top = -grew(Column::Y_OFFSET);
        return {left, top, grew(Column::WIDTH) - left, grew(Column::HEIGHT) - top};
    }
    static double Separation(const char* name)
    {
        // Only the separation is added to the advance, never the pads, so the plain difference is
        // enough.
        return Cell(FontOf(name), 0, Column::ADVANCE).ToReal() - Cell(FontOf("Source"), 0, Column::ADVANCE).ToReal();
    }
    static double SpriteSize(const char* name)
    {
        return Run(f_sprite_get_width, Get(FontOf(name), n___source_sprite)).ToReal();
    }

    Value m_texture;
};

TEST_F(FontBakeEffects, TheOutlineColourReachesItsUniformAsThreeChannels)
{
    struct Case {
        const char* name;
        Value colour;
        std::vector<float> channels;
    };
    // Red sits in the lowest byte of a colour number, so 0xFF0000 is blue. 0x7F00FF00 loses its
    // top byte 0x7F and leaves 0x00FF00, pure green.
    const Case cases[] = {
        {"a colour name", String("c_red"), {1, 0, 0}},
        {"a number, blue", Real(0xFF0000), {0, 0, 1}},
        {"bits above the lowest 24 ignored", Real(0x7F00FF00), {0, 1, 0}},
        {"a library colour name", String("c_xanadu"), {0x73 / 255.0f, 0x86 / 255.0f, 0x78 / 255.0f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own font, Outlined0 onwards, so no bake meets a name
        // already taken.
        const std::string name = "Outlined" + std::to_string(n++);
        Run(twl_Script_typeset_font_bake_outline_4dir, String("Source"), String(name.c_str()), c.colour, Bool(false),
            Real(64));
        // The values stay in the shader's buffer after the bake has reset the shader, so they can
        // be read here. An absent uniform comes back as an empty vector, hence the fatal size
        // check before indexing.
        const std::vector<float> got = Uniform(kOutline4DirShader, "u_vOutlineColor", 3);
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], c.channels[i]) << i;
        EXPECT_EQ(Run(f_shader_current).ToReal(), -1);
    }
}

TEST_F(FontBakeEffects, EachOutlineBakesWithItsShaderMarginAndSeparation)
{
    struct Case {
        CompiledFunction function;
        const char* name;
        int32_t shader;
        double margin;
    };
    // One number serves as all four pads and as the separation: 1 for the one-pixel outlines, 2
    // for the wide one.
    const Case cases[] = {
        {twl_Script_typeset_font_bake_outline_4dir, "Four", kOutline4DirShader, 1},
        {twl_Script_typeset_font_bake_outline_8dir, "Eight", kOutline8DirShader, 1},
        {twl_Script_typeset_font_bake_outline_8dir_2px, "EightWide", kOutline8Dir2PxShader, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.function, String("Source"), String(c.name), Real(0x00FF00), Bool(true), Real(64));
        EXPECT_EQ(Pads(c.name), (std::vector<double>{c.margin, c.margin, c.margin, c.margin}));
        EXPECT_EQ(Separation(c.name), c.margin);
        EXPECT_TRUE(Cell(FontOf(c.name), 0, Column::BILINEAR) == Bool(true));
        const std::vector<float> got = Uniform(c.shader, "u_vOutlineColor", 3);
        EXPECT_EQ(got, (std::vector<float>{0, 1, 0})) << "stored in the function's own shader";
    }
    // The size argument is left out here, not passed as undefined.
    Run(twl_Script_typeset_font_bake_outline_8dir, String("Source"), String("Default"), String("c_red"), Bool(false));
    EXPECT_EQ(SpriteSize("Default"), 2048) << "without a size the bake's default";
}

TEST_F(FontBakeEffects, TheShadowsPadsFollowItsOffset)
{
    struct Case {
        double dx, dy;
        std::vector<double> pads; // left, top, right, bottom
    };
    // A positive offset pads the right or bottom, a negative one the left or top by its absolute
    // value, and the opposite side gets 0. So -4, 5 needs 4 on the left and 5 at the bottom.
    const Case cases[] = {
        {3, -2, {0, 2, 3, 0}},
        {-4, 5, {4, 0, 0, 5}},
        {0, 0, {0, 0, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        const std::string name = "Shadowed" + std::to_string(n++);
        Run(twl_Script_typeset_font_bake_shadow, String("Source"), String(name.c_str()), Real(c.dx), Real(c.dy),
            String("c_blue"), Real(0.5), Real(3), Bool(false));
        EXPECT_EQ(Pads(name.c_str()), c.pads);
        EXPECT_EQ(Separation(name.c_str()), 3);
        // The uniform keeps the sign of the offset, unlike the pads, which are split by side and
        // never negative.
        EXPECT_EQ(Uniform(kShadowShader, "u_vShadowDelta", 2), (std::vector<float>{float(c.dx), float(c.dy)}));
        EXPECT_EQ(Uniform(kShadowShader, "u_vShadowColor", 4), (std::vector<float>{0, 0, 1, 0.5f}))
            << "only the channels are divided by 255";
        EXPECT_EQ(SpriteSize(name.c_str()), 2048) << "a shadow bake always takes the default size";
    }
}

TEST_F(FontBakeEffects, AnUnknownColourNameRaisesBeforeAnyShaderOrFont)
{
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"an outline",
         [] {
             Run(twl_Script_typeset_font_bake_outline_8dir_2px, String("Source"), String("Baked"), String("c_nothing"),
                 Bool(false), Real(64));
         }},
        {"a shadow",
         [] {
             Run(twl_Script_typeset_font_bake_shadow, String("Source"), String("Baked"), Real(1), Real(1),
                 String("c_nothing"), Real(1), Real(0), Bool(false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shader 0 serves as a marker. A bake that got as far as its shader calls would leave
        // another shader or none current, so finding 0 afterwards shows the colour was resolved
        // first.
        Run(f_shader_set, Real(0));
        EXPECT_EQ(ErrorOf(c.call), TypesetError("Colour \"c_nothing\" not recognised"));
        EXPECT_EQ(Run(f_shader_current).ToReal(), 0) << "no shader call was made";
        // The marker is cleared so that it does not stay current after the case.
        Run(f_shader_reset);
        EXPECT_FALSE(bool(Run(twl_Script_typeset_font_exists, String("Baked"))));
    }
}

TEST_F(FontBakeEffects, TheRemovedOutlineNamesItsReplacements)
{
    const std::string message = "This function has been deprecated\nPlease use typeset_font_bake_outline_4dir() or "
                                "typeset_font_bake_outline_8dir()";
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_font_bake_outline); }), TypesetError(message));
    // The same error must come with arguments as without, so the function raises whatever it is
    // given.
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_font_bake_outline, String("Source"), String("Baked")); }),
              TypesetError(message));
}

} // namespace
