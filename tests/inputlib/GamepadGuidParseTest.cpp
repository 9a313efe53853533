// Gamepad GUIDs cut into vendor, product and description key, in both layouts, with the parser's
// warnings, on the runner's platform and on Android.

#include "GamepadDatabaseTestSupport.h"

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Feeds the GUID parser a table of GUIDs, each run twice, with its warnings let through and then
// suppressed, and compares the struct it returns and the trace lines it leaves. A second test
// checks that two calls share no struct. A table run depends on no earlier one, because the
// globals are emptied and the platform is started again before it.
class GamepadGuidParse : public GamepadDatabaseTest {};

TEST_F(GamepadGuidParse, EachLayoutAndPlatformGivesItsPiecesAndWarnings)
{
    struct Case {
        const char* guid;
        bool legacy;
        double osType;
        std::vector<std::string> result; // vendor, product, description
        Lines lines;
    };
    // In this layout the vendor is characters 9-12 and the product 17-20, counted from 1: 0300
    // 0000 6d04 0000 16c2 gives 6d04 and 16c2.
    const char* kPadUsb = "030000006d04000016c2000000000000";
    // The legacy layout has the vendor in characters 1-4 and the product in 5-8, so this string
    // gives its ids only with the legacy flag.
    const char* kDirectInput = "6d0416c2000000000000504944564944";
    // 5678 stands at 13-16, where the first GUID has 0000, so off Android this gives no ids and
    // the first 20 characters become the description.
    const char* kKeyed = "0300000012345678abcdef0001000000";
    // Two ids that are both 0000 come back empty without a warning, while a lone zero vendor is
    // kept, as in 0000 with 0100.
    const Case cases[] = {
        {"00000000000000000000000000000000", false, 0, {"", "", ""}, {"Warning! GUID was empty"}},
        {"00000000000000000000000000000000", true, 0, {"", "", ""}, {"Warning! GUID was empty"}},
        {kPadUsb, false, 0, {"6d04", "16c2", ""}, {}},
        {"050000006d04000016c2000000000000", false, 0, {"6d04", "16c2", ""}, {}},
        {"abcd00006d04000016c2000000000000",
         false,
         0,
         {"6d04", "16c2", ""},
         {"Warning! GUID \"abcd00006d04000016c2000000000000\" driver ID does not match expected (Found abcd, expect "
          "either 0300 or 0500)"}},
        {kDirectInput,
         false,
         0,
         {"", "", ""},
         {"Warning! GUID \"6d0416c2000000000000504944564944\" does not fit expected pattern. VID+PID cannot be "
          "extracted"}},
        {kDirectInput, true, 0, {"6d04", "16c2", ""}, {}},
        {kKeyed, false, 0, {"", "", "0300000012345678abcd"}, {}},
        {"0300000012345678abcd000001000000", false, kOsAndroid, {"1234", "abcd", ""}, {}},
        // On Android positions 13-16 are not read: the same GUID goes on to positions 21-24.
        {kKeyed,
         false,
         kOsAndroid,
         {"", "", ""},
         {"Warning! GUID \"0300000012345678abcdef0001000000\" does not fit expected pattern. VID+PID cannot be "
          "extracted"}},
        {"030000001234", false, 0, {"", "", "030000001234"}, {}},
        {"030000001234",
         false,
         kOsAndroid,
         {"", "", ""},
         {"Warning! GUID \"030000001234\" does not fit expected pattern. VID+PID cannot be extracted"}},
        {"", false, 0, {"", "", ""}, {}},
        // A device SDL cannot identify reports zero ids: they name no device.
        {"03000000000000000000000000000000", false, 0, {"", "", ""}, {}},
        {"0000000012345678abcdef0000000000", true, 0, {"", "", ""}, {}},
        {"03000000000000000100000000000000", false, 0, {"0000", "0100", ""}, {}},
    };
    for (const Case& c : cases) {
        for (bool suppress : {false, true}) {
            SCOPED_TRACE(std::string(c.guid) + (c.legacy ? " legacy" : "") + " on " + std::to_string(c.osType) +
                         (suppress ? " suppressed" : ""));
            EmptyGlobals();
            Start(c.osType);
            const Value result = Run(twl_Script___input_gamepad_guid_parse, String(c.guid), Bool(c.legacy),
                                     Bool(suppress));
            EXPECT_EQ(MemberNames(result), (std::set<std::string>{"vendor", "product", "description"}));
            EXPECT_EQ((std::vector<std::string>{Get(result, n_vendor).ToText(), Get(result, n_product).ToText(),
                                                Get(result, n_description).ToText()}),
                      c.result);
            Lines expected;
            // Suppressing must change the trace alone: the pieces are checked the same way in both
            // runs, and a case with no lines must stay silent in either.
            if (!suppress)
                for (const std::string& line : c.lines) expected.push_back(InputTrace(line));
            EXPECT_EQ(InputLines(NewLines()), expected);
        }
    }
}

TEST_F(GamepadGuidParse, EachCallGivesANewStruct)
{
    Start();
    const Value guid = "030000006d04000016c2000000000000"_s;
    const Value first = Run(twl_Script___input_gamepad_guid_parse, guid, Bool(false), Bool(true));
    // If the parser handed out one shared struct, this write would show up as "changed" in the
    // second result.
    Set(first, n_vendor, "changed"_s);
    const Value second = Run(twl_Script___input_gamepad_guid_parse, guid, Bool(false), Bool(true));
    EXPECT_EQ(Get(second, n_vendor).ToText(), "6d04");
}

} // namespace
