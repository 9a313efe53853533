// Outline and shadow baking (__typeset_font_bake_effects): four wrappers of the bake through a
// shader, each storing its effect's uniforms in a shader asset of its own and handing the bake
// the margins the effect spreads into; and the removed typeset_font_bake_outline.
//
// Each looks its shader up by name once (the game keeps them at 2, 3, 4 and 7). Every value a
// uniform takes is worked out before the shader is set, so a colour name the table lacks, or a
// value that is no number, raises before any shader state changes and before any font exists.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

inline const Value& kOutlineShader4Dir = "__typeset_shader_bake_outline_4dir"_s;
inline const Value& kOutlineShader8Dir = "__typeset_shader_bake_outline_8dir"_s;
inline const Value& kOutlineShader8Dir2Px = "__typeset_shader_bake_outline_8dir_2px"_s;
inline const Value& kShadowShader = "__typeset_shader_bake_shadow"_s;
inline const Value& kUniformOutlineColour = "u_vOutlineColor"_s;
inline const Value& kUniformShadowDelta = "u_vShadowDelta"_s;
inline const Value& kUniformShadowColour = "u_vShadowColor"_s;

// Every bake of this file leaves two empty pixels right of and below each glyph's box.
constexpr double kBorder = 2;

// The function's shader asset, looked up by name on its first call (line 2).
Value ShaderOf(Frame& frame, const Value& name, PTObjectBase* self, PTObjectBase* other)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__shader, Call(f_asset_get_index, self, other, name));
    }
    return Get(statics, n__shader);
}

// Lines 3 to 7: a colour name becomes its table entry's 24 bits; a number stays as it is.
Value ResolveColour(Frame& frame, const Value& colour, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(3);
    if (!Call(f_is_string, self, other, colour)) return colour;
    frame.Line(4);
    const Value found = Call(f_variable_struct_get, self, other, Call(twl_Script___typeset_config_colours, self, other),
                             colour);
    frame.Line(5);
    if (found.IsUndefined()) ReportError(self, other, kColour, colour, kNotRecognised);
    frame.Line(6);
    return found & Int64(0xFFFFFF);
}

// A colour's three channels, each 0 to 1.
struct Channels {
    Value red, green, blue;
};
Channels ChannelsOf(const Value& colour, PTObjectBase* self, PTObjectBase* other)
{
    const Value full = Real(255);
    return {Call(f_colour_get_red, self, other, colour) / full, Call(f_colour_get_green, self, other, colour) / full,
            Call(f_colour_get_blue, self, other, colour) / full};
}

// The handle of a uniform of the current shader.
Value CurrentUniform(const Value& name, PTObjectBase* self, PTObjectBase* other)
{
    return Call(f_shader_get_uniform, self, other, Call(f_shader_current, self, other), name);
}

// The three outline bakes: one or two pixels of margin on every side, as much added to each advance.
Value BakeOutline(Frame& frame, const Value& shaderName, double margin, PTObjectBase* self, PTObjectBase* other)
{
    const Value sourceFontName = frame.Arg(0);
    const Value newFontName = frame.Arg(1);
    const Value outlineColour = frame.Arg(2);
    const Value smooth = frame.Arg(3);
    const Value textureSize = frame.Arg(4);
    const Value shader = ShaderOf(frame, shaderName, self, other);
    const Value colour = ResolveColour(frame, outlineColour, self, other);
    frame.Line(8);
    const Channels channels = ChannelsOf(colour, self, other);
    frame.Line(9);
    Call(f_shader_set, self, other, shader);
    frame.Line(10);
    Call(f_shader_set_uniform_f, self, other, CurrentUniform(kUniformOutlineColour, self, other), channels.red,
         channels.green, channels.blue);
    frame.Line(11);
    Call(f_shader_reset, self, other);
    frame.Line(12);
    const Value pad = Real(margin);
    Call(twl_Script_typeset_font_bake_shader, self, other, sourceFontName, newFontName, shader, Real(kBorder), pad, pad,
         pad, pad, pad, smooth, textureSize);
    return Undefined();
}

} // namespace

//  1 function typeset_font_bake_outline_4dir(_source_font_name, _new_font_name, _outline_colour, _smooth, _texture_size) {
//  2     static _shader = asset_get_index("__typeset_shader_bake_outline_4dir");
//  3     if (is_string(_outline_colour)) {
//  4         var _found = variable_struct_get(__typeset_config_colours(), _outline_colour);
//  5         if (_found == undefined) __typeset_error("Colour \"", _outline_colour, "\" not recognised");
//  6         _outline_colour = _found & 0xFFFFFF;
//  7     }
//  8     var _red = colour_get_red(_outline_colour)/255; var _green = colour_get_green(_outline_colour)/255; var _blue = colour_get_blue(_outline_colour)/255;
//  9     shader_set(_shader);
// 10     shader_set_uniform_f(shader_get_uniform(shader_current(), "u_vOutlineColor"), _red, _green, _blue);
// 11     shader_reset();
// 12     typeset_font_bake_shader(_source_font_name, _new_font_name, _shader, 2, 1, 1, 1, 1, 1, _smooth, _texture_size);
// 13 }
TWL_SCRIPT(typeset_font_bake_outline_4dir)
{
    return BakeOutline(frame, kOutlineShader4Dir, 1, self, other);
}

//  1 function typeset_font_bake_outline_8dir(_source_font_name, _new_font_name, _outline_colour, _smooth, _texture_size) {
//  2     static _shader = asset_get_index("__typeset_shader_bake_outline_8dir");
//  3 ... 11 as typeset_font_bake_outline_4dir
// 12     typeset_font_bake_shader(_source_font_name, _new_font_name, _shader, 2, 1, 1, 1, 1, 1, _smooth, _texture_size);
// 13 }
TWL_SCRIPT(typeset_font_bake_outline_8dir)
{
    return BakeOutline(frame, kOutlineShader8Dir, 1, self, other);
}

//  1 function typeset_font_bake_outline_8dir_2px(_source_font_name, _new_font_name, _outline_colour, _smooth, _texture_size) {
//  2     static _shader = asset_get_index("__typeset_shader_bake_outline_8dir_2px");
//  3 ... 11 as typeset_font_bake_outline_4dir
// 12     typeset_font_bake_shader(_source_font_name, _new_font_name, _shader, 2, 2, 2, 2, 2, 2, _smooth, _texture_size);
// 13 }
TWL_SCRIPT(typeset_font_bake_outline_8dir_2px)
{
    return BakeOutline(frame, kOutlineShader8Dir2Px, 2, self, other);
}

//  1 function typeset_font_bake_shadow(_source_font_name, _new_font_name, _shadow_dx, _shadow_dy, _shadow_colour, _shadow_alpha, _separation, _smooth) {
//  2     static _shader = asset_get_index("__typeset_shader_bake_shadow");
//  3 ... 7 as typeset_font_bake_outline_4dir, with _shadow_colour
//  8     var _red = colour_get_red(_shadow_colour)/255; var _green = colour_get_green(_shadow_colour)/255; var _blue = colour_get_blue(_shadow_colour)/255;
//  9     var _dx = real(_shadow_dx); var _dy = real(_shadow_dy); var _alpha = real(_shadow_alpha);
// 10     shader_set(_shader);
// 11     shader_set_uniform_f(shader_get_uniform(shader_current(), "u_vShadowDelta"), _dx, _dy);
// 12     shader_set_uniform_f(shader_get_uniform(shader_current(), "u_vShadowColor"), _red, _green, _blue, _alpha);
// 13     shader_reset();
// 14     typeset_font_bake_shader(_source_font_name, _new_font_name, _shader, 2, max(0, -_dx), max(0, -_dy), max(0, _dx), max(0, _dy), _separation, _smooth, undefined);
// 15 }
TWL_SCRIPT(typeset_font_bake_shadow)
{
    const Value sourceFontName = frame.Arg(0);
    const Value newFontName = frame.Arg(1);
    const Value shadowDx = frame.Arg(2);
    const Value shadowDy = frame.Arg(3);
    const Value shadowColour = frame.Arg(4);
    const Value shadowAlpha = frame.Arg(5);
    const Value separation = frame.Arg(6);
    const Value smooth = frame.Arg(7);
    const Value shader = ShaderOf(frame, kShadowShader, self, other);
    const Value colour = ResolveColour(frame, shadowColour, self, other);
    frame.Line(8);
    const Channels channels = ChannelsOf(colour, self, other);
    frame.Line(9);
    const Value dx = Real(shadowDx.ToReal());
    const Value dy = Real(shadowDy.ToReal());
    const Value alpha = Real(shadowAlpha.ToReal());
    frame.Line(10);
    Call(f_shader_set, self, other, shader);
    frame.Line(11);
    Call(f_shader_set_uniform_f, self, other, CurrentUniform(kUniformShadowDelta, self, other), dx, dy);
    frame.Line(12);
    Call(f_shader_set_uniform_f, self, other, CurrentUniform(kUniformShadowColour, self, other), channels.red,
         channels.green, channels.blue, alpha);
    frame.Line(13);
    Call(f_shader_reset, self, other);
    frame.Line(14);
    const Value zero = Real(0);
    Call(twl_Script_typeset_font_bake_shader, self, other, sourceFontName, newFontName, shader, Real(kBorder),
         Call(f_max, self, other, zero, zero - dx), Call(f_max, self, other, zero, zero - dy),
         Call(f_max, self, other, zero, dx), Call(f_max, self, other, zero, dy), separation, smooth, Undefined());
    return Undefined();
}

// 1 function typeset_font_bake_outline() {
// 2     __typeset_error("This function has been deprecated\nPlease use typeset_font_bake_outline_4dir() or typeset_font_bake_outline_8dir()");
// 3 }
TWL_SCRIPT(typeset_font_bake_outline)
{
    frame.Line(2);
    ReportError(self, other, kBakeOutlineRemoved);
    return Undefined();
}

// 1 (the file's five functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_font_bake_effects)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_font_bake_outline_4dir, twl_Script_typeset_font_bake_outline_4dir},
                       {n_typeset_font_bake_outline_8dir, twl_Script_typeset_font_bake_outline_8dir},
                       {n_typeset_font_bake_outline_8dir_2px, twl_Script_typeset_font_bake_outline_8dir_2px},
                       {n_typeset_font_bake_shadow, twl_Script_typeset_font_bake_shadow},
                       {n_typeset_font_bake_outline, twl_Script_typeset_font_bake_outline}});
    return Undefined();
}
