// The animated text effects' parameters: one array of 21 numbers shared by the whole program (the
// text element sends it to its shaders as u_aDataFields), its eight group setters, the blink
// timings and the reset to the defaults. The flags of TypesetState tell the element when each of
// the two text shaders must be sent the array again, so it travels only after it changed.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The 21 defaults, entries 0 to 20: wave size, frequency, speed; shake size, speed; rainbow
// weight, speed; wobble angle, frequency; pulse scale, speed; wheel size, frequency, speed; cycle
// speed, saturation, value; jitter minimum, maximum, speed; and entry 20, which no setter writes.
constexpr double kDefaults[] = {4, 50,  0.2, 2,   0.4, 0.5, 0.01, 40,  0.15, 0.4, 0.1,
                                1, 0.5, 0.2, 0.5, 180, 255, 0.7,  1.2, 0.4,  0.25};
static_assert(std::size(kDefaults) == 21);

constexpr double kBlinkOnDefault = 50;
constexpr double kBlinkOffDefault = 50;
constexpr double kBlinkOffsetDefault = 0;

// The statics every setter and the reset keep: the parameter array and TypesetState.
void KeepSingletons(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& statics)
{
    if (!frame.FirstRun()) return;
    frame.Line(2);
    Set(statics, n__anim_properties, Call(twl_Script___typeset_get_anim_properties, self, other));
    frame.Line(3);
    Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
}

// The body of the eight group setters: the arguments go to the entries from first on when any of
// them differs from its entry (the runtime's comparison, within its epsilon), and then both
// shaders are due a send of values that are not the defaults.
Value SetGroup(Frame& frame, PTObjectBase* self, PTObjectBase* other, int32_t first, int32_t count)
{
    const Value statics = frame.Statics();
    KeepSingletons(frame, self, other, statics);
    frame.Line(4);
    Value properties = Get(statics, n__anim_properties);
    bool changed = false;
    for (int32_t i = 0; i < count && !changed; ++i) changed = frame.Arg(i) != properties.At(first + i);
    if (!changed) return Undefined();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(5 + i);
        properties.SetAt(first + i, frame.Arg(i));
    }
    const Value state = Get(statics, n__typeset_state);
    frame.Line(5 + count);
    Set(state, n___standard_anim_desync, Bool(true));
    Set(state, n___standard_anim_desync_to_default, Bool(false));
    Set(state, n___msdf_anim_desync, Bool(true));
    Set(state, n___msdf_anim_desync_to_default, Bool(false));
    return Undefined();
}

} // namespace

// 1 function __typeset_get_anim_properties() {
// 2     static _array = array_create(21, undefined);
// 3     return _array;
// 4 }
TWL_SCRIPT(__typeset_get_anim_properties)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__array, Call(f_array_create, self, other, Real(21), Undefined()));
    }
    frame.Line(3);
    return Get(statics, n__array);
}

//  1 function typeset_anim_wave(_size, _frequency, _speed) {
//  2     static _anim_properties = __typeset_get_anim_properties();
//  3     static _typeset_state = __typeset_get_state();
//  4     if ((_size != _anim_properties[0]) || (_frequency != _anim_properties[1]) || (_speed != _anim_properties[2])) {
//  5         _anim_properties[@ 0] = _size;
//  6         _anim_properties[@ 1] = _frequency;
//  7         _anim_properties[@ 2] = _speed;
//  8         with (_typeset_state) {
//                __standard_anim_desync = true; __standard_anim_desync_to_default = false;
//                __msdf_anim_desync = true;     __msdf_anim_desync_to_default = false;
//            }
//  9     }
// 10 }
TWL_SCRIPT(typeset_anim_wave)
{
    return SetGroup(frame, self, other, 0, 3);
}

// typeset_anim_shake(_size, _speed): as typeset_anim_wave, on entries 3 and 4.
TWL_SCRIPT(typeset_anim_shake)
{
    return SetGroup(frame, self, other, 3, 2);
}

// typeset_anim_rainbow(_weight, _speed): entries 5 and 6.
TWL_SCRIPT(typeset_anim_rainbow)
{
    return SetGroup(frame, self, other, 5, 2);
}

// typeset_anim_wobble(_angle, _frequency): entries 7 and 8.
TWL_SCRIPT(typeset_anim_wobble)
{
    return SetGroup(frame, self, other, 7, 2);
}

// typeset_anim_pulse(_scale, _speed): entries 9 and 10.
TWL_SCRIPT(typeset_anim_pulse)
{
    return SetGroup(frame, self, other, 9, 2);
}

// typeset_anim_wheel(_size, _frequency, _speed): entries 11 to 13.
TWL_SCRIPT(typeset_anim_wheel)
{
    return SetGroup(frame, self, other, 11, 3);
}

// typeset_anim_cycle(_speed, _saturation, _value): entries 14 to 16.
TWL_SCRIPT(typeset_anim_cycle)
{
    return SetGroup(frame, self, other, 14, 3);
}

// typeset_anim_jitter(_minimum, _maximum, _speed): entries 17 to 19.
TWL_SCRIPT(typeset_anim_jitter)
{
    return SetGroup(frame, self, other, 17, 3);
}

// 1 function typeset_anim_blink(_on_duration, _off_duration, _time_offset) {
// 2     static _typeset_state = __typeset_get_state();
// 3     _typeset_state.__blink_on_duration  = _on_duration;
// 4     _typeset_state.__blink_off_duration = _off_duration;
// 5     _typeset_state.__blink_time_offset  = _time_offset;
// 6 }
TWL_SCRIPT(typeset_anim_blink)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
    }
    const Value state = Get(statics, n__typeset_state);
    frame.Line(3);
    Set(state, n___blink_on_duration, frame.Arg(0));
    frame.Line(4);
    Set(state, n___blink_off_duration, frame.Arg(1));
    frame.Line(5);
    Set(state, n___blink_time_offset, frame.Arg(2));
    return Undefined();
}

//  1 function typeset_anim_reset() {
//  2     static _anim_properties = __typeset_get_anim_properties();
//  3     static _typeset_state = __typeset_get_state();
//  4     with (_typeset_state) {
//  5         if (!__standard_anim_default || !__msdf_anim_default) {
//  6             _anim_properties[@ 0] = 4; _anim_properties[@ 1] = 50; ... _anim_properties[@ 20] = 0.25;
//  7             __blink_on_duration = 50; __blink_off_duration = 50; __blink_time_offset = 0;
//  8         }
//  9         if (!__standard_anim_default) { __standard_anim_desync = true; __standard_anim_desync_to_default = true; }
// 10         if (!__msdf_anim_desync) { __msdf_anim_desync = true; __msdf_anim_desync_to_default = true; }
// 11     }
// 12 }
//
// Line 10 tests the MSDF shader's desync flag where line 9 tests the standard shader's default
// flag: a send already due to the MSDF shader keeps its mark.
TWL_SCRIPT(typeset_anim_reset)
{
    const Value statics = frame.Statics();
    KeepSingletons(frame, self, other, statics);
    frame.Line(4);
    const Value state = Get(statics, n__typeset_state);
    frame.Line(5);
    if (!Get(state, n___standard_anim_default) || !Get(state, n___msdf_anim_default)) {
        frame.Line(6);
        Value properties = Get(statics, n__anim_properties);
        for (int32_t i = 0; i < int32_t(std::size(kDefaults)); ++i) properties.SetAt(i, Real(kDefaults[i]));
        frame.Line(7);
        Set(state, n___blink_on_duration, Real(kBlinkOnDefault));
        Set(state, n___blink_off_duration, Real(kBlinkOffDefault));
        Set(state, n___blink_time_offset, Real(kBlinkOffsetDefault));
    }
    frame.Line(9);
    if (!Get(state, n___standard_anim_default)) {
        Set(state, n___standard_anim_desync, Bool(true));
        Set(state, n___standard_anim_desync_to_default, Bool(true));
    }
    frame.Line(10);
    if (!Get(state, n___msdf_anim_desync)) {
        Set(state, n___msdf_anim_desync, Bool(true));
        Set(state, n___msdf_anim_desync_to_default, Bool(true));
    }
    return Undefined();
}

namespace {

// The file's functions, in the order its global script binds them.
const MethodMember kFunctions[] = {
    {n___typeset_get_anim_properties, twl_Script___typeset_get_anim_properties},
    {n_typeset_anim_wave, twl_Script_typeset_anim_wave},
    {n_typeset_anim_shake, twl_Script_typeset_anim_shake},
    {n_typeset_anim_rainbow, twl_Script_typeset_anim_rainbow},
    {n_typeset_anim_wobble, twl_Script_typeset_anim_wobble},
    {n_typeset_anim_pulse, twl_Script_typeset_anim_pulse},
    {n_typeset_anim_wheel, twl_Script_typeset_anim_wheel},
    {n_typeset_anim_cycle, twl_Script_typeset_anim_cycle},
    {n_typeset_anim_jitter, twl_Script_typeset_anim_jitter},
    {n_typeset_anim_blink, twl_Script_typeset_anim_blink},
    {n_typeset_anim_reset, twl_Script_typeset_anim_reset},
};

} // namespace

// 1 (the file's eleven functions, as global method values)
TWL_GLOBAL_SCRIPT(__typeset_anim_properties)
{
    frame.Line(1);
    BindGlobals(self, kFunctions);
    return Undefined();
}
