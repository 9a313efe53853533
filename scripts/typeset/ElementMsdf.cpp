// The text element's MSDF effects: the shadow, border and feather setters, and the uniforms of the
// MSDF text shader (shader asset 6): those it shares with the standard text shader, written with
// its own handles and its own clearing and animation flags, then the shadow, the border and the
// size of the render target on every call. The feather and the second pass's switch go to the
// model's submit from draw (ElementDraw.cpp).

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

const TextShaderUniforms kMsdf = {
    kMsdfTextShader,
    {&n__msdf_u_fTime, &n__msdf_u_vColourBlend, &n__msdf_u_fBlinkState, &n__msdf_u_vGradient, &n__msdf_u_vSkew,
     &n__msdf_u_vFlash, &n__msdf_u_vRegionActive, &n__msdf_u_vRegionColour, &n__msdf_u_aDataFields, &n__msdf_u_aBezier,
     &n__msdf_u_iTypewriterMethod, &n__msdf_u_iTypewriterCharMax, &n__msdf_u_fTypewriterWindowArray,
     &n__msdf_u_fTypewriterSmoothness, &n__msdf_u_vTypewriterStartPos, &n__msdf_u_vTypewriterStartScale,
     &n__msdf_u_fTypewriterStartRotation, &n__msdf_u_fTypewriterAlphaDuration},
    &n___msdf_anim_desync,
    &n___msdf_anim_desync_to_default,
    &n___msdf_anim_default,
    &n___set_msdf_shader_uniforms,
};

// The five handles only the MSDF text shader has, after the eighteen.
struct OwnHandle {
    const Name& name;
    const Value& uniform;
};
constinit const OwnHandle kOwnHandles[] = {
    {n__msdf_u_vShadowOffsetAndSoftness, kUniformMsdfShadowOffsetAndSoftness},
    {n__msdf_u_vShadowColour, kUniformMsdfShadowColour},
    {n__msdf_u_vBorderColour, kUniformMsdfBorderColour},
    {n__msdf_u_fBorderThickness, kUniformMsdfBorderThickness},
    {n__msdf_u_vOutputSize, kUniformMsdfOutputSize},
};

} // namespace

//  1 static __set_msdf_uniforms = function(_typist, _function_scope) {
//  2     static _msdf_u_fTime = shader_get_uniform(__shd_typeset_msdf, "u_fTime"); (the other 17 shared handles)
//  2         (then _msdf_u_vShadowOffsetAndSoftness, _msdf_u_vShadowColour, _msdf_u_vBorderColour,
//             _msdf_u_fBorderThickness and _msdf_u_vOutputSize)
//  3     static _typeset_state = __typeset_get_state(); static _anim_properties_array = __typeset_get_anim_properties();
//  4     static _shader_uniforms_dirty = true; static _shader_set_to_use_bezier = false; static _null_array = array_create(6, 0);
//  5     shader_set(__shd_typeset_msdf);
//     (lines 6 to 28 as __set_standard_uniforms', with the _msdf_ handles, the state's
//      __msdf_anim_desync, __msdf_anim_desync_to_default and __msdf_anim_default, and the typist's
//      __set_msdf_shader_uniforms)
// 29     shader_set_uniform_f(_msdf_u_vShadowOffsetAndSoftness, __msdf_shadow_xoffset, __msdf_shadow_yoffset, __msdf_shadow_softness);
// 30     shader_set_uniform_f(_msdf_u_vShadowColour, colour_get_red(__msdf_shadow_colour)/255, colour_get_green(__msdf_shadow_colour)/255, colour_get_blue(__msdf_shadow_colour)/255, __msdf_shadow_alpha);
// 31     shader_set_uniform_f(_msdf_u_vBorderColour, colour_get_red(__msdf_border_colour)/255, colour_get_green(__msdf_border_colour)/255, colour_get_blue(__msdf_border_colour)/255);
// 32     shader_set_uniform_f(_msdf_u_fBorderThickness, __msdf_border_thickness);
// 33     var _surface = surface_get_target();
// 34     if (_surface >= 0) shader_set_uniform_f(_msdf_u_vOutputSize, surface_get_width(_surface), surface_get_height(_surface));
// 35     else shader_set_uniform_f(_msdf_u_vOutputSize, window_get_width(), window_get_height());
// 36     shader_reset();
// 37 };
TWL_SCRIPT(__typeset_class_element___set_msdf_uniforms)
{
    if (frame.FirstRun()) {
        TextShaderUniforms_LookUp(frame, self, other, kMsdf);
        const Value statics = frame.Statics();
        frame.Line(2);
        for (const OwnHandle& handle : kOwnHandles)
            Set(statics, handle.name, Call(f_shader_get_uniform, self, other, Real(kMsdfTextShader), handle.uniform));
    }
    TextShaderUniforms_Write(frame, self, other, kMsdf, frame.Arg(0), frame.Arg(1));
    const Value statics = frame.Statics();
    frame.Line(29);
    SetUniformF(self, other, Get(statics, n__msdf_u_vShadowOffsetAndSoftness), Get(self, n___msdf_shadow_xoffset),
                Get(self, n___msdf_shadow_yoffset), Get(self, n___msdf_shadow_softness));
    frame.Line(30);
    SetColourUniform(self, other, Get(statics, n__msdf_u_vShadowColour), Get(self, n___msdf_shadow_colour),
                     Get(self, n___msdf_shadow_alpha));
    frame.Line(31);
    const Value border = Real(Get(self, n___msdf_border_colour).ToInt64());
    const Value scale = Real(255);
    SetUniformF(self, other, Get(statics, n__msdf_u_vBorderColour), Call(f_colour_get_red, self, other, border) / scale,
                Call(f_colour_get_green, self, other, border) / scale,
                Call(f_colour_get_blue, self, other, border) / scale);
    frame.Line(32);
    SetUniformF(self, other, Get(statics, n__msdf_u_fBorderThickness), Get(self, n___msdf_border_thickness));
    frame.Line(33);
    const Value surface = Call(f_surface_get_target, self, other);
    const Value outputSize = Get(statics, n__msdf_u_vOutputSize);
    if (surface >= Real(0)) {
        frame.Line(34);
        SetUniformF(self, other, outputSize, Call(f_surface_get_width, self, other, surface),
                    Call(f_surface_get_height, self, other, surface));
    } else {
        frame.Line(35);
        SetUniformF(self, other, outputSize, Call(f_window_get_width, self, other),
                    Call(f_window_get_height, self, other));
    }
    frame.Line(36);
    ShaderReset_Fast();
    return Undefined();
}

// 1 static msdf_shadow = function(_colour, _alpha, _x_offset, _y_offset, _softness = 1) {
// 2     if (_softness == undefined) _softness = 1;
// 3     __msdf_shadow_colour = _colour; __msdf_shadow_alpha = _alpha;
// 4     __msdf_shadow_xoffset = _x_offset; __msdf_shadow_yoffset = _y_offset;
// 5     __msdf_shadow_softness = max(0, _softness);
// 6     return self;
// 7 };
TWL_SCRIPT(__typeset_class_element_msdf_shadow)
{
    frame.Line(2);
    Value softness = frame.Arg(4);
    if (softness.IsUndefined()) softness = Real(1);
    frame.Line(3);
    Set(self, n___msdf_shadow_colour, frame.Arg(0));
    Set(self, n___msdf_shadow_alpha, frame.Arg(1));
    frame.Line(4);
    Set(self, n___msdf_shadow_xoffset, frame.Arg(2));
    Set(self, n___msdf_shadow_yoffset, frame.Arg(3));
    frame.Line(5);
    Set(self, n___msdf_shadow_softness, Call(f_max, self, other, Real(0), softness));
    frame.Line(6);
    return Object(self);
}

// 1 static msdf_border = function(_colour, _thickness) {
// 2     __msdf_border_colour = _colour; __msdf_border_thickness = _thickness;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_element_msdf_border)
{
    frame.Line(2);
    Set(self, n___msdf_border_colour, frame.Arg(0));
    Set(self, n___msdf_border_thickness, frame.Arg(1));
    frame.Line(3);
    return Object(self);
}

// 1 static msdf_feather = function(_thickness) {
// 2     __msdf_feather_thickness = _thickness;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_element_msdf_feather)
{
    frame.Line(2);
    Set(self, n___msdf_feather_thickness, frame.Arg(0));
    frame.Line(3);
    return Object(self);
}
