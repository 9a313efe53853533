// A gamepad mapping entry (__input_class_gamepad_mapping): one engine control of a pad whose
// mapping the library built, the raw button, axis or hat (or pair of them) that produces it, and
// that control's state this frame. The gamepad ticks every entry once a frame; its reads answer
// from what the tick leaves. The tick is shared through the constructor's statics struct.
//
// Until the pad's scan delay is over every tick reads 0; without window focus the reads are
// skipped, so a held control releases on the first unfocused tick and the delta keeps the value
// of the last focused one.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 27;
// A control counts as held once its magnitude passes this (by more than the runtime's epsilon).
constexpr double kHeldThreshold = 0.2;

const MethodMember kMethods[] = {
    {n_tick, twl_Script___input_class_gamepad_mapping_tick},
};

Value Clamped(const Value& value, double low, double high)
{
    const double real = value.ToReal();
    return Real(real < low ? low : real > high ? high : real);
}

// 1 when the hat's state has any bit of the mask, else 0. The half of a pair that a definition
// left out has neither hat nor mask and reads 0, where the bit test would raise every frame.
Value HatTest(PTObjectBase* self, PTObjectBase* other, const Value& device, const Value& hat, const Value& mask)
{
    if (hat.IsUndefined() || mask.IsUndefined()) return Real(0);
    return Real((Call(f_gamepad_hat_value, self, other, device, hat) & mask) > Int64(0) ? 1 : 0);
}

// A pair's half read through the built-in; the half a definition left out has no raw and reads 0.
Value HalfReading(PTObjectBase* self, PTObjectBase* other, const Function& read, const Value& device, const Value& raw)
{
    return raw.IsUndefined() ? Real(0) : Call(read, self, other, device, raw);
}

} // namespace

//  1 static tick = function(_device, _ready) {
//  2     held_previous = held;
//  3     if (__value_previous != undefined) __value_previous = value;
//  4     value = 0; held = false; press = false; release = false;
//  5     if (!_ready) return;
//  6     if (__input_window_focus) {
//  7         if (type == 0) value = gamepad_button_check(_device, raw);
//  8         else if (type == 1) value = gamepad_axis_value(_device, raw);
//  9         else if (type == 2) value = ((gamepad_hat_value(_device, raw) & hat_mask) > 0);
// 10         else if (type == 3) value = ((gamepad_hat_value(_device, raw_positive) & hat_mask_positive) > 0) - ((gamepad_hat_value(_device, raw_negative) & hat_mask_negative) > 0);
// 11         else if (type == 4) value = gamepad_button_check(_device, raw_positive) - gamepad_button_check(_device, raw_negative);
// 12         else if (type == 5) {
// 13             var _positive = gamepad_axis_value(_device, raw_positive);
// 14             if (positive_clamp_negative) _positive = clamp(_positive, -1, 0);
// 15             if (positive_clamp_positive) _positive = clamp(_positive, 0, 1);
// 16             var _negative = gamepad_axis_value(_device, raw_negative);
// 17             if (negative_clamp_negative) _negative = clamp(_negative, -1, 0);
// 18             if (negative_clamp_positive) _negative = clamp(_negative, 0, 1);
// 19             value = _positive - _negative;
// 20         }
// 21         if (limited_range) value = 2*value - 1;
// 22         if (extended_range) value = 0.5*value + 0.5;
// 23         if (reverse) value = -value;
// 24         if (clamp_negative) value = clamp(value, -1, 0);
// 25         if (clamp_positive) value = clamp(value, 0, 1);
// 26         if (invert) value = 1 - value;
// 27         value = clamp((256 / scale) * value, -1, 1);
// 28         if (__value_previous == undefined) __value_previous = value;
// 29         __value_delta = value - __value_previous;
// 30         held = (abs(value) > 0.2) ? 1 : 0;
// 31     }
// 32     if (held != held_previous) { if (held) press = true; else release = true; }
// 33 };
TWL_SCRIPT(__input_class_gamepad_mapping_tick)
{
    const Value device = frame.Arg(0);
    frame.Line(2);
    const Value heldPrevious = Get(self, n_held);
    Set(self, n_held_previous, heldPrevious);
    frame.Line(3);
    if (!Get(self, n___value_previous).IsUndefined()) Set(self, n___value_previous, Get(self, n_value));
    frame.Line(4);
    const Value no = Bool(false);
    Set(self, n_value, Real(0));
    Set(self, n_held, no);
    Set(self, n_press, no);
    Set(self, n_release, no);
    frame.Line(5);
    if (!frame.Arg(1)) return Undefined();
    frame.Line(6);
    Value held = no;
    if (GetGlobal(n___input_window_focus)) {
        const Value type = Get(self, n_type);
        Value value = Real(0);
        frame.Line(7);
        if (type == Real(kMappingButton)) {
            value = Call(f_gamepad_button_check, self, other, device, Get(self, n_raw));
        } else if (frame.Line(8), type == Real(kMappingAxis)) {
            value = Call(f_gamepad_axis_value, self, other, device, Get(self, n_raw));
        } else if (frame.Line(9), type == Real(kMappingHat)) {
            value = HatTest(self, other, device, Get(self, n_raw), Get(self, n_hat_mask));
        } else if (frame.Line(10), type == Real(kMappingHatPair)) {
            value = HatTest(self, other, device, Get(self, n_raw_positive), Get(self, n_hat_mask_positive)) -
                    HatTest(self, other, device, Get(self, n_raw_negative), Get(self, n_hat_mask_negative));
        } else if (frame.Line(11), type == Real(kMappingButtonPair)) {
            value = HalfReading(self, other, f_gamepad_button_check, device, Get(self, n_raw_positive)) -
                    HalfReading(self, other, f_gamepad_button_check, device, Get(self, n_raw_negative));
        } else if (frame.Line(12), type == Real(kMappingAxisPair)) {
            frame.Line(13);
            Value positive = HalfReading(self, other, f_gamepad_axis_value, device, Get(self, n_raw_positive));
            frame.Line(14);
            if (Get(self, n_positive_clamp_negative)) positive = Clamped(positive, -1, 0);
            frame.Line(15);
            if (Get(self, n_positive_clamp_positive)) positive = Clamped(positive, 0, 1);
            frame.Line(16);
            Value negative = HalfReading(self, other, f_gamepad_axis_value, device, Get(self, n_raw_negative));
            frame.Line(17);
            if (Get(self, n_negative_clamp_negative)) negative = Clamped(negative, -1, 0);
            frame.Line(18);
            if (Get(self, n_negative_clamp_positive)) negative = Clamped(negative, 0, 1);
            frame.Line(19);
            value = positive - negative;
        }
        frame.Line(21);
        if (Get(self, n_limited_range)) value = Real(2) * value - Real(1);
        frame.Line(22);
        if (Get(self, n_extended_range)) value = Real(0.5) * value + Real(0.5);
        frame.Line(23);
        if (Get(self, n_reverse)) value = Real(0) - value;
        frame.Line(24);
        if (Get(self, n_clamp_negative)) value = Clamped(value, -1, 0);
        frame.Line(25);
        if (Get(self, n_clamp_positive)) value = Clamped(value, 0, 1);
        frame.Line(26);
        if (Get(self, n_invert)) value = Real(1) - value;
        frame.Line(27);
        value = Clamped((Real(256) / Get(self, n_scale)) * value, -1, 1);
        Set(self, n_value, value);
        frame.Line(28);
        Value previous = Get(self, n___value_previous);
        if (previous.IsUndefined()) {
            previous = value;
            Set(self, n___value_previous, previous);
        }
        frame.Line(29);
        Set(self, n___value_delta, value - previous);
        frame.Line(30);
        const double magnitude = value.ToReal() < 0 ? -value.ToReal() : value.ToReal();
        held = Real(Real(magnitude) > Real(kHeldThreshold) ? 1 : 0);
        Set(self, n_held, held);
    }
    frame.Line(32);
    if (held != heldPrevious) {
        if (held)
            Set(self, n_press, Bool(true));
        else
            Set(self, n_release, Bool(true));
    }
    return Undefined();
}

//  1 function __input_class_gamepad_mapping(_tw, _raw, _type, _sdl_name) constructor {
//  2     static tick = function(_device, _ready) { ... };
//  3     tw = _tw;
//  4     raw = _raw;
//  5     type = _type;
//  6     sdl_name = _sdl_name;
//  7     invert = false;
//  8     clamp_negative = false;
//  9     clamp_positive = false;
// 10     reverse = false;
// 11     limited_range = false;
// 12     extended_range = false;
// 13     hat_mask = undefined;
// 14     scale = 256;
// 15     raw_negative = undefined;
// 16     raw_positive = undefined;
// 17     hat_mask_negative = undefined;
// 18     hat_mask_positive = undefined;
// 19     positive_clamp_negative = false;
// 20     positive_clamp_positive = false;
// 21     negative_clamp_negative = false;
// 22     negative_clamp_positive = false;
// 23     held_previous = false;
// 24     value = 0;
// 25     held = false;
// 26     press = false;
// 27     release = false;
// 28     __value_previous = undefined;
// 29     __value_delta = 0;
// 30 }
TWL_CONSTRUCTOR(__input_class_gamepad_mapping)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    ReserveMembers(self, kMemberCount);
    const Value no = Bool(false);
    const Value none = Undefined();
    frame.Line(3);
    Set(self, n_tw, frame.Arg(0));
    frame.Line(4);
    Set(self, n_raw, frame.Arg(1));
    frame.Line(5);
    Set(self, n_type, frame.Arg(2));
    frame.Line(6);
    Set(self, n_sdl_name, frame.Arg(3));
    const Name* const flags[] = {&n_invert,  &n_clamp_negative, &n_clamp_positive,
                                 &n_reverse, &n_limited_range,  &n_extended_range};
    int line = 7;
    for (const Name* flag : flags) {
        frame.Line(line++);
        Set(self, *flag, no);
    }
    frame.Line(13);
    Set(self, n_hat_mask, none);
    frame.Line(14);
    Set(self, n_scale, Real(256));
    frame.Line(15);
    Set(self, n_raw_negative, none);
    frame.Line(16);
    Set(self, n_raw_positive, none);
    frame.Line(17);
    Set(self, n_hat_mask_negative, none);
    frame.Line(18);
    Set(self, n_hat_mask_positive, none);
    const Name* const halfClamps[] = {&n_positive_clamp_negative, &n_positive_clamp_positive,
                                      &n_negative_clamp_negative, &n_negative_clamp_positive, &n_held_previous};
    line = 19;
    for (const Name* flag : halfClamps) {
        frame.Line(line++);
        Set(self, *flag, no);
    }
    frame.Line(24);
    Set(self, n_value, Real(0));
    frame.Line(25);
    Set(self, n_held, no);
    frame.Line(26);
    Set(self, n_press, no);
    frame.Line(27);
    Set(self, n_release, no);
    frame.Line(28);
    Set(self, n___value_previous, none);
    frame.Line(29);
    Set(self, n___value_delta, Real(0));
    return Undefined();
}
