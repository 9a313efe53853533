#pragma once
// What the text element's files share: the element's members and methods, the null element's
// message, the uniform names of the standard text shader, the element cache and model cache names
// and the helpers its families repeat.
//
// Invariants:
// - Every element is made by __typeset_class_element and registered in the element cache under
//   its __cache_name at once; flush takes it out and sets __flushed; typeset never hands out a
//   flushed element.
// - Cache names are built from escaped parts: ':', ',' and '\' inside a string stand behind '\',
//   numbers stand in their shortest exact form, so two different settings never share a name. The
//   element's name is built when its text or unique id changes, the model's when a layout setting
//   changed (__model_cache_name_dirty).
// - __page stays within 0 to the page count less 1 of the model __get_model hands out (0 for a
//   model without pages).
// - __matrix is rebuilt whenever the draw position, the model, its fit scale or a transform
//   setting differs from what it was built with.
// - __matrix_inverse is undefined, or the inverse of __matrix times __matrix_inverse_world (the
//   world matrix it was made under), or false when that product has no inverse.

#include "typeset/ModelInternal.h"

namespace typeset {

// The element's members, in the order its constructor sets them (those the layout reads are the
// layout's names).
TWL_NAME(__unique_id);
TWL_NAME(__model_cache_name_dirty);
TWL_NAME(__model_cache_name);
TWL_NAME(__model);
TWL_NAME(__blend_colour);
TWL_NAME(__blend_alpha);
TWL_NAME(__skew_x);
TWL_NAME(__skew_y);
TWL_NAME(__gradient_colour);
TWL_NAME(__gradient_alpha);
TWL_NAME(__flash_colour);
TWL_NAME(__flash_alpha);
TWL_NAME(__origin_x);
TWL_NAME(__origin_y);
TWL_NAME(__xscale);
TWL_NAME(__yscale);
TWL_NAME(__angle);
TWL_NAME(__matrix_dirty);
TWL_NAME(__matrix);
TWL_NAME(__matrix_inverse);
TWL_NAME(__matrix_x);
TWL_NAME(__matrix_y);
TWL_NAME(__scale_to_box_dirty);
TWL_NAME(__scale_to_box_max_width);
TWL_NAME(__scale_to_box_max_height);
TWL_NAME(__scale_to_box_scale);
TWL_NAME(__page);
TWL_NAME(__template);
TWL_NAME(__bezier_using);
TWL_NAME(__tw_reveal);
TWL_NAME(__tw_reveal_window_array);
TWL_NAME(__animation_time);
TWL_NAME(__animation_speed);
TWL_NAME(__animation_blink_state);
TWL_NAME(__msdf_shadow_colour);
TWL_NAME(__msdf_shadow_alpha);
TWL_NAME(__msdf_shadow_xoffset);
TWL_NAME(__msdf_shadow_yoffset);
TWL_NAME(__msdf_shadow_softness);
TWL_NAME(__msdf_border_colour);
TWL_NAME(__msdf_border_thickness);
TWL_NAME(__msdf_feather_thickness);
TWL_NAME(__z);
TWL_NAME(__region_active);
TWL_NAME(__region_glyph_start);
TWL_NAME(__region_glyph_end);
TWL_NAME(__region_colour);
TWL_NAME(__region_blend);
TWL_NAME(__bbox_dirty);
TWL_NAME(__bbox_matrix);
TWL_NAME(__bbox_raw_width);
TWL_NAME(__bbox_raw_height);
TWL_NAME(__bbox_aabb_left);
TWL_NAME(__bbox_aabb_top);
TWL_NAME(__bbox_aabb_right);
TWL_NAME(__bbox_aabb_bottom);
TWL_NAME(__bbox_aabb_width);
TWL_NAME(__bbox_aabb_height);
TWL_NAME(__bbox_obb_x0);
TWL_NAME(__bbox_obb_y0);
TWL_NAME(__bbox_obb_x1);
TWL_NAME(__bbox_obb_y1);
TWL_NAME(__bbox_obb_x2);
TWL_NAME(__bbox_obb_y2);
TWL_NAME(__bbox_obb_x3);
TWL_NAME(__bbox_obb_y3);
// What the element matrix was last built with besides the draw position: the model and its fit
// scale (a new model, or one fitted at another scale, needs another matrix).
TWL_NAME(__matrix_model);
TWL_NAME(__matrix_fit_scale);
// The model cache's emptying count (__mcache_emptied) when __model was found: while it is current
// and the model is not flushed, the model cache still holds that model under the element's name.
TWL_NAME(__model_emptied);
// The world matrix __matrix_inverse was made under: region_detect makes the inverse again under
// another.
TWL_NAME(__matrix_inverse_world);

// The element's methods, in the order its constructor binds them; the null element mirrors them.
TWL_NAME(draw);
TWL_NAME(starting_format);
TWL_NAME(align);
TWL_NAME(blend);
TWL_NAME(gradient);
TWL_NAME(fog);
TWL_NAME(flash);
TWL_NAME(origin);
TWL_NAME(transform);
TWL_NAME(skew);
TWL_NAME(scale_to_box);
TWL_NAME(wrap);
TWL_NAME(fit_to_box);
TWL_NAME(line_height);
TWL_NAME(line_spacing);
TWL_NAME(padding);
TWL_NAME(bezier);
TWL_NAME(right_to_left);
TWL_NAME(region_detect);
TWL_NAME(region_set_active);
TWL_NAME(region_get_active);
TWL_NAME(__update_bbox_matrix);
TWL_NAME(get_left);
TWL_NAME(get_top);
TWL_NAME(get_right);
TWL_NAME(get_bottom);
TWL_NAME(get_width);
TWL_NAME(get_height);
TWL_NAME(get_bbox);
TWL_NAME(get_bbox_revealed);
TWL_NAME(page);
TWL_NAME(get_page);
TWL_NAME(get_pages);
TWL_NAME(get_page_count);
TWL_NAME(on_last_page);
TWL_NAME(get_wrapped);
TWL_NAME(get_text);
TWL_NAME(get_glyph_data);
TWL_NAME(get_glyph_count);
TWL_NAME(get_line_count);
TWL_NAME(reveal);
TWL_NAME(get_reveal);
TWL_NAME(animation_tick_speed);
TWL_NAME(animation_speed);
TWL_NAME(get_animation_speed);
TWL_NAME(is_animated);
TWL_NAME(animation_sync);
TWL_NAME(animation_wave);
TWL_NAME(animation_shake);
TWL_NAME(animation_rainbow);
TWL_NAME(animation_wobble);
TWL_NAME(animation_pulse);
TWL_NAME(animation_wheel);
TWL_NAME(animation_cycle);
TWL_NAME(animation_jitter);
TWL_NAME(animation_blink);
TWL_NAME(msdf_shadow);
TWL_NAME(msdf_border);
TWL_NAME(msdf_feather);
TWL_NAME(build);
TWL_NAME(flush);
TWL_NAME(get_events);
TWL_NAME(template);
TWL_NAME(ignore_command_tags);
TWL_NAME(z);
TWL_NAME(get_z);
TWL_NAME(overwrite);
TWL_NAME(debug_draw_bbox);
TWL_NAME(__get_model);
TWL_NAME(__set_standard_uniforms);
TWL_NAME(__set_msdf_uniforms);
TWL_NAME(__update_scale_to_box_scale);
TWL_NAME(__update_matrix);
TWL_NAME(typewriter_off);
TWL_NAME(typewriter_reset);
TWL_NAME(typewriter_in);
TWL_NAME(typewriter_out);
TWL_NAME(typewriter_skip);
TWL_NAME(typewriter_sound);
TWL_NAME(typewriter_sound_per_char);
TWL_NAME(typewriter_function);
TWL_NAME(typewriter_pause);
TWL_NAME(typewriter_unpause);
TWL_NAME(typewriter_ease);
TWL_NAME(get_typewriter_state);
TWL_NAME(get_typewriter_paused);
TWL_NAME(get_typewriter_pos);
// The null element's reporter.
TWL_NAME(__error);
// The typist's members and methods the element reads and calls.
TWL_NAME(__window_array);
TWL_NAME(__window_index);
TWL_NAME(__tick);
TWL_NAME(__set_shader_uniforms);

// TypesetBBox's members, in the order get_bbox sets them (x, y, left ... bottom are shared).
TWL_NAME(width);
TWL_NAME(height);
TWL_NAME(x0);
TWL_NAME(y0);
TWL_NAME(x1);
TWL_NAME(y1);
TWL_NAME(x2);
TWL_NAME(y2);
TWL_NAME(x3);
TWL_NAME(y3);

// Statics of the element's functions, by the names the scripts declare them under.
TWL_NAME(_null);
TWL_NAME(_u_fTime);
TWL_NAME(_u_vColourBlend);
TWL_NAME(_u_fBlinkState);
TWL_NAME(_u_vGradient);
TWL_NAME(_u_vSkew);
TWL_NAME(_u_vFlash);
TWL_NAME(_u_vRegionActive);
TWL_NAME(_u_vRegionColour);
TWL_NAME(_u_aDataFields);
TWL_NAME(_u_aBezier);
TWL_NAME(_u_iTypewriterMethod);
TWL_NAME(_u_iTypewriterCharMax);
TWL_NAME(_u_fTypewriterWindowArray);
TWL_NAME(_u_fTypewriterSmoothness);
TWL_NAME(_u_vTypewriterStartPos);
TWL_NAME(_u_vTypewriterStartScale);
TWL_NAME(_u_fTypewriterStartRotation);
TWL_NAME(_u_fTypewriterAlphaDuration);
TWL_NAME(_anim_properties_array);
TWL_NAME(_shader_uniforms_dirty);
TWL_NAME(_shader_set_to_use_bezier);
TWL_NAME(_null_array);
// __set_msdf_uniforms' own handles (its eight reveal handles are the typist's names).
TWL_NAME(_msdf_u_fTime);
TWL_NAME(_msdf_u_vColourBlend);
TWL_NAME(_msdf_u_fBlinkState);
TWL_NAME(_msdf_u_vGradient);
TWL_NAME(_msdf_u_vSkew);
TWL_NAME(_msdf_u_vFlash);
TWL_NAME(_msdf_u_vRegionActive);
TWL_NAME(_msdf_u_vRegionColour);
TWL_NAME(_msdf_u_aDataFields);
TWL_NAME(_msdf_u_aBezier);
TWL_NAME(_msdf_u_vShadowOffsetAndSoftness);
TWL_NAME(_msdf_u_vShadowColour);
TWL_NAME(_msdf_u_vBorderColour);
TWL_NAME(_msdf_u_fBorderThickness);
TWL_NAME(_msdf_u_vOutputSize);

// The element's globals, in the order their files bind them.
TWL_NAME(typeset);
TWL_NAME(__typeset_class_element);
TWL_NAME(__typeset_class_null_element);
TWL_NAME(draw_text_typeset);
TWL_NAME(string_width_typeset);
TWL_NAME(string_height_typeset);
TWL_NAME(draw_text_typeset_ext);
TWL_NAME(string_width_typeset_ext);
TWL_NAME(string_height_typeset_ext);
TWL_NAME(typeset_is_text_element);

// The MSDF uniforms' render-target size.
TWL_FUNCTION(surface_get_target);
TWL_FUNCTION(window_get_width);
TWL_FUNCTION(window_get_height);

// Built-in variables the element reads.
TWL_NAME(delta_time);
TWL_NAME(current_time);

TWL_FUNCTION(array_equals);
TWL_FUNCTION(colour_get_blue);
TWL_FUNCTION(colour_get_green);
TWL_FUNCTION(colour_get_red);
TWL_FUNCTION(draw_get_alpha);
TWL_FUNCTION(draw_get_color);
TWL_FUNCTION(draw_get_colour);
TWL_FUNCTION(draw_get_font);
TWL_FUNCTION(draw_get_halign);
TWL_FUNCTION(draw_get_valign);
TWL_FUNCTION(draw_rectangle);
TWL_FUNCTION(draw_set_colour);
TWL_FUNCTION(instanceof);
TWL_FUNCTION(is_struct);
TWL_FUNCTION(matrix_build);
TWL_FUNCTION(matrix_get);
TWL_FUNCTION(matrix_multiply);
TWL_FUNCTION(matrix_set);
TWL_FUNCTION(matrix_transform_vertex);
TWL_FUNCTION(method);
TWL_FUNCTION(shader_set_uniform_f_array);
TWL_FUNCTION(shader_set_uniform_i);

// The world matrix of matrix_get and matrix_set.
constexpr double matrix_world = 2;
// The animation clock's unit (a 60th of a second in microseconds) and its wrap.
constexpr double kAnimationTimeUnit = 16666;
constexpr double kAnimationTimeWrap = 16383;
// An element not drawn for this many frames leaves the element cache at the collector's visit.
constexpr double kElementFrameLimit = 10;

// The element's messages.
inline const twl::Value& kDefaultSuffix = "default"_s;
inline const twl::Value& kColon = ":"_s;
inline const twl::Value& kTypesetOfElement =
    "typeset() should not be used to access/draw text elements\nPlease instead call the .draw() method on a text element e.g. typeset(\"text\").draw(x, y);"_s;
inline const twl::Value& kElementClassName = "__typeset_class_element"_s;
inline const twl::Value& kFlushingElement = "Warning! Flushing element \""_s;
inline const twl::Value& kDueToCollision = "\" due to cache name collision"_s;
inline const twl::Value& kDueToCollisionTryId = "\" due to cache name collision (try choosing a different unique ID)"_s;
inline const twl::Value& kFontNotAString =
    "Fonts should be specified using their name as a string\nUse <undefined> to not set a new font"_s;
inline const twl::Value& kColourName = "Colour name \""_s;
inline const twl::Value& kFogReplaced = ".fog() has been replaced by .flash()"_s;
inline const twl::Value& kPinLeft = "pin_left"_s;
inline const twl::Value& kPinCentre = "pin_centre"_s;
inline const twl::Value& kPinCenter = "pin_center"_s;
inline const twl::Value& kPinRight = "pin_right"_s;
inline const twl::Value& kJustify = "fa_justify"_s;
inline const twl::Value& kPageBelowZero = "Warning! Cannot set a text element's page to less than 0"_s;
inline const twl::Value& kPageTooBig = "Warning! Page "_s;
inline const twl::Value& kValidPages = " is too big. Valid pages are from 0 to "_s;
inline const twl::Value& kPagesZeroIndexed = " (pages are 0-indexed)"_s;
inline const twl::Value& kGetPagesReplaced = ".get_pages() has been replaced by .get_page_count()"_s;
inline const twl::Value& kTickSpeedReplaced = ".animation_tick_speed() has been replaced by .animation_speed()"_s;
inline const twl::Value& kSyncRemoved =
    ".animation_sync() has been removed\nPlease get in touch if this feature is essential for your project"_s;
inline const twl::Value& kBezierNotNumeric = "Warning! One or more Bezier parameters were not numeric ("_s;
inline const twl::Value& kCommaSpace = ", "_s;
inline const twl::Value& kWrongArgumentCount = "Wrong number of arguments ("_s;
inline const twl::Value& kExpectingZeroOrEight = ") provided\nExpecting 0 or 8"_s;
inline const twl::Value& kTypewriterDeprecated =
    ".typewriter_*() methods have been deprecated\nIt is recommend you move to the new \"typist\" system\nPlease visit "_s;
// Where the library's own documentation is: its section of the project's architecture map.
inline const twl::Value& kDocumentationAddress = "docs/architecture.md#scriptstypeset-the-text-library"_s;
inline const twl::Value& kTypewriterWarningSwitch =
    "\n \n(Set TYPESET_WARNING_LEGACY_TYPEWRITER to <false> to turn off this warning)"_s;
inline const twl::Value& kRegionQuote = "Region \""_s;
inline const twl::Value& kRegionNotFound = "\" not found"_s;
inline const twl::Value& kNullElement =
    "Cannot call text element methods using the result from .draw()\nThis can occur in two situations:\n  1. typeset().draw().method();\n  2. t = typeset().draw(); t.method()\n\nInstead use:\n  1. typeset().method().draw();\n  2. t = typeset(); t.method(); t.draw();"_s;

// The standard text shader's uniforms, in the order __set_standard_uniforms looks them up.
inline const twl::Value& kUniformTime = "u_fTime"_s;
inline const twl::Value& kUniformColourBlend = "u_vColourBlend"_s;
inline const twl::Value& kUniformBlinkState = "u_fBlinkState"_s;
inline const twl::Value& kUniformGradient = "u_vGradient"_s;
inline const twl::Value& kUniformSkew = "u_vSkew"_s;
inline const twl::Value& kUniformFlash = "u_vFlash"_s;
inline const twl::Value& kUniformRegionActive = "u_vRegionActive"_s;
inline const twl::Value& kUniformRegionColour = "u_vRegionColour"_s;
inline const twl::Value& kUniformDataFields = "u_aDataFields"_s;
inline const twl::Value& kUniformBezier = "u_aBezier"_s;
inline const twl::Value& kUniformTypewriterMethod = "u_iTypewriterMethod"_s;
inline const twl::Value& kUniformTypewriterCharMax = "u_iTypewriterCharMax"_s;
inline const twl::Value& kUniformTypewriterWindowArray = "u_fTypewriterWindowArray"_s;
inline const twl::Value& kUniformTypewriterSmoothness = "u_fTypewriterSmoothness"_s;
inline const twl::Value& kUniformTypewriterStartPos = "u_vTypewriterStartPos"_s;
inline const twl::Value& kUniformTypewriterStartScale = "u_vTypewriterStartScale"_s;
inline const twl::Value& kUniformTypewriterStartRotation = "u_fTypewriterStartRotation"_s;
inline const twl::Value& kUniformTypewriterAlphaDuration = "u_fTypewriterAlphaDuration"_s;
// The MSDF text shader's own, looked up after those eighteen.
inline const twl::Value& kUniformMsdfShadowOffsetAndSoftness = "u_vShadowOffsetAndSoftness"_s;
inline const twl::Value& kUniformMsdfShadowColour = "u_vShadowColour"_s;
inline const twl::Value& kUniformMsdfBorderColour = "u_vBorderColour"_s;
inline const twl::Value& kUniformMsdfBorderThickness = "u_fBorderThickness"_s;
inline const twl::Value& kUniformMsdfOutputSize = "u_vOutputSize"_s;

// One part of a cache name appended to name: a string with ':', ',' and '\' escaped by '\'; a
// number (real, 32- or 64-bit integer) in its shortest exact form; a bool as 1 or 0; anything else
// as string gives it.
void AppendCacheNamePart(std::string& name, const twl::Value& value);
// The element cache name of a text (a string) and a unique id: the text's part, ":", then
// "default" when the id is undefined, else the id's part.
twl::Value ElementCacheName(PTObjectBase* self, PTObjectBase* other, const twl::Value& text,
                            const twl::Value& uniqueId);
// The element cache's reuse test of an entry of __ecache_dict: a live weak reference to an
// element that is not flushed.
bool ElementEntryLive(PTObjectBase* self, PTObjectBase* other, const twl::Value& entry);
// The element such an entry holds when it passes that test, else undefined.
twl::Value LiveCachedElement(PTObjectBase* self, PTObjectBase* other, const twl::Value& entry);
// shader_set_uniform_f and shader_set_uniform_i of a handle and its numbers: when every one is a
// real, straight to the shader's setter (what the built-ins make of reals), else through the
// built-in, which converts the others or raises as it does.
template <typename... Values>
void SetUniformF(PTObjectBase* self, PTObjectBase* other, const twl::Value& handle, const Values&... values)
{
    if (handle.IsReal() && (values.IsReal() && ...)) {
        const double numbers[] = {handle.ToReal(), values.ToReal()...};
        twl::ShaderSetUniformF_Fast(int(std::size(numbers)), numbers);
    } else {
        twl::Call(f_shader_set_uniform_f, self, other, handle, values...);
    }
}
template <typename... Values>
void SetUniformI(PTObjectBase* self, PTObjectBase* other, const twl::Value& handle, const Values&... values)
{
    if (handle.IsReal() && (values.IsReal() && ...)) {
        const double numbers[] = {handle.ToReal(), values.ToReal()...};
        twl::ShaderSetUniformI_Fast(int(std::size(numbers)), numbers);
    } else {
        twl::Call(f_shader_set_uniform_i, self, other, handle, values...);
    }
}
// A text shader's uniform method: the shader asset, the statics of the eighteen handles both text
// shaders have (in the order of the standard method's lookups), the library state's animation
// flags that shader follows, and the typist method that writes its reveal.
struct TextShaderUniforms {
    double shader;
    const twl::Name* handles[18];
    const twl::Name* desync;
    const twl::Name* desyncToDefault;
    const twl::Name* animDefault;
    const twl::Name* typistUniforms;
};
// First run: the eighteen handles, then the method's other statics (the library state, the
// animation parameters, the two flags, the zero array). Every run: the shader set, then the
// uniforms the two methods share: the clock, blend and blink, the effects while in use and zeros
// once after, the animation parameters after a change, the curve, the reveal.
void TextShaderUniforms_LookUp(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other,
                               const TextShaderUniforms& shader);
void TextShaderUniforms_Write(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other,
                              const TextShaderUniforms& shader, const twl::Value& typist, const twl::Value& scope);
// A colour's red, green and blue over 255, then the fourth value, for a four-float uniform.
void SetColourUniform(PTObjectBase* self, PTObjectBase* other, const twl::Value& handle, const twl::Value& colour,
                      const twl::Value& fourth);
// A changed setting, by the runtime's comparison (values it cannot compare differ).
inline bool Differs(const twl::Value& a, const twl::Value& b)
{
    return !twl::QuietEqual(a, b);
}
// The geometry shared by the element matrix, the box cache and the revealed box:
// matrix_build with no x or y rotation and a z scale of 1, and matrix_multiply.
twl::Value BuildMatrix(PTObjectBase* self, PTObjectBase* other, const twl::Value& x, const twl::Value& y,
                       const twl::Value& z, const twl::Value& angle, const twl::Value& xscale,
                       const twl::Value& yscale);
twl::Value MultiplyMatrices(PTObjectBase* self, PTObjectBase* other, const twl::Value& a, const twl::Value& b);
// The effective scale on one axis: the scale-to-box factor, the model's fit scale, the user's scale.
twl::Value EffectiveScale(PTObjectBase* self, const twl::Value& model, const twl::Name& userScale);
// A box's corners (left, top), (right, top), (left, bottom), (right, bottom) through a matrix.
struct BoxCorners {
    twl::Value x[4], y[4];
};
BoxCorners TransformCorners(PTObjectBase* self, PTObjectBase* other, const twl::Value& matrix,
                            const twl::Value& left, const twl::Value& top, const twl::Value& right,
                            const twl::Value& bottom);
// The box cache's corner members, in the corners' order.
inline const twl::Name* const kObbX[4] = {&n___bbox_obb_x0, &n___bbox_obb_x1, &n___bbox_obb_x2, &n___bbox_obb_x3};
inline const twl::Name* const kObbY[4] = {&n___bbox_obb_y0, &n___bbox_obb_y1, &n___bbox_obb_y2, &n___bbox_obb_y3};
// The font the convenience functions lay out in: the draw font's name when it exists, else the
// library's default font (the function's static _typeset_state, made on its first call).
twl::Value ConvenienceFont(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other);

} // namespace typeset
