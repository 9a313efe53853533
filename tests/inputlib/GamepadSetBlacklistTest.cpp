// Whether a pad is blacklisted: each built-in rule on its platforms and at its bounds, Steam
// Input's types, the table by GUID, by vendor and product and by description, the order of the
// rules and their traces.

#include "GamepadDatabaseTestSupport.h"

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Runs the blacklist script on hand-built pad structs, one per row of a case table. Each row
// starts the library afresh for an OS type, fakes a device in slot 3, installs a small blacklist
// dictionary and marks two simple types as ignored. The pad's flag and the traced lines are then
// compared with the row. A second test gives the script a pad that is already flagged.
class GamepadSetBlacklist : public GamepadDatabaseTest {};

// Left as it stands, with a plain description, this pad matches none of the rules, so a case
// overrides just the members its rule looks at. Designated initializers must follow the
// declaration order, so moving a member here breaks the cases.
struct Pad {
    const char* vendor = "1234";
    const char* product = "5678";
    int buttons = 12;
    int axes = 4;
    int hats = 1;
    const char* rawType = "Unknown";
    const char* simpleType = "unknown";
    // Not derived from vendor and product: a case that changes those keeps this GUID unless it
    // gives its own.
    const char* guid = "03000000341200007856000000000000";
};

// A struct of members named by texts.
Value Named(std::initializer_list<std::pair<const char*, Value>> members)
{
    // The constant is the handle and not the struct behind it, so members can still be added. They
    // are set by text at run time because keys such as "vid+pid" or a GUID are no identifiers.
    const Value structure = Struct({});
    for (const auto& [name, value] : members)
        Call(f_variable_struct_set, nullptr, nullptr, structure, String(name), value);
    return structure;
}

Value Array(std::initializer_list<const char*> texts)
{
    // Pushing onto an empty array keeps the texts in list order, which the substring rows rely on.
    Value array = Call(f_array_create, nullptr, nullptr, Real(0));
    for (const char* text : texts) Call(f_array_push, nullptr, nullptr, array, String(text));
    return array;
}

TEST_F(GamepadSetBlacklist, EachRuleOnItsPlatformsInOrder)
{
    // The table: a GUID, a vendor-product key and three substrings for Linux, a GUID for Windows,
    // mistyped members for macOS.
    const auto table = [] {
        // Built anew for each case, as the globals are emptied in between. The two adjacent
        // literals join into the key "ccccdddd". For "A Bad Pad Substitute" the trace must name
        // "sub": the text is compared in lower case without its spaces, so "Pad" and "bad pad"
        // cannot hit, and "sub" stands before "ubst". The macOS members hold the very GUID and key
        // of the "mistyped members" pad, but in an array and a text where structs belong, so they
        // must be passed over.
        return Named({{"linux", Named({{"guid", Named({{"03000000aaaa0000bbbb000000000000", Bool(true)}})},
                                       {"vid+pid", Named({{"cccc"
                                                           "dddd",
                                                           Bool(true)}})},
                                       {"description contains", Array({"Pad", "bad pad", "sub", "ubst"})}})},
                      {"windows", Named({{"guid", Named({{"03000000eeee0000ffff000000000000", Bool(true)}})}})},
                      {"macos", Named({{"guid", Array({"03000000aaaa0000bbbb000000000000"})},
                                       {"vid+pid", "ccccdddd"_s},
                                       {"description contains", Named({})}})}});
    };
    struct Case {
        const char* name;
        std::optional<double> osType; // the runner's own (Linux's table rows) when none
        Pad pad;
        bool steamDeck;
        // Readings for the fake slot's axes. The motion unit rule wants all six away from 0: {1,
        // 2, 3, 4, 5, 0.5} matches and {1, 2, 3, 0, 5, 6} does not.
        std::vector<double> axisValues;
        // Doubles as the expected flag: a text means flagged with exactly this line, null means
        // unflagged and silent.
        const char* traced; // the warning, or none when the pad is not blacklisted
        // Goes to the fake slot and not into the pad struct, so the substring rule has to ask the
        // runner for it. It stands last so that rows can leave it out.
        const char* description = "Plain";
    };
    // iOS is the one platform among the rows where a pad without controls stays unflagged.
    const Pad none{.buttons = 0, .axes = 0, .hats = 0};
    // The 3 is the slot and "12345678" the default vendor and product joined, so this text fits
    // only pads that keep both.
    const char* noControls = "Warning! Controller 3 (VID+PID \"12345678\") blacklisted: no button or axis";
    // One button over the bound: the same ids with 20 buttons are left alone.
    const Pad switchPro{.vendor = "7e05", .product = "0920", .buttons = 21};
    // The ids are not enough. 4 axes with 19 buttons and 8 axes with none both match, while 4 axes
    // with no buttons does not.
    const Pad ps3{.vendor = "4c05", .product = "6802", .buttons = 19, .axes = 4};
    const Pad motionUnit{.buttons = 0, .axes = 6, .hats = 0};
    const char* motionTrace = "Warning! Controller 3 blacklisted (matches Joy-Con motion unit)";
    // Some rows pin the order of the rules and their exemptions. The Deck's own controls have an
    // ignored simple type and a GUID of the Linux table, yet stay unflagged on a Deck, so their
    // exemption must come before both rules. The Valve row keeps the type "ps4" and changes only
    // the vendor to "de28", which lifts the Steam Input rule.
    const Case cases[] = {
        {"no controls on Windows", kOsWindows, none, false, {}, noControls},
        {"no controls on macOS", kOsMacOs, none, false, {}, noControls},
        {"no controls on Linux", kOsLinux, none, false, {}, noControls},
        {"no controls on Android", kOsAndroid, none, false, {}, noControls},
        {"no controls on iOS", kOsIos, none, false, {}, nullptr},
        {"no controls on this runner", {}, none, false, {}, noControls},
        {"a Switch Pro Controller over USB",
         kOsWindows,
         switchPro,
         false,
         {},
         "Warning! Controller is blacklisted (Switch Pro Controller over USB)"},
        {"a Switch Pro Controller of 20 buttons",
         kOsWindows,
         {.vendor = "7e05", .product = "0920", .buttons = 20},
         false,
         {},
         nullptr},
        {"a Switch Pro Controller on Linux", kOsLinux, switchPro, false, {}, nullptr},
        {"a PS3 controller of 4 axes and 19 buttons",
         kOsWindows,
         ps3,
         false,
         {},
         "Warning! Controller is blacklisted (Incorrectly configured PS3 controller)"},
        {"a PS3 controller of 8 axes and no buttons",
         kOsWindows,
         {.vendor = "4c05", .product = "6802", .buttons = 0, .axes = 8},
         false,
         {},
         "Warning! Controller is blacklisted (Incorrectly configured PS3 controller)"},
        {"a PS3 controller of 4 axes and no buttons",
         kOsWindows,
         {.vendor = "4c05", .product = "6802", .buttons = 0, .axes = 4},
         false,
         {},
         nullptr},
        {"a PS3 controller on Linux", kOsLinux, ps3, false, {}, nullptr},
        {"the Deck's virtual keyboard",
         kOsLinux,
         {.buttons = 144, .axes = 0},
         true,
         {},
         "Warning! Controller 3 is blacklisted (Steam Deck virtual keyboard)"},
        {"the Deck's keyboard off a Deck", kOsLinux, {.buttons = 144, .axes = 0}, false, {}, nullptr},
        {"the Deck's own controls",
         kOsLinux,
         {.rawType = "CommunitySteamDeck", .simpleType = "switch", .guid = "03000000aaaa0000bbbb000000000000"},
         true,
         {},
         nullptr},
        {"a Joy-Con motion unit", kOsLinux, motionUnit, false, {1, 2, 3, 4, 5, 0.5}, motionTrace},
        {"a motion unit with an axis at 0", kOsLinux, motionUnit, false, {1, 2, 3, 0, 5, 6}, nullptr},
        {"a motion unit on Windows", kOsWindows, motionUnit, false, {1, 2, 3, 4, 5, 6}, nullptr},
        {"a Wii motion plus",
         kOsLinux,
         {.rawType = "HIDWiiMotionPlus"},
         false,
         {},
         "Warning! Controller 3 is blacklisted, type (\"HIDWiiMotionPlus\")"},
        {"a Wii nunchuk as the type identification names it",
         kOsLinux,
         {.rawType = "HIDWiiNunchuk"},
         false,
         {},
         "Warning! Controller 3 is blacklisted, type (\"HIDWiiNunchuk\")"},
        {"a Wii nunchuk as a type table names it",
         kOsLinux,
         {.rawType = "HIDWiiRemoteNunchuk"},
         false,
         {},
         "Warning! Controller 3 is blacklisted, type (\"HIDWiiRemoteNunchuk\")"},
        {"a Wii remote's IMU",
         kOsLinux,
         {.rawType = "HIDWiiRemoteIMU"},
         false,
         {},
         "Warning! Controller 3 is blacklisted, type (\"HIDWiiRemoteIMU\")"},
        {"a Wii remote's IR sensor",
         kOsLinux,
         {.rawType = "HIDWiiRemoteIRSensor"},
         false,
         {},
         "Warning! Controller 3 is blacklisted, type (\"HIDWiiRemoteIRSensor\")"},
        {"a Wii remote's IMU on Windows", kOsWindows, {.rawType = "HIDWiiRemoteIMU"}, false, {}, nullptr},
        {"a type Steam Input takes",
         kOsMacOs,
         {.simpleType = "ps4"},
         false,
         {},
         "Warning! Controller type is blacklisted by Steam Input (\"ps4\")"},
        {"a Valve pad of that type", kOsMacOs, {.vendor = "de28", .simpleType = "ps4"}, false, {}, nullptr},
        {"a GUID of the table",
         kOsLinux,
         {.guid = "03000000aaaa0000bbbb000000000000"},
         false,
         {},
         "Warning! Controller is blacklisted (found by GUID \"03000000aaaa0000bbbb000000000000\")"},
        {"a GUID of the table on this runner",
         {},
         {.guid = "03000000aaaa0000bbbb000000000000"},
         false,
         {},
         "Warning! Controller is blacklisted (found by GUID \"03000000aaaa0000bbbb000000000000\")"},
        {"a GUID of Windows's rows on this runner",
         {},
         {.guid = "03000000eeee0000ffff000000000000"},
         false,
         {},
         nullptr},
        {"a GUID of Windows's rows on Windows",
         kOsWindows,
         {.guid = "03000000eeee0000ffff000000000000"},
         false,
         {},
         "Warning! Controller is blacklisted (found by GUID \"03000000eeee0000ffff000000000000\")"},
        {"a GUID of another platform's rows",
         kOsAndroid,
         {.guid = "03000000aaaa0000bbbb000000000000"},
         false,
         {},
         nullptr},
        {"vendor and product of the table",
         kOsLinux,
         {.vendor = "cccc", .product = "dddd"},
         false,
         {},
         "Warning! Controller is blacklisted (found by VID+PID \"ccccdddd\")"},
        {"mistyped members",
         kOsMacOs,
         {.vendor = "cccc", .product = "dddd", .guid = "03000000aaaa0000bbbb000000000000"},
         false,
         {},
         nullptr},
        {"a description substring",
         kOsLinux,
         {},
         false,
         {},
         "Warning! Controller is blacklisted (banned substring \"sub\" found in description)",
         "A Bad Pad Substitute"},
        {"substrings with capitals or spaces", kOsLinux, {}, false, {}, nullptr, "A Bad Pad"},
        {"a description substring on Windows", kOsWindows, {}, false, {}, nullptr, "A Bad Pad Substitute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's globals and forced OS type must go before the start, or a row without
        // an OS type would run on the one set before it.
        EmptyGlobals();
        InputConfig_ClearOsType();
        if (c.osType)
            Start(*c.osType);
        else
            Start();
        // The slot must equal the pad's index below. Its runner GUID stays empty, so a GUID match
        // can come only from the pad struct.
        FakeSlots({{3, {c.description, "", true, c.axisValues}}});
        SetGlobal(n___input_on_steam_deck, Bool(c.steamDeck));
        SetGlobal(n___input_blacklist_dictionary, table());
        // The struct exists only once the library has started, as the globals were emptied above.
        // "ps4" serves the Steam Input rows, "switch" the row of the Deck's own controls.
        Call(f_variable_struct_set, nullptr, nullptr, GetGlobal(n___input_ignore_gamepad_types), "ps4"_s, Bool(true));
        Call(f_variable_struct_set, nullptr, nullptr, GetGlobal(n___input_ignore_gamepad_types), "switch"_s,
             Bool(true));
        const Value pad = Struct({{n_index, Real(3)},
                                  {n_guid, String(c.pad.guid)},
                                  {n_vendor, String(c.pad.vendor)},
                                  {n_product, String(c.pad.product)},
                                  {n_raw_type, String(c.pad.rawType)},
                                  {n_simple_type, String(c.pad.simpleType)},
                                  {n_button_count, Real(c.pad.buttons)},
                                  {n_axis_count, Real(c.pad.axes)},
                                  {n_hat_count, Real(c.pad.hats)},
                                  {n_blacklisted, Bool(false)}});
        EXPECT_TRUE(RunOn(pad, twl_Script___input_gamepad_set_blacklist).IsUndefined());
        EXPECT_EQ(bool(Get(pad, n_blacklisted)), c.traced != nullptr);
        // Comparing the whole list also catches a second warning, so a pad that meets several
        // rules must be traced once.
        EXPECT_EQ(InputLines(NewLines()), c.traced ? Lines{InputTrace(c.traced)} : Lines{});
    }
}

// No rule matches this pad, which comes in flagged. A script that stored its verdict outright
// would write false here; it may only raise the flag.
TEST_F(GamepadSetBlacklist, TheFlagIsNeverCleared)
{
    Start(kOsLinux);
    const Value pad = Struct({{n_index, Real(1)},
                              {n_guid, "03000000341200007856000000000000"_s},
                              {n_vendor, "1234"_s},
                              {n_product, "5678"_s},
                              {n_raw_type, "Unknown"_s},
                              {n_simple_type, "unknown"_s},
                              {n_button_count, Real(10)},
                              {n_axis_count, Real(2)},
                              {n_hat_count, Real(0)},
                              {n_blacklisted, Bool(true)}});
    RunOn(pad, twl_Script___input_gamepad_set_blacklist);
    EXPECT_TRUE(Get(pad, n_blacklisted) == Bool(true));
}

} // namespace
