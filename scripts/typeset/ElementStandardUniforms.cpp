// The text element's uniforms of the standard text shader (shader asset 1): the clock, the blend
// and the blink every draw; the five effect uniforms while an effect is in use and zeros once
// after; the animation parameters after the library changed them; the curve while one is in use
// and zeros once after; then the reveal, by a typist, the legacy reveal or none. Handles are looked
// up once for the run; what needs clearing is tracked for the shader, not for the element, since
// every element draws with the same uniforms. Uniforms of numbers are written through the kit's
// direct entries: the built-ins' calls were a fifth of a cached draw. The MSDF text shader's
// method (ElementMsdf.cpp) shares these writes, with its own handles and flags.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

void typeset::SetColourUniform(PTObjectBase* self, PTObjectBase* other, const Value& handle, const Value& colour,
                               const Value& fourth)
{
    const int64_t packed = colour.ToInt64();
    // A colour of 24 bits or so, as every element keeps, is split here: the three built-in calls
    // cost more than the rest of the write. Anything else goes through them, as it always did.
    if (packed >= 0 && packed <= INT32_MAX) {
        const auto channel = [&](int shift) { return Real(double((packed >> shift) & 255) / 255); };
        return SetUniformF(self, other, handle, channel(0), channel(8), channel(16), fourth);
    }
    const Value c = Real(double(packed));
    const Value scale = Real(255);
    SetUniformF(self, other, handle, Call(f_colour_get_red, self, other, c) / scale,
                Call(f_colour_get_green, self, other, c) / scale, Call(f_colour_get_blue, self, other, c) / scale,
                fourth);
}

namespace {

// The uniforms of the 18 handles, in the order they are looked up. Set before any code runs: a
// table filled while the files' globals start could meet the names' references still unset.
constinit const twl::Value* const kUniformNames[] = {
    &kUniformTime,
    &kUniformColourBlend,
    &kUniformBlinkState,
    &kUniformGradient,
    &kUniformSkew,
    &kUniformFlash,
    &kUniformRegionActive,
    &kUniformRegionColour,
    &kUniformDataFields,
    &kUniformBezier,
    &kUniformTypewriterMethod,
    &kUniformTypewriterCharMax,
    &kUniformTypewriterWindowArray,
    &kUniformTypewriterSmoothness,
    &kUniformTypewriterStartPos,
    &kUniformTypewriterStartScale,
    &kUniformTypewriterStartRotation,
    &kUniformTypewriterAlphaDuration,
};
static_assert(std::size(kUniformNames) == 18);
enum HandleIndex {
    kTime,
    kColourBlend,
    kBlinkState,
    kGradient,
    kSkew,
    kFlash,
    kRegionActive,
    kRegionColour,
    kDataFields,
    kBezier,
    kTypewriterMethod,
    kTypewriterCharMax,
    kTypewriterWindowArray,
    kTypewriterSmoothness,
    kTypewriterStartPos,
    kTypewriterStartScale,
    kTypewriterStartRotation,
    kTypewriterAlphaDuration,
};

const TextShaderUniforms kStandard = {
    kStandardTextShader,
    {&n__u_fTime, &n__u_vColourBlend, &n__u_fBlinkState, &n__u_vGradient, &n__u_vSkew, &n__u_vFlash,
     &n__u_vRegionActive, &n__u_vRegionColour, &n__u_aDataFields, &n__u_aBezier, &n__u_iTypewriterMethod,
     &n__u_iTypewriterCharMax, &n__u_fTypewriterWindowArray, &n__u_fTypewriterSmoothness, &n__u_vTypewriterStartPos,
     &n__u_vTypewriterStartScale, &n__u_fTypewriterStartRotation, &n__u_fTypewriterAlphaDuration},
    &n___standard_anim_desync,
    &n___standard_anim_desync_to_default,
    &n___standard_anim_default,
    &n___set_shader_uniforms,
};

} // namespace

// Lines 2 to 4 of either method.
void typeset::TextShaderUniforms_LookUp(Frame& frame, PTObjectBase* self, PTObjectBase* other,
                                        const TextShaderUniforms& shader)
{
    const Value statics = frame.Statics();
    frame.Line(2);
    TextShader_Require(self, other, shader.shader);
    for (size_t i = 0; i < std::size(kUniformNames); ++i)
        Set(statics, *shader.handles[i],
            Call(f_shader_get_uniform, self, other, Real(shader.shader), *kUniformNames[i]));
    frame.Line(3);
    Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
    Set(statics, n__anim_properties_array, Call(twl_Script___typeset_get_anim_properties, self, other));
    frame.Line(4);
    Set(statics, n__shader_uniforms_dirty, Bool(true));
    Set(statics, n__shader_set_to_use_bezier, Bool(false));
    Set(statics, n__null_array, Call(f_array_create, self, other, Real(6), Real(0)));
}

// Lines 5 to 28 of either method.
void typeset::TextShaderUniforms_Write(Frame& frame, PTObjectBase* self, PTObjectBase* other,
                                       const TextShaderUniforms& shader, const Value& typist, const Value& scope)
{
    const Value statics = frame.Statics();
    const auto handle = [&](HandleIndex index) { return Get(statics, *shader.handles[index]); };
    const auto uniformF = [&](HandleIndex index, const auto&... values) {
        SetUniformF(self, other, handle(index), values...);
    };
    const Value zero = Real(0);
    frame.Line(5);
    ShaderSet_Fast(shader.shader);
    frame.Line(6);
    uniformF(kTime, Get(self, n___animation_time));
    frame.Line(7);
    SetColourUniform(self, other, handle(kColourBlend), Get(self, n___blend_colour), Get(self, n___blend_alpha));
    frame.Line(8);
    uniformF(kBlinkState, Real(bool(Get(self, n___animation_blink_state)) ? 1 : 0));
    frame.Line(9);
    const Value gradientAlpha = Get(self, n___gradient_alpha), skewX = Get(self, n___skew_x);
    const Value skewY = Get(self, n___skew_y), flashAlpha = Get(self, n___flash_alpha);
    const Value regionBlend = Get(self, n___region_blend);
    if (gradientAlpha != zero || skewX != zero || skewY != zero || flashAlpha != zero || regionBlend != zero) {
        frame.Line(10);
        Set(statics, n__shader_uniforms_dirty, Bool(true));
        frame.Line(11);
        SetColourUniform(self, other, handle(kGradient), Get(self, n___gradient_colour), gradientAlpha);
        uniformF(kSkew, skewX, skewY);
        SetColourUniform(self, other, handle(kFlash), Get(self, n___flash_colour), flashAlpha);
        uniformF(kRegionActive, Get(self, n___region_glyph_start), Get(self, n___region_glyph_end));
        SetColourUniform(self, other, handle(kRegionColour), Get(self, n___region_colour), regionBlend);
    } else if (Get(statics, n__shader_uniforms_dirty)) {
        frame.Line(13);
        Set(statics, n__shader_uniforms_dirty, Bool(false));
        frame.Line(14);
        uniformF(kGradient, zero, zero, zero, zero);
        uniformF(kSkew, zero, zero);
        uniformF(kFlash, zero, zero, zero, zero);
        uniformF(kRegionActive, zero, zero);
        uniformF(kRegionColour, zero, zero, zero, zero);
    }
    frame.Line(16);
    const Value state = Get(statics, n__typeset_state);
    if (Get(state, *shader.desync)) {
        frame.Line(17);
        Set(state, *shader.desync, Bool(false));
        Set(state, *shader.animDefault, Get(state, *shader.desyncToDefault));
        frame.Line(18);
        Call(f_shader_set_uniform_f_array, self, other, handle(kDataFields), Get(statics, n__anim_properties_array));
    }
    frame.Line(20);
    if (Get(self, n___bezier_using)) {
        Set(statics, n__shader_set_to_use_bezier, Bool(true));
        Call(f_shader_set_uniform_f_array, self, other, handle(kBezier), Get(self, n___bezier_array));
    } else if (Get(statics, n__shader_set_to_use_bezier)) {
        frame.Line(21);
        Set(statics, n__shader_set_to_use_bezier, Bool(false));
        Call(f_shader_set_uniform_f_array, self, other, handle(kBezier), Get(statics, n__null_array));
    }
    frame.Line(22);
    if (typist != Undefined()) {
        CallMember(typist, n___tick, self, Object(self), scope);
        CallMember(typist, *shader.typistUniforms, self);
    } else if (Get(self, n___tw_reveal) != Undefined()) {
        const Value one = Real(1);
        frame.Line(24);
        Call(f_shader_set_uniform_i, self, other, handle(kTypewriterMethod), one);
        Call(f_shader_set_uniform_i, self, other, handle(kTypewriterCharMax), zero);
        frame.Line(25);
        uniformF(kTypewriterSmoothness, zero);
        uniformF(kTypewriterStartPos, zero, zero);
        frame.Line(26);
        uniformF(kTypewriterStartScale, one, one);
        uniformF(kTypewriterStartRotation, zero);
        frame.Line(27);
        uniformF(kTypewriterAlphaDuration, one);
        Call(f_shader_set_uniform_f_array, self, other, handle(kTypewriterWindowArray),
             Get(self, n___tw_reveal_window_array));
    } else {
        frame.Line(28);
        SetUniformI(self, other, handle(kTypewriterMethod), zero);
    }
}

//  1 static __set_standard_uniforms = function(_typist, _function_scope) {
//  2     static _u_fTime = shader_get_uniform(__shd_typeset, "u_fTime"); (the other 17 handles)
//  3     static _typeset_state = __typeset_get_state(); static _anim_properties_array = __typeset_get_anim_properties();
//  4     static _shader_uniforms_dirty = true; static _shader_set_to_use_bezier = false; static _null_array = array_create(6, 0);
//  5     shader_set(__shd_typeset);
//  6     shader_set_uniform_f(_u_fTime, __animation_time);
//  7     shader_set_uniform_f(_u_vColourBlend, colour_get_red(__blend_colour)/255, colour_get_green(__blend_colour)/255, colour_get_blue(__blend_colour)/255, __blend_alpha);
//  8     shader_set_uniform_f(_u_fBlinkState, __animation_blink_state);
//  9     if ((__gradient_alpha != 0) || (__skew_x != 0) || (__skew_y != 0) || (__flash_alpha != 0) || (__region_blend != 0)) {
// 10         _shader_uniforms_dirty = true;
// 11         (u_vGradient, u_vSkew, u_vFlash, u_vRegionActive, u_vRegionColour from the element)
// 12     } else if (_shader_uniforms_dirty) {
// 13         _shader_uniforms_dirty = false;
// 14         (the five uniforms as zeros)
// 15     }
// 16     if (_typeset_state.__standard_anim_desync) {
// 17         _typeset_state.__standard_anim_desync = false; _typeset_state.__standard_anim_default = _typeset_state.__standard_anim_desync_to_default;
// 18         shader_set_uniform_f_array(_u_aDataFields, _anim_properties_array);
// 19     }
// 20     if (__bezier_using) { _shader_set_to_use_bezier = true; shader_set_uniform_f_array(_u_aBezier, __bezier_array); }
// 21     else if (_shader_set_to_use_bezier) { _shader_set_to_use_bezier = false; shader_set_uniform_f_array(_u_aBezier, _null_array); }
// 22     if (_typist != undefined) { with (_typist) { __tick(other, _function_scope); __set_shader_uniforms(); } }
// 23     else if (__tw_reveal != undefined) {
// 24         shader_set_uniform_i(_u_iTypewriterMethod, 1); shader_set_uniform_i(_u_iTypewriterCharMax, 0);
// 25         shader_set_uniform_f(_u_fTypewriterSmoothness, 0); shader_set_uniform_f(_u_vTypewriterStartPos, 0, 0);
// 26         shader_set_uniform_f(_u_vTypewriterStartScale, 1, 1); shader_set_uniform_f(_u_fTypewriterStartRotation, 0);
// 27         shader_set_uniform_f(_u_fTypewriterAlphaDuration, 1); shader_set_uniform_f_array(_u_fTypewriterWindowArray, __tw_reveal_window_array);
// 28     } else shader_set_uniform_i(_u_iTypewriterMethod, 0);
// 29     shader_reset();
// 30 };
TWL_SCRIPT(__typeset_class_element___set_standard_uniforms)
{
    if (frame.FirstRun()) TextShaderUniforms_LookUp(frame, self, other, kStandard);
    TextShaderUniforms_Write(frame, self, other, kStandard, frame.Arg(0), frame.Arg(1));
    frame.Line(29);
    ShaderReset_Fast();
    return Undefined();
}
