/*
 * Follows scripts from a data file to a call: loading fills a table that may have empty slots,
 * preparation binds the scripts to compiled entries by code index and runs the global scripts, and
 * performing then reaches the compiled functions. A test loads either the fixture's image or one
 * it writes itself, prepares the game where binding matters, and reads what ran from the counters
 * in g_calls. Scripts are addressed by plain index or by index plus 100000.
 */
#include "runner/world/Script.h"

#include <gtest/gtest.h>

#include "MiniProgramSupport.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/data/ChunkLists.h"
#include "runner/data/Code.h"

namespace {

using Scripts = MiniProgramTest;

TEST_F(Scripts, ChunkRoundTripsWithAbsentSlots)
{
    ASSERT_TRUE(Load(Image()));
    ASSERT_EQ(Script_GetCount(), 3);
    ASSERT_NE(Script_GetByIndex(0), nullptr);
    // An absent slot keeps its place, so the script after it stays at index 2 and still counts
    // towards the 3; index 3 is the first past the end and also gives null.
    EXPECT_EQ(Script_GetByIndex(1), nullptr);
    EXPECT_EQ(Script_GetByIndex(3), nullptr);
    EXPECT_STREQ(Script_GetByIndex(0)->m_name, "twl_Script_alpha");
    // The stored code index keeps its flag bit after loading; binding has to mask it off to reach
    // entry 1.
    EXPECT_EQ(Script_GetByIndex(2)->m_codeIndex, 1u | CODE_INDEX_FLAG);
    EXPECT_EQ(Script_GetByIndex(2)->GetCode(), nullptr);
}

TEST_F(Scripts, PrepareBindsByCodeIndexAndRunsTheGlobalScripts)
{
    ASSERT_TRUE(Load(Image()));
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(Script_GetByIndex(0)->m_compiled, &s_entries[0]);
    EXPECT_EQ(Script_GetByIndex(2)->m_compiled, &s_entries[1]); // bit 31 is not part of the index
    EXPECT_EQ(g_calls.global, 1);
    EXPECT_EQ(Script_GlobalCodeCount(), 1);

    ScriptTableHooks& hooks = Function_ScriptHooks();
    EXPECT_TRUE(hooks.isConstructor(2));
    EXPECT_FALSE(hooks.isConstructor(0));
    EXPECT_EQ(hooks.function(0), &ScriptAlpha);
    EXPECT_EQ(Script_FindByFunction(&ScriptBeta), Script_GetByIndex(2));
    EXPECT_EQ(Script_FindByFunction(nullptr), nullptr);
    EXPECT_EQ(Script_FindByCodeIndex(0), nullptr); // compiled scripts hold no code object
}

TEST_F(Scripts, PerformCallsByIndexOrScriptValue)
{
    ASSERT_TRUE(Load(Image()));
    ASSERT_TRUE(PrepareGame());
    RValue args[2];
    RValue_MakeReal(&args[0], 1);
    RValue_MakeReal(&args[1], 7);
    RValue result;
    RValue_MakeUndefined(&result);
    // 100000 is the script value of index 0, so this reaches alpha, which records the argument
    // count and the last argument and writes 11 to the result.
    EXPECT_TRUE(Script_Perform(100000, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(g_calls.alpha, 1);
    EXPECT_EQ(g_calls.lastArgc, 2);
    EXPECT_EQ(g_calls.lastArgument, 7.0);
    EXPECT_EQ(result.val, 11.0);
    EXPECT_TRUE(Script_Perform(2, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_EQ(g_calls.beta, 1);
    EXPECT_FALSE(Script_Perform(1, nullptr, nullptr, 0, &result, nullptr));      // absent
    EXPECT_FALSE(Script_Perform(100003, nullptr, nullptr, 0, &result, nullptr)); // index + 100000 = count
    EXPECT_FALSE(Script_Perform(-1, nullptr, nullptr, 0, &result, nullptr));
}

TEST_F(Scripts, LookupsByName)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    Pack_WriteScripts(file, {{"twl_Script_alpha", 0, true}, {"plain", 1, true}, {"twl_Script_alpha", 1, true}});
    ASSERT_TRUE(Load(file.Finish()));
    EXPECT_EQ(Script_FindByName("twl_Script_alpha"), 2); // the last of that name wins
    EXPECT_EQ(Script_FindByName("alpha"), -1);
    // The id lookup takes the name without its twl_Script_ prefix and adds 100000 to the index:
    // "alpha" matches slot 2, giving 100002. A script stored without the prefix is found as well.
    EXPECT_EQ(Script_FindIdByName("alpha"), 100002);
    EXPECT_EQ(Script_FindIdByName("plain"), 100001);
    EXPECT_EQ(Script_FindIdByName("missing"), -1);
    EXPECT_STREQ(Script_GetName(0), "alpha");
    EXPECT_STREQ(Script_GetName(100001), "plain");
    EXPECT_STREQ(Script_GetName(-1), "<undefined>");
    EXPECT_STREQ(Script_GetName(3), "<undefined>");
}

TEST_F(Scripts, AGlobalScriptThatEndsTheGameStopsTheRest)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    Pack_WriteGlobalScripts(file, {3, 3, 3});
    ASSERT_TRUE(Load(file.Finish()));
    // Set after the load and before preparation, so that the first of the three global runs sees
    // it; the other two are then skipped, yet preparation still succeeds.
    g_PendingRoomRequest = -2; // GlobalInit asks for the game's end on its first run
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(g_calls.global, 1);
}

TEST_F(Scripts, AScriptThatNamesNoCompiledScriptFailsPreparation)
{
    const struct {
        const char* name;
        uint32_t codeIndex;
    } cases[] = {{"beyond the compiled table", 4}, {"an object event", 2}, {"a global script", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileWriter file;
        Pack_WriteGeneralInfo(file, TestGeneral());
        Pack_WriteScripts(file, {{"twl_Script_broken", c.codeIndex, true}});
        ASSERT_TRUE(Load(file.Finish()));
        // Refusal comes as an exception rather than a false return, so reaching the line after the
        // call is itself the failure.
        try {
            PrepareGame();
            ADD_FAILURE() << "preparation went on";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("COMPILATION ERROR in Script: twl_Script_broken\n", 0), 0u)
                << error.what();
        }
        // Every case loads a file of its own, so the pass begins anew before the next one.
        StartAnotherPass();
    }
}

} // namespace
