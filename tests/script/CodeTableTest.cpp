// The generated compiled-code table and code manifest: they agree, every entry is declared once,
// the order is fixed (kind, then name), and a compiled function finds its script without a scan.

#include "script/CodeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "KitTestSupport.h"
#include "core/ScriptFrame.h"
#include "script/CodeManifest.h"

namespace {

// Compares the compiled-code table with the manifest read from disk, then checks the lookups by
// name and by function that rest on the table. A row's position ties everything together: position
// i is the manifest's index, the subscript of both table arrays, and 100000 + i is the script's
// id. The plain tests read the table alone, while the fixture's tests also use the runtime's
// function lookup and hooks. A manifest that can't be read is reported here without stopping, and
// whatever was parsed goes back to the caller.
std::vector<CodeManifestEntry> ReadManifest()
{
    std::ifstream file(TWL_CODE_MANIFEST_PATH);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<CodeManifestEntry> entries;
    std::string error;
    // Parsing is tried only if the file was opened and read, so a failure with no parser text
    // after the path points to the file itself.
    EXPECT_TRUE(file.good() && CodeManifest_Parse(text.str(), &entries, &error)) << TWL_CODE_MANIFEST_PATH << error;
    return entries;
}

using CodeTableFixture = KitFixture;

} // namespace

TEST(CodeTable, TableAndManifestAgree)
{
    const std::vector<CodeManifestEntry> manifest = ReadManifest();
    const CompiledCodeTable& table = CompiledCode_Table();
    // Fatal, because the loop subscripts the manifest with the table's positions.
    ASSERT_EQ(manifest.size(), size_t(table.count));
    for (int32_t i = 0; i < table.count; ++i) {
        SCOPED_TRACE(table.entries[i].name);
        EXPECT_EQ(manifest[size_t(i)].index, i);
        EXPECT_EQ(manifest[size_t(i)].name, table.entries[i].name);
        EXPECT_EQ(manifest[size_t(i)].kind, table.info[i].kind);
        EXPECT_EQ(manifest[size_t(i)].constructor, table.info[i].constructor);
        ASSERT_NE(table.entries[i].ownLink, nullptr);
        EXPECT_STREQ(table.entries[i].ownLink->name, table.entries[i].name);
        // The entry in row 3, for instance, must hold 100003.
        EXPECT_EQ(table.entries[i].ownLink->value, 100000 + i) << "the value before binding";
    }
}

TEST(CodeTable, EveryEntryIsDeclaredOnceInKindThenNameOrder)
{
    const CompiledCodeTable& table = CompiledCode_Table();
    for (int32_t i = 1; i < table.count; ++i) {
        const CompiledCodeInfo& before = table.info[i - 1];
        const CompiledCodeInfo& after = table.info[i];
        const int names = std::strcmp(table.entries[i - 1].name, table.entries[i].name);
        // Comparing neighbours is enough to prove the whole order. Within a kind the comparison is
        // strict, so a name declared twice fails here too.
        EXPECT_TRUE(before.kind < after.kind || (before.kind == after.kind && names < 0))
            << table.entries[i - 1].name << " then " << table.entries[i].name;
    }
}

TEST(CodeTable, HoldsEveryKindOfDeclaration)
{
    struct Row {
        const char* name;
        CodeKind kind;
        bool constructor;
    };
    // The second row shows that a constructor's method is an entry of its own, of the script kind
    // but without the constructor flag.
    const Row rows[] = {
        {"twl_Script_Counter", CODE_KIND_SCRIPT, true},
        {"twl_Script_Counter_bump", CODE_KIND_SCRIPT, false},
        {"twl_Object_obj_lane_Step_0", CODE_KIND_OBJECT_EVENT, false},
        {"twl_GlobalScript_lane_config", CODE_KIND_GLOBAL_SCRIPT, false},
    };
    const CompiledCodeTable& table = CompiledCode_Table();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t index = CompiledCode_Find(row.name);
        // Fatal, because a negative index would be used as a subscript below.
        ASSERT_GE(index, 0);
        EXPECT_EQ(table.info[index].kind, row.kind);
        EXPECT_EQ(table.info[index].constructor, row.constructor);
    }
    // The accessors check the kind: the same index gives a function when asked for as a script and
    // null when asked for as an event.
    EXPECT_EQ(CompiledCode_Script(CompiledCode_Find("twl_Script_Counter")), twl_Script_Counter);
    EXPECT_EQ(CompiledCode_Event(CompiledCode_Find("twl_Script_Counter")), nullptr) << "a script is no event";
}

TEST(CodeManifest, MalformedLinesAreNamed)
{
    struct Row {
        const char* name;
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"index out of order", "0\tscript\ttwl_Script_a\t0\n2\tscript\ttwl_Script_b\t0\n",
         "code manifest line 2 is malformed: \"2\tscript\ttwl_Script_b\t0\""},
        {"unknown kind", "# header\n0\troutine\ttwl_Script_a\t0\n",
         "code manifest line 2 is malformed: \"0\troutine\ttwl_Script_a\t0\""},
        {"missing flag", "0\tscript\ttwl_Script_a\n", "code manifest line 1 is malformed: \"0\tscript\ttwl_Script_a\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<CodeManifestEntry> entries;
        std::string error;
        EXPECT_FALSE(CodeManifest_Parse(row.text, &entries, &error));
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(CodeTableFixture, StandaloneScriptsAreFoundByName)
{
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("twl_Script_Counter", &id));
    EXPECT_EQ(id, 100000 + CompiledCode_Find("twl_Script_Counter"));
    EXPECT_FALSE(Code_Function_Find("twl_Object_obj_lane_Step_0", &id)) << "events are code, not scripts";
}

TEST_F(CodeTableFixture, EveryScriptEntryIsFoundByItsFunction)
{
    const CompiledCodeTable& table = CompiledCode_Table();
    // Fatal, because without this hook the loop would test the scan and not the index.
    ASSERT_TRUE(Function_ScriptHooks().indexOf) << "the standalone table gives its own index";
    for (int32_t i = 0; i < table.count; ++i) {
        SCOPED_TRACE(table.entries[i].name);
        const auto function = reinterpret_cast<CompiledFunction>(table.entries[i].function);
        // Constructors are of the script kind and so have an index; object events and global
        // scripts are in the table but must give -1.
        const int32_t expected = table.info[i].kind == CODE_KIND_SCRIPT ? i : -1;
        EXPECT_EQ(Script_IndexOf(function), expected);
    }
    EXPECT_EQ(Script_IndexOf(nullptr), -1);
    // The same answer as the scan the index stands in for.
    Function_ScriptHooks().indexOf = nullptr;
    EXPECT_EQ(Script_IndexOf(twl_Script_Counter_bump), CompiledCode_Find("twl_Script_Counter_bump"));
}

TEST_F(CodeTableFixture, LinkRecordHandsOverTheTablesAndTheFrameChain)
{
    CompiledCodeLink link{};
    // The call returns false here, yet the tables and the frame head are filled in, while the
    // image stays null.
    EXPECT_FALSE(CompiledCode_FillLink(&link));
    EXPECT_EQ(link.entries, CompiledCode_Table().entries);
    EXPECT_EQ(link.entryCount, uint32_t(CompiledCode_Table().count));
    // The addresses are compared: the link must refer to the one chain head, not to a copy of its
    // present value.
    EXPECT_EQ(link.frameHead, &ScriptFrameHead);
    EXPECT_EQ(link.image, nullptr);

    bool namesValue = false;
    // The link lists carry no count; a null pointer ends each of them.
    for (LinkEntry** variable = link.variableLinks; *variable; ++variable)
        namesValue = namesValue || std::strcmp((*variable)->name, "value") == 0;
    EXPECT_TRUE(namesValue);
    bool namesNew = false;
    for (LinkEntry** function = link.functionLinks; *function; ++function)
        namesNew = namesNew || std::strcmp((*function)->name, "@@NewTWLObject@@") == 0;
    EXPECT_TRUE(namesNew);
}
