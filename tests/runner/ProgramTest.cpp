// The data file of a real program: the packer writes it from this test program's code manifest,
// and the loader binds it to the compiled-code table built from the same declarations.

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "ProgramScripts.h"
#include "core/FunctionTable.h"
#include "runner/world/Script.h"
#include "script/Links.h"

extern LinkEntry twl_OwnLink_twl_Script_runner_test_add_one;

namespace {

class Program : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
        g_programSetupRuns = 0;
        g_programSteps = 0;
    }

    int32_t IndexOf(const char* name) const
    {
        for (const CodeManifestEntry& entry : m_manifest)
            if (entry.name == name) return entry.index;
        return -1;
    }

    std::vector<CodeManifestEntry> m_manifest;
};

TEST_F(Program, ScriptsBindByTheManifestsCodeIndices)
{
    PackGame input;
    input.general.name = "lanes";
    input.functions = {"@@This@@", "twl_Script_runner_test_add_one"};
    ASSERT_TRUE(Load(Pack_Build(input, m_manifest)));
    ASSERT_TRUE(PrepareGame());
    EXPECT_EQ(g_programSetupRuns, 1);

    const int32_t id = Script_FindIdByName("runner_test_twice");
    ASSERT_GE(id, FUNCTION_ID_FIRST_SCRIPT);
    RValue argument;
    RValue_MakeReal(&argument, 40);
    RValue result;
    RValue_MakeUndefined(&result);
    ASSERT_TRUE(Script_Perform(id, nullptr, nullptr, 1, &result, &argument));
    EXPECT_EQ(result.val, 42.0);
    RValue_Free(&result);

    // The own link names the script of its name; the constructor's index carries bit 31.
    const int32_t addOne = Script_FindIdByName("runner_test_add_one");
    EXPECT_EQ(twl_OwnLink_twl_Script_runner_test_add_one.value, addOne);
    const int32_t shape = Script_FindIdByName("RunnerTestShape") - FUNCTION_ID_FIRST_SCRIPT;
    EXPECT_TRUE(Function_ScriptHooks().isConstructor(shape));
    EXPECT_FALSE(Function_ScriptHooks().isConstructor(addOne - FUNCTION_ID_FIRST_SCRIPT));

    // Events are code objects of their manifest index.
    const int32_t slot = Code_Add(IndexOf("twl_Object_obj_runner_test_Step_0"), 0);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(slot), &result, 0));
    EXPECT_EQ(g_programSteps, 1);
}

TEST_F(Program, FunctionLinksOfTheProgramResolveByName)
{
    PackGame input;
    input.general.name = "lanes";
    ASSERT_TRUE(Load(Pack_Build(input, m_manifest)));
    const CompiledCodeLink& link = Code_Link();
    ASSERT_NE(link.functionLinks, nullptr);
    bool seen = false;
    for (LinkEntry** at = link.functionLinks; *at != nullptr; ++at) {
        if (std::string((*at)->name) != "twl_Script_runner_test_add_one") continue;
        EXPECT_EQ((*at)->value, Script_FindIdByName("runner_test_add_one"));
        seen = true;
    }
    EXPECT_TRUE(seen);
}

} // namespace
