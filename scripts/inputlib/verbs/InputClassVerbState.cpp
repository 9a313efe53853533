// The verb state (__input_class_verb_state): what the library knows of one verb for one player.
// Each library tick the player clears it (__clear), writes this tick's value into it and ticks it
// (tick), which derives held, pressed and released with their times and their double, long,
// quick and toggle variants; the checks only read what tick leaves. Both methods are shared
// through the constructor's statics struct.
//
// Times are library frames; -1 means never. A press is a double press only after a real press,
// and the cooldown runs only after a real release: -1 taken as a time made a first press while
// the clock is below 11 a double press, and blocked a cooldown verb for the first half second.
// The press that makes a consumed verb active again forgets the long times of the hold made
// while it was consumed, which the buffered long checks would report from that press on.

#include "inputlib/InputInternal.h"
#include "inputlib/InputSiteAccess.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 41;
constexpr double kNever = -1;
// The source value a momentary press must rise above to flip a toggled verb.
constexpr double kToggleThreshold = 0.1;
// game_get_speed's kind for frames per second.
constexpr double kGameSpeedFps = 0;

bool IsBasicVerb(const Value& type)
{
    return QuietEqual(type, Int64(0));
}

// Whether the accessibility option whose switch and dictionary these are covers this basic verb.
bool OptionCovers(const Name& state, const Name& dict, PTObjectBase* self)
{
    return GetGlobal(state) && IsBasicVerb(GetAt(self, n_type, INPUT_SITE_HINT())) &&
           ExistsByName(GetGlobal(dict), GetAt(self, n_name, INPUT_SITE_HINT()));
}

// The members the clear and the tick read and write, each found at its first access in a call.
enum VerbStateMember : size_t {
    kPreviousValue,
    kValue,
    kPreviousRawAnalogue,
    kRawAnalogue,
    kRaw,
    kPress,
    kHeld,
    kRelease,
    kDoublePress,
    kDoubleRelease,
    kLongPress,
    kLongRelease,
    kQuickPress,
    kTogglePrevValue,
    kToggleValue,
    kToggleState,
    kReleaseTime,
    kPlayer,
    kHeldTime,
    kPreviousHeld,
    kConsumed,
    kLongPressTime,
    kLongHeldTime,
    kLongReleaseTime,
    kPressTime,
    kDoublePressTime,
    kDoubleHeld,
    kDoubleHeldTime,
    kDoubleReleaseTime,
    kLongHeld,
    kGroupInactive,
    kInactive,
    kRawHistoryArray,
    kMaxThreshold,
    kMinThreshold,
    kQuickPressTime,
    kMemberUses
};

using VerbStateMembers = StructMembers<kMemberUses>;

const VerbStateMembers::Names kMemberNames = {
    &n_previous_value,
    &n_value,
    &n_previous_raw_analogue,
    &n_raw_analogue,
    &n_raw,
    &n_press,
    &n_held,
    &n_release,
    &n_double_press,
    &n_double_release,
    &n_long_press,
    &n_long_release,
    &n___quick_press,
    &n___toggle_prev_value,
    &n___toggle_value,
    &n___toggle_state,
    &n_release_time,
    &n___player,
    &n_held_time,
    &n_previous_held,
    &n___consumed,
    &n_long_press_time,
    &n_long_held_time,
    &n_long_release_time,
    &n_press_time,
    &n_double_press_time,
    &n_double_held,
    &n_double_held_time,
    &n_double_release_time,
    &n_long_held,
    &n___group_inactive,
    &n___inactive,
    &n___raw_history_array,
    &n_max_threshold,
    &n_min_threshold,
    &n___quick_press_time,
};

// Where the two methods found each member last (every verb state is made by one constructor).
VerbStateMembers::Hints s_memberHints = {};

} // namespace

//  1 static __clear = function() {
//  2     previous_value = value;
//  3     previous_raw_analogue = raw_analogue;
//  4     value = 0;
//  5     raw = 0;
//  6     press = false; held = false; release = false;
//  7     double_press = false; double_release = false;
//  8     long_press = false; long_release = false;
//  9     __quick_press = false;
// 10     __toggle_prev_value = __toggle_value;
// 11     __toggle_value = 0;
// 12 };
TWL_SCRIPT(__input_class_verb_state___clear)
{
    VerbStateMembers members(self, kMemberNames, s_memberHints);
    frame.Line(2);
    members.Set(kPreviousValue, members.Get(kValue));
    frame.Line(3);
    members.Set(kPreviousRawAnalogue, members.Get(kRawAnalogue));
    frame.Line(4);
    const Value zero = Real(0);
    members.Set(kValue, zero);
    frame.Line(5);
    members.Set(kRaw, zero);
    frame.Line(6);
    const Value no = Bool(false);
    members.Set(kPress, no);
    members.Set(kHeld, no);
    members.Set(kRelease, no);
    frame.Line(7);
    members.Set(kDoublePress, no);
    members.Set(kDoubleRelease, no);
    frame.Line(8);
    members.Set(kLongPress, no);
    members.Set(kLongRelease, no);
    frame.Line(9);
    members.Set(kQuickPress, no);
    frame.Line(10);
    members.Set(kTogglePrevValue, members.Get(kToggleValue));
    frame.Line(11);
    members.Set(kToggleValue, zero);
    return Undefined();
}

//  1 static tick = function() {
//  2     var _time = __input_get_time();
//  3     var _clear_history = false;
//  4     __toggle_value = value;
//  5     if (global.__input_toggle_momentary_state && (type == 0) && variable_struct_exists(global.__input_toggle_momentary_dict, name)) {
//  6         if ((__toggle_prev_value < 0.1) && (__toggle_value > 0.1)) __toggle_state = !__toggle_state;
//  7         value = __toggle_state ? 1 : 0; raw = value;
//  8     }
//  9     if (global.__input_cooldown_state && (type == 0) && variable_struct_exists(global.__input_cooldown_dict, name)) {
// 10         if ((release_time != -1) && (_time < release_time + 0.5*game_get_speed(gamespeed_fps))) { value = 0; raw = 0; }
// 11     }
// 12     if (value > 0) {
// 13         __player.__last_input_time = global.__input_current_time;
// 14         held = true;
// 15         held_time = _time;
// 16     }
// 17     if (held != previous_held) {
// 18         if (held) {
// 19             __consumed = false;   (a consumed hold's long times forgotten first)
// 20             if ((press_time != -1) && (_time - press_time < INPUT_DOUBLE_DELAY)) {
// 21                 double_press = true; double_press_time = _time; double_held = true; double_held_time = _time;
// 22             }
// 23             press = true;
// 24             press_time = _time;
// 25         } else {
// 26             release = true;
// 27             release_time = _time;
// 28             if (double_held) { double_held = false; double_release = true; double_release_time = _time; }
// 29         }
// 30     }
// 31     if (held) {
// 32         if (_time - press_time > INPUT_LONG_DELAY) {
// 33             if (!long_held) { long_press = true; long_press_time = _time; }
// 34             long_held = true; long_held_time = _time;
// 35         }
// 36     } else {
// 37         if (long_held) { long_release = true; long_release_time = _time; }
// 38         long_held = false;
// 39     }
// 40     previous_held = held;
// 41     if (double_held) double_held_time = _time;
// 42     if (long_held) long_held_time = _time;
// 43     var _inactive = (__group_inactive || __consumed);
// 44     if (_inactive && !__inactive) {
// 45         _clear_history = true;
// 46     } else if (raw_analogue) {
// 47         var _h = INPUT_QUICK_BUFFER; repeat(INPUT_QUICK_BUFFER) { __raw_history_array[_h] = __raw_history_array[_h - 1]; --_h; }
// 48         __raw_history_array[0] = raw;
// 49         if ((previous_value < max_threshold) && (value >= max_threshold)) {
// 50             var _i = 1;
// 51             repeat(INPUT_QUICK_BUFFER) {
// 52                 if (__raw_history_array[_i] <= min_threshold) { __quick_press = true; __quick_press_time = _time; break; }
// 53                 ++_i;
// 54             }
// 55         }
// 56     } else if (raw_analogue != previous_raw_analogue) {
// 57         _clear_history = true;
// 58     }
// 59     __inactive = _inactive;
// 60     if (_clear_history) __raw_history_array = array_create(INPUT_QUICK_BUFFER + 1, 0);
// 61 };
TWL_SCRIPT(__input_class_verb_state_tick)
{
    VerbStateMembers members(self, kMemberNames, s_memberHints);
    frame.Line(2);
    const Value time = Call(twl_Script___input_get_time, self, other);
    frame.Line(3);
    bool clearHistory = false;
    frame.Line(4);
    members.Set(kToggleValue, members.Get(kValue));
    frame.Line(5);
    if (OptionCovers(n___input_toggle_momentary_state, n___input_toggle_momentary_dict, self)) {
        frame.Line(6);
        const Value threshold = Real(kToggleThreshold);
        if (members.Get(kTogglePrevValue) < threshold && members.Get(kToggleValue) > threshold)
            members.Set(kToggleState, Bool(!members.Get(kToggleState)));
        frame.Line(7);
        const Value on = Real(members.Get(kToggleState) ? 1 : 0);
        members.Set(kValue, on);
        members.Set(kRaw, on);
    }
    frame.Line(9);
    if (OptionCovers(n___input_cooldown_state, n___input_cooldown_dict, self)) {
        frame.Line(10);
        const Value releaseTime = members.Get(kReleaseTime);
        if (releaseTime != Real(kNever) &&
            time < releaseTime + Real(0.5) * Call(f_game_get_speed, self, other, Real(kGameSpeedFps))) {
            members.Set(kValue, Real(0));
            members.Set(kRaw, Real(0));
        }
    }
    frame.Line(12);
    if (members.Get(kValue) > Real(0)) {
        frame.Line(13);
        Set(members.Get(kPlayer), n___last_input_time, GetGlobal(n___input_current_time));
        frame.Line(14);
        members.Set(kHeld, Bool(true));
        frame.Line(15);
        members.Set(kHeldTime, time);
    }
    frame.Line(17);
    const bool held = bool(members.Get(kHeld));
    if (held != bool(members.Get(kPreviousHeld))) {
        frame.Line(18);
        if (held) {
            frame.Line(19);
            // A hold that went on while the verb was consumed ends with the consumption: its long
            // times would answer the buffered long checks from this press on, a long press
            // without one.
            if (members.Get(kConsumed)) {
                members.Set(kLongPressTime, Real(kNever));
                members.Set(kLongHeldTime, Real(kNever));
                members.Set(kLongReleaseTime, Real(kNever));
            }
            members.Set(kConsumed, Bool(false));
            frame.Line(20);
            const Value pressTime = members.Get(kPressTime);
            if (pressTime != Real(kNever) && time - pressTime < INPUT_DOUBLE_DELAY()) {
                frame.Line(21);
                members.Set(kDoublePress, Bool(true));
                members.Set(kDoublePressTime, time);
                members.Set(kDoubleHeld, Bool(true));
                members.Set(kDoubleHeldTime, time);
            }
            frame.Line(23);
            members.Set(kPress, Bool(true));
            frame.Line(24);
            members.Set(kPressTime, time);
        } else {
            frame.Line(26);
            members.Set(kRelease, Bool(true));
            frame.Line(27);
            members.Set(kReleaseTime, time);
            frame.Line(28);
            if (members.Get(kDoubleHeld)) {
                members.Set(kDoubleHeld, Bool(false));
                members.Set(kDoubleRelease, Bool(true));
                members.Set(kDoubleReleaseTime, time);
            }
        }
    }
    frame.Line(31);
    const bool longHeld = bool(members.Get(kLongHeld));
    if (held) {
        frame.Line(32);
        if (time - members.Get(kPressTime) > INPUT_LONG_DELAY()) {
            frame.Line(33);
            if (!longHeld) {
                members.Set(kLongPress, Bool(true));
                members.Set(kLongPressTime, time);
            }
            frame.Line(34);
            members.Set(kLongHeld, Bool(true));
            members.Set(kLongHeldTime, time);
        }
    } else {
        frame.Line(37);
        if (longHeld) {
            members.Set(kLongRelease, Bool(true));
            members.Set(kLongReleaseTime, time);
        }
        frame.Line(38);
        members.Set(kLongHeld, Bool(false));
    }
    frame.Line(40);
    members.Set(kPreviousHeld, Bool(held));
    frame.Line(41);
    if (members.Get(kDoubleHeld)) members.Set(kDoubleHeldTime, time);
    frame.Line(42);
    if (members.Get(kLongHeld)) members.Set(kLongHeldTime, time);
    frame.Line(43);
    const bool inactive = bool(members.Get(kGroupInactive)) || bool(members.Get(kConsumed));
    frame.Line(44);
    const Value rawAnalogue = members.Get(kRawAnalogue);
    if (inactive && !members.Get(kInactive)) {
        frame.Line(45);
        clearHistory = true;
    } else if (frame.Line(46), rawAnalogue) {
        frame.Line(47);
        {
            const Value history = members.Get(kRawHistoryArray);
            for (int32_t h = INPUT_QUICK_BUFFER().ToInt32(); h > 0; --h)
                Call(f_array_set, self, other, history, Real(h), history.At(h - 1));
            frame.Line(48);
            Call(f_array_set, self, other, history, Real(0), members.Get(kRaw));
        }
        frame.Line(49);
        const Value upper = members.Get(kMaxThreshold);
        if (members.Get(kPreviousValue) < upper && members.Get(kValue) >= upper) {
            frame.Line(50);
            const Value history = members.Get(kRawHistoryArray);
            const Value lower = members.Get(kMinThreshold);
            frame.Line(51);
            const int32_t entries = INPUT_QUICK_BUFFER().ToInt32();
            for (int32_t i = 1; i <= entries; ++i) {
                frame.Line(52);
                if (history.At(i) <= lower) {
                    members.Set(kQuickPress, Bool(true));
                    members.Set(kQuickPressTime, time);
                    break;
                }
            }
        }
    } else if (frame.Line(56), rawAnalogue != members.Get(kPreviousRawAnalogue)) {
        frame.Line(57);
        clearHistory = true;
    }
    frame.Line(59);
    members.Set(kInactive, Bool(inactive));
    frame.Line(60);
    if (clearHistory)
        members.Set(kRawHistoryArray, Call(f_array_create, self, other, INPUT_QUICK_BUFFER() + Real(1), Real(0)));
    return Undefined();
}

namespace {

// The two methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n___clear, twl_Script___input_class_verb_state___clear},
    {n_tick, twl_Script___input_class_verb_state_tick},
};
static_assert(std::size(kMethods) == 2);

} // namespace

//  1 function __input_class_verb_state() constructor {
//  2     static __clear = function() { ... };   (and tick, lines 2 and 3)
//  4     name = undefined;
//  5     type = undefined;
//  6     __player = undefined;
//  7     __inactive = false;
//  8     __group_inactive = false;
//  9     __consumed = false;
// 10     previous_value = 0;
// 11     previous_raw_analogue = false;
// 12     value = 0;
// 13     raw = 0;
// 14     analogue = false;
// 15     raw_analogue = false;
// 16     min_threshold = 0;
// 17     max_threshold = 1;
// 18     force_value = undefined;
// 19     force_analogue = undefined;
// 20     previous_held = false;
// 21     press = false;
// 22     held = false;
// 23     release = false;
// 24     press_time = -1;
// 25     held_time = -1;
// 26     release_time = -1;
// 27     double_press = false;
// 28     double_held = false;
// 29     double_release = false;
// 30     double_press_time = -1;
// 31     double_held_time = -1;
// 32     double_release_time = -1;
// 33     long_press = false;
// 34     long_held = false;
// 35     long_release = false;
// 36     long_press_time = -1;
// 37     long_held_time = -1;
// 38     long_release_time = -1;
// 39     __quick_press = false;
// 40     __quick_press_time = -1;
// 41     __toggle_prev_value = 0;
// 42     __toggle_value = 0;
// 43     __toggle_state = false;
// 44     __raw_history_array = array_create(INPUT_QUICK_BUFFER + 1, 0);
// 45 }
TWL_CONSTRUCTOR(__input_class_verb_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    ReserveMembers(self, kMemberCount);
    const Value no = Bool(false);
    const Value zero = Real(0);
    const Value never = Real(kNever);
    frame.Line(4);
    Set(self, n_name, Undefined());
    frame.Line(5);
    Set(self, n_type, Undefined());
    frame.Line(6);
    Set(self, n___player, Undefined());
    frame.Line(7);
    Set(self, n___inactive, no);
    frame.Line(8);
    Set(self, n___group_inactive, no);
    frame.Line(9);
    Set(self, n___consumed, no);
    frame.Line(10);
    Set(self, n_previous_value, zero);
    frame.Line(11);
    Set(self, n_previous_raw_analogue, no);
    frame.Line(12);
    Set(self, n_value, zero);
    frame.Line(13);
    Set(self, n_raw, zero);
    frame.Line(14);
    Set(self, n_analogue, no);
    frame.Line(15);
    Set(self, n_raw_analogue, no);
    frame.Line(16);
    Set(self, n_min_threshold, zero);
    frame.Line(17);
    Set(self, n_max_threshold, Real(1));
    frame.Line(18);
    Set(self, n_force_value, Undefined());
    frame.Line(19);
    Set(self, n_force_analogue, Undefined());
    frame.Line(20);
    Set(self, n_previous_held, no);
    frame.Line(21);
    Set(self, n_press, no);
    frame.Line(22);
    Set(self, n_held, no);
    frame.Line(23);
    Set(self, n_release, no);
    frame.Line(24);
    Set(self, n_press_time, never);
    frame.Line(25);
    Set(self, n_held_time, never);
    frame.Line(26);
    Set(self, n_release_time, never);
    frame.Line(27);
    Set(self, n_double_press, no);
    frame.Line(28);
    Set(self, n_double_held, no);
    frame.Line(29);
    Set(self, n_double_release, no);
    frame.Line(30);
    Set(self, n_double_press_time, never);
    frame.Line(31);
    Set(self, n_double_held_time, never);
    frame.Line(32);
    Set(self, n_double_release_time, never);
    frame.Line(33);
    Set(self, n_long_press, no);
    frame.Line(34);
    Set(self, n_long_held, no);
    frame.Line(35);
    Set(self, n_long_release, no);
    frame.Line(36);
    Set(self, n_long_press_time, never);
    frame.Line(37);
    Set(self, n_long_held_time, never);
    frame.Line(38);
    Set(self, n_long_release_time, never);
    frame.Line(39);
    Set(self, n___quick_press, no);
    frame.Line(40);
    Set(self, n___quick_press_time, never);
    frame.Line(41);
    Set(self, n___toggle_prev_value, zero);
    frame.Line(42);
    Set(self, n___toggle_value, zero);
    frame.Line(43);
    Set(self, n___toggle_state, no);
    frame.Line(44);
    Set(self, n___raw_history_array, Call(f_array_create, self, other, INPUT_QUICK_BUFFER() + Real(1), zero));
    return Undefined();
}
