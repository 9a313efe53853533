// Data files whose code entries carry bytecode: every block is verified at load, and a code
// object of such an entry runs in the interpreter, whatever compiled code the program has.

#include <gtest/gtest.h>

#include <cstring>

#include "BytecodeProgramSupport.h"
#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "core/VariableNames.h"
#include "runner/data/GameData.h"
#include "runner/data/StringTable.h"
#include "runner/world/Script.h"

namespace {

using BytecodeLoad = BytecodeProgramTest;

std::vector<uint8_t> ImageOfFormat(const std::string& listing, uint8_t formatVersion)
{
    PackGeneral general = TestGeneral();
    general.formatVersion = formatVersion;
    return BytecodeImage(listing, general);
}

// The script named as the program's first compiled entry runs its bytecode instead: the program's
// table binds nothing by position, and the calls reach the built-ins the FUNC chains name.
TEST_F(BytecodeLoad, ACodeObjectOfABytecodeEntryRunsItsBytecodeNotTheProgramsFunction)
{
    ASSERT_TRUE(LoadListing(".code twl_Script_alpha args=2\n"
                                   "    call.i @@Other@@ 0\n"
                                   "    popz.v\n"
                                   "    call.i @@This@@ 0\n"
                                   "    ret.v\n"
                                   ".code twl_Object_obj_lane_Step_0\n"
                                   "    call.i @@This@@ 0\n"
                                   "    popz.v\n"))
        << Errors();
    CScript* script = Script_GetByIndex(0);
    ASSERT_NE(script, nullptr);
    CCode* code = script->GetCode();
    ASSERT_NE(code, nullptr);
    RValue result;
    RValue_MakeReal(&result, -1);
    EXPECT_TRUE(Code_Execute(GlobalObject, nullptr, code, &result, 0));
    ASSERT_EQ(result.Kind(), VALUE_OBJECT);
    EXPECT_EQ(result.AsObject(), GlobalObject);
    EXPECT_EQ(g_calls.alpha, 0) << "the compiled function of the same name ran";
    EXPECT_STREQ(code->m_name, "twl_Script_alpha");
    EXPECT_EQ(code->m_arguments, 2u);
    RValue_Free(&result);
}

// A block that would run outside itself, or an instruction the interpreter cannot run, fails the
// load before anything runs, naming its entry; so does bytecode of a format whose opcodes differ.
TEST_F(BytecodeLoad, AFaultyBlockOrAnOlderFormatFailsTheLoadNamingTheEntry)
{
    struct Case {
        const char* name;
        std::string listing;
        uint8_t formatVersion;
        const char* error;
    };
    const std::string good = ".code twl_Script_alpha\n    call.i @@This@@ 0\n    ret.v\n";
    const Case cases[] = {
        {"a loop that leaves an item behind each time round",
         good + ".code twl_Object_obj_lane_Step_0\ntop:\n    push.i 1\n    b @top\n", 17,
         "code entry 1 (twl_Object_obj_lane_Step_0): at "},
        {"a breakpoint word, which only a debugger places", good + ".code twl_Object_obj_lane_Step_0\n"
                                                                  "    push.i 1\n    popz.i\n    break 0\n",
         17, "code entry 1 (twl_Object_obj_lane_Step_0): at 8:"},
        {"a value popped that was never pushed", good + ".code twl_Object_obj_lane_Step_0\n    popz.v\n", 17,
         "code entry 1 (twl_Object_obj_lane_Step_0): at 0:"},
        {"bytecode of the older format", ".code twl_Script_alpha\n    exit.i\n", 14,
         "its bytecode is of format 14, older than this runner reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAnotherPass();
        const bool loaded = Load(ImageOfFormat(c.listing, c.formatVersion));
        EXPECT_FALSE(loaded);
        EXPECT_NE(Errors().find(c.error), std::string::npos) << Errors();
    }
}

} // namespace

namespace {

uint32_t WordAt(const BytecodeEntry& entry, uint32_t position)
{
    uint32_t word;
    std::memcpy(&word, GameData_Image().base + entry.record.block.value + position, 4);
    return word;
}

// The packer's chains reach every place: each variable access gets its variable's id below the
// flag bits it was assembled with, each call its function's id, each string push the string
// table's index of its text, across entries.
TEST_F(BytecodeLoad, TheLoaderBindsEveryPlaceTheAssemblerNamed)
{
    Load(BytecodeImage(".code twl_Script_alpha\n"
                       "    push.v self.lane_pace\n"    // 0, operand at 4
                       "    push.s \"first\"\n"         // 8, operand at 12
                       "    call.i @@This@@ 0\n"        // 16, operand at 20
                       "    pop.v.v global.lane_pace[]\n" // 24, operand at 28
                       "    exit.i\n"
                       ".code twl_Script_beta\n"
                       "    push.s \"second\"\n"        // 0, operand at 4
                       "    push.s \"first\"\n"         // 8, operand at 12
                       "    push.v 5.x\n"               // 16, operand at 20
                       "    push.v self.lane_pace\n"    // 24, operand at 28
                       "    call.i @@This@@ 0\n"        // 32, operand at 36
                       "    exit.i\n"));
    const std::vector<BytecodeEntry>& entries = Code_BytecodeEntries();
    ASSERT_EQ(entries.size(), 2u);
    const uint32_t pace = uint32_t(Code_Variable_Find(nullptr, "lane_pace"));
    const uint32_t x = uint32_t(Code_Variable_Find(nullptr, "x") >= 0 ? Code_Variable_Find(nullptr, "x")
                                                                       : FindBuiltinVariable("x"));
    int32_t self = -1;
    ASSERT_TRUE(Code_Function_Find("@@This@@", &self));
    ASSERT_GE(pace, uint32_t(VARIABLE_ID_FIRST_NAMED));
    EXPECT_EQ(WordAt(entries[0], 4), 0xA0000000u | pace);
    EXPECT_EQ(WordAt(entries[0], 28), 0x20000000u | pace);
    EXPECT_EQ(WordAt(entries[1], 20), 0xA0000000u | x);
    EXPECT_EQ(WordAt(entries[1], 28), 0xA0000000u | pace);
    EXPECT_EQ(WordAt(entries[0], 20), uint32_t(self));
    EXPECT_EQ(WordAt(entries[1], 36), uint32_t(self));
    EXPECT_STREQ(StringTable_Get(int32_t(WordAt(entries[0], 12))), "first");
    EXPECT_STREQ(StringTable_Get(int32_t(WordAt(entries[1], 12))), "first");
    EXPECT_STREQ(StringTable_Get(int32_t(WordAt(entries[1], 4))), "second");
}

} // namespace

namespace {

// callv of a script's number in a loaded game: the script runs for the target below the number
// with the arguments below that, and its result takes their place.
TEST_F(BytecodeLoad, CallvOfAScriptNumberRunsTheScriptForTheTarget)
{
    ASSERT_TRUE(LoadListing(".code twl_Script_caller\n"
                            "    push.s \"passed\"\n"
                            "    conv.s.v\n"
                            "    call.i @@This@@ 0\n" // the target
                            "    push.i 100001\n"     // twl_Script_target
                            "    conv.i.v\n"
                            "    callv.v 1\n"
                            "    ret.v\n"
                            ".code twl_Script_target args=1\n"
                            "    push.v arg.argument0\n"
                            "    ret.v\n"))
        << Errors();
    RValue result = Run("twl_Script_caller");
    ASSERT_EQ(result.Kind(), VALUE_STRING) << Errors();
    EXPECT_STREQ(result.AsString(), "passed");
    RValue_Free(&result);
}

} // namespace
