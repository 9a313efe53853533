// The text element's MSDF effects: the three setters' stored values, and the MSDF text shader's
// uniforms as one call of the method writes them (the shared writes with their own handles and
// flags, the shadow, the border, the render target's size inside a surface and in the window).

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

TWL_FUNCTION(surface_create);
TWL_FUNCTION(surface_free);
TWL_FUNCTION(surface_set_target);
TWL_FUNCTION(surface_reset_target);

using ElementMsdf = ElementTest;
using Writes = std::vector<std::string>;

// Calls the method directly instead of drawing, so the recorded calls hold one run of it, from
// shader_set to shader_reset, with no other draw calls between.
void SetMsdfUniforms(const Value& element)
{
    ElementTest::Method(element, n___set_msdf_uniforms, Undefined(), Undefined());
}

// The writes after the shared ones: the shadow, border and size uniforms.
Writes OwnWrites(const Writes& calls)
{
    // The result keeps the order of the calls, which lets the tests pick a write by its index. The
    // space added to each name makes the match cover the whole uniform name, so a longer name with
    // the same beginning is not taken.
    Writes own;
    for (const std::string& call : calls)
        for (const char* name : {"u_vShadowOffsetAndSoftness", "u_vShadowColour", "u_vBorderColour",
                                 "u_fBorderThickness", "u_vOutputSize"})
            if (call.rfind(std::string(name) + " ", 0) == 0) own.push_back(call);
    return own;
}

TEST_F(ElementMsdf, TheSettersStoreTheirArgumentsAndTheShadowsSoftnessIsHeldAtZero)
{
    const Value element = Typeset("ab");
    // The softness is 1 both when it is left out and when it is undefined; -3 is raised to 0 and
    // 2.5 is kept. The other arguments stay the same, so a row differs in its softness alone.
    const struct {
        std::vector<Value> args;
        std::string softness;
    } shadows[] = {
        {{Real(0), Real(0.5), Real(2), Real(2)}, "number 1"},
        {{Real(0), Real(0.5), Real(2), Real(2), Real(-3)}, "number 0"},
        {{Real(0), Real(0.5), Real(2), Real(2), Undefined()}, "number 1"},
        {{Real(0), Real(0.5), Real(2), Real(2), Real(2.5)}, "number 2.50"},
    };
    for (const auto& [args, softness] : shadows) {
        SCOPED_TRACE(softness);
        // Four values are passed as a call of four arguments, not as five with an undefined last
        // one. The two forms are separate cases of the default.
        const Value result = args.size() == 4
                                 ? Method(element, n_msdf_shadow, args[0], args[1], args[2], args[3])
                                 : Method(element, n_msdf_shadow, args[0], args[1], args[2], args[3], args[4]);
        EXPECT_TRUE(result == element) << "it chains";
        EXPECT_EQ(KindAndText(Get(element, n___msdf_shadow_softness)), softness);
        EXPECT_TRUE(Get(element, n___msdf_shadow_alpha) == Real(0.5));
        EXPECT_TRUE(Get(element, n___msdf_shadow_xoffset) == Real(2));
        EXPECT_TRUE(Get(element, n___msdf_shadow_yoffset) == Real(2));
    }
    // Offsets left out are stored as undefined, replacing the 2 from the rows above. The setter
    // neither keeps the old values nor puts a default in.
    Method(element, n_msdf_shadow, Real(255), Real(1));
    EXPECT_TRUE(Get(element, n___msdf_shadow_xoffset).IsUndefined());
    EXPECT_TRUE(Get(element, n___msdf_shadow_yoffset).IsUndefined());
    EXPECT_TRUE(Get(element, n___msdf_shadow_colour) == Real(255));

    EXPECT_TRUE(Method(element, n_msdf_border, Real(16777215), Real(0)) == element);
    EXPECT_TRUE(Get(element, n___msdf_border_colour) == Real(16777215));
    EXPECT_TRUE(Get(element, n___msdf_border_thickness) == Real(0));
    // The thickness follows the same rule as the offsets: left out, it becomes undefined and does
    // not stay at 0.
    Method(element, n_msdf_border, Real(1));
    EXPECT_TRUE(Get(element, n___msdf_border_thickness).IsUndefined());

    EXPECT_TRUE(Get(element, n___msdf_feather_thickness) == Real(1)) << "the first value";
    EXPECT_TRUE(Method(element, n_msdf_feather, Real(2)) == element);
    EXPECT_TRUE(Get(element, n___msdf_feather_thickness) == Real(2));
    // The first value of 1 belongs to a new element and is not a default of the argument, so a
    // call without one stores undefined.
    Method(element, n_msdf_feather);
    EXPECT_TRUE(Get(element, n___msdf_feather_thickness).IsUndefined());
}

TEST_F(ElementMsdf, OneCallWritesTheSharedUniformsThenTheShadowBorderAndTargetSize)
{
    const Value element = Typeset("ab");
    Method(element, n_msdf_shadow, Real(255), Real(0.5), Real(2), Real(-3), Real(1.5));
    Method(element, n_msdf_border, Real(16777215), Real(0));
    // Clears what creating and setting up the element recorded, so that front() and back() below
    // belong to the one call.
    TakeCalls();
    SetMsdfUniforms(element);
    const Writes calls = TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "shader_set 6");
    EXPECT_EQ(calls.back(), "shader_reset");
    // The expected size is asked of the running window, so the test does not depend on a fixed
    // window size.
    const std::string window = "u_vOutputSize " + std::to_string(Run(f_window_get_width).ToInt32()) + " " +
                               std::to_string(Run(f_window_get_height).ToInt32());
    // The colour 255 has its low byte full, which is red, hence 1 0 0. The shadow's alpha travels
    // as the fourth component of its colour, while the border has a colour of three and a separate
    // thickness. A thickness of 0 is still written.
    EXPECT_EQ(OwnWrites(calls), (Writes{"u_vShadowOffsetAndSoftness 2 -3 1.5", "u_vShadowColour 1 0 0 0.5",
                                        "u_vBorderColour 1 1 1", "u_fBorderThickness 0", window}));
    // The shared writes, with the MSDF shader's own zero set once.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "u_vGradient 0 0 0 0"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "u_iTypewriterMethod 0"), calls.end());

    // With a surface as the target the output size must be the surface's. The width and height
    // differ, so a swapped pair would show.
    const Value surface = Run(f_surface_create, Real(256), Real(128));
    Run(f_surface_set_target, surface);
    SetMsdfUniforms(element);
    Run(f_surface_reset_target);
    Run(f_surface_free, surface);
    const Writes inSurface = OwnWrites(TakeCalls());
    ASSERT_EQ(inSurface.size(), 5u);
    EXPECT_EQ(inSurface.back(), "u_vOutputSize 256 128");
    EXPECT_EQ(inSurface.front(), "u_vShadowOffsetAndSoftness 2 -3 1.5") << "every call, whatever the values";

    // Colours of three unlike channels (red 0x33, green 0x66, blue 0xCC) show each in its place.
    Method(element, n_msdf_shadow, Real(0xCC6633), Real(0.25), Real(1), Real(1));
    Method(element, n_msdf_border, Real(0xCC6633), Real(2));
    TakeCalls();
    SetMsdfUniforms(element);
    const Writes coloured = OwnWrites(TakeCalls());
    // A fatal check, because the lines below index into the list and would read past its end if a
    // write were absent.
    ASSERT_EQ(coloured.size(), 5u);
    // Each channel is its byte divided by 255: 0x33 is 51 and gives 0.2, 0x66 is 102 and gives
    // 0.4, 0xCC is 204 and gives 0.8.
    EXPECT_EQ(coloured[1], "u_vShadowColour 0.2 0.4 0.8 0.25");
    EXPECT_EQ(coloured[2], "u_vBorderColour 0.2 0.4 0.8");
    EXPECT_EQ(coloured[3], "u_fBorderThickness 2");
}

TEST_F(ElementMsdf, TheMsdfShaderFollowsItsOwnFlags)
{
    const Value element = Typeset("ab");
    Draw(element);
    // Both shaders are brought up to date here, one by the draw and one by this call, so the
    // upload counted below can come from the wave setting alone.
    SetMsdfUniforms(element);
    TakeCalls();
    Run(twl_Script_typeset_anim_wave, Real(5), Real(50), Real(0.2));
    SetMsdfUniforms(element);
    Writes uploads;
    for (const std::string& write : TakeUniforms())
        if (write.rfind("u_aDataFields", 0) == 0) uploads.push_back(write);
    // The changed animation data goes up once. The call lowers the flag of the MSDF shader and has
    // to leave the standard one raised, or the next standard draw would go on with old data.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(bool(StateMember(n___msdf_anim_desync)));
    EXPECT_TRUE(bool(StateMember(n___standard_anim_desync))) << "the standard shader's flag is its own";

    // The effects' zeros are tracked for each shader: a skewed draw of the standard shader leaves
    // the MSDF shader's uniforms clear.
    Set(element, n___skew_x, Real(0.5));
    Draw(element);
    Set(element, n___skew_x, Real(0));
    TakeCalls();
    SetMsdfUniforms(element);
    // A result of 0 from rfind means that the write begins with the name, so the check is that no
    // skew uniform is written. Were the tracking shared, the skewed standard draw would cause a
    // needless reset here.
    for (const std::string& write : TakeUniforms()) EXPECT_NE(write.rfind("u_vSkew", 0), 0u) << write;
}

TEST_F(ElementMsdf, AShadowWithoutOffsetsStopsTheNextMsdfCall)
{
    const Value element = Typeset("ab");
    // The setter accepts the missing offsets and stores them as undefined. The error comes later,
    // when the uniform write needs a real number.
    Method(element, n_msdf_shadow, Real(0), Real(0.5));
    EXPECT_EQ(ErrorOf([&] { SetMsdfUniforms(element); }), "REAL argument incorrect type undefined");
}

} // namespace
