// The built-in global variables that belong to no room: order, arguments, constants and state.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/world/FrameClock.h"
#include "runner/builtins/InstanceVariables.h"
#include "rollback/RollbackBuiltins.h"

namespace {

// Drives the room-independent built-in variables the way scripts reach them: a name becomes an id
// through FindBuiltinVariable, and the id is read or written with a null instance. SetUp registers
// the instance variables and then the globals, and the ids checked here depend on that order. The
// free helpers wrap reading, writing and freeing, so a test mostly compares plain numbers and
// strings. Running arguments are an array owned by the test and lent through
// GlobalVariables_SetArguments; TearDown withdraws that pointer and touches no other variable.
class GlobalVariables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The instance variables must go first: ids follow registration order, and the order test
        // expects the globals to begin right at BuiltinVariable_InstanceCount().
        InstanceVariables_Register();
        GlobalVariables_Register();
    }
    // The arguments are the caller's and outlive no call; the reset leaves them.
    void TearDown() override { GlobalVariables_SetArguments(nullptr, 0, false); }
};

// Leaving out the index reads the variable as a whole, without an element. A refused read fails
// the test here but still returns a value, the undefined one made beforehand, so the caller can go
// on. A result that holds a string or an array is the caller's to free.
RValue Read(const char* name, int32_t index = ARRAY_INDEX_NONE)
{
    RValue value;
    RValue_MakeUndefined(&value);
    EXPECT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable(name), index, &value)) << name;
    return value;
}

// Compares by number only, so the kind goes unchecked; tests that care about the kind call Read
// and look at it themselves.
double ReadReal(const char* name, int32_t index = ARRAY_INDEX_NONE)
{
    RValue value = Read(name, index);
    const double number = RValue_ToReal(&value);
    RValue_Free(&value);
    return number;
}

// The text is copied into a std::string before the value is freed, since the pointer belongs to
// the value. The marker for other kinds keeps a variable that is no string apart from one that
// holds an empty string.
std::string ReadText(const char* name)
{
    RValue value = Read(name);
    const char* text = value.Kind() == VALUE_STRING ? Convert_StringText(&value) : nullptr;
    std::string result = text != nullptr ? text : "<not a string>";
    RValue_Free(&value);
    return result;
}

// Takes over the value and frees it after the call, so a string variable has to hold its own
// reference or copy to be readable later. The result of the set is dropped: a refused or ignored
// write shows only when the variable is read back.
void Write(const char* name, RValue value, int32_t index = ARRAY_INDEX_NONE)
{
    SetBuiltinVariable(nullptr, FindBuiltinVariable(name), index, &value);
    RValue_Free(&value);
}

RValue Real(double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    return value;
}

// Meant to be passed straight to Write, which releases the string.
RValue Text(const char* text)
{
    RValue value;
    RValue_MakeString(&value, text);
    return value;
}

TEST_F(GlobalVariables, GroupFollowsTheInstanceVariablesInOrder)
{
    const char* const order[] = {"argument_relative",
                                 "argument",
                                 "argument0",
                                 "argument15",
                                 "argument_count",
                                 "debug_mode",
                                 "infinity",
                                 "room",
                                 "transition_steps",
                                 "score",
                                 "program_directory",
                                 "instance_count",
                                 "background_showcolour",
                                 "background_visible",
                                 "view_camera",
                                 "mouse_x",
                                 "error_last",
                                 "font_texture_page_size"};
    // Starts at the last instance variable's id, so even the first name has to lie beyond that
    // group. Ids only need to rise from name to name, since the list is a selection and others may
    // sit between.
    int32_t previous = BuiltinVariable_InstanceCount() - 1;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const int32_t id = FindBuiltinVariable(name);
        EXPECT_GT(id, previous);
        EXPECT_FALSE(BuiltinVariable_IsInstance(id));
        previous = id;
    }
    // With n instance variables this puts argument at n + 1. The loop has already shown
    // argument_relative to be above n - 1 and below argument, which leaves exactly n for it.
    EXPECT_EQ(FindBuiltinVariable("argument"), BuiltinVariable_InstanceCount() + 1);
    // True only while nothing is registered behind the globals; RegisterRollbackVariables in the
    // next test adds more after this one.
    EXPECT_EQ(FindBuiltinVariable("font_texture_page_size"), BuiltinVariable_Count() - 1);
}

// The rollback game's six variables come right after the globals, read-only, and answer for no
// game as the built-ins would.
TEST_F(GlobalVariables, TheRollbackVariablesFollowReadOnly)
{
    RegisterRollbackVariables();
    const struct {
        const char* name;
        uint32_t kind;
        double value;
    } rows[] = {
        {"rollback_current_frame", VALUE_INT64, 0},   {"rollback_confirmed_frame", VALUE_INT64, -1},
        {"rollback_event_id", VALUE_INT64, 0},        {"rollback_event_param", VALUE_UNDEFINED, 0},
        {"rollback_game_running", VALUE_BOOL, 0},     {"rollback_api_server", VALUE_STRING, 0},
    };
    // Goes up by one per row, so the table has to stay in registration order. After six rows it
    // stands one past the last id, which is why it must equal the total count at the end.
    int32_t expected = FindBuiltinVariable("font_texture_page_size") + 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindBuiltinVariable(row.name), expected++);
        RValue value = Read(row.name);
        EXPECT_EQ(value.Kind(), row.kind);
        // The value column counts only for the int64 rows; for the bool and undefined rows the
        // kind alone is checked.
        if (row.kind == VALUE_INT64) {
            EXPECT_EQ(value.v64, int64_t(row.value));
        }
        if (row.kind == VALUE_STRING) {
            EXPECT_STREQ(value.AsString(), "https://localhost");
        }
        RValue_Free(&value);
        RValue written = Real(5);
        // Calls the setter directly because Write would discard the false that marks the variable
        // as read-only.
        EXPECT_FALSE(SetBuiltinVariable(nullptr, FindBuiltinVariable(row.name), ARRAY_INDEX_NONE, &written));
    }
    EXPECT_EQ(BuiltinVariable_Count(), expected);
}

TEST_F(GlobalVariables, ArgumentsReadAndWriteTheRunningCall)
{
    RValue args[3] = {Real(10), Real(11), Real(12)};
    // The array is used in place, not copied, which is why later writes are checked in args
    // itself.
    GlobalVariables_SetArguments(args, 3, false);
    EXPECT_EQ(ReadReal("argument_count"), 3);
    EXPECT_EQ(ReadReal("argument2"), 12);
    // Three arguments give the valid positions 0 to 2. One past the end, the named form reads
    // undefined, while the indexed form below throws for the same position.
    RValue past = Read("argument3");
    EXPECT_EQ(past.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(ReadReal("argument", 1), 11);
    EXPECT_THROW(Read("argument", 3), RuntimeError);
    Write("argument", Real(99), 20); // out of range index: argument 0
    // Writing is more lenient than reading here: index 20 lands in the first argument and replaces
    // its 10, where a read past the end throws.
    EXPECT_EQ(RValue_ToReal(&args[0]), 99);
    Write("argument5", Real(7)); // beyond the call: ignored
    EXPECT_EQ(ReadReal("argument_count"), 3);
    Write("argument1", Real(5));
    EXPECT_EQ(RValue_ToReal(&args[1]), 5);
}

TEST_F(GlobalVariables, ConstantsAndStrings)
{
    EXPECT_TRUE(std::isnan(ReadReal("NaN")));
    // The sign is checked as well because isinf also accepts negative infinity.
    EXPECT_TRUE(std::isinf(ReadReal("infinity")) && ReadReal("infinity") > 0);
    EXPECT_EQ(Read("undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Read("pointer_null").Kind(), VALUE_PTR);
    EXPECT_EQ(Read("font_texture_page_size").Kind(), VALUE_INT64);
    for (const char* name : {"game_save_id", "working_directory", "temp_directory", "program_directory"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadText(name);
        // Has to stop the test when it fails, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.back() == '/' || text.back() == '\\') << text;
    }
}

TEST_F(GlobalVariables, StateStartsAtItsInitialValuesAndTakesWrites)
{
    struct Case {
        const char* name;
        double expected;
    };
    const Case initial[] = {{"score", 0},      {"lives", -1},      {"health", 100},       {"show_score", 1},
                            {"show_lives", 0}, {"show_health", 0}, {"cursor_sprite", -1}, {"error_occurred", 0}};
    for (const Case& c : initial) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadReal(c.name), c.expected);
    }
    Write("score", Real(4.6));
    // 4.6 becomes 5, so the score is rounded to the nearest integer; cutting off the fraction
    // would give 4.
    EXPECT_EQ(GlobalVariables_Score(), 5);
    // A number counts as true from 0.5 upwards: 0.49 stores 0 and 0.5 stores 1.
    Write("error_occurred", Real(0.49));
    EXPECT_EQ(ReadReal("error_occurred"), 0);
    Write("error_occurred", Real(0.5));
    EXPECT_EQ(ReadReal("error_occurred"), 1);
    Write("caption_score", Text("Points: "));
    Write("caption_score", Real(3)); // not a string: ignored
    EXPECT_EQ(ReadText("caption_score"), "Points: ");
    Write("keyboard_string", Text("abc"));
    // Only the first character of a longer string is kept, so "xyz" reads back as "x".
    Write("keyboard_lastchar", Text("xyz"));
    EXPECT_EQ(ReadText("keyboard_lastchar"), "x");
    Write("keyboard_string", Real(1)); // not a string: cleared
    EXPECT_EQ(ReadText("keyboard_string"), "");
    // Months count from 1, unlike tm_mon, which runs from 0 to 11. The date decides the value, so
    // only its range can be tested.
    const double month = ReadReal("current_month");
    EXPECT_TRUE(month >= 1 && month <= 12);
}

TEST_F(GlobalVariables, FrameRatesReadTheMainLoopsMeasurements)
{
    g_FrameClock.measuredFps = 58;
    // Work time is in microseconds: 1,000,000 / 4000 gives the 250 expected of fps_real, while fps
    // returns the measured rate unchanged.
    g_FrameClock.lastWork = 4000;
    EXPECT_EQ(ReadReal("fps"), 58.0);
    EXPECT_EQ(ReadReal("fps_real"), 250.0);
    g_FrameClock.lastWork = 0; // a frame faster than the clock's tick is not a division by zero
    EXPECT_EQ(ReadReal("fps_real"), 1'000'000.0);
}

TEST_F(GlobalVariables, NamedArgumentsReadTheirArgumentOrItsElement)
{
    RValue list;
    RValue_MakeUndefined(&list);
    CreateArrayOfReals(&list, 3, 7.0, 8.0, 9.0);
    // list and args[1] refer to the same array. It is released once, through args[1] at the end,
    // so list must not be freed as well.
    RValue args[2] = {Real(10), list};
    GlobalVariables_SetArguments(args, 2, false);
    struct Case {
        const char* name;
        int32_t index;
        double expected;
    };
    const Case reads[] = {
        {"argument0", ARRAY_INDEX_NONE, 10},
        {"argument1", 0, 7},
        {"argument1", 2, 9},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(std::string(c.name) + "[" + std::to_string(c.index) + "]");
        EXPECT_EQ(ReadReal(c.name, c.index), c.expected);
    }
    RValue whole = Read("argument1");
    // Must hold before pArray is read, as that field has a meaning only for an array value.
    ASSERT_EQ(whole.Kind(), VALUE_ARRAY);
    EXPECT_EQ(whole.pArray, list.pArray) << "the array itself, by reference";
    RValue_Free(&whole);
    // Past the call's arguments: undefined, with or without an index.
    for (const char* name : {"argument2", "argument15"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(name).Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Read(name, 1).Kind(), VALUE_UNDEFINED);
    }
    // An element the array does not have, or an index into a number, is an error.
    RValue value;
    RValue_MakeUndefined(&value);
    // Bypasses Read, whose own expectation would fail on the false wanted here. Three elements
    // make 3 the first index that is missing.
    EXPECT_FALSE(GetBuiltinVariable(nullptr, FindBuiltinVariable("argument1"), 3, &value));
    EXPECT_THROW(GetBuiltinVariable(nullptr, FindBuiltinVariable("argument0"), 0, &value), RuntimeError);
    RValue_Free(&value);

    // Replaces the 8 at index 1 inside the shared array; the argument itself stays an array, and
    // its neighbour argument0 keeps its 10.
    Write("argument1", Real(5), 1); // into the element
    EXPECT_EQ(ReadReal("argument1", 1), 5);
    EXPECT_EQ(RValue_ToReal(&args[0]), 10);
    Write("argument0", Real(6));
    EXPECT_EQ(RValue_ToReal(&args[0]), 6);
    RValue_Free(&args[1]);
}

TEST_F(GlobalVariables, ResetRestoresTheStartValues)
{
    // Every value written differs from the start value, so a variable the reset left out would
    // show up below.
    Write("score", Real(30));
    Write("lives", Real(4));
    Write("health", Real(3));
    Write("show_lives", Real(1));
    Write("caption_health", Text("HP "));
    Write("cursor_sprite", Real(2));
    GlobalVariables_Reset();
    EXPECT_EQ(ReadReal("score"), 0);
    EXPECT_EQ(ReadReal("lives"), -1);
    EXPECT_EQ(ReadReal("health"), 100);
    EXPECT_EQ(ReadReal("show_lives"), 0);
    // The window's health caption starts with its text, the others empty (the score and lives
    // captions start unset).
    EXPECT_EQ(ReadText("caption_health"), "Health: ");
    // An unset caption still reads as an empty string, not as some other kind, or ReadText would
    // return its marker.
    EXPECT_EQ(ReadText("caption_score"), "");
    EXPECT_EQ(ReadText("caption_lives"), "");
    EXPECT_EQ(ReadReal("cursor_sprite"), -1);
}

// Keeps every line written to it.
class CapturingConsole : public tagIConsole {
public:
    bool IsReady() override { return true; }
    void Output(const char* format, ...) override
    {
        // vsnprintf cuts a single call at 511 characters, well above the length of the whole
        // expected log.
        char line[512];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        // Appending makes the comparison independent of how many calls the log text is split into.
        text += line;
    }
    std::string text;
};

TEST_F(GlobalVariables, WorkingDirectoryIsLoggedBetweenLinesOfHashes)
{
    CapturingConsole console;
    // The console is a local object, so the global pointer has to be put back before the test
    // returns.
    tagIConsole* const saved = g_RunnerLogConsole;
    g_RunnerLogConsole = &console;
    // An empty directory logs nothing at all, not even the lines of hashes.
    GlobalVariables_LogWorkingDirectory("");
    EXPECT_EQ(console.text, "");
    GlobalVariables_LogWorkingDirectory("/games/lanes/");
    g_RunnerLogConsole = saved;
    const std::string hashes(73, '#');
    EXPECT_EQ(console.text, hashes + "\n####!!!!$$$$$$ pwd - /games/lanes/\n" + hashes + "\n");
}

} // namespace
