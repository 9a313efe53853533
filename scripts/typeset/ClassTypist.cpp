// The typist (__typeset_class_typist): the state of one page's reveal of one element, and the
// controls the game sets it with: direction, speed and soft edge, skip, delays, sounds, the
// per-character callback and its scope, easing, pause, and the queries. Its per-frame work (the
// tick, the events, the sounds and the shader uniforms) lies in the typist's other files; they
// are bound here with the rest, in the constructor's order.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// A method's "state = undefined or absent" argument: true then, else the value as given.
Value StateOrTrue(const Value& state)
{
    return state.IsUndefined() ? Bool(true) : state;
}

// A sound argument of sound and sound_per_char: an array as it is, anything else in an array of one.
Value SoundArray(PTObjectBase* self, PTObjectBase* other, const Value& sounds)
{
    return Call(f_is_array, self, other, sounds) ? sounds : Array(sounds);
}

// The member name of a character's entry in the per-character delays: the text of (second code
// point << 32) | first code point, as 64-bit integers; a number stands for its own code point.
Value CharacterDelayKey(PTObjectBase* self, PTObjectBase* other, const Value& character)
{
    Value first = character, second = Real(0);
    if (Call(f_is_string, self, other, character)) {
        first = Call(f_ord, self, other, Call(f_string_char_at, self, other, character, Real(1)));
        if (Call(f_string_length, self, other, character) >= Real(2))
            second = Call(f_ord, self, other, Call(f_string_char_at, self, other, character, Real(2)));
    }
    const Value key = (Call(f_int64, self, other, second) << Real(32)) | Call(f_int64, self, other, first);
    return Call(f_string, self, other, key);
}

} // namespace

//  1 static reset = function() {
//  2     __last_page = 0; __last_character = 0; __last_audio_character = 0; __last_tick_frame = -infinity;
//  3     __window_index = 0; __window_array = [0, -__smoothness, -__smoothness, -__smoothness, -__smoothness, -__smoothness];
//  4     __paused = false; __delay_paused = false; __delay_end = -1; __inline_speed = 1; __event_stack = [];
//  5     __skip = false; __drawn_since_skip = false;
//  6     return self;
//  7 };
TWL_SCRIPT(__typeset_class_typist_reset)
{
    frame.Line(2);
    const Value zero = Real(0), no = Bool(false);
    Set(self, n___last_page, zero);
    Set(self, n___last_character, zero);
    Set(self, n___last_audio_character, zero);
    Set(self, n___last_tick_frame, Real(-__builtin_inf()));
    frame.Line(3);
    Set(self, n___window_index, zero);
    const Value tail = zero - Get(self, n___smoothness);
    Set(self, n___window_array, Array(zero, tail, tail, tail, tail, tail));
    frame.Line(4);
    Set(self, n___paused, no);
    Set(self, n___delay_paused, no);
    Set(self, n___delay_end, Real(-1));
    Set(self, n___inline_speed, Real(1));
    Set(self, n___event_stack, Call(f_array_create, self, other, zero));
    frame.Line(5);
    Set(self, n___skip, no);
    Set(self, n___drawn_since_skip, no);
    frame.Line(6);
    return Object(self);
}

// 1 static in = function(_speed, _smoothness) {
// 2     var _old_in = __in;
// 3     __in = true; __backwards = false; __speed = _speed; __smoothness = _smoothness; __skip = false;
// 4     if ((_old_in == undefined) || !_old_in) reset();
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_typist_in)
{
    const Value speed = frame.Arg(0), smoothness = frame.Arg(1);
    frame.Line(2);
    const Value oldIn = Get(self, n___in);
    frame.Line(3);
    Set(self, n___in, Bool(true));
    Set(self, n___backwards, Bool(false));
    Set(self, n___speed, speed);
    Set(self, n___smoothness, smoothness);
    Set(self, n___skip, Bool(false));
    frame.Line(4);
    if (oldIn.IsUndefined() || !oldIn) CallMember(Object(self), n_reset, self);
    frame.Line(5);
    return Object(self);
}

// 1 static out = function(_speed, _smoothness, _backwards = false) {
// 2     var _old_in = __in;
// 3     __in = false; __backwards = _backwards; __speed = _speed; __smoothness = _smoothness; __skip = false;
// 4     if ((_old_in == undefined) || _old_in) reset();
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_typist_out)
{
    const Value speed = frame.Arg(0), smoothness = frame.Arg(1);
    const Value backwards = frame.Arg(2).IsUndefined() ? Bool(false) : frame.Arg(2);
    frame.Line(2);
    const Value oldIn = Get(self, n___in);
    frame.Line(3);
    Set(self, n___in, Bool(false));
    Set(self, n___backwards, backwards);
    Set(self, n___speed, speed);
    Set(self, n___smoothness, smoothness);
    Set(self, n___skip, Bool(false));
    frame.Line(4);
    if (oldIn.IsUndefined() || oldIn) CallMember(Object(self), n_reset, self);
    frame.Line(5);
    return Object(self);
}

// 1 static skip = function(_state = true) {
// 2     __skip = _state; __drawn_since_skip = false;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_typist_skip)
{
    const Value state = StateOrTrue(frame.Arg(0));
    frame.Line(2);
    Set(self, n___skip, state);
    Set(self, n___drawn_since_skip, Bool(false));
    frame.Line(3);
    return Object(self);
}

// 1 static ignore_delay = function(_state = true) {
// 2     __ignore_delay = _state;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_typist_ignore_delay)
{
    const Value state = StateOrTrue(frame.Arg(0));
    frame.Line(2);
    Set(self, n___ignore_delay, state);
    frame.Line(3);
    return Object(self);
}

// 1 static sound = function(_sound_array, _overlap, _pitch_min, _pitch_max) {
// 2     if (!is_array(_sound_array)) _sound_array = [_sound_array];
// 3     __sound_array = _sound_array; __sound_overlap = _overlap; __sound_pitch_min = _pitch_min; __sound_pitch_max = _pitch_max;
// 4     __sound_per_char = false;
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_typist_sound)
{
    const Value sounds = frame.Arg(0), overlap = frame.Arg(1), pitchMin = frame.Arg(2), pitchMax = frame.Arg(3);
    frame.Line(2);
    const Value array = SoundArray(self, other, sounds);
    frame.Line(3);
    Set(self, n___sound_array, array);
    Set(self, n___sound_overlap, overlap);
    Set(self, n___sound_pitch_min, pitchMin);
    Set(self, n___sound_pitch_max, pitchMax);
    frame.Line(4);
    Set(self, n___sound_per_char, Bool(false));
    frame.Line(5);
    return Object(self);
}

//  1 static sound_per_char = function(_sound_array, _pitch_min, _pitch_max, _exception_string) {
//  2     if (!is_array(_sound_array)) _sound_array = [_sound_array];
//  3     __sound_array = _sound_array; __sound_pitch_min = _pitch_min; __sound_pitch_max = _pitch_max;
//  4     __sound_per_char = true;
//  5     if (is_string(_exception_string)) {
//  6         if (!TYPESET_ALLOW_GLYPH_DATA_GETTER) __typeset_error("TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use sound-per-character exceptions");
//  7         (the exception dictionary: one member per character's code point)
//  8     } else {
//  9         __sound_per_char_exception = false;
// 10     }
// 11     return self;
// 12 };
//
// The dictionary is filled only when pages keep their glyph data; without it the call raises
// first, so that part is not built.
TWL_SCRIPT(__typeset_class_typist_sound_per_char)
{
    const Value sounds = frame.Arg(0), pitchMin = frame.Arg(1), pitchMax = frame.Arg(2);
    const Value exceptions = frame.Arg(3);
    static_assert(!TYPESET_ALLOW_GLYPH_DATA_GETTER, "the exception dictionary is not built");
    frame.Line(2);
    const Value array = SoundArray(self, other, sounds);
    frame.Line(3);
    Set(self, n___sound_array, array);
    Set(self, n___sound_pitch_min, pitchMin);
    Set(self, n___sound_pitch_max, pitchMax);
    frame.Line(4);
    Set(self, n___sound_per_char, Bool(true));
    frame.Line(5);
    if (Call(f_is_string, self, other, exceptions)) {
        frame.Line(6);
        ReportError(self, other, kSoundExceptionsNeedGlyphData);
        return Object(self);
    }
    frame.Line(9);
    Set(self, n___sound_per_char_exception, Bool(false));
    frame.Line(11);
    return Object(self);
}

// 1 static function_per_char = function(_function) {
// 2     __function = _function;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_typist_function_per_char)
{
    const Value function = frame.Arg(0);
    frame.Line(2);
    Set(self, n___function, function);
    frame.Line(3);
    return Object(self);
}

// 1 static pause = function() {
// 2     __paused = true;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_typist_pause)
{
    frame.Line(2);
    Set(self, n___paused, Bool(true));
    frame.Line(3);
    return Object(self);
}

// 1 static unpause = function() {
// 2     if (__paused) {
// 3         var _head = __window_array[__window_index];
// 4         __window_index = (__window_index + 2) mod 6;
// 5         __window_array[@ __window_index] = _head; __window_array[@ __window_index+1] = _head - __smoothness;
// 6     }
// 7     __paused = false;
// 8     return self;
// 9 };
TWL_SCRIPT(__typeset_class_typist_unpause)
{
    frame.Line(2);
    if (Get(self, n___paused)) {
        frame.Line(3);
        const Value head = Get(self, n___window_array, Get(self, n___window_index));
        frame.Line(4);
        const Value index = (Get(self, n___window_index) + Real(2)) % Real(6);
        Set(self, n___window_index, index);
        frame.Line(5);
        Set(self, n___window_array, index, head);
        Set(self, n___window_array, index + Real(1), head - Get(self, n___smoothness));
    }
    frame.Line(7);
    Set(self, n___paused, Bool(false));
    frame.Line(8);
    return Object(self);
}

// 1 static ease = function(_ease_method, _dx, _dy, _xscale, _yscale, _rotation, _alpha_duration) {
// 2     __ease_method = _ease_method; __ease_dx = _dx; __ease_dy = _dy; __ease_xscale = _xscale;
// 3     __ease_yscale = _yscale; __ease_rotation = _rotation; __ease_alpha_duration = _alpha_duration;
// 4     return self;
// 5 };
TWL_SCRIPT(__typeset_class_typist_ease)
{
    frame.Line(2);
    int32_t i = 0;
    for (const Name* field : {&n___ease_method, &n___ease_dx, &n___ease_dy, &n___ease_xscale, &n___ease_yscale,
                              &n___ease_rotation, &n___ease_alpha_duration}) {
        if (i == 4) frame.Line(3);
        Set(self, *field, frame.Arg(i++));
    }
    frame.Line(4);
    return Object(self);
}

// 1 static execution_scope = function(_scope) {
// 2     __function_scope = _scope;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_typist_execution_scope)
{
    const Value scope = frame.Arg(0);
    frame.Line(2);
    Set(self, n___function_scope, scope);
    frame.Line(3);
    return Object(self);
}

// 1 static character_delay_add = function(_character, _delay) {
// 2     if (!TYPESET_ALLOW_GLYPH_DATA_GETTER) __typeset_error("TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use per-character delay");
// 3     (the delay stored under the character's key)
// 4     return self;
// 5 };
//
// Only pages that keep their glyph data can be delayed per character; without them the call
// raises before it changes anything, so the storing is not built.
TWL_SCRIPT(__typeset_class_typist_character_delay_add)
{
    static_assert(!TYPESET_ALLOW_GLYPH_DATA_GETTER, "the per-character delay is not built");
    frame.Line(2);
    ReportError(self, other, kCharacterDelayNeedsGlyphData);
    frame.Line(4);
    return Object(self);
}

// 1 static character_delay_remove = function(_character) {
// 2     var _first = _character, _second = 0;
// 3     if (is_string(_character)) { _first = ord(string_char_at(_character, 1)); if (string_length(_character) >= 2) _second = ord(string_char_at(_character, 2)); }
// 4     var _key = (int64(_second) << 32) | int64(_first);
// 5     variable_struct_remove(__character_delay_dict, _key);
// 6     return self;
// 7 };
TWL_SCRIPT(__typeset_class_typist_character_delay_remove)
{
    const Value character = frame.Arg(0);
    frame.Line(2);
    const Value key = CharacterDelayKey(self, other, character);
    frame.Line(5);
    Call(f_variable_struct_remove, self, other, Get(self, n___character_delay_dict), key);
    frame.Line(6);
    return Object(self);
}

// 1 static character_delay_clear = function() {
// 2     __character_delay = false; __character_delay_dict = {};
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_typist_character_delay_clear)
{
    frame.Line(2);
    Set(self, n___character_delay, Bool(false));
    Set(self, n___character_delay_dict, Struct({}));
    frame.Line(3);
    return Object(self);
}

// 1 static get_skip = function() { return __skip; };
TWL_SCRIPT(__typeset_class_typist_get_skip)
{
    frame.Line(1);
    return Get(self, n___skip);
}

// 1 static get_ignore_delay = function() { return __ignore_delay; };
TWL_SCRIPT(__typeset_class_typist_get_ignore_delay)
{
    frame.Line(1);
    return Get(self, n___ignore_delay);
}

//  1 static get_state = function() {
//  2     if ((__last_element == undefined) || (__last_page == undefined) || (__last_character == undefined)) return 0;
//  3     if (__in == undefined) return 1;
//  4     if (!weak_ref_alive(__last_element)) return 2;
//  5     var _model = __last_element.ref.__get_model(true); if (!is_struct(_model)) return 2;
//  6     var _pages_array = _model.__get_page_array(); if (array_length(_pages_array) <= __last_page) return 1;
//  7     var _max = _pages_array[__last_page].__character_count; if (_max <= 0) return 1;
//  8     var _head = __window_array[__window_index], _tail = __window_array[__window_index+1];
//  9     var _t = clamp((_head + max(0, _tail + __smoothness - _max)) / (_max + __smoothness), 0, 1);
// 10     if (__in) { if (__delay_paused || (array_length(__event_stack) > 0)) return min(1 - 2*math_get_epsilon(), _t); return _t; }
// 11     return _t + 1;
// 12 };
TWL_SCRIPT(__typeset_class_typist_get_state)
{
    frame.Line(2);
    const Value element = Get(self, n___last_element);
    const Value page = Get(self, n___last_page);
    if (element.IsUndefined() || page.IsUndefined() || Get(self, n___last_character).IsUndefined()) return Real(0);
    frame.Line(3);
    const Value in = Get(self, n___in);
    if (in.IsUndefined()) return Real(1);
    frame.Line(4);
    if (!Call(f_weak_ref_alive, self, other, element)) return Real(2);
    frame.Line(5);
    const Value model = CallMember(Get(element, n_ref), n___get_model, self, Bool(true));
    if (!Call(f_is_struct, self, other, model)) return Real(2);
    frame.Line(6);
    const Value pages = CallMember(model, n___get_page_array, self);
    if (Call(f_array_length, self, other, pages) <= page) return Real(1);
    frame.Line(7);
    const Value count = Get(pages.At(page), n___character_count);
    if (count <= Real(0)) return Real(1);
    frame.Line(8);
    const Value index = Get(self, n___window_index);
    const Value head = Get(self, n___window_array, index);
    const Value tail = Get(self, n___window_array, index + Real(1));
    frame.Line(9);
    const Value smoothness = Get(self, n___smoothness);
    const Value past = tail + smoothness - count;
    const Value t = Call(f_clamp, self, other, (head + (past > Real(0) ? past : Real(0))) / (count + smoothness),
                         Real(0), Real(1));
    frame.Line(10);
    if (in) {
        if (Get(self, n___delay_paused) || Call(f_array_length, self, other, Get(self, n___event_stack)) > Real(0)) {
            const Value most = Real(1) - Real(2) * Call(f_math_get_epsilon, self, other);
            return t < most ? t : most;
        }
        return t;
    }
    frame.Line(11);
    return t + Real(1);
}

// 1 static get_paused = function() { return __paused; };
TWL_SCRIPT(__typeset_class_typist_get_paused)
{
    frame.Line(1);
    return Get(self, n___paused);
}

// 1 static get_position = function() {
// 2     if (__in == undefined) return 0;
// 3     return __window_array[__window_index];
// 4 };
TWL_SCRIPT(__typeset_class_typist_get_position)
{
    frame.Line(2);
    if (Get(self, n___in).IsUndefined()) return Real(0);
    frame.Line(3);
    return Get(self, n___window_array, Get(self, n___window_index));
}

// 1 static get_text_element = function() { return __last_element; };
TWL_SCRIPT(__typeset_class_typist_get_text_element)
{
    frame.Line(1);
    return Get(self, n___last_element);
}

// 1 static get_execution_scope = function() { return __function_scope; };
TWL_SCRIPT(__typeset_class_typist_get_execution_scope)
{
    frame.Line(1);
    return Get(self, n___function_scope);
}

namespace {

const MethodMember kMethods[] = {
    {n_reset, twl_Script___typeset_class_typist_reset},
    {n_in, twl_Script___typeset_class_typist_in},
    {n_out, twl_Script___typeset_class_typist_out},
    {n_skip, twl_Script___typeset_class_typist_skip},
    {n_ignore_delay, twl_Script___typeset_class_typist_ignore_delay},
    {n_sound, twl_Script___typeset_class_typist_sound},
    {n_sound_per_char, twl_Script___typeset_class_typist_sound_per_char},
    {n_function_per_char, twl_Script___typeset_class_typist_function_per_char},
    {n_pause, twl_Script___typeset_class_typist_pause},
    {n_unpause, twl_Script___typeset_class_typist_unpause},
    {n_ease, twl_Script___typeset_class_typist_ease},
    {n_execution_scope, twl_Script___typeset_class_typist_execution_scope},
    {n_character_delay_add, twl_Script___typeset_class_typist_character_delay_add},
    {n_character_delay_remove, twl_Script___typeset_class_typist_character_delay_remove},
    {n_character_delay_clear, twl_Script___typeset_class_typist_character_delay_clear},
    {n_get_skip, twl_Script___typeset_class_typist_get_skip},
    {n_get_ignore_delay, twl_Script___typeset_class_typist_get_ignore_delay},
    {n_get_state, twl_Script___typeset_class_typist_get_state},
    {n_get_paused, twl_Script___typeset_class_typist_get_paused},
    {n_get_position, twl_Script___typeset_class_typist_get_position},
    {n_get_text_element, twl_Script___typeset_class_typist_get_text_element},
    {n_get_execution_scope, twl_Script___typeset_class_typist_get_execution_scope},
    {n___associate, twl_Script___typeset_class_typist___associate},
    {n___process_event_stack, twl_Script___typeset_class_typist___process_event_stack},
    {n___play_sound, twl_Script___typeset_class_typist___play_sound},
    {n___execute_function_per_character, twl_Script___typeset_class_typist___execute_function_per_character},
    {n___tick, twl_Script___typeset_class_typist___tick},
    {n___set_shader_uniforms, twl_Script___typeset_class_typist___set_shader_uniforms},
    {n___set_msdf_shader_uniforms, twl_Script___typeset_class_typist___set_msdf_shader_uniforms},
};
static_assert(std::size(kMethods) == 29);

// The fields: the constructor's 27 and the 11 that reset makes.
constexpr int32_t kMemberCount = 27 + 11;

} // namespace

//  1 function __typeset_class_typist() constructor {
//  2     static __typeset_state = __typeset_get_state();
//  3     (the 29 methods)
//  4     __last_element = undefined;
//  5     __speed = 1; __smoothness = 0; __in = undefined; __backwards = false; __skip = false; __drawn_since_skip = false;
//  6     __sound_array = undefined; __sound_overlap = 0; __sound_pitch_min = 1; __sound_pitch_max = 1; __sound_per_char = false;
//  7     __sound_finish_time = current_time; __sound_per_char_exception = false; __sound_per_char_exception_dict = undefined;
//  8     __ignore_delay = false; __function = undefined; __function_scope = undefined;
//  9     __ease_method = int64(1); __ease_dx = 0; __ease_dy = 0; __ease_xscale = 1; __ease_yscale = 1; __ease_rotation = 0; __ease_alpha_duration = 1.0;
// 10     __character_delay = false; __character_delay_dict = {};
// 11     reset();
// 12 }
TWL_CONSTRUCTOR(__typeset_class_typist)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___typeset_state, Call(twl_Script___typeset_get_state, self, other));
        frame.Line(3);
        SetSharedMethods(statics, kMethods);
    }
    ReserveMembers(self, kMemberCount);
    const Value zero = Real(0), one = Real(1), no = Bool(false);
    frame.Line(4);
    Set(self, n___last_element, Undefined());
    frame.Line(5);
    Set(self, n___speed, one);
    Set(self, n___smoothness, zero);
    Set(self, n___in, Undefined());
    Set(self, n___backwards, no);
    Set(self, n___skip, no);
    Set(self, n___drawn_since_skip, no);
    frame.Line(6);
    Set(self, n___sound_array, Undefined());
    Set(self, n___sound_overlap, zero);
    Set(self, n___sound_pitch_min, one);
    Set(self, n___sound_pitch_max, one);
    Set(self, n___sound_per_char, no);
    frame.Line(7);
    Set(self, n___sound_finish_time, GetGlobal(n_current_time));
    Set(self, n___sound_per_char_exception, no);
    Set(self, n___sound_per_char_exception_dict, Undefined());
    frame.Line(8);
    Set(self, n___ignore_delay, no);
    Set(self, n___function, Undefined());
    Set(self, n___function_scope, Undefined());
    frame.Line(9);
    Set(self, n___ease_method, Int64(1));
    Set(self, n___ease_dx, zero);
    Set(self, n___ease_dy, zero);
    Set(self, n___ease_xscale, one);
    Set(self, n___ease_yscale, one);
    Set(self, n___ease_rotation, zero);
    Set(self, n___ease_alpha_duration, one);
    frame.Line(10);
    Set(self, n___character_delay, no);
    Set(self, n___character_delay_dict, Struct({}));
    frame.Line(11);
    CallMember(Object(self), n_reset, self);
    return Undefined();
}

// 1 __typeset_class_typist (the constructor above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_class_typist)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_class_typist, twl_Script___typeset_class_typist}});
    return Undefined();
}
