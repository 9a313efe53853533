// The SDL2 mapping database: the text's rows and cells, the platform of a line, the three indexes
// and their order, the loaders' traces, the file loader's failure box, lines the runtime could not
// file by name.

#include "GamepadDatabaseTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "inputlib/databases/InputDatabasesInternal.h"
#include "lib/LoadSave.h"

using namespace twl;
using namespace inputlib;

namespace {

// Gives mapping text to the SDL2 string loader, the file loader and the start-up, then checks the
// traces and the database they leave in a global struct. Dump turns the three indexes of that
// struct into lines of text, so a whole database compares as one list. ParseTraces cuts the traces
// down to those of the parse, and RowText and Counts build the expected ones. The library has to
// be started before a loader is called, and the directories have to be set before a file is looked
// up.
constexpr const char* kPadGuid = "030000006d04000016c2000000000000";
// Differs from kPadGuid in its first digits and near its end but shares digits 9 to 12 and 17 to
// 20, which make up the key 6d0416c2. Both therefore land under one vendor and product key while
// having GUID entries of their own.
constexpr const char* kPadTwin = "050000006d04000016c2000001000000";
// Digits 13 to 16 are 5678 where the two pads above have 0000. Such a row is expected under
// by_description, keyed by its first 20 digits, and not under by_vendor_product.
constexpr const char* kKeyedGuid = "0300000012345678abcd000001000000";

class Sdl2Database : public GamepadDatabaseTest {
protected:
    // Each index of the database as lines: "guid <name>: <cells joined by |>", "vp <key>: <first
    // cells>", "desc <key>: <first cells>".
    static Lines Dump()
    {
        const Value database = GetGlobal(n___input_sdl2_database);
        Lines lines;
        const Value byGuid = Get(database, n_by_guid);
        for (const std::string& name : SortedNames(byGuid)) {
            std::string cells;
            for (const std::string& cell :
                 Texts(Call(f_variable_struct_get, nullptr, nullptr, byGuid, String(name.c_str()))))
                cells += (cells.empty() ? "" : "|") + cell;
            lines.push_back("guid " + name + ": " + cells);
        }
        // An index with no keys adds no lines, so a case that expects only a "guid" line also
        // states that the other two indexes are empty.
        const std::pair<const char*, const Name*> arrays[] = {{"vp ", &n_by_vendor_product},
                                                              {"desc ", &n_by_description}};
        for (const auto& [label, index] : arrays) {
            const Value structure = Get(database, *index);
            for (const std::string& name : SortedNames(structure)) {
                const Value rows = Call(f_variable_struct_get, nullptr, nullptr, structure, String(name.c_str()));
                std::string guids;
                // Lists the first cell of each row under the key, in filing order and with
                // duplicates kept: the same GUID loaded twice shows up here twice.
                for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, rows).ToInt32(); ++i)
                    guids += (guids.empty() ? "" : " ") + rows.At(i).At(0).ToText();
                lines.push_back(std::string(label) + name + ": " + guids);
            }
        }
        return lines;
    }
    // The library's traces from the parse on ("Unpacking SDL2 buffer..." left out).
    static Lines ParseTraces(const Lines& lines)
    {
        const Lines traces = InputLines(lines);
        // What comes before this trace depends on the loader, and the string loader's own trace
        // repeats the entire text, so the comparison starts after it.
        auto start = std::find(traces.begin(), traces.end(), InputTrace("Unpacking SDL2 buffer..."));
        EXPECT_NE(start, traces.end());
        // When the trace is missing, start is the end iterator and start + 1 would be out of
        // bounds; all traces are returned instead, so the caller's failure shows them.
        return start == traces.end() ? traces : Lines(start + 1, traces.end());
    }
};

// A row in the runtime's text form, as the traces give it.
std::string RowText(std::initializer_list<const char*> cells)
{
    // Built and converted by the runtime's own functions, so brackets, quotes and escapes in the
    // expected traces need not be written by hand.
    Value row = Call(f_array_create, nullptr, nullptr, Real(0));
    for (const char* cell : cells) Call(f_array_push, nullptr, nullptr, row, String(cell));
    return Call(f_string, nullptr, nullptr, row).ToText();
}

std::string Counts(int definitions, int active)
{
    // The first number counts the rows before any is left out for its platform or its name, the
    // second those that were filed. Three rows of which two are refused by name give 3 and 1.
    return InputTrace(std::to_string(definitions) + " controller definitions found, of which " +
                      std::to_string(active) + " are active for this platform");
}

// The equality needs a clock that stands still during the load.
const std::string kLoaded = InputTrace("Loaded in 0ms");

TEST_F(Sdl2Database, TheTextsRowsPlatformsAndIndexes)
{
    const std::string pad = kPadGuid;
    const std::string twin = kPadTwin;
    struct Case {
        const char* name;
        // A # in the first cell drops the line, as with "ab#c,Pad", while "Pad #1" in the second
        // cell is kept. Line breaks in a run do not each make a row: the mixed breaks add one
        // empty row to the two pads, which makes 3.
        std::string text;
        std::optional<double> osType; // the runner's own (Linux mapping lines) when none
        Lines traces;                 // after the unpacking trace
        // A GUID repeated in the text replaces the row in by_guid but is added to the list in
        // by_vendor_product. A row whose ids are zero is found by GUID only.
        Lines database;
    };
    const std::string noPlatform = InputTrace("Warning! Platform not found for ");
    // A row without a platform is warned about and still counts as active on any system. The
    // platform cell matches in capitals but not with a space in front, which leads to the same
    // warning. Of two platform cells the last decides, so Linux followed by Windows gives 0 active
    // on this runner.
    const Case cases[] = {
        {"a Windows line on Windows",
         pad + ",Pad,a:b0,platform:Windows,\n",
         kOsWindows,
         {Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad|a:b0|platform:Windows", "vp 6d0416c2: " + pad}},
        {"a Windows line on this runner", pad + ",Pad,a:b0,platform:Windows,\n", {}, {Counts(1, 0), kLoaded}, {}},
        {"a Linux line on this runner",
         pad + ",Pad,a:b0,platform:Linux\n",
         {},
         {Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad|a:b0|platform:Linux", "vp 6d0416c2: " + pad}},
        {"a line of no platform",
         pad + ",Pad,a:b0",
         kOsMacOs,
         {noPlatform + RowText({kPadGuid, "Pad", "a:b0"}), Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad|a:b0", "vp 6d0416c2: " + pad}},
        {"a platform in capitals",
         pad + ",Pad,PLATFORM:LINUX",
         {},
         {Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad|PLATFORM:LINUX", "vp 6d0416c2: " + pad}},
        {"a platform with a space",
         pad + ",Pad, platform:Linux",
         {},
         {noPlatform + RowText({kPadGuid, "Pad", " platform:Linux"}), Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad| platform:Linux", "vp 6d0416c2: " + pad}},
        {"the later of two platforms", pad + ",Pad,platform:Linux,platform:Windows", {}, {Counts(1, 0), kLoaded}, {}},
        {"comments",
         "# a comment,x\nab#c,Pad\n" + pad + ",Pad #1,platform:Linux",
         {},
         {Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad #1|platform:Linux", "vp 6d0416c2: " + pad}},
        {"line breaks of every kind",
         "\r\n" + pad + ",A,platform:Linux\r\n\r\n\n\r" + twin + ",B,platform:Linux\r\n",
         {},
         {noPlatform + RowText({""}), Counts(3, 3), kLoaded},
         {"guid : ", "guid " + pad + ": " + pad + "|A|platform:Linux",
          "guid " + twin + ": " + twin + "|B|platform:Linux", "vp 6d0416c2: " + pad + " " + twin}},
        {"an empty text", "", {}, {noPlatform + RowText({""}), Counts(1, 1), kLoaded}, {"guid : "}},
        {"quotes",
         pad + ",\"Pad, the \"\"best\"\"\",say \"\"hi\"\",platform:Linux",
         {},
         {Counts(1, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|Pad, the \"best\"|say \"hi\"|platform:Linux", "vp 6d0416c2: " + pad}},
        {"the same GUID twice",
         pad + ",A,platform:Linux\n" + pad + ",B,platform:Linux\n",
         {},
         {InputTrace("Warning! Overwriting GUID \"" + pad + "\" with " + RowText({kPadGuid, "B", "platform:Linux"}) +
                     " (old=" + RowText({kPadGuid, "A", "platform:Linux"}) + ")"),
          Counts(2, 2), kLoaded},
         {"guid " + pad + ": " + pad + "|B|platform:Linux", "vp 6d0416c2: " + pad + " " + pad}},
        {"a description key",
         std::string(kKeyedGuid) + ",Keyed,platform:Linux",
         {},
         {Counts(1, 1), kLoaded},
         {"guid " + std::string(kKeyedGuid) + ": " + kKeyedGuid + "|Keyed|platform:Linux",
          "desc 0300000012345678abcd: " + std::string(kKeyedGuid)}},
        {"a first cell that is no GUID",
         "xyz,Thing,platform:Linux",
         {},
         {Counts(1, 1), kLoaded},
         {"guid xyz: xyz|Thing|platform:Linux", "desc xyz: xyz"}},
        {"zero ids",
         "03000000000000000000000000000000,Unknown,platform:Linux",
         {},
         {Counts(1, 1), kLoaded},
         {"guid 03000000000000000000000000000000: 03000000000000000000000000000000|Unknown|platform:Linux"}},
        {"names the runtime refuses",
         "@@000000123400005678000000000000,A,platform:Linux\n03000000@@3400005678000000000000,B,platform:Linux\n" +
             pad + ",C,platform:Linux",
         {},
         {InputTrace("Warning! Skipping SDL2 definition " +
                     RowText({"@@000000123400005678000000000000", "A", "platform:Linux"})),
          InputTrace("Warning! Skipping SDL2 definition " +
                     RowText({"03000000@@3400005678000000000000", "B", "platform:Linux"})),
          Counts(3, 1), kLoaded},
         {"guid " + pad + ": " + pad + "|C|platform:Linux", "vp 6d0416c2: " + pad}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh library. Rows of the case before would otherwise remain in
        // the indexes, and the Windows type set by the first case would reach the second, which
        // expects 0 active rows.
        EmptyGlobals();
        InputConfig_ClearOsType();
        if (c.osType)
            Start(*c.osType);
        else
            Start();
        // The answer tells that the text was parsed, not that something was filed: it is true for
        // the cases with no active row as well.
        EXPECT_TRUE(Run(twl_Script___input_load_sdl2_from_string, String(c.text.c_str())) == Bool(true));
        EXPECT_EQ(ParseTraces(NewLines()), c.traces);
        EXPECT_EQ(Dump(), c.database);
    }
}

TEST_F(Sdl2Database, TheIndexesHoldTheSameRowAndTheStringLoaderTracesTheText)
{
    Start();
    const std::string text = std::string(kPadGuid) + ",Pad,platform:Linux";
    Run(twl_Script___input_load_sdl2_from_string, String(text.c_str()));
    EXPECT_EQ(InputLines(NewLines()).front(), InputTrace("Loading SDL2 database from string \"" + text + "\""));
    const Value database = GetGlobal(n___input_sdl2_database);
    const Value row = Call(f_variable_struct_get, nullptr, nullptr, Get(database, n_by_guid), String(kPadGuid));
    // The cell is added through the row found by GUID and looked for through the row filed by
    // vendor and product. Were one of them a copy, the second would still have three cells.
    Call(f_array_push, nullptr, nullptr, row, "added"_s);
    const Value filed =
        Call(f_variable_struct_get, nullptr, nullptr, Get(database, n_by_vendor_product), "6d0416c2"_s).At(0);
    EXPECT_EQ(Texts(filed), (std::vector<std::string>{kPadGuid, "Pad", "platform:Linux", "added"}));
}

TEST_F(Sdl2Database, TheFileLoaderReadsTheWholeFileOrShowsItsBox)
{
    // The process id keeps test programs running at the same time out of each other's folders.
    const auto root = std::filesystem::temp_directory_path() / ("sdl2-database-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the loader opens it.
    std::ofstream(root / "sdl2.txt") << kPadGuid << ",Pad,platform:Linux"; // no final line break
    Start(); // before the file is there: the start-up loads none
    LoadSave_SetDirectories(root.c_str(), root.c_str());
    EXPECT_TRUE(Run(twl_Script___input_load_sdl2_from_file, "sdl2.txt"_s) == Bool(true));
    const Lines traces = InputLines(NewLines());
    EXPECT_EQ(traces, (Lines{InputTrace("Loading SDL2 database from \"sdl2.txt\""),
                             InputTrace("Unpacking SDL2 buffer..."), Counts(1, 1), kLoaded}));
    // Kept to be compared with the database after the failed load below.
    const Lines loaded = Dump();
    EXPECT_EQ(loaded.front(), "guid " + std::string(kPadGuid) + ": " + kPadGuid + "|Pad|platform:Linux");

    EXPECT_TRUE(Run(twl_Script___input_load_sdl2_from_file, "missing.txt"_s) == Bool(false));
    // A single trace and no unpacking one: the loader gives up before the parse, which is why the
    // rows already loaded survive.
    EXPECT_EQ(InputLines(NewLines()), Lines{InputTrace("Loading SDL2 database from \"missing.txt\"")});
    // Has to stop the test on failure, because the next line reads the first request.
    ASSERT_EQ(m_dialogs.Requests().size(), 1u);
    EXPECT_EQ(m_dialogs.Requests()[0].prompt, "Could not load external SDL2 database \"missing.txt\"");
    EXPECT_EQ(Dump(), loaded) << "the database is unchanged";
    // The directories outlive the test, so they are reset before the folder they name is removed.
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
}

TEST_F(Sdl2Database, TheEnvironmentsLinesComeAfterTheIncludedFilesAtStartUp)
{
    const auto root = std::filesystem::temp_directory_path() / ("sdl2-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The file and the environment use the same GUID with different descriptions, so the order of
    // loading can be told from which description ends up where.
    std::ofstream(root / "sdl2.txt") << kPadGuid << ",File,platform:Linux\n";
    LoadSave_SetDirectories(root.c_str(), root.c_str());
    const std::string environment = std::string(kPadGuid) + ",Environment,platform:Linux";
    // Has to be set before Initialize, which is where the start-up reads it.
    ScopedEnv mapping("SDL_GAMECONTROLLERCONFIG", environment.c_str());
    UseConfig(GameConfigWithDatabases()); // the lane game names no databases
    Initialize();
    const Value database = GetGlobal(n___input_sdl2_database);
    // Cell 1 is the description. by_guid keeps the last row loaded, so "Environment" here means
    // the environment's line came second.
    EXPECT_EQ(Texts(Call(f_variable_struct_get, nullptr, nullptr, Get(database, n_by_guid), String(kPadGuid))).at(1),
              "Environment");
    // This index keeps both rows in order, so its first still being "File" confirms that the file
    // was read and came first.
    EXPECT_EQ(
        Texts(Call(f_variable_struct_get, nullptr, nullptr, Get(database, n_by_vendor_product), "6d0416c2"_s).At(0))
            .at(1),
        "File");
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
}

} // namespace
