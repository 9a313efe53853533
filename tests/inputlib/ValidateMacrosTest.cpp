// The check of the configuration constants: the game's table passes; each of the 54 rows fails
// with its message on a copy of the table with that one constant of a wrong kind, and the rows
// with a range on a copy with the constant just outside it; the first failing row stops the
// check; the integer rows, the epsilon, undefined where a row allows it, and the callables.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

using ValidateMacros = InputLibTest;
using Constant = InputConstant InputConfigTable::*;
using T = InputConfigTable;

// One row of the check: the constant, a value it has to refuse and the message expected for it,
// without what InputError adds.
struct Row {
    // A pointer to member and not a value, so the same row can change the constant in whichever
    // copy of the table a test makes.
    Constant constant;
    InputConstant bad;
    const char* message;
};

// A maximum threshold that is no number, or not above its minimum, already fails the minimum's
// row, whose bound it is: the rows are tested in order.
Constant ReportedBy(Constant constant)
{
    // Meant for a maximum of a wrong kind or one not above its minimum. With the axis minimum at
    // 0.3, a maximum of 0.3 fails the minimum's row. A maximum of 1.01 passes that row and fails
    // its own, so a value above 1 must not be mapped through here.
    if (constant == &InputConfigTable::INPUT_DEFAULT_AXIS_MAX_THRESHOLD)
        return &InputConfigTable::INPUT_DEFAULT_AXIS_MIN_THRESHOLD;
    if (constant == &InputConfigTable::INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD)
        return &InputConfigTable::INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD;
    // Any other constant is reported by its own row, as no earlier row reads it.
    return constant;
}

// Supplies a callable for a constant given through InputConstant::Made, which takes a function
// that builds the value instead of the value itself. Neither object argument is needed to build
// it.
Value HotswapMethod(PTObjectBase*, PTObjectBase*)
{
    return Method(twl_Script___input_trace);
}

// An empty struct built the same way as the method above, so the two differ in the kind of value
// alone and not in how the constant was given.
Value AStruct(PTObjectBase*, PTObjectBase*)
{
    return Struct({});
}

// Refused by the rows that want a number. It must stay above kKinds: objects in one source file
// are initialised in the order of their definitions, and kKinds copies these three.
const InputConstant kText = InputConstant::Text("x");
// Refused by the rows that want a Boolean, a string or undefined. It would not do for the callback
// rows, where a number may be a script's index.
const InputConstant kNumber = InputConstant::Number(5);
// A number the callback rows refuse because no script has that index. Index 0, by contrast, is
// taken as a callback further down.
const InputConstant kNoScript = InputConstant::Number(99999);

// Every row with a value of a kind it refuses, in the check's order.
const Row kKinds[] = {
    {&T::INPUT_MAX_PLAYERS, kText, "INPUT_MAX_PLAYERS must be an integer that is greater than or equal to 1"},
    {&T::INPUT_MAX_ALTERNATE_BINDINGS, kText,
     "INPUT_MAX_ALTERNATE_BINDINGS must be an integer that is greater than or equal to 0"},
    {&T::INPUT_TIMER_MILLISECONDS, kNumber, "INPUT_TIMER_MILLISECONDS must be either <true> or <false>"},
    {&T::INPUT_ANDROID_KEYBOARD_ALLOWED, kNumber, "INPUT_ANDROID_KEYBOARD_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_SWITCH_KEYBOARD_ALLOWED, kNumber, "INPUT_SWITCH_KEYBOARD_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_BINDING_SCAN_TIMEOUT, kText,
     "INPUT_BINDING_SCAN_TIMEOUT must be a number that is greater than 1000 (milliseconds, 1 second)"},
    {&T::INPUT_REPEAT_DEFAULT_DELAY, kText,
     "INPUT_REPEAT_DEFAULT_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_REPEAT_DEFAULT_PREDELAY, kText,
     "INPUT_REPEAT_DEFAULT_PREDELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_LONG_DELAY, kText, "INPUT_LONG_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_DOUBLE_DELAY, kText, "INPUT_DOUBLE_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_QUICK_BUFFER, kText, "INPUT_QUICK_BUFFER must be a number that is greater than or equal to 1"},
    {&T::INPUT_CHORD_DEFAULT_TIME, kText,
     "INPUT_CHORD_DEFAULT_TIME must be a number that is greater than or equal to 1"},
    {&T::INPUT_2D_CLAMP, kNumber, "INPUT_2D_CLAMP must be either <true> or <false>"},
    {&T::INPUT_2D_XY_AXIS_BIAS_DIAGONALS, kNumber, "INPUT_2D_XY_AXIS_BIAS_DIAGONALS must be either <true> or <false>"},
    {&T::INPUT_AUTO_PROFILE_FOR_KEYBOARD, kNumber,
     "INPUT_AUTO_PROFILE_FOR_KEYBOARD must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_MOUSE, kNumber,
     "INPUT_AUTO_PROFILE_FOR_MOUSE must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_GAMEPAD, kNumber,
     "INPUT_AUTO_PROFILE_FOR_GAMEPAD must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_MIXED, kNumber,
     "INPUT_AUTO_PROFILE_FOR_MIXED must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_AUTO_PROFILE_FOR_MULTIDEVICE, kNumber,
     "INPUT_AUTO_PROFILE_FOR_MULTIDEVICE must be a string (or <undefined> if the profile is to be unavailable)"},
    {&T::INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER, kNumber,
     "INPUT_ASSIGN_KEYBOARD_AND_MOUSE_TOGETHER must be either <true> or <false>"},
    {&T::INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES, kNumber,
     "INPUT_ALLOW_ASSYMMETRIC_DEFAULT_PROFILES must be either <true> or <false>"},
    {&T::INPUT_MULTIPLAYER_LEAVE_VERB, kNumber, "INPUT_MULTIPLAYER_LEAVE_VERB must be a string or <undefined>"},
    {&T::INPUT_MULTIPLAYER_ABORT_CALLBACK, kNoScript,
     "INPUT_MULTIPLAYER_ABORT_CALLBACK must be a function, a script, or <undefined>"},
    {&T::INPUT_HOTSWAP_DELAY, kText, "INPUT_HOTSWAP_DELAY must be a number that is greater than or equal to 1"},
    {&T::INPUT_HOTSWAP_ON_GAMEPAD_AXIS, kNumber, "INPUT_HOTSWAP_ON_GAMEPAD_AXIS must be either <true> or <false>"},
    {&T::INPUT_HOTSWAP_ON_MOUSE_MOVEMENT, kNumber, "INPUT_HOTSWAP_ON_MOUSE_MOVEMENT must be either <true> or <false>"},
    {&T::INPUT_HOTSWAP_CALLBACK, kNoScript, "INPUT_HOTSWAP_CALLBACK must be a function, a script, or <undefined>"},
    {&T::INPUT_HOTSWAP_AUTO_PROFILE, kNumber, "INPUT_HOTSWAP_AUTO_PROFILE must be either <true> or <false>"},
    {&T::INPUT_SDL2_REMAPPING, kNumber, "INPUT_SDL2_REMAPPING must be either <true> or <false>"},
    {&T::INPUT_SDL2_ALLOW_EXTERNAL, kNumber, "INPUT_SDL2_ALLOW_EXTERNAL must be either <true> or <false>"},
    {&T::INPUT_SDL2_ALLOW_EXTENDED, kNumber, "INPUT_SDL2_ALLOW_EXTENDED must be either <true> or <false>"},
    {&T::INPUT_SDL2_DATABASE_PATH, kNumber, "INPUT_SDL2_DATABASE_PATH must be a string or <undefined>"},
    {&T::INPUT_CONTROLLER_TYPE_PATH, kNumber, "INPUT_CONTROLLER_TYPE_PATH must be a string or <undefined>"},
    {&T::INPUT_BLACKLIST_PATH, kNumber, "INPUT_BLACKLIST_PATH must be a string or <undefined>"},
    {&T::INPUT_MOUSE_MOVE_DEADZONE, kText,
     "INPUT_MOUSE_MOVE_DEADZONE must be a number that is greater than or equal to 0"},
    {&T::INPUT_MAX_TOUCHPOINTS, kText, "INPUT_MAX_TOUCHPOINTS must be an integer that is greater than or equal to 1"},
    {&T::INPUT_TOUCH_EDGE_DEADZONE, kText,
     "INPUT_TOUCH_EDGE_DEADZONE must be a number that is greater than or equal to 0"},
    {&T::INPUT_TOUCH_POINTER_ALLOWED, kNumber, "INPUT_TOUCH_POINTER_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_CURSOR_VERB_UP, kNumber, "INPUT_CURSOR_VERB_UP must be a string or <undefined>"},
    {&T::INPUT_CURSOR_VERB_DOWN, kNumber, "INPUT_CURSOR_VERB_DOWN must be a string or <undefined>"},
    {&T::INPUT_CURSOR_VERB_LEFT, kNumber, "INPUT_CURSOR_VERB_LEFT must be a string or <undefined>"},
    {&T::INPUT_CURSOR_VERB_RIGHT, kNumber, "INPUT_CURSOR_VERB_RIGHT must be a string or <undefined>"},
    {&T::INPUT_CURSOR_START_SPEED, kText, "INPUT_CURSOR_START_SPEED must be a number that is greater than 0"},
    {&T::INPUT_CURSOR_COEFFICIENT, kText, "INPUT_CURSOR_COEFFICIENT must be a number"},
    {&T::INPUT_DEFAULT_AXIS_MIN_THRESHOLD, kText,
     "INPUT_DEFAULT_AXIS_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than "
     "INPUT_DEFAULT_AXIS_MAX_THRESHOLD"},
    {&T::INPUT_DEFAULT_AXIS_MAX_THRESHOLD, kText,
     "INPUT_DEFAULT_AXIS_MAX_THRESHOLD must be a number less than or equal to 1, and greater than "
     "INPUT_DEFAULT_AXIS_MIN_THRESHOLD"},
    {&T::INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD, kText,
     "INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD must be a number greater than or equal to 0, and lesser than "
     "INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD"},
    {&T::INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD, kText,
     "INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD must be a number less than or equal to 1, and greater than "
     "INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD"},
    {&T::INPUT_SWITCH_HORIZONTAL_HOLDTYPE, kNumber,
     "INPUT_SWITCH_HORIZONTAL_HOLDTYPE must be either <true> or <false>"},
    {&T::INPUT_VIBRATION_ALLOWED, kNumber, "INPUT_VIBRATION_ALLOWED must be either <true> or <false>"},
    {&T::INPUT_PS5_USE_LEGACY_VIBRATION, kNumber, "INPUT_PS5_USE_LEGACY_VIBRATION must be either <true> or <false>"},
    {&T::INPUT_SWITCH_USE_LEGACY_VIBRATION, kNumber,
     "INPUT_SWITCH_USE_LEGACY_VIBRATION must be either <true> or <false>"},
    {&T::INPUT_VIBRATION_DEFAULT_STRENGTH, kText,
     "INPUT_VIBRATION_DEFAULT_STRENGTH must be a number between 0.0 and 1.0 (inclusive)"},
    {&T::INPUT_VIBRATION_SWITCH_OS_STRENGTH, kText,
     "INPUT_VIBRATION_SWITCH_OS_STRENGTH must be a number between 0.0 and 1.0 (inclusive)"},
};
// Ties the table to the number of rows in the check, so a row added or dropped by mistake stops
// the build. It counts rows and does not look at their contents or order.
static_assert(std::size(kKinds) == 54);

// The message of the row that fails for constant; kKinds holds each row's.
std::string RowMessage(Constant constant)
{
    // Passes the message through InputError, so the result can be compared directly with the text
    // of a raised error.
    for (const Row& row : kKinds)
        if (row.constant == constant) return InputError(row.message);
    // Differs from the "(no error)" of a check that passes, so a constant missing from kKinds
    // makes a comparison fail instead of matching by accident.
    return "(no row)";
}

// Adds to the fixture the one step that most tests here share: change a single constant, run the
// check, return its error as text.
class ValidateMacrosWith : public ValidateMacros {
protected:
    // The check on a copy of the game's table with the one constant changed: its error, or
    // "(no error)".
    std::string CheckWith(Constant constant, const InputConstant& value)
    {
        // A fresh copy on each call, so the change made for one case is gone in the next. With the
        // other constants still valid, an error can be traced to the one that was changed.
        InputConfigTable table = InputConfig_GameTable();
        table.*constant = value;
        // Has to come before the run, as the check takes no argument and reads the constants from
        // the table in use.
        UseConfig(table);
        return ErrorOf([&] { Run(twl_Script___input_validate_macros); });
    }
};

TEST_F(ValidateMacrosWith, TheGamesTablePassesAndChangesNothing)
{
    // The check gives no answer on success; a bad constant shows itself as a raised error and not
    // as a return value.
    EXPECT_TRUE(Run(twl_Script___input_validate_macros).IsUndefined());
    // A passing table is silent too: the check logs nothing that a game with valid constants would
    // see at each start.
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_FALSE(GlobalExists("__input_initialization_phase")) << "the check sets nothing up";
}

// Covers the kinds of value, while the ranges have a test of their own. The two maximum rows
// cannot show their own messages here, as text in either maximum is caught by the minimum's row;
// the maxima above 1 in the range test reach them.
TEST_F(ValidateMacrosWith, EachRowRefusesAValueOfAKindItDoesNotTake)
{
    for (const Row& row : kKinds) {
        SCOPED_TRACE(row.message);
        // ReportedBy turns the changed constant into the one whose row fails first: text in the
        // axis maximum is expected to give the axis minimum's message.
        EXPECT_EQ(CheckWith(row.constant, row.bad), RowMessage(ReportedBy(row.constant)));
    }
}

// Each value is of the right kind, so a refusal comes from the bound or from the integer rule and
// not from the kind test.
TEST_F(ValidateMacrosWith, EachRangeRefusesAValueJustOutsideIt)
{
    struct Case {
        const char* name;
        Constant constant;
        InputConstant value;
        // Set just where another row speaks first, which is the case for a maximum at or below its
        // minimum. Left null, the changed constant's own row is expected.
        Constant reportedBy = nullptr;
    };
    // The values sit on or next to the bounds to tell strict from inclusive ones. The scan timeout
    // must be greater than 1000, so 1000 itself fails, while the hot-swap delay may be 1 and fails
    // at 0.99. Minimum and maximum must differ: 0.95 as the axis minimum equals the game's maximum
    // and is refused. The 4.5 players are above the bound but no integer.
    const Case cases[] = {
        {"no player", &T::INPUT_MAX_PLAYERS, InputConstant::Number(0)},
        {"4.5 players", &T::INPUT_MAX_PLAYERS, InputConstant::Number(4.5)},
        {"-1 alternates", &T::INPUT_MAX_ALTERNATE_BINDINGS, InputConstant::Number(-1)},
        {"a scan of exactly a second", &T::INPUT_BINDING_SCAN_TIMEOUT, InputConstant::Number(1000)},
        {"a delay below a frame", &T::INPUT_REPEAT_DEFAULT_DELAY, InputConstant::Number(0.5)},
        {"a pre-delay below a frame", &T::INPUT_REPEAT_DEFAULT_PREDELAY, InputConstant::Number(0.5)},
        {"a long delay of 0", &T::INPUT_LONG_DELAY, InputConstant::Number(0)},
        {"a double delay of 0", &T::INPUT_DOUBLE_DELAY, InputConstant::Number(0)},
        {"a quick buffer of 0", &T::INPUT_QUICK_BUFFER, InputConstant::Number(0)},
        {"a chord time of 0", &T::INPUT_CHORD_DEFAULT_TIME, InputConstant::Number(0)},
        {"a hot-swap delay below 1", &T::INPUT_HOTSWAP_DELAY, InputConstant::Number(0.99)},
        {"a negative dead zone", &T::INPUT_MOUSE_MOVE_DEADZONE, InputConstant::Number(-0.01)},
        {"no touch point", &T::INPUT_MAX_TOUCHPOINTS, InputConstant::Number(0)},
        {"a negative edge", &T::INPUT_TOUCH_EDGE_DEADZONE, InputConstant::Number(-1)},
        {"a cursor standing still", &T::INPUT_CURSOR_START_SPEED, InputConstant::Number(0)},
        {"an axis minimum equal to its maximum", &T::INPUT_DEFAULT_AXIS_MIN_THRESHOLD, InputConstant::Number(0.95)},
        {"a negative axis minimum", &T::INPUT_DEFAULT_AXIS_MIN_THRESHOLD, InputConstant::Number(-0.1)},
        {"an axis maximum above 1", &T::INPUT_DEFAULT_AXIS_MAX_THRESHOLD, InputConstant::Number(1.01)},
        {"an axis maximum equal to its minimum", &T::INPUT_DEFAULT_AXIS_MAX_THRESHOLD, InputConstant::Number(0.3),
         &T::INPUT_DEFAULT_AXIS_MIN_THRESHOLD},
        {"a trigger minimum at its maximum", &T::INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD, InputConstant::Number(1.0)},
        {"a trigger maximum below its minimum", &T::INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD, InputConstant::Number(0.01),
         &T::INPUT_DEFAULT_TRIGGER_MIN_THRESHOLD},
        {"a trigger maximum above 1", &T::INPUT_DEFAULT_TRIGGER_MAX_THRESHOLD, InputConstant::Number(1.5)},
        {"a strength of 1.01", &T::INPUT_VIBRATION_DEFAULT_STRENGTH, InputConstant::Number(1.01)},
        {"a negative Switch strength", &T::INPUT_VIBRATION_SWITCH_OS_STRENGTH, InputConstant::Number(-0.1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the test of kinds this does not use ReportedBy, because a maximum above 1 is
        // reported by its own row.
        EXPECT_EQ(CheckWith(c.constant, c.value), RowMessage(c.reportedBy ? c.reportedBy : c.constant));
    }
}

// The other side of the bounds: values that look doubtful but have to pass, so that a stricter
// check does not turn away a valid configuration.
TEST_F(ValidateMacrosWith, ValuesTheRowsTake)
{
    struct Case {
        const char* name;
        Constant constant;
        InputConstant value;
    };
    // 4.000001 is 0.000001 away from 4, near enough to count as an integer. True counts as 1 and
    // so meets the hot-swap delay's bound of 1. Both ends of the strength range, 0 and 1, belong
    // to it. The cursor coefficient has a kind but no range, so -3 passes.
    const Case cases[] = {
        {"4.000001 players, an integer within the epsilon", &T::INPUT_MAX_PLAYERS, InputConstant::Number(4.000001)},
        {"no alternate", &T::INPUT_MAX_ALTERNATE_BINDINGS, InputConstant::Number(0)},
        {"a Boolean as a number", &T::INPUT_HOTSWAP_DELAY, InputConstant::Boolean(true)},
        {"no gamepad profile", &T::INPUT_AUTO_PROFILE_FOR_GAMEPAD, InputConstant::None()},
        {"no cursor verb", &T::INPUT_CURSOR_VERB_UP, InputConstant::None()},
        {"no path", &T::INPUT_SDL2_DATABASE_PATH, InputConstant::None()},
        {"a method", &T::INPUT_HOTSWAP_CALLBACK, InputConstant::Made(HotswapMethod)},
        {"a script's index", &T::INPUT_HOTSWAP_CALLBACK, InputConstant::Number(0)},
        {"no callback", &T::INPUT_MULTIPLAYER_ABORT_CALLBACK, InputConstant::None()},
        {"a strength of 0", &T::INPUT_VIBRATION_DEFAULT_STRENGTH, InputConstant::Number(0.0)},
        {"a strength of 1", &T::INPUT_VIBRATION_SWITCH_OS_STRENGTH, InputConstant::Number(1.0)},
        {"a negative coefficient", &T::INPUT_CURSOR_COEFFICIENT, InputConstant::Number(-3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckWith(c.constant, c.value), "(no error)");
    }
    // The same constant took a method made in the same way, so the refusal shows that the check
    // looks at the value that was built.
    EXPECT_EQ(CheckWith(&T::INPUT_HOTSWAP_CALLBACK, InputConstant::Made(AStruct)),
              RowMessage(&T::INPUT_HOTSWAP_CALLBACK))
        << "a struct is no callable";
}

// Two constants are bad at once, and the one whose row comes first must be reported whatever order
// they were set in.
TEST_F(ValidateMacrosWith, TheFirstFailingRowStopsTheCheck)
{
    InputConfigTable table = InputConfig_GameTable();
    // This row comes well after the one for INPUT_MAX_PLAYERS; on its own a delay of 0 would be
    // refused with its own message.
    table.INPUT_HOTSWAP_DELAY = InputConstant::Number(0);
    table.INPUT_MAX_PLAYERS = InputConstant::Text("four");
    UseConfig(table);
    // Equality and not a search: the error must hold the first message alone, with nothing of the
    // second row added.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_validate_macros); }), RowMessage(&T::INPUT_MAX_PLAYERS));
}

// Runs the whole start-up instead of the check alone, to show that the check is part of it and
// that its error is not swallowed.
TEST_F(ValidateMacrosWith, ABadConstantStopsTheStartUpAtTheCheck)
{
    InputConfigTable table = InputConfig_GameTable();
    // Above the lower bound of 1 but not whole, so it fails on the integer rule.
    table.INPUT_MAX_TOUCHPOINTS = InputConstant::Number(4.5);
    UseConfig(table);
    const std::string error = ErrorOf([&] { Run(twl_Script___input_initialize); });
    // Searches for the message, because the start-up may put text of its own around the error it
    // caught.
    EXPECT_NE(error.find(RowMessage(&T::INPUT_MAX_TOUCHPOINTS)), std::string::npos)
        << "the start-up passes the check's error on as it caught it: " << error;
    // The failure is also kept in the global phase, where later code can see that the start-up did
    // not finish.
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseFailed);
}

} // namespace
