// What the typist gives out once its tick has run: the typing sound (per character, or each time
// the last one is about to end), one of its sounds at random at a random pitch; and its reveal
// handed to the standard and the MSDF text shader as the typewriter uniforms.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

// 1 static __play_sound = function(_head_pos, _character) {
// 2     var _sound_array = __sound_array; if (!is_array(_sound_array) || (array_length(_sound_array) <= 0)) return;
// 3     var _play_sound = false;
// 4     if (__sound_per_char) { if (floor(_head_pos + 0.0001) > floor(__last_audio_character)) _play_sound = !__sound_per_char_exception || !variable_struct_exists(__sound_per_char_exception_dict, _character); }
// 5     else if (current_time >= __sound_finish_time) { _play_sound = true; }
// 6     if (!_play_sound) return;
// 7     __last_audio_character = _head_pos;
// 8     var _audio_asset = _sound_array[floor(__typeset_random()*array_length(_sound_array))];
// 9     if (is_string(_audio_asset)) _audio_asset = __typeset_get_external_sound_map()[? _audio_asset];
// 10    if (_audio_asset != undefined) {
// 11        var _inst = audio_play_sound(_audio_asset, 0, false);
// 12        audio_sound_pitch(_inst, lerp(__sound_pitch_min, __sound_pitch_max, __typeset_random()));
// 13        __sound_finish_time = current_time + 1000*audio_sound_length(_inst) - __sound_overlap;
// 14    }
// 15 };
TWL_SCRIPT(__typeset_class_typist___play_sound)
{
    const Value head = frame.Arg(0), character = frame.Arg(1);
    frame.Line(2);
    const Value sounds = Get(self, n___sound_array);
    if (!Call(f_is_array, self, other, sounds)) return Undefined();
    const Value length = Call(f_array_length, self, other, sounds);
    if (length <= Real(0)) return Undefined();
    frame.Line(3);
    bool play = false;
    frame.Line(4);
    if (Get(self, n___sound_per_char)) {
        if (Call(f_floor, self, other, head + Real(0.0001)) >
            Call(f_floor, self, other, Get(self, n___last_audio_character)))
            play = !Get(self, n___sound_per_char_exception) ||
                   !Call(f_variable_struct_exists, self, other, Get(self, n___sound_per_char_exception_dict),
                         Call(f_string, self, other, character));
    } else if (GetGlobal(n_current_time) >= Get(self, n___sound_finish_time)) {
        frame.Line(5);
        play = true;
    }
    frame.Line(6);
    if (!play) return Undefined();
    frame.Line(7);
    Set(self, n___last_audio_character, head);
    frame.Line(8);
    const Value choice = Call(twl_Script___typeset_random, self, other);
    Value asset = sounds.At(Call(f_floor, self, other, choice * length));
    frame.Line(9);
    if (Call(f_is_string, self, other, asset))
        asset = Call(f_ds_map_find_value, self, other, Call(twl_Script___typeset_get_external_sound_map, self, other),
                     asset);
    frame.Line(10);
    if (asset.IsUndefined()) return Undefined();
    frame.Line(11);
    const Value instance = Call(f_audio_play_sound, self, other, asset, Real(0), Bool(false));
    frame.Line(12);
    const Value pitch = Call(f_lerp, self, other, Get(self, n___sound_pitch_min), Get(self, n___sound_pitch_max),
                             Call(twl_Script___typeset_random, self, other));
    Call(f_audio_sound_pitch, self, other, instance, pitch);
    frame.Line(13);
    Set(self, n___sound_finish_time,
        GetGlobal(n_current_time) + Real(1000) * Call(f_audio_sound_length, self, other, instance) -
            Get(self, n___sound_overlap));
    return Undefined();
}

namespace {

// The eight typewriter uniforms, in the order the setters look them up, and the statics each
// setter keeps their handles in.
const Value* const kUniforms[] = {
    &kUniformTypewriterMethod,        &kUniformTypewriterCharMax,       &kUniformTypewriterWindowArray,
    &kUniformTypewriterSmoothness,    &kUniformTypewriterStartPos,      &kUniformTypewriterStartScale,
    &kUniformTypewriterStartRotation, &kUniformTypewriterAlphaDuration,
};
using Handles = const Name* const[8];
constexpr int kMethod = 0, kCharMax = 1, kWindowArray = 2, kSmoothness = 3, kStartPos = 4, kStartScale = 5,
              kStartRotation = 6, kAlphaDuration = 7;
const Handles kStandardHandles = {
    &n__u_iTypewriterMethod,        &n__u_iTypewriterCharMax,       &n__u_fTypewriterWindowArray,
    &n__u_fTypewriterSmoothness,    &n__u_vTypewriterStartPos,      &n__u_vTypewriterStartScale,
    &n__u_fTypewriterStartRotation, &n__u_fTypewriterAlphaDuration,
};
const Handles kMsdfHandles = {
    &n__msdf_u_iTypewriterMethod,        &n__msdf_u_iTypewriterCharMax,       &n__msdf_u_fTypewriterWindowArray,
    &n__msdf_u_fTypewriterSmoothness,    &n__msdf_u_vTypewriterStartPos,      &n__msdf_u_vTypewriterStartScale,
    &n__msdf_u_fTypewriterStartRotation, &n__msdf_u_fTypewriterAlphaDuration,
};

// Both setters' body (their source below), on the shader and with the statics given.
Value SetTypewriterUniforms(Frame& frame, PTObjectBase* self, PTObjectBase* other, double shader,
                            const Handles& handles)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        TextShader_Require(self, other, shader);
        for (int k = 0; k < 8; ++k)
            Set(statics, *handles[k], Call(f_shader_get_uniform, self, other, Real(shader), *kUniforms[k]));
    }
    const auto handle = [&](int k) { return Get(statics, *handles[k]); };
    frame.Line(3);
    const Value in = Get(self, n___in);
    if (in.IsUndefined()) {
        SetUniformI(self, other, handle(kMethod), Real(0));
        return Undefined();
    }
    frame.Line(4);
    Value method = Get(self, n___ease_method);
    if (!in) method = method + Real(15);
    frame.Line(5);
    Value charMax = Real(0);
    if (Get(self, n___backwards)) {
        frame.Line(6);
        const Value model = CallMember(Get(Get(self, n___last_element), n_ref), n___get_model, self, Bool(true));
        if (!Call(f_is_struct, self, other, model)) return Undefined();
        frame.Line(7);
        const Value pages = CallMember(model, n___get_page_array, self);
        const Value pageCount = Call(f_array_length, self, other, pages);
        const Value page = Get(self, n___last_page);
        if (pageCount > page) {
            charMax = Get(pages.At(page), n___character_count);
        } else {
            frame.Line(8);
            Trace(self, other, kTypistPage, page, kExceedsPageCount, pageCount, kParenthesisClose);
        }
    }
    frame.Line(10);
    SetUniformI(self, other, handle(kMethod), method);
    SetUniformI(self, other, handle(kCharMax), charMax);
    frame.Line(11);
    SetUniformF(self, other, handle(kSmoothness), Get(self, n___smoothness));
    SetUniformF(self, other, handle(kStartPos), Get(self, n___ease_dx), Get(self, n___ease_dy));
    SetUniformF(self, other, handle(kStartScale), Get(self, n___ease_xscale), Get(self, n___ease_yscale));
    SetUniformF(self, other, handle(kStartRotation), Get(self, n___ease_rotation));
    SetUniformF(self, other, handle(kAlphaDuration), Get(self, n___ease_alpha_duration));
    frame.Line(12);
    Call(f_shader_set_uniform_f_array, self, other, handle(kWindowArray), Get(self, n___window_array));
    return Undefined();
}

} // namespace

//  1 static __set_shader_uniforms = function() {
//  2     static _u_iTypewriterMethod = shader_get_uniform(__shd_typeset, "u_iTypewriterMethod"); (the other seven handles)
//  3     if (__in == undefined) { shader_set_uniform_i(_u_iTypewriterMethod, 0); return; }
//  4     var _method = __ease_method; if (!__in) _method += 15;
//  5     var _char_max = 0; if (__backwards) {
//  6         var _model = __last_element.ref.__get_model(true); if (!is_struct(_model)) return;
//  7         var _pages_array = _model.__get_page_array(); if (array_length(_pages_array) > __last_page) _char_max = _pages_array[__last_page].__character_count;
//  8         else __typeset_trace("Warning! Typist page (", __last_page, ") exceeds text element page count (", array_length(_pages_array), ")");
//  9     }
// 10     shader_set_uniform_i(_u_iTypewriterMethod, _method); shader_set_uniform_i(_u_iTypewriterCharMax, _char_max);
// 11     shader_set_uniform_f(_u_fTypewriterSmoothness, __smoothness); (the start position, scale, rotation and alpha duration)
// 12     shader_set_uniform_f_array(_u_fTypewriterWindowArray, __window_array);
// 13 };
TWL_SCRIPT(__typeset_class_typist___set_shader_uniforms)
{
    return SetTypewriterUniforms(frame, self, other, kStandardTextShader, kStandardHandles);
}

//  1 static __set_msdf_shader_uniforms = function() {
//  2     static _msdf_u_iTypewriterMethod = shader_get_uniform(__shd_typeset_msdf, "u_iTypewriterMethod"); (the other seven handles)
//  (lines 3 to 13 as __set_shader_uniforms', with the _msdf_ handles)
TWL_SCRIPT(__typeset_class_typist___set_msdf_shader_uniforms)
{
    return SetTypewriterUniforms(frame, self, other, kMsdfTextShader, kMsdfHandles);
}
