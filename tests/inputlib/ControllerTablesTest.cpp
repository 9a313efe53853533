// The controller type table and the controller blacklist as their loaders read them from an
// included file: rows, keys and counts, merged rows, letter case, short rows, refused names.

#include "GamepadDatabaseTestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "inputlib/databases/InputDatabasesInternal.h"
#include "lib/LoadSave.h"

using namespace twl;
using namespace inputlib;

namespace {

// Each case writes its own CSV text to a temporary directory, runs one loader on it, and compares
// both the trace lines and the resulting global dictionary, flattened to sorted text.
class ControllerTables : public GamepadDatabaseTest {
protected:
    void SetUp() override
    {
        GamepadDatabaseTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's files.
        m_root = std::filesystem::temp_directory_path() / ("controller-tables-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override
    {
        // The directories are set through a free function and outlive the fixture, so they are
        // cleared before the folder they name is deleted.
        LoadSave_SetDirectories("", "");
        std::filesystem::remove_all(m_root);
        GamepadDatabaseTest::TearDown();
    }
    // The library set up without the file, then the file written with the text and loaded.
    Lines Load(CompiledFunction loader, const char* file, const std::string& text)
    {
        // Called once for each table row within a single test. The dictionaries are globals, so
        // they are emptied and the library started again, or a row could be compared with entries
        // left by the row before.
        EmptyGlobals();
        LoadSave_SetDirectories("", ""); // the start-up finds no file
        Start();
        // Binary mode keeps "\r\n" exactly as the case spells it. The stream is a temporary,
        // destroyed at the end of this statement, so the text is on disk before the loader opens
        // the file.
        std::ofstream(m_root / file, std::ios::binary) << text;
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
        EXPECT_TRUE(Run(loader, String(file)) == Bool(true));
        return InputLines(NewLines());
    }
    // Each member of the struct as "name=text", sorted; a struct member's own members after it
    // ("os.kind=..."), an array member's elements joined by "|".
    static Lines Flat(const Value& structure, const std::string& prefix = "")
    {
        // Recursive: a nested struct calls this again with its own name and a dot added to the
        // prefix. {linux: {guid: {abc: 1}}} becomes "linux={}", "linux.guid={}",
        // "linux.guid.abc=1".
        Lines lines;
        for (const std::string& name : SortedNames(structure)) {
            const Value member = Call(f_variable_struct_get, nullptr, nullptr, structure, String(name.c_str()));
            if (Call(f_is_struct, nullptr, nullptr, member)) {
                // The struct gets a line of its own even when it has no members, so an empty set
                // can be told from one that was never created.
                lines.push_back(prefix + name + "={}");
                for (const std::string& line : Flat(member, prefix + name + ".")) lines.push_back(line);
            } else if (Call(f_is_array, nullptr, nullptr, member)) {
                std::string joined;
                // Elements stay in array order with repeats kept, unlike the sorted struct names;
                // the description lists are compared on both.
                for (const std::string& text : Texts(member)) joined += (joined.empty() ? "" : "|") + text;
                lines.push_back(prefix + name + "=[" + joined + "]");
            } else {
                lines.push_back(prefix + name + "=" + member.ToText());
            }
        }
        return lines;
    }

    std::filesystem::path m_root;
};

// The elapsed time is part of the compared text, so these tests depend on a clock that does not
// advance during a load.
const std::string kLoaded = InputTrace("Loaded in 0ms");

TEST_F(ControllerTables, TheTypeTablesRowsAndCounts)
{
    struct Case {
        const char* name;
        std::string text;
        std::string count;
        Lines warnings;
        Lines dictionary;
    };
    // The "none" entry is expected in every row, even for an empty file, so it does not come from
    // the CSV. The count is of keys read, not of keys stored: "A" with two keys and then "B" with
    // one gives 3, though the dictionary gains only two. In the header row "key" counts like any
    // other key, and a refused key is left out of the count.
    const Case cases[] = {
        {"a type alone", "PS4Controller\n", "0", {}, {"none=xbox one"}},
        {"a header row is data",
         "type,key\nPS4Controller,4c05c405\n",
         "2",
         {},
         {"4c05c405=PS4Controller", "key=type", "none=xbox one"}},
        {"the later row wins, both count",
         "A,5e048e02,11112222\r\nB,5e048e02\n",
         "3",
         {},
         {"11112222=A", "5e048e02=B", "none=xbox one"}},
        {"keys keep their case",
         "XBox360Controller,5E048E02\n",
         "1",
         {},
         {"5E048E02=XBox360Controller", "none=xbox one"}},
        {"blank lines and a final break", "\n\nA,12345678\n\n", "1", {}, {"12345678=A", "none=xbox one"}},
        {"an empty file", "", "0", {}, {"none=xbox one"}},
        {"a key the runtime refuses",
         "A,@@bad,12345678\n",
         "1",
         {InputTrace("Warning! Skipping controller type key @@bad")},
         {"12345678=A", "none=xbox one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters to the comparison: opening line, warnings in file order, the count,
        // then the time.
        Lines expected{InputTrace("Loading controller type CSV from \"controllertypes.csv\"")};
        expected.insert(expected.end(), c.warnings.begin(), c.warnings.end());
        expected.push_back(InputTrace(c.count + " controller type definitions found"));
        expected.push_back(kLoaded);
        EXPECT_EQ(Load(twl_Script___input_load_type_csv, "controllertypes.csv", c.text), expected);
        // The whole dictionary is compared, so a stray extra entry fails the case as surely as a
        // missing one.
        EXPECT_EQ(Flat(GetGlobal(n___input_raw_type_dictionary)), c.dictionary);
    }
}

TEST_F(ControllerTables, TheBlacklistsRowsAndCounts)
{
    struct Case {
        const char* name;
        std::string text;
        std::string count;
        Lines warnings;
        Lines dictionary;
    };
    // The first two cells of a row pick the system and the kind, in lower case; the rest are
    // entries. Under "description contains" they are appended to an array, under the other kinds
    // they become struct members set to 1. So a repeated vid+pid entry gives a count of 3 with two
    // members, while a repeated description stays in the list twice. An empty file still warns,
    // because the CSV reader turns empty text into one row with one empty cell. A refused system
    // drops its whole row, but a refused entry drops only itself: "def" is still stored.
    const Case cases[] = {
        {"system and kind in any case",
         "Windows,GUID,030000005e0400008e02000000000000\n",
         "1",
         {},
         {"windows={}", "windows.guid={}", "windows.guid.030000005e0400008e02000000000000=1"}},
        {"a row without entries",
         "linux,vid+pid\nlinux,description contains\n",
         "0",
         {},
         {"linux={}", "linux.description contains=[]", "linux.vid+pid={}"}},
        {"description rows grow one list",
         "linux,Description Contains,virtual,wheel\nlinux,description contains,virtual\n",
         "3",
         {},
         {"linux={}", "linux.description contains=[virtual|wheel|virtual]"}},
        {"sets merge, repeats count",
         "linux,vid+pid,7e050920\nLINUX,vid+pid,7e050920,5e048e02\n",
         "3",
         {},
         {"linux={}", "linux.vid+pid={}", "linux.vid+pid.5e048e02=1", "linux.vid+pid.7e050920=1"}},
        {"entries keep their case",
         "linux,vid+pid,7E050920\nlinux,description contains,Big Pad\n",
         "2",
         {},
         {"linux={}", "linux.description contains=[Big Pad]", "linux.vid+pid={}", "linux.vid+pid.7E050920=1"}},
        {"an unknown system is stored", "amiga,guid,abc\n", "1", {}, {"amiga={}", "amiga.guid={}", "amiga.guid.abc=1"}},
        {"a row of one cell",
         "linux\nlinux,guid,abc\n",
         "1",
         {InputTrace("Warning! Blacklist row [ \"linux\" ] has fewer than two cells")},
         {"linux={}", "linux.guid={}", "linux.guid.abc=1"}},
        {"an empty file", "", "0", {InputTrace("Warning! Blacklist row [ \"\" ] has fewer than two cells")}, {}},
        {"names the runtime refuses",
         "@@os,guid,abc\nlinux,guid,@@x,def\n",
         "1",
         {InputTrace("Warning! Skipping controller blacklist row [ \"@@os\",\"guid\",\"abc\" ]"),
          InputTrace("Warning! Skipping controller blacklist row [ \"linux\",\"guid\",\"@@x\",\"def\" ]")},
         {"linux={}", "linux.guid={}", "linux.guid.def=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines expected{InputTrace("Loading controller blacklist CSV from \"controllerblacklist.csv\"")};
        expected.insert(expected.end(), c.warnings.begin(), c.warnings.end());
        expected.push_back(InputTrace(c.count + " controller blacklist definitions found"));
        expected.push_back(kLoaded);
        EXPECT_EQ(Load(twl_Script___input_load_blacklist_csv, "controllerblacklist.csv", c.text), expected);
        EXPECT_EQ(Flat(GetGlobal(n___input_blacklist_dictionary)), c.dictionary);
    }
}

TEST_F(ControllerTables, AnEmptyBlacklistAtStartUpCompletesTheStartUp)
{
    // Load is not used here because it starts the library without the file. The empty file has to
    // be in place, and the directories set, before Initialize runs.
    std::ofstream(m_root / "controllerblacklist.csv").close();
    LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
    Initialize();
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
}

} // namespace
