#pragma once
// A program's compiled code in miniature, for the binding and script tests: two scripts (beta a
// constructor), an object event and a global script, with the variable and function links the
// code would make, and a fixture that installs its link filler.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "core/BuiltinVariables.h"
#include "runner/data/Container.h"

// A program's compiled code in miniature: two scripts (one a constructor), an object event and
// a global script, with the links the code would make.
struct Calls {
    int alpha = 0;
    int beta = 0;
    int event = 0;
    int global = 0;
    int lastArgc = -1;
    double lastArgument = 0;
};
inline Calls g_calls;

inline RValue* ScriptAlpha(PTObjectBase*, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    ++g_calls.alpha;
    g_calls.lastArgc = argc;
    if (argc > 0) g_calls.lastArgument = args[argc - 1]->val;
    RValue_MakeReal(result, 11);
    return result;
}

inline RValue* ScriptBeta(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    ++g_calls.beta;
    return result;
}

inline void EventStep(PTObjectBase*, PTObjectBase*)
{
    ++g_calls.event;
}

inline RValue* GlobalInit(PTObjectBase*, PTObjectBase*, RValue* result)
{
    ++g_calls.global;
    if (g_calls.global == 1 && g_PendingRoomRequest == -2) g_PendingRoomRequest = ROOM_REQUEST_GAME_END;
    return result;
}

inline LinkEntry s_ownAlpha{"twl_Script_alpha", 100000, 0};
inline LinkEntry s_ownBeta{"twl_Script_beta", 100001, 0};
inline LinkEntry s_ownEvent{"twl_Object_obj_lane_Step_0", 100002, 0};
inline CompiledCodeEntry s_entries[] = {
    {"twl_Script_alpha", CodeFunction_Of(ScriptAlpha), &s_ownAlpha},
    {"twl_Script_beta", CodeFunction_Of(ScriptBeta), &s_ownBeta},
    {"twl_Object_obj_lane_Step_0", CodeFunction_Of(EventStep), &s_ownEvent},
    {"twl_GlobalScript_init", CodeFunction_Of(GlobalInit), nullptr},
};

inline LinkEntry s_varGold{"gold", -1, 0};
inline LinkEntry s_varSpeed{"lane_pace", -1, 0}; // not a built-in variable
inline LinkEntry s_varBuiltin{"test_builtin_depth", -1, 0};
inline LinkEntry* s_variableLinks[] = {&s_varGold, &s_varSpeed, &s_varBuiltin, nullptr};

inline LinkEntry s_fnThis{"@@This@@", 0, 0};
inline LinkEntry s_fnNew{"@@NewTWLObject@@", 0, 0};
inline LinkEntry s_fnAlpha{"twl_Script_alpha", 0, 0};
inline LinkEntry s_fnMissing{"no_such_function", 0, 0};
// Two libraries may each link the same name.
inline LinkEntry s_fnMissingAgain{"no_such_function", 0, 0};
inline LinkEntry* s_functionLinks[] = {&s_fnThis, &s_fnNew, &s_fnAlpha, &s_fnMissing, &s_fnMissingAgain, nullptr};

inline uint32_t s_globalCount = 2;

inline bool FillLink(CompiledCodeLink* link)
{
    for (LinkEntry* entry : {&s_varGold, &s_varSpeed, &s_varBuiltin}) entry->value = -1;
    for (LinkEntry* entry : {&s_fnThis, &s_fnNew, &s_fnAlpha, &s_fnMissing, &s_fnMissingAgain}) entry->value = 0;
    s_ownAlpha.value = 100000;
    s_ownBeta.value = 100001;
    s_ownEvent.value = 100002;
    link->globalCount = s_globalCount;
    link->instanceCount = 3;
    link->entryCount = 4;
    link->variableLinks = s_variableLinks;
    link->functionLinks = s_functionLinks;
    link->entries = s_entries;
    return false;
}

// The data of the first chunk of a tag.
inline const uint8_t* ChunkData(const DataImage& image, const char* tag)
{
    std::vector<ChunkHeader> chunks;
    std::string error;
    EXPECT_TRUE(Container_List(image, &chunks, &error)) << error;
    for (const ChunkHeader& chunk : chunks)
        if (std::memcmp(chunk.name, tag, 4) == 0) return image.base + chunk.dataOffset;
    ADD_FAILURE() << "no chunk " << tag;
    static const uint8_t nothing[64] = {};
    return nothing;
}

inline bool GetNothing(PTObjectBase*, int32_t, RValue*)
{
    return false;
}

class MiniProgramTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_calls = Calls{};
        s_globalCount = 2;
        Code_SetLinkFiller(FillLink);
        AddBuiltinVariable("test_builtin_depth", GetNothing, nullptr, 0);
    }

    // The scripts of the miniature program, beta a constructor, with alpha's global script.
    static void WriteScripts(DataFileWriter& file)
    {
        Pack_WriteScripts(
            file, {{"twl_Script_alpha", 0, true}, {"", 0, false}, {"twl_Script_beta", 1 | CODE_INDEX_FLAG, true}});
        Pack_WriteGlobalScripts(file, {3});
    }

    // The names of the miniature program's entries, in code-index order.
    static std::vector<std::string> EntryNames()
    {
        std::vector<std::string> names;
        for (const CompiledCodeEntry& entry : s_entries) names.push_back(entry.name);
        return names;
    }

    // codeNames: the CODE chunk's entry names (none: no chunk).
    static std::vector<uint8_t> Image(const std::vector<PackReference>& functions = {},
                                      const std::vector<PackReference>& variables = {},
                                      const std::vector<std::string>& codeNames = {})
    {
        DataFileWriter file;
        Pack_WriteGeneralInfo(file, TestGeneral());
        if (!codeNames.empty()) Pack_WriteCodeEntries(file, codeNames);
        WriteScripts(file);
        Pack_WriteFunctions(file, functions, true);
        PackVariables vari;
        vari.globalCount = 2;
        vari.references = variables;
        Pack_WriteVariables(file, vari);
        return file.Finish();
    }
};
