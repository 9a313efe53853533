#include "runner/data/Code.h"

#include <gtest/gtest.h>

#include <cstring>

#include "MiniProgramSupport.h"
#include "core/BuiltinVariables.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/VariableNames.h"
#include "runner/data/Container.h"
#include "runner/world/Script.h"

namespace {

using CodeBinding = MiniProgramTest;

TEST_F(CodeBinding, LinksResolveByName)
{
    ASSERT_TRUE(Load(Image()));
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("@@This@@", &id));
    EXPECT_EQ(s_fnThis.value, id); // a pseudo-function is an ordinary built-in
    EXPECT_GE(s_fnThis.value, 0);
    EXPECT_LT(s_fnThis.value, FUNCTION_ID_FIRST_SCRIPT);
    ASSERT_TRUE(Code_Function_Find("@@NewTWLObject@@", &id));
    EXPECT_EQ(s_fnNew.value, id);
    EXPECT_EQ(s_fnAlpha.value, FUNCTION_ID_FIRST_SCRIPT + 0); // script 0 of the data file
    EXPECT_EQ(s_fnMissing.value, -1);

    // Globals and named variables get named ids; a built-in keeps its position.
    EXPECT_GE(s_varGold.value, VARIABLE_ID_FIRST_NAMED);
    EXPECT_GE(s_varSpeed.value, VARIABLE_ID_FIRST_NAMED);
    EXPECT_NE(s_varGold.value, s_varSpeed.value);
    EXPECT_EQ(Code_Variable_Find(nullptr, "gold"), s_varGold.value);
    EXPECT_EQ(s_varBuiltin.value, FindBuiltinVariable("test_builtin_depth"));
    EXPECT_STREQ(Code_Variable_GlobalName(s_varGold.value - VARIABLE_ID_FIRST_NAMED), "gold");
}

// A function link that names nothing (a built-in the runner lacks, a misspelt name) is named when
// the code binds, once however many links name it, not first at its call.
TEST_F(CodeBinding, AFunctionLinkFoundNowhereIsNamedWhenTheCodeBinds)
{
    ASSERT_TRUE(Load(Image()));
    const std::string line =
        "The compiled code calls no_such_function, which is no built-in, script or extension function\n";
    const std::string errors = Errors();
    ASSERT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find(line), errors.rfind(line)) << "named once";
    EXPECT_EQ(errors.find("@@This@@"), std::string::npos) << "a link that resolves is not named";
    EXPECT_EQ(s_fnMissingAgain.value, -1);
}

// Code entries bind by position: a data file names the entries it was packed against (CODE), and
// one packed for another program, or before the program gained an entry, is refused with the first
// that differs, instead of running the wrong bodies. A file packed before entries were added at
// the end still matches every entry it names.
TEST_F(CodeBinding, TheDataFilesCodeEntriesMustBeTheProgramsByPosition)
{
    const std::vector<std::string> own = EntryNames();
    struct Case {
        const char* name;
        std::vector<std::string> names;
        const char* refusal; // null: loads
    };
    const Case cases[] = {
        {"the program's own", own, nullptr},
        {"the first entries only", {own[0], own[1]}, nullptr},
        {"packed for another program",
         {own[0], own[1], "twl_Object_obj_tower_Step_0", own[3]},
         "code entry 2 of the data file is twl_Object_obj_tower_Step_0, but the program's is "
         "twl_Object_obj_lane_Step_0"},
        {"packed before an event was added",
         {own[0], own[1], own[3]},
         "code entry 2 of the data file is twl_GlobalScript_init, but the program's is twl_Object_obj_lane_Step_0"},
        {"more entries than the program",
         {own[0], own[1], own[2], own[3], "twl_Script_gamma"},
         "code entry 4 of the data file is twl_Script_gamma, beyond the program's 4 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Errors().size();
        EXPECT_EQ(Load(Image({}, {}, c.names)), c.refusal == nullptr);
        const std::string errors = Errors().substr(before);
        if (c.refusal != nullptr) {
            EXPECT_NE(errors.find(std::string("Data file error: ") + c.refusal), std::string::npos) << errors;
        } else {
            EXPECT_EQ(errors.find("Data file error"), std::string::npos) << errors;
        }
        StartAnotherPass();
    }
}

// A program without compiled code runs a bytecode file's entries: their names are not its own.
TEST_F(CodeBinding, WithoutCompiledCodeTheEntriesNamesAreNotCompared)
{
    Code_SetLinkFiller(nullptr);
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    Pack_WriteCodeEntries(file, {"twl_Script_elsewhere"});
    EXPECT_TRUE(Load(file.Finish()));
    EXPECT_EQ(Errors().find("Data file error"), std::string::npos) << Errors();
}

TEST_F(CodeBinding, TheLoadMakesTheGlobalObjectInTheOldestGeneration)
{
    ASSERT_TRUE(Load(Image()));
    ASSERT_NE(GlobalObject, nullptr);
    EXPECT_EQ(GlobalObject->m_generation, GC_GENERATIONS - 1);
    ASSERT_NE(ObjectContainer_Root(), nullptr);
    EXPECT_EQ(PTObjectBase_FindMember(GlobalObject, "ObjectContainer") != nullptr, true);
    EXPECT_EQ(GC_AllocGeneration(), 0);
}

TEST_F(CodeBinding, OwnLinksTakeTheScriptOfTheirName)
{
    ASSERT_TRUE(Load(Image()));
    EXPECT_EQ(s_ownAlpha.value, FUNCTION_ID_FIRST_SCRIPT + 0);
    EXPECT_EQ(s_ownBeta.value, FUNCTION_ID_FIRST_SCRIPT + 2); // beta is script 2 in the file
    EXPECT_EQ(s_ownEvent.value, 100002);                      // no script of that name: unchanged
}

TEST_F(CodeBinding, FunctionReferencesResolveAndUnknownOnesFailTheLoad)
{
    ASSERT_TRUE(Load(Image({{"@@Other@@", 0, {}}, {"twl_Script_beta", 0, {}}})));
    StartAnotherPass();
    try {
        Load(Image({{"@@Other@@", 0, {}}, {"no_such_builtin", 0, {}}}));
        FAIL() << "an unknown function loaded";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Error on load\nUnable to find function no_such_builtin\n");
    }
    EXPECT_EQ(GC_AllocGeneration(), 0); // births are young again, however the walk ended
}

TEST_F(CodeBinding, OccurrenceChainsAreRewrittenInPlace)
{
    // Four instructions of two words each, in a chunk the loader accepts and does not read.
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    WriteScripts(file);
    ChunkWriter& code = file.Chunk("DAFL");
    const uint32_t words[] = {
        0xAA, 0xA0000000u | 16, // a variable's place: its second word steps 16 bytes on
        16,   0xBB,             // a function's place: its first word steps 16 bytes on
        0xCC, 0x20000000u,      // the variable's last place
        0xDD, 0xEE,             // the function's last place
    };
    for (uint32_t word : words) code.U32(word);
    Pack_WriteFunctions(file, {{"@@This@@", 2, PackPlace{"DAFL", 8}}}, true);
    PackVariables vari;
    vari.references = {{"lane_speed", 2, PackPlace{"DAFL", 0}}};
    Pack_WriteVariables(file, vari);
    ASSERT_TRUE(Load(file.Finish()));

    const uint32_t variable = uint32_t(Code_Variable_Find(nullptr, "lane_speed"));
    int32_t function = -1;
    ASSERT_TRUE(Code_Function_Find("@@This@@", &function));
    const uint32_t expected[] = {
        0xAA, 0xA0000000u | variable, uint32_t(function), 0xBB, 0xCC, 0x20000000u | variable, uint32_t(function), 0xEE,
    };
    uint32_t patched[8];
    std::memcpy(patched, ChunkData(GameData_Image(), "DAFL"), sizeof patched);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(patched[i], expected[i]) << "word " << i;
}

TEST_F(CodeBinding, PlacesOutsideTheFileChangeNoByte)
{
    const struct {
        const char* name;
        uint32_t count;
        uint32_t step;
    } cases[] = {
        {"a step past the end", 2, 0x00FFFFF0},
        {"a step before the start", 2, 0x0F000000}, // negative in 28 bits
        {"more places than the file holds", 0x40000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileWriter file;
        Pack_WriteGeneralInfo(file, TestGeneral());
        ChunkWriter& code = file.Chunk("DAFL");
        code.U32(0x11);
        code.U32(c.step);
        PackVariables vari;
        vari.references = {{"lane_speed", c.count, PackPlace{"DAFL", 0}}};
        Pack_WriteVariables(file, vari);
        const std::vector<uint8_t> image = file.Finish();
        EXPECT_FALSE(Load(image));
        EXPECT_EQ(std::memcmp(GameData_Image().base, image.data(), image.size()), 0);
        FreeGameData();
    }
}

TEST_F(CodeBinding, AGlobalCountBeyondTheRecordsIsRefused)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    PackVariables vari;
    vari.globalCount = 0x5F6C7774; // would size the registry for 1.6 billion globals
    vari.references = {{"a", 0, {}}, {"b", 0, {}}};
    Pack_WriteVariables(file, vari);
    EXPECT_FALSE(Load(file.Finish()));
    EXPECT_NE(Errors().find("global variable count"), std::string::npos) << Errors();
}

TEST_F(CodeBinding, OlderFormatsUseTwelveByteRecords)
{
    DataFileWriter file;
    PackGeneral general = TestGeneral();
    general.formatVersion = 14;
    Pack_WriteGeneralInfo(file, general);
    ChunkWriter& code = file.Chunk("DAFL");
    for (uint32_t word : {0x1u, 0xE0000000u, 0x2u, 0x0u}) code.U32(word);
    PackVariables vari;
    vari.newCodeFormat = false;
    // A chunk of 31 bytes or less is ignored, whatever it holds: three records are needed.
    vari.references = {{"test_builtin_depth", 1, PackPlace{"DAFL", 0}}, {"a", 0, {}}, {"b", 0, {}}};
    Pack_WriteVariables(file, vari);
    Pack_WriteFunctions(file, {{"@@Other@@", 1, PackPlace{"DAFL", 8}}}, false);
    ASSERT_TRUE(Load(file.Finish()));
    uint32_t patched[4];
    std::memcpy(patched, ChunkData(GameData_Image(), "DAFL"), sizeof patched);
    int32_t other = -1;
    Code_Function_Find("@@Other@@", &other);
    EXPECT_EQ(patched[1], 0xE0000000u | uint32_t(FindBuiltinVariable("test_builtin_depth")));
    EXPECT_EQ(patched[2], 0x2u); // older formats write the word after the place
    EXPECT_EQ(patched[3], uint32_t(other));
    Code_Variable_SetOldLayout(false);
}

TEST_F(CodeBinding, CodeTableGrowsFromEmpty)
{
    Code_SetLinkFiller(nullptr);
    ASSERT_TRUE(Load(ImageWithGeneral()));
    // Neither compiled code nor a CODE chunk: slots hold no code object, but they exist.
    ASSERT_EQ(Code_TableCapacity(), 0);
    EXPECT_EQ(Code_Add(0, 0), 0);
    EXPECT_EQ(Code_Add(1, 0), 1);
    EXPECT_EQ(Code_Add(2, 0), 2);
    EXPECT_EQ(Code_TableCount(), 3);
    EXPECT_GE(Code_TableCapacity(), 3);
    EXPECT_EQ(Code_GetByIndex(1), nullptr);
    EXPECT_EQ(Code_GetByIndex(3), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
}

TEST_F(CodeBinding, CodeObjectsRunTheirEntryByItsShape)
{
    ASSERT_TRUE(Load(Image()));
    const int32_t listed = Code_ListCount();
    const int32_t script = Code_Add(0, 0);
    const int32_t event = Code_Add(2, 0);
    const int32_t global = Code_Add(3, 0);
    const int32_t beyond = Code_Add(99, 0);
    const int32_t none = Code_Add(-1, 0);
    EXPECT_EQ(Code_ListCount(), listed + 4);
    EXPECT_EQ(Code_GetByIndex(none), nullptr);
    ASSERT_NE(Code_GetByIndex(beyond), nullptr);
    EXPECT_EQ(Code_GetByIndex(beyond)->m_compiled, nullptr);
    EXPECT_TRUE(Code_GetByIndex(script)->m_isScript);
    EXPECT_TRUE(Code_GetByIndex(global)->m_isScript);
    EXPECT_FALSE(Code_GetByIndex(event)->m_isScript);
    EXPECT_STREQ(Code_GetByIndex(event)->m_name, "twl_Object_obj_lane_Step_0");

    RValue result;
    RValue_MakeUndefined(&result);
    for (int32_t slot : {script, event, global, beyond})
        EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(slot), &result, 0));
    EXPECT_EQ(g_calls.alpha, 1);
    EXPECT_EQ(g_calls.lastArgc, 0);
    EXPECT_EQ(g_calls.event, 1);
    EXPECT_EQ(g_calls.global, 1);
    EXPECT_EQ(result.val, 11.0);

    g_Switches.codeExecution = false; // -oldexec
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_GetByIndex(script), &result, 0));
    EXPECT_EQ(g_calls.alpha, 1);
    RValue_Free(&result);
}

TEST_F(CodeBinding, AnEntrysShapeIsReadFromItsNameOnceWhenTheCodeBinds)
{
    ASSERT_TRUE(Load(Image()));
    const struct {
        int32_t index;
        CodeKind kind;
    } cases[] = {
        {0, CODE_KIND_SCRIPT}, {2, CODE_KIND_OBJECT_EVENT}, {3, CODE_KIND_GLOBAL_SCRIPT}, {99, CODE_KIND_NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Code_GetByIndex(Code_Add(c.index, 0))->m_entryKind, c.kind);
    }

    // Running the code never reads the name again: a later rename changes nothing, and an
    // entry whose name had no known shape when it bound runs nothing.
    CompiledCodeEntry& entry = s_entries[2];
    const char* const name = entry.name;
    CCode* const event = Code_GetByIndex(Code_Add(2, 0));
    entry.name = "twl_Unknown_shape";
    CCode* const unknown = Code_GetByIndex(Code_Add(2, 0));
    RValue result;
    RValue_MakeUndefined(&result);
    Code_Execute(nullptr, nullptr, event, &result, 0);
    Code_Execute(nullptr, nullptr, unknown, &result, 0);
    entry.name = name;
    EXPECT_EQ(g_calls.event, 1);
    EXPECT_EQ(unknown->m_entryKind, CODE_KIND_NONE);
    EXPECT_FALSE(unknown->m_isScript);
    RValue_Free(&result);
}

TEST_F(CodeBinding, ConstantCodeObjectsGiveTheirValue)
{
    CCode constant(-1, 2);
    EXPECT_EQ(constant.m_kind, CODE_CONSTANT);
    RValue_MakeReal(&constant.m_constant, 2.5);
    RValue result;
    RValue_MakeUndefined(&result);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &constant, &result, 0));
    EXPECT_EQ(result.val, 2.5);
}

} // namespace
