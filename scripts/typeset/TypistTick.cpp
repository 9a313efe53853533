// The typist's work in a draw: binding it to the element and page it is drawn with (a new one
// restarts the reveal), the tick that moves the current window's head once a library frame and
// reaches the positions it passes one by one (their events, the per-character callback, the
// typing sound), the tails following their heads, and the queued events run in order: pause,
// delay, speed, the sound events and the custom events registered by name.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// A __speed of 1 is one position per this many microseconds of delta_time (a 60th of a second).
constexpr double kTickUnit = 16666;

// Whether a callback that is no method may be run as a script: a number that is a script's own
// id (script_exists also answers true for an asset index and for what a number truncates to, and
// script_execute of those reaches a built-in or nothing).
bool IsScript(PTObjectBase* self, PTObjectBase* other, const Value& function)
{
    if (!Call(f_is_real, self, other, function)) return false;
    const double id = function.ToReal();
    const bool scriptId = id >= FUNCTION_ID_FIRST_SCRIPT && id < 2147483648.0 && id == double(int64_t(id));
    return scriptId && bool(Call(f_script_exists, self, other, function));
}

// The length of an event's data: 0 for data that is no array.
int64_t DataLength(PTObjectBase* self, PTObjectBase* other, const Value& data)
{
    if (!Call(f_is_array, self, other, data)) return 0;
    return RepeatCount(Call(f_array_length, self, other, data));
}

// The sound asset a sound event names, or undefined after the warning when the name is no sound.
Value NamedSound(PTObjectBase* self, PTObjectBase* other, const Value& name)
{
    if (!Call(f_is_string, self, other, name) || Call(f_asset_get_type, self, other, name) != Real(asset_sound)) {
        Trace(self, other, kWarningSound, name, kNotFound);
        return Undefined();
    }
    return Call(f_asset_get_index, self, other, name);
}

// A sound event whose data is shorter than it reads is skipped with a warning (a custom event of
// the same name brings data of its own).
bool HasArguments(PTObjectBase* self, PTObjectBase* other, const Value& name, int64_t length, int64_t needed)
{
    if (length >= needed) return true;
    Trace(self, other, kWarningEvent, name, kTooFewArguments);
    return false;
}

// The element's model as its __get_model(true) gives it (the tick's line 9).
Value ModelOf(PTObjectBase* typist, const Value& element)
{
    return Call(twl_Script___typeset_class_element___get_model, Target(element).Object(), typist, Bool(true));
}

Value Lesser(const Value& a, const Value& b)
{
    return b < a ? b : a;
}

} // namespace

//  1 static __associate = function(_element) {
//  2     var _carry_skip = __skip && ((__last_element == undefined) || !__drawn_since_skip);
//  3     if ((__last_element == undefined) || !weak_ref_alive(__last_element) || (__last_element.ref != _element)) {
//  4         reset(); __last_element = weak_ref_create(_element);
//  5     } else if (_element.__page != __last_page) {
//  6         reset();
//  7     }
//  8     __last_page = __last_element.ref.__page;
//  9     if (_carry_skip) { __skip = true; __drawn_since_skip = false; }
// 10     return self;
// 11 };
TWL_SCRIPT(__typeset_class_typist___associate)
{
    const Value element = frame.Arg(0);
    frame.Line(2);
    Value last = Get(self, n___last_element);
    const bool carry = bool(Get(self, n___skip)) && (last.IsUndefined() || !Get(self, n___drawn_since_skip));
    frame.Line(3);
    if (last.IsUndefined() || !Call(f_weak_ref_alive, self, other, last) || Get(last, n_ref) != element) {
        frame.Line(4);
        Call(twl_Script___typeset_class_typist_reset, self, self);
        last = Call(f_weak_ref_create, self, other, element);
        Set(self, n___last_element, last);
    } else if (Get(element, n___page) != Get(self, n___last_page)) {
        frame.Line(6);
        Call(twl_Script___typeset_class_typist_reset, self, self);
    }
    frame.Line(8);
    Set(self, n___last_page, Get(Get(last, n_ref), n___page));
    frame.Line(9);
    if (carry) {
        Set(self, n___skip, Bool(true));
        Set(self, n___drawn_since_skip, Bool(false));
    }
    frame.Line(10);
    return Object(self);
}

//  1 static __tick = function(_element, _function_scope) {
//  2     var _scope = (__function_scope != undefined)? __function_scope : _function_scope;
//  3     __associate(_element);
//  4     if (__skip) __drawn_since_skip = true;
//  5     if (__typeset_state.__frames <= __last_tick_frame) return; __last_tick_frame = __typeset_state.__frames;
//  6     if (__in == undefined) return;
//  7     var _speed = __speed*__inline_speed*(delta_time/16666);
//  8     var _head = __window_array[__window_index];
//  9     var _model = __last_element.ref.__get_model(true); if (!is_struct(_model)) return;
// 10     var _pages_array = _model.__get_page_array(); if (array_length(_pages_array) <= __last_page) return;
// 11     var _character_count = _pages_array[__last_page].__character_count;
// 12     if (!__in) {
// 13         __window_array[@ __window_index] = __skip? _character_count : min(_head + _speed, _character_count);
// 14     } else {
// 15         var _paused = false;
// 16         if (__paused) { _paused = true; }
// 17         else if (__delay_paused) {
// 18             if ((current_time > __delay_end) || __ignore_delay) {
// 19                 __delay_paused = false; __window_index = (__window_index + 2) mod 6;
// 20                 __window_array[@ __window_index] = _head; __window_array[@ __window_index+1] = _head - __smoothness;
// 21             } else { _paused = true; }
// 22         }
// 23         if (!_paused && (array_length(__event_stack) > 0)) { if (!__process_event_stack(_character_count, _element, _scope)) _paused = true; }
// 24         if (!_paused) {
// 25             var _play_sound = false;
// 26             var _remaining = __skip? (_character_count - _head) : min(_character_count - _head, _speed);
// 27             while (_remaining > 0) {
// 28                 _head += min(1, _remaining); _remaining -= 1;
// 29                 if (_head < __last_character) continue;
// 30                 _play_sound = true;
// 31                 var _events = _pages_array[__last_page].__events[$ __last_character];
// 32                 __last_character++;
// 33                 if (__last_character > 1) __execute_function_per_character(_element);
// 34                 var _count = is_array(_events)? array_length(_events) : 0;
// 35                 if (_count > 0) {
// 36                     var _length = array_length(__event_stack); array_resize(__event_stack, _length + _count); array_copy(__event_stack, _length, _events, 0, _count);
// 37                     if (!__process_event_stack(_character_count, _element, _scope)) { _head = __last_character - 1; break; }
// 38                 }
// 39             }
// 40             if (_play_sound && (__last_character <= _character_count)) __play_sound(_head, 0);
// 41             __window_array[@ __window_index] = _head;
// 42         }
// 43     }
// 44     var _i = 0; repeat(3) { __window_array[@ _i+1] = __skip? __window_array[_i] : min(__window_array[_i+1] + _speed, __window_array[_i]); _i += 2; }
// 45 };
//
// A page past the model's last (the text or the wrap changed and the new model has fewer pages)
// is treated as a model without pages, as get_state answers 1 for it: line 10 returns.
TWL_SCRIPT(__typeset_class_typist___tick)
{
    const Value element = frame.Arg(0), callingScope = frame.Arg(1);
    frame.Line(2);
    const Value ownScope = Get(self, n___function_scope);
    const Value scope = ownScope.IsUndefined() ? callingScope : ownScope;
    frame.Line(3);
    Call(twl_Script___typeset_class_typist___associate, self, self, element);
    frame.Line(4);
    if (Get(self, n___skip)) Set(self, n___drawn_since_skip, Bool(true));
    frame.Line(5);
    const Value frames = Get(Get(self, n___typeset_state), n___frames);
    if (frames <= Get(self, n___last_tick_frame)) return Undefined();
    Set(self, n___last_tick_frame, frames);
    frame.Line(6);
    const Value in = Get(self, n___in);
    if (in.IsUndefined()) return Undefined();
    frame.Line(7);
    const Value speed = Get(self, n___speed) * Get(self, n___inline_speed) *
                        (GetInstanceFreeBuiltin(n_delta_time) / Real(kTickUnit));
    frame.Line(8);
    Value head = Get(self, n___window_array, Get(self, n___window_index));
    frame.Line(9);
    const Value model = ModelOf(self, Get(Get(self, n___last_element), n_ref));
    if (!Call(f_is_struct, self, other, model)) return Undefined();
    frame.Line(10);
    const Value pages = Call(twl_Script___typeset_class_model___get_page_array, Target(model).Object(), self);
    const Value page = Get(self, n___last_page);
    if (Call(f_array_length, self, other, pages) <= page) return Undefined();
    frame.Line(11);
    const Value pageStruct = pages.At(page);
    const Value count = Get(pageStruct, n___character_count);
    frame.Line(12);
    if (!in) {
        frame.Line(13);
        const Value index = Get(self, n___window_index);
        Set(self, n___window_array, index, Get(self, n___skip) ? count : Lesser(head + speed, count));
    } else {
        frame.Line(15);
        bool paused = false;
        frame.Line(16);
        if (Get(self, n___paused)) {
            paused = true;
        } else if (Get(self, n___delay_paused)) {
            frame.Line(18);
            if (GetGlobal(n_current_time) > Get(self, n___delay_end) || Get(self, n___ignore_delay)) {
                frame.Line(19);
                Set(self, n___delay_paused, Bool(false));
                const Value index = (Get(self, n___window_index) + Real(2)) % Real(6);
                Set(self, n___window_index, index);
                frame.Line(20);
                Set(self, n___window_array, index, head);
                Set(self, n___window_array, index + Real(1), head - Get(self, n___smoothness));
            } else {
                frame.Line(21);
                paused = true;
            }
        }
        frame.Line(23);
        if (!paused && Call(f_array_length, self, other, Get(self, n___event_stack)) > Real(0)) {
            if (!Call(twl_Script___typeset_class_typist___process_event_stack, self, self, count, element, scope))
                paused = true;
        }
        frame.Line(24);
        if (!paused) {
            frame.Line(25);
            bool playSound = false;
            frame.Line(26);
            Value remaining = Get(self, n___skip) ? count - head : Lesser(count - head, speed);
            const Value one = Real(1);
            frame.Line(27);
            while (remaining > Real(0)) {
                frame.Line(28);
                head += Lesser(one, remaining);
                remaining -= one;
                frame.Line(29);
                if (head < Get(self, n___last_character)) continue;
                frame.Line(30);
                playSound = true;
                frame.Line(31);
                const Value events = Call(f_variable_struct_get, self, other, Get(pageStruct, n___events),
                                          Get(self, n___last_character));
                frame.Line(32);
                const Value reached = Get(self, n___last_character) + one;
                Set(self, n___last_character, reached);
                frame.Line(33);
                // Without a callback, or without sounds, the call would do nothing.
                if (reached > one && !Get(self, n___function).IsUndefined())
                    Call(twl_Script___typeset_class_typist___execute_function_per_character, self, self, element);
                frame.Line(34);
                const Value added = Call(f_is_array, self, other, events) ? Call(f_array_length, self, other, events)
                                                                          : Real(0);
                frame.Line(35);
                if (added > Real(0)) {
                    frame.Line(36);
                    const Value stack = Get(self, n___event_stack);
                    const Value length = Call(f_array_length, self, other, stack);
                    Call(f_array_resize, self, other, stack, length + added);
                    Call(f_array_copy, self, other, stack, length, events, Real(0), added);
                    frame.Line(37);
                    if (!Call(twl_Script___typeset_class_typist___process_event_stack, self, self, count, element,
                              scope)) {
                        head = Get(self, n___last_character) - one;
                        break;
                    }
                }
            }
            frame.Line(40);
            if (playSound && Get(self, n___last_character) <= count && !Get(self, n___sound_array).IsUndefined())
                Call(twl_Script___typeset_class_typist___play_sound, self, self, head, Real(0));
            frame.Line(41);
            Set(self, n___window_array, Get(self, n___window_index), head);
        }
    }
    frame.Line(44);
    const bool skip = bool(Get(self, n___skip));
    for (int32_t i = 0; i < 6; i += 2) {
        const Value windowHead = Get(self, n___window_array, Real(i));
        const Value tail = skip ? windowHead : Lesser(Get(self, n___window_array, Real(i + 1)) + speed, windowHead);
        Set(self, n___window_array, Real(i + 1), tail);
    }
    return Undefined();
}

//  1 static __process_event_stack = function(_character_count, _element, _function_scope) {
//  2     static _typewriter_events_map = __typeset_get_typewriter_events_map();
//  3     repeat(array_length(__event_stack)) {
//  4         var _event_struct = __event_stack[0]; array_delete(__event_stack, 0, 1);
//  5         var _event_position = _event_struct.position, _event_name = _event_struct.name, _event_data = _event_struct.data;
//  6         switch(_event_name) {
//  7             case "pause": if (!__skip) { if ((__last_character >= _character_count) && (array_length(__event_stack) <= 0)) { __typeset_trace("Warning! Ignoring [pause] command before the end of a page"); } else { __paused = true; return false; } } break;
//  8             case "delay": if (!__skip && !__ignore_delay) { var _duration = (array_length(_event_data) >= 1)? real(_event_data[0]) : 450; __delay_paused = true; __delay_end = current_time + _duration; return false; } break;
//  9             case "speed": if (array_length(_event_data) >= 1) __inline_speed = real(_event_data[0]); break;
// 10             case "/speed": __inline_speed = 1; break;
// 11             case "__typeset_audio_playback__": if (array_length(_event_data) >= 1) { var _asset = _event_data[0]; if (is_string(_asset)) _asset = asset_get_index(_asset); audio_play_sound(_asset, 1, false); } break;
// 12             case "__typeset_typist_sound__": sound(asset_get_index(_event_data[1]), real(_event_data[2]), real(_event_data[3]), real(_event_data[4])); break;
// 13             case "__typeset_typist_sound_per_char__": if (array_length(_event_data) == 4) sound_per_char(asset_get_index(_event_data[1]), real(_event_data[2]), real(_event_data[3]));
// 14                 else if (array_length(_event_data) == 5) sound_per_char(asset_get_index(_event_data[1]), real(_event_data[2]), real(_event_data[3]), _event_data[4]); break;
// 15             default:
// 16                 var _function = _typewriter_events_map[? _event_name];
// 17                 if (is_method(_function)) { with(_function_scope) _function(_element, _event_data, _event_position); }
// 18                 else if (is_real(_function) && script_exists(_function)) { with(_function_scope) script_execute(_function, _element, _event_data, _event_position); }
// 19                 else { __typeset_trace("Warning! Event [", _event_name, "] not recognised"); }
// 20         }
// 21     }
// 22     return true;
// 23 };
//
// Lines 11 to 14: a sound name that names no sound asset is left out with "Warning! Sound <name>
// not found" (asset_get_index's -1 played nothing, or became the typing sound), and a sound event
// whose data is shorter than lines 12 to 14 read is left out with "Warning! Event [<name>] has too
// few arguments".
TWL_SCRIPT(__typeset_class_typist___process_event_stack)
{
    const Value count = frame.Arg(0), element = frame.Arg(1), scope = frame.Arg(2);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__typewriter_events_map, Call(twl_Script___typeset_get_typewriter_events_map, self, other));
    }
    const Value me = Object(self);
    const Value no = Bool(false);
    frame.Line(3);
    for (int64_t n = RepeatCount(Call(f_array_length, self, other, Get(self, n___event_stack))); n > 0; --n) {
        frame.Line(4);
        const Value stack = Get(self, n___event_stack);
        const Value record = stack.At(0);
        Call(f_array_delete, self, other, stack, Real(0), Real(1));
        frame.Line(5);
        const Value position = Get(record, n_position), name = Get(record, n_name), data = Get(record, n_data);
        const int64_t length = DataLength(self, other, data);
        frame.Line(6);
        if (name == kEventPause) {
            frame.Line(7);
            if (Get(self, n___skip)) continue;
            if (Get(self, n___last_character) >= count &&
                Call(f_array_length, self, other, Get(self, n___event_stack)) <= Real(0)) {
                Trace(self, other, kIgnoringPause);
                continue;
            }
            Set(self, n___paused, Bool(true));
            return no;
        }
        if (name == kEventDelay) {
            frame.Line(8);
            if (Get(self, n___skip) || Get(self, n___ignore_delay)) continue;
            const Value duration = length >= 1 ? Call(f_real, self, other, data.At(0)) : Real(kDefaultDelay);
            Set(self, n___delay_paused, Bool(true));
            Set(self, n___delay_end, GetGlobal(n_current_time) + duration);
            return no;
        }
        if (name == kEventSpeed) {
            frame.Line(9);
            if (length >= 1) Set(self, n___inline_speed, Call(f_real, self, other, data.At(0)));
            continue;
        }
        if (name == kEventSpeedEnd) {
            frame.Line(10);
            Set(self, n___inline_speed, Real(1));
            continue;
        }
        if (name == kEventAudioPlayback) {
            frame.Line(11);
            if (length < 1) continue;
            Value asset = data.At(0);
            if (Call(f_is_string, self, other, asset)) asset = NamedSound(self, other, asset);
            if (!asset.IsUndefined()) Call(f_audio_play_sound, self, other, asset, Real(1), Bool(false));
            continue;
        }
        if (name == kEventTypistSound) {
            frame.Line(12);
            if (!HasArguments(self, other, name, length, 5)) continue;
            const Value sound = NamedSound(self, other, data.At(1));
            if (sound.IsUndefined()) continue;
            CallMember(me, n_sound, self, sound, Call(f_real, self, other, data.At(2)),
                       Call(f_real, self, other, data.At(3)), Call(f_real, self, other, data.At(4)));
            continue;
        }
        if (name == kEventTypistSoundPerChar) {
            frame.Line(13);
            if (!HasArguments(self, other, name, length, 4) || length > 5) continue;
            const Value sound = NamedSound(self, other, data.At(1));
            if (sound.IsUndefined()) continue;
            const Value pitchMin = Call(f_real, self, other, data.At(2));
            const Value pitchMax = Call(f_real, self, other, data.At(3));
            if (length == 4) {
                CallMember(me, n_sound_per_char, self, sound, pitchMin, pitchMax);
            } else {
                frame.Line(14);
                CallMember(me, n_sound_per_char, self, sound, pitchMin, pitchMax, data.At(4));
            }
            continue;
        }
        frame.Line(16);
        const Value function = Call(f_ds_map_find_value, self, other, Get(statics, n__typewriter_events_map), name);
        frame.Line(17);
        if (Call(f_is_method, self, other, function)) {
            With(scope, self, other, [&] { CallMethod(function, self, other, element, data, position); });
        } else if (IsScript(self, other, function)) {
            frame.Line(18);
            With(scope, self, other, [&] { Call(f_script_execute, self, other, function, element, data, position); });
        } else {
            frame.Line(19);
            Trace(self, other, kWarningEvent, name, kEventNotRecognised);
        }
    }
    frame.Line(22);
    return Bool(true);
}

// 1 static __execute_function_per_character = function(_element) {
// 2     if (is_method(__function)) { __function(_element, __last_character - 1, self); }
// 3     else if (is_real(__function) && script_exists(__function)) { script_execute(__function, _element, __last_character - 1, self); }
// 4 };
TWL_SCRIPT(__typeset_class_typist___execute_function_per_character)
{
    const Value element = frame.Arg(0);
    frame.Line(2);
    const Value function = Get(self, n___function);
    const Value index = Get(self, n___last_character) - Real(1);
    if (Call(f_is_method, self, other, function)) {
        CallMethod(function, self, other, element, index, Object(self));
    } else if (IsScript(self, other, function)) {
        frame.Line(3);
        Call(f_script_execute, self, other, function, element, index, Object(self));
    }
    return Undefined();
}
