// The check of the configuration constants at start-up (__input_validate_macros): each constant's
// kind and bound, in the order of the table below; the first that fails stops the library's
// start-up with its row's message. The bounds name constants only, so with this game's values
// every row passes.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

using Constant = InputConstant InputConfigTable::*;

// What a constant must be.
enum class Kind {
    // OfKind asks is_numeric before it takes the floor, so 2.5 fails against its floor of 2, while
    // -3 passes here and is left to the row's low limit.
    Integer,            // a number equal to its floor (within the epsilon)
    Number,             // is_numeric, which takes a Boolean too
    Boolean,            // is_bool
    StringOrUndefined,  // is_string or is_undefined
    // A number passes only if script_exists accepts it; a plain number that names no script is
    // refused.
    CallableOrUndefined // a method, a number naming a script, or undefined
};

// One side of a number's range: none, a number, or another constant's value.
struct Limit {
    // AtLeast and AtMost let the bound itself through, Above and Below do not: with AtLeast(1) a
    // value of 1 passes, with Above(1000) a value of 1000 fails.
    enum class How { None, AtLeast, Above, AtMost, Below };
    // The default is what makes an empty {} in a table row mean "no limit on this side".
    How how = How::None;
    // Read only while other is null. The helpers that name a constant leave 0 here, and that 0 is
    // never compared with anything.
    double number = 0;
    // A pointer to a member, not a value: Within looks the constant up in the configuration table
    // when the check runs, so the limit follows whatever that constant then holds.
    Constant other = nullptr;
};
constexpr Limit AtLeast(double n)
{
    return {Limit::How::AtLeast, n, nullptr};
}
constexpr Limit Above(double n)
{
    return {Limit::How::Above, n, nullptr};
}
// For a bound that depends on another row's constant. The two threshold pairs use it with
// BelowConstant, so that each pair keeps 0 <= min < max <= 1, equal thresholds being refused.
constexpr Limit AboveConstant(Constant other)
{
    return {Limit::How::Above, 0, other};
}
constexpr Limit AtMost(double n)
{
    return {Limit::How::AtMost, n, nullptr};
}
constexpr Limit BelowConstant(Constant other)
{
    return {Limit::How::Below, 0, other};
}

// One constant's whole check as plain data. The script's loop has no case for any particular
// constant, so a new check of an existing kind needs only a row here and the new count in the
// assertion below the table.
struct Row {
    // Names the member rather than copying its value, so the table can be built without reading
    // the configuration; the value is fetched when the row is checked.
    Constant constant;
    Kind kind;
    // Both limits are tested only after the kind has matched, the low one first. Rows of Boolean,
    // string and callable kinds leave both empty.
    Limit low;
    Limit high;
    // Handed over unchanged when any part of the row fails, so one text has to cover the kind and
    // both limits.
    const char* message;
};

using T = InputConfigTable;
// The order decides which message is seen when several constants are wrong. With a minimum axis
// threshold of 0.3 and a maximum of 0.2 both rows would fail, but the minimum's stands first, so
// its message is the one reported.
const Row kRows[] = {
    {&T::INPUT_MAX_PLAYERS,
     Kind::Integer,
     AtLeast(1),
     {},
     "INPUT_MAX_PLAYERS must be an integer that is greater than or equal to 1"},
    {&T::INPUT_MAX_ALTERNATE_BINDINGS,
     Kind::Integer,
     AtLeast(0),
     {},
     "INPUT_MAX_ALTERNATE_BINDINGS must be an integer that is greater than or equal to 0"},
    {&T::INPUT_TIMER_MILLISECONDS, Kind::Boolean, {}, {}, "INPUT_TIMER_MILLISECONDS must be either <true> or <false>"},
    {&T::INPUT_ANDROID_KEYBOARD_ALLOWED,
     Kind::Boolean,
     {},
     {},
     "INPUT_ANDROID_KEYBOARD_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_SWITCH_KEYBOARD_ALLOWED,
     Kind::Boolean,
     {},
     {},
     "INPUT_SWITCH_KEYBOARD_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_BINDING_SCAN_TIMEOUT,
     Kind::Number,
     Above(1000),
     {},
     "INPUT_BINDING_SCAN_TIMEOUT must be a number that is greater than 1000 (milliseconds, 1 second)"},
    {&T::INPUT_REPEAT_DEFAULT_DELAY,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_REPEAT_DEFAULT_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_REPEAT_DEFAULT_PREDELAY,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_REPEAT_DEFAULT_PREDELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_LONG_DELAY,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_LONG_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_DOUBLE_DELAY,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_DOUBLE_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_QUICK_BUFFER,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_QUICK_BUFFER must be a number that is greater than or equal to 1"},
    {&T::INPUT_CHORD_DEFAULT_TIME,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_CHORD_DEFAULT_TIME must be a number that is greater than or equal to 1"},
    {&T::INPUT_2D_CLAMP, Kind::Boolean, {}, {}, "INPUT_2D_CLAMP must be either <true> or <false>"},
    {&T::INPUT_2D_XY_AXIS_BIAS_DIAGONALS,
     Kind::Boolean,
     {},
     {},
     "INPUT_2D_XY_AXIS_BIAS_DIAGONALS must be either <true> or <false>"},
    {&T::INPUT_AUTO_PROFILE_FOR_KEYBOARD,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_AUTO_PROFILE_FOR_KEYBOARD must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_MOUSE,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_AUTO_PROFILE_FOR_MOUSE must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_GAMEPAD,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_AUTO_PROFILE_FOR_GAMEPAD must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_MIXED,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_AUTO_PROFILE_FOR_MIXED must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_MULTIDEVICE,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_AUTO_PROFILE_FOR_MULTIDEVICE must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER,
     Kind::Boolean,
     {},
     {},
     "INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER must be either <true> or <false>"},
    {&T::INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES,
     Kind::Boolean,
     {},
     {},
     "INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES must be either <true> or <false>"},
    {&T::INPUT_MULTIPLAYER_LEAVE_VERB,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_MULTIPLAYER_LEAVE_VERB must be a string or <undefined>"},
    {&T::INPUT_MULTIPLAYER_ABORT_CALLBACK,
     Kind::CallableOrUndefined,
     {},
     {},
     "INPUT_MULTIPLAYER_ABORT_CALLBACK must be a function, a script, or <undefined>"},
    {&T::INPUT_HOTSWAP_DELAY,
     Kind::Number,
     AtLeast(1),
     {},
     "INPUT_HOTSWAP_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_HOTSWAP_ON_GAMEPAD_AXIS,
     Kind::Boolean,
     {},
     {},
     "INPUT_HOTSWAP_ON_GAMEPAD_AXIS must be either <true> or <false>"},
    {&T::INPUT_HOTSWAP_ON_MOUSE_MOVEMENT,
     Kind::Boolean,
     {},
     {},
     "INPUT_HOTSWAP_ON_MOUSE_MOVEMENT must be either <true> or <false>"},
    {&T::INPUT_HOTSWAP_CALLBACK,
     Kind::CallableOrUndefined,
     {},
     {},
     "INPUT_HOTSWAP_CALLBACK must be a function, a script, or <undefined>"},
    {&T::INPUT_HOTSWAP_AUTO_PROFILE,
     Kind::Boolean,
     {},
     {},
     "INPUT_HOTSWAP_AUTO_PROFILE must be either <true> or <false>"},
    {&T::INPUT_SDL2_REMAPPING, Kind::Boolean, {}, {}, "INPUT_SDL2_REMAPPING must be either <true> or <false>"},
    {&T::INPUT_SDL2_ALLOW_EXTERNAL,
     Kind::Boolean,
     {},
     {},
     "INPUT_SDL2_ALLOW_EXTERNAL must be either <true> or <false>"},
    {&T::INPUT_SDL2_ALLOW_EXTENDED,
     Kind::Boolean,
     {},
     {},
     "INPUT_SDL2_ALLOW_EXTENDED must be either <true> or <false>"},
    {&T::INPUT_SDL2_DATABASE_PATH,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_SDL2_DATABASE_PATH must be a string or <undefined>"},
    {&T::INPUT_CONTROLLER_TYPE_PATH,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_CONTROLLER_TYPE_PATH must be a string or <undefined>"},
    {&T::INPUT_BLACKLIST_PATH, Kind::StringOrUndefined, {}, {}, "INPUT_BLACKLIST_PATH must be a string or <undefined>"},
    {&T::INPUT_MOUSE_MOVE_DEADZONE,
     Kind::Number,
     AtLeast(0),
     {},
     "INPUT_MOUSE_MOVE_DEADZONE must be a number that is greater than or equal to 0"},
    {&T::INPUT_MAX_TOUCHPOINTS,
     Kind::Integer,
     AtLeast(1),
     {},
     "INPUT_MAX_TOUCHPOINTS must be an integer that is greater than or equal to 1"},
    {&T::INPUT_TOUCH_EDGE_DEADZONE,
     Kind::Number,
     AtLeast(0),
     {},
     "INPUT_TOUCH_EDGE_DEADZONE must be a number that is greater than or equal to 0"},
    {&T::INPUT_TOUCH_POINTER_ALLOWED,
     Kind::Boolean,
     {},
     {},
     "INPUT_TOUCH_POINTER_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_CURSOR_VERB_UP, Kind::StringOrUndefined, {}, {}, "INPUT_CURSOR_VERB_UP must be a string or <undefined>"},
    {&T::INPUT_CURSOR_VERB_DOWN,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_CURSOR_VERB_DOWN must be a string or <undefined>"},
    {&T::INPUT_CURSOR_VERB_LEFT,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_CURSOR_VERB_LEFT must be a string or <undefined>"},
    {&T::INPUT_CURSOR_VERB_RIGHT,
     Kind::StringOrUndefined,
     {},
     {},
     "INPUT_CURSOR_VERB_RIGHT must be a string or <undefined>"},
    {&T::INPUT_CURSOR_START_SPEED,
     Kind::Number,
     Above(0),
     {},
     "INPUT_CURSOR_START_SPEED must be a number that is greater than 0"},
    {&T::INPUT_CURSOR_COEFFICIENT, Kind::Number, {}, {}, "INPUT_CURSOR_COEFFICIENT must be a number"},
    {&T::INPUT_DEFAULT_AXIS_MIN_THRESHOLD, Kind::Number, AtLeast(0),
     BelowConstant(&T::INPUT_DEFAULT_AXIS_MAX_THRESHOLD),
     "INPUT_DEFAULT_AXIS_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than "
     "INPUT_DEFAULT_AXIS_MAX_THRESHOLD"},
    {&T::INPUT_DEFAULT_AXIS_MAX_THRESHOLD, Kind::Number, AboveConstant(&T::INPUT_DEFAULT_AXIS_MIN_THRESHOLD), AtMost(1),
     "INPUT_DEFAULT_AXIS_MAX_THRESHOLD must be a number less than or equal to 1, and greater than "
     "INPUT_DEFAULT_AXIS_MIN_THRESHOLD"},
    {&T::INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD, Kind::Number, AtLeast(0),
     BelowConstant(&T::INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD),
     "INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than "
     "INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD"},
    {&T::INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD, Kind::Number, AboveConstant(&T::INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD),
     AtMost(1),
     "INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD must be a number less than or equal to 1, and greater than "
     "INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD"},
    {&T::INPUT_SWITCH_HORIZONTAL_HOLDTYPE,
     Kind::Boolean,
     {},
     {},
     "INPUT_SWITCH_HORIZONTAL_HOLDTYPE must be either <true> or <false>"},
    {&T::INPUT_VIBRATION_ALLOWED, Kind::Boolean, {}, {}, "INPUT_VIBRATION_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_PS5_USE_LEGACY_VIBRATION,
     Kind::Boolean,
     {},
     {},
     "INPUT_PS5_USE_LEGACY_VIBRATION must be either <true> or <false>"},
    {&T::INPUT_SWITCH_USE_LEGACY_VIBRATION,
     Kind::Boolean,
     {},
     {},
     "INPUT_SWITCH_USE_LEGACY_VIBRATION must be either <true> or <false>"},
    {&T::INPUT_VIBRATION_DEFAULT_STRENGTH, Kind::Number, AtLeast(0), AtMost(1),
     "INPUT_VIBRATION_DEFAULT_STRENGTH must be a number between 0.0 and 1.0 (inclusive)"},
    {&T::INPUT_VIBRATION_SWITCH_OS_STRENGTH, Kind::Number, AtLeast(0), AtMost(1),
     "INPUT_VIBRATION_SWITCH_OS_STRENGTH must be a number between 0.0 and 1.0 (inclusive)"},
};
static_assert(std::size(kRows) == 54);

// Asks the runtime's own is_numeric and turns its answer into a C++ bool, so that the callers can
// chain it with && and skip calls that are meant for numbers only.
bool Numeric(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return bool(Call(f_is_numeric, self, other, value));
}

// Whether the value keeps to one side of its range. A limit taken from another constant that is
// no number is not kept: the row's message names both constants.
bool Within(PTObjectBase* self, PTObjectBase* other, const InputConfigTable& table, const Value& value,
            const Limit& limit)
{
    // Leaves before a bound is worked out; an empty limit would otherwise be turned into a bound
    // of 0.
    if (limit.how == Limit::How::None) return true;
    // A named constant takes precedence over the number. Both end up as runtime values, so the
    // comparisons below are the runtime value's operators in either case.
    const Value bound = limit.other ? InputConfig_Value(table.*limit.other, self, other) : Real(limit.number);
    // Has to come before the switch, which would otherwise compare a number with a string or
    // undefined. If the maximum axis threshold were a string, the minimum's row would already fail
    // here, with the minimum's message, before the maximum's own row is reached.
    if (limit.other && !Numeric(self, other, bound)) return false;
    switch (limit.how) {
    case Limit::How::AtLeast:
        return value >= bound;
    case Limit::How::Above:
        return value > bound;
    case Limit::How::AtMost:
        return value <= bound;
    case Limit::How::Below:
        return value < bound;
    // Already answered at the top of the function; listed so that the switch names every
    // enumerator.
    case Limit::How::None:
        break;
    }
    return true;
}

// Tests the kind alone and knows nothing of ranges. The script calls it ahead of Within, which
// relies on it: Within checks that a bound taken from a constant is numeric, but not that the
// value is.
bool OfKind(PTObjectBase* self, PTObjectBase* other, const Value& value, Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        // The && keeps floor from being called on a string or undefined, so a wrong type ends as a
        // failed row with its message.
        return Numeric(self, other, value) && value == Call(f_floor, self, other, value);
    case Kind::Number:
        return Numeric(self, other, value);
    case Kind::Boolean:
        return bool(Call(f_is_bool, self, other, value));
    case Kind::StringOrUndefined:
        // Undefined is a valid setting for these constants, not a missing one; an empty string
        // passes too, since only the type is looked at.
        return bool(Call(f_is_string, self, other, value)) || value.IsUndefined();
    case Kind::CallableOrUndefined:
        // Methods are tried first, then numbers. script_exists is asked only about a numeric
        // value, and undefined is accepted last, as "no callback".
        return bool(Call(f_is_method, self, other, value)) ||
               (Numeric(self, other, value) && bool(Call(f_script_exists, self, other, value))) || value.IsUndefined();
    }
    // Reached only by a kind that has no case above; such a row would fail rather than pass
    // unchecked.
    return false;
}

} // namespace

//  1 function __input_validate_macros() {
//  2     if (!is_numeric(INPUT_MAX_PLAYERS) || (INPUT_MAX_PLAYERS != floor(INPUT_MAX_PLAYERS)) || (INPUT_MAX_PLAYERS < 1)) {
//  3         __input_error("INPUT_MAX_PLAYERS must be an integer that is greater than or equal to 1");
//  4     }
//  5     <the same test and report for each of the other 53 constants, in the table's order>
//  6 }
TWL_SCRIPT(__input_validate_macros)
{
    // Fetched once and passed on to Within, so a constant and the constant that bounds it are read
    // from the same table.
    const InputConfigTable& table = InputConfig_Table();
    for (const Row& row : kRows) {
        frame.Line(&row == kRows ? 2 : 5);
        // Read once per row, so the kind and both limits judge the same value.
        const Value value = InputConfig_Value(table.*row.constant, self, other);
        // The order matters: the kind is settled first, and || stops at the first failure, so no
        // value of the wrong type gets as far as a range comparison.
        if (!OfKind(self, other, value, row.kind) || !Within(self, other, table, value, row.low) ||
            !Within(self, other, table, value, row.high)) {
            frame.Line(&row == kRows ? 3 : 5);
            // The return after it ends the walk even if the report comes back, so one call reports
            // one constant at most.
            ReportError(self, other, String(row.message));
            return Undefined();
        }
    }
    // The same result as after a failure: the caller cannot tell the outcome from the return
    // value, only from the error report.
    return Undefined();
}
