// A new gamepad's SDL2 definition: which pads are looked up, the precedence of the three indexes,
// the first row of an array, the warning when nothing is found, a line without a name.

#include "GamepadDatabaseTestSupport.h"

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

class GamepadFindInSdl2Database : public GamepadDatabaseTest {};

// This GUID and its twin share 6d04 and 16c2 in the vendor and product places and differ
// elsewhere. An exact lookup tells them apart; a lookup by ids meets both rows, and this one is
// filed first.
constexpr const char* kPad = "030000006d04000016c2000000000000";
constexpr const char* kPadTwin = "050000006d04000016c2000001000000";
// Not in the database itself: only its twin is, which differs by a single digit, 01 against 02. A
// match for this GUID therefore cannot come from the exact index.
constexpr const char* kKeyed = "0300000012345678abcd000001000000";
constexpr const char* kKeyedTwin = "0300000012345678abcd000002000000";
// Its database line has no comma, so the row is a single cell. The lookup still counts as a
// success: the definition is that one cell, the description becomes "Unknown" and no warning is
// traced.
constexpr const char* kNameless = "03000000aaaa0000bbbb000000000000";

// The lines of every case: no platform, so they are filed on each.
const std::string kDatabase = std::string(kPad) + ",Exact,a:b0\n" + kPadTwin + ",Twin,a:b1\n" + kKeyedTwin +
                              ",Keyed twin\n" + "03000000ffff00001234000000000000,Keyed by ids\n" + kNameless + "\n";

TEST_F(GamepadFindInSdl2Database, ThePadsLookedUpAndTheIndexesInOrder)
{
    struct Case {
        const char* name;
        double osType;
        const char* guid;
        const char* vendor;
        const char* product;
        bool xinput;
        bool blacklisted;
        std::string result; // description, then the definition's cells or "undefined"
        Lines lines;
    };
    // Tells a pad that was skipped from one that was looked up in vain: the skipped pad keeps the
    // description it came with, while a failed lookup sets "Unknown".
    const std::string unchanged = "runner's | undefined";
    // The first four pads carry a GUID the database holds, so only the skip can leave them
    // unchanged. The rest show the precedence. The GUID ending in 09000000 is not filed, but its
    // ids 6d04 and 16c2 lead to two rows, and the first, "Exact", is taken. The kKeyed pad is
    // given ids ffff and 1234, which belong to "Keyed by ids", yet gets "Keyed twin": the
    // description key is tried before vendor and product.
    const Case cases[] = {
        {"an XInput slot", kOsWindows, kPad, "6d04", "16c2", true, false, unchanged, {}},
        {"platform 24", kOsNoIdentifiers, kPad, "6d04", "16c2", false, false, unchanged, {}},
        {"iOS", kOsIos, kPad, "6d04", "16c2", false, false, unchanged, {}},
        {"a blacklisted pad", kOsLinux, kPad, "6d04", "16c2", false, true, unchanged, {}},
        {"the exact GUID",
         kOsLinux,
         kPad,
         "6d04",
         "16c2",
         false,
         false,
         "Exact | " + std::string(kPad) + " Exact a:b0",
         {}},
        {"the exact GUID on Windows",
         kOsWindows,
         kPadTwin,
         "6d04",
         "16c2",
         false,
         false,
         "Twin | " + std::string(kPadTwin) + " Twin a:b1",
         {}},
        {"vendor and product: the first row",
         kOsMacOs,
         "030000006d04000016c2000009000000",
         "6d04",
         "16c2",
         false,
         false,
         "Exact | " + std::string(kPad) + " Exact a:b0",
         {}},
        {"the description key",
         kOsLinux,
         kKeyed,
         "ffff",
         "1234",
         false,
         false,
         "Keyed twin | " + std::string(kKeyedTwin) + " Keyed twin",
         {}},
        {"vendor and product of a keyed GUID",
         kOsAndroid,
         "03000000ffff00001234000007000000",
         "ffff",
         "1234",
         false,
         false,
         "Keyed by ids | 03000000ffff00001234000000000000 Keyed by ids",
         {}},
        {"nothing",
         kOsLinux,
         "03000000999900008888000000000000",
         "9999",
         "8888",
         false,
         false,
         "Unknown | undefined",
         {"Warning! No SDL definition found for 03000000999900008888000000000000 (vendor=9999, product=8888)"}},
        {"no ids",
         kOsLinux,
         "03000000000000000000000000000000",
         "",
         "",
         false,
         false,
         "Unknown | undefined",
         {"Warning! No SDL definition found for 03000000000000000000000000000000 (vendor=, product=)"}},
        // A line that holds only its GUID gives no name.
        {"a line without a name",
         kOsLinux,
         kNameless,
         "aaaa",
         "bbbb",
         false,
         false,
         "Unknown | " + std::string(kNameless),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is set up anew for each platform, so the previous case's database must not
        // carry over.
        EmptyGlobals();
        Start(c.osType);
        Run(twl_Script___input_load_sdl2_from_string, String(kDatabase.c_str()));
        // Drops the traces of loading, leaving the lookup's own for the comparison at the end.
        NewLines();
        const Value pad = Struct({{n_guid, String(c.guid)},
                                  {n_vendor, String(c.vendor)},
                                  {n_product, String(c.product)},
                                  {n_xinput, Bool(c.xinput)},
                                  {n_blacklisted, Bool(c.blacklisted)},
                                  {n_description, "runner's"_s},
                                  {n_sdl2_definition, Undefined()}});
        // The script returns nothing; its outcome is read from the pad's description and
        // definition.
        EXPECT_TRUE(RunOn(pad, twl_Script___input_gamepad_find_in_sdl2_database).IsUndefined());
        const Value definition = Get(pad, n_sdl2_definition);
        // The row's cells are joined with single spaces, so the kPad row reads as its GUID,
        // "Exact" and "a:b0". An undefined definition becomes the word "undefined" rather than an
        // empty text.
        std::string cells;
        for (const std::string& cell :
             definition.IsUndefined() ? std::vector<std::string>{"undefined"} : Texts(definition))
            cells += (cells.empty() ? "" : " ") + cell;
        EXPECT_EQ(Get(pad, n_description).ToText() + " | " + cells, c.result);
        Lines expected;
        for (const std::string& line : c.lines) expected.push_back(InputTrace(line));
        // A case that lists no lines also fails if the lookup traces a warning.
        EXPECT_EQ(InputLines(NewLines()), expected);
    }
}

TEST_F(GamepadFindInSdl2Database, TheDefinitionIsTheDatabasesRow)
{
    Start(kOsLinux);
    Run(twl_Script___input_load_sdl2_from_string, String(kDatabase.c_str()));
    // Here xinput is undefined rather than false, and the pad is still looked up.
    const Value pad = Struct({{n_guid, String(kPad)},
                              {n_vendor, "6d04"_s},
                              {n_product, "16c2"_s},
                              {n_xinput, Undefined()},
                              {n_blacklisted, Bool(false)},
                              {n_description, ""_s},
                              {n_sdl2_definition, Undefined()}});
    RunOn(pad, twl_Script___input_gamepad_find_in_sdl2_database);
    // Changes the row through the pad and then reads it back through the database. Had the pad
    // been given a copy, the database's row would still end in "a:b0".
    Call(f_array_push, nullptr, nullptr, Get(pad, n_sdl2_definition), "added"_s);
    // The GUID index holds the row itself under the full GUID, so no step through a list of rows
    // is needed.
    const Value row = Call(f_variable_struct_get, nullptr, nullptr, Get(GetGlobal(n___input_sdl2_database), n_by_guid),
                           String(kPad));
    EXPECT_EQ(Texts(row).back(), "added");
}

} // namespace
