// The built-in global variables that belong to no room: order, arguments, constants and state.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "runner/GlobalVariables.h"
#include "runner/InstanceVariables.h"

namespace {

class GlobalVariables : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuiltinVariables_Free();
        InstanceVariables_Register();
        GlobalVariables_Register();
        GlobalVariables_Reset();
    }
    void TearDown() override
    {
        GlobalVariables_SetArguments(nullptr, 0, false);
        BuiltinVariables_Free();
    }
};

RValue Read(const char* name, int32_t index = 0)
{
    RValue value;
    RValue_MakeUndefined(&value);
    EXPECT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable(name), index, &value)) << name;
    return value;
}

double ReadReal(const char* name, int32_t index = 0)
{
    RValue value = Read(name, index);
    const double number = RValue_ToReal(&value);
    RValue_Free(&value);
    return number;
}

std::string ReadText(const char* name)
{
    RValue value = Read(name);
    const char* text = value.Kind() == VALUE_STRING ? Convert_StringText(&value) : nullptr;
    std::string result = text != nullptr ? text : "<not a string>";
    RValue_Free(&value);
    return result;
}

void Write(const char* name, RValue value, int32_t index = 0)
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

RValue Text(const char* text)
{
    RValue value;
    RValue_MakeString(&value, text);
    return value;
}

TEST_F(GlobalVariables, GroupFollowsTheInstanceVariablesInOrder)
{
    const char* const order[] = {"argument_relative", "argument", "argument0", "argument15", "argument_count",
                                 "debug_mode", "infinity", "room", "transition_steps", "score", "program_directory",
                                 "instance_count", "background_showcolour", "background_visible", "view_camera",
                                 "mouse_x", "error_last", "font_texture_page_size"};
    int32_t previous = BuiltinVariable_InstanceCount() - 1;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const int32_t id = FindBuiltinVariable(name);
        EXPECT_GT(id, previous);
        EXPECT_FALSE(BuiltinVariable_IsInstance(id));
        previous = id;
    }
    EXPECT_EQ(FindBuiltinVariable("argument"), BuiltinVariable_InstanceCount() + 1);
    EXPECT_EQ(FindBuiltinVariable("font_texture_page_size"), BuiltinVariable_Count() - 1);
}

TEST_F(GlobalVariables, ArgumentsReadAndWriteTheRunningCall)
{
    RValue args[3] = {Real(10), Real(11), Real(12)};
    GlobalVariables_SetArguments(args, 3, false);
    EXPECT_EQ(ReadReal("argument_count"), 3);
    EXPECT_EQ(ReadReal("argument2"), 12);
    RValue past = Read("argument3");
    EXPECT_EQ(past.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(ReadReal("argument", 1), 11);
    EXPECT_THROW(Read("argument", 3), RuntimeError);
    Write("argument", Real(99), 20); // out of range index: argument 0
    EXPECT_EQ(RValue_ToReal(&args[0]), 99);
    Write("argument5", Real(7)); // beyond the call: ignored
    EXPECT_EQ(ReadReal("argument_count"), 3);
    Write("argument1", Real(5));
    EXPECT_EQ(RValue_ToReal(&args[1]), 5);
}

TEST_F(GlobalVariables, ConstantsAndStrings)
{
    EXPECT_TRUE(std::isnan(ReadReal("NaN")));
    EXPECT_TRUE(std::isinf(ReadReal("infinity")) && ReadReal("infinity") > 0);
    EXPECT_EQ(Read("undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Read("pointer_null").Kind(), VALUE_PTR);
    EXPECT_EQ(Read("font_texture_page_size").Kind(), VALUE_INT64);
    for (const char* name : {"game_save_id", "working_directory", "temp_directory", "program_directory"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadText(name);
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
    const Case initial[] = {{"score", 0},       {"lives", -1},         {"health", 100},   {"show_score", 1},
                            {"show_lives", 0},  {"show_health", 0},    {"cursor_sprite", -1},
                            {"error_occurred", 0}};
    for (const Case& c : initial) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadReal(c.name), c.expected);
    }
    Write("score", Real(4.6));
    EXPECT_EQ(GlobalVariables_Score(), 5);
    Write("error_occurred", Real(0.49));
    EXPECT_EQ(ReadReal("error_occurred"), 0);
    Write("error_occurred", Real(0.5));
    EXPECT_EQ(ReadReal("error_occurred"), 1);
    Write("caption_score", Text("Points: "));
    Write("caption_score", Real(3)); // not a string: ignored
    EXPECT_EQ(ReadText("caption_score"), "Points: ");
    Write("keyboard_string", Text("abc"));
    Write("keyboard_lastchar", Text("xyz"));
    EXPECT_EQ(ReadText("keyboard_lastchar"), "x");
    Write("keyboard_string", Real(1)); // not a string: cleared
    EXPECT_EQ(ReadText("keyboard_string"), "");
    const double month = ReadReal("current_month");
    EXPECT_TRUE(month >= 1 && month <= 12);
}

} // namespace
