// Which controller a new pad is: the consoles' fixed types, XInput, the type table, the keyword
// guess and its row order, each device override at its conditions, the Wii Remote's sub-devices
// on Linux, the simple type and its warning.

#include "GamepadDatabaseTestSupport.h"

#include <map>

#include "inputlib/databases/InputDatabasesInternal.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Runs the type script on a pad struct for each row and compares the type, the description and the
// traces in their order. A row may also fill other slots, since some rules read the GUIDs or the
// gamepads of neighbouring slots and the Wii Remote's rule rewrites them; the state of those
// gamepads is compared last. The rows follow the script's layers: fixed console types, the type
// table, the guess by keyword, the device overrides and at the end the simple type.
class GamepadSetType : public GamepadDatabaseTest {};

// A pad that nothing recognises on Windows or Linux: its ids are missing from the type table, its
// text holds no keyword and its counts fit no override. On iOS it still becomes an Apple
// controller, the guess of last resort there.
struct Pad {
    int index = 4;
    const char* description = "Some Pad";
    const char* vendor = "1234";
    const char* product = "5678";
    // Set by the row and not derived from the slot number.
    bool xinput = false;
    int buttons = 12;
    int axes = 4;
    int hats = 1;
    const char* guid = "03000000341200007856000000000000";
};

// Another slot: its runner GUID, and a gamepad of those counts and raw type when it holds one.
struct Slot {
    // Goes only to the fake runner slot; the gamepad struct made for the slot keeps the default
    // GUID.
    const char* guid = "";
    // When false, the slot has a runner GUID and no gamepad struct. The N64 adapter rows use this,
    // as their rule reads just the neighbour's GUID.
    bool gamepad = true;
    int buttons = 0;
    int axes = 0;
    int hats = 0;
    // Read by the accessory rules: a nunchuk is recognised above a slot that is already typed
    // "HIDWiiRemote".
    const char* rawType = "Unknown";
};

// Puts the members the script settles into one line, such as "PS4Controller known ps4 | Some Pad",
// so that a failing row shows them together.
std::string PadText(const Value& pad)
{
    return Get(pad, n_raw_type).ToText() + (Get(pad, n_guessed_type) ? " guessed " : " known ") +
           Get(pad, n_simple_type).ToText() + " | " + Get(pad, n_description).ToText();
}

Value MakePad(const Pad& pad)
{
    // Both types start undefined and both flags false, so whatever a row finds there afterwards
    // was written by the script. The mapping method has to be a member because the script also
    // maps neighbouring pads again, each through its own struct.
    return Struct({{n_index, Real(pad.index)},
                   {n_description, String(pad.description)},
                   {n_guid, String(pad.guid)},
                   {n_vendor, String(pad.vendor)},
                   {n_product, String(pad.product)},
                   {n_xinput, Bool(pad.xinput)},
                   {n_button_count, Real(pad.buttons)},
                   {n_axis_count, Real(pad.axes)},
                   {n_hat_count, Real(pad.hats)},
                   {n_raw_type, Undefined()},
                   {n_guessed_type, Bool(false)},
                   {n_simple_type, Undefined()},
                   {n_blacklisted, Bool(false)},
                   // What the mapping builder, which a recognised Wii accessory runs again, needs.
                   {n_custom_mapping, Bool(false)},
                   {n_mac_cleared_mapping, Bool(false)},
                   {n_mapping_tw_to_raw, Struct({})},
                   {n_mapping_raw_to_tw, Struct({})},
                   {n_mapping_array, Array()},
                   {n_sdl2_definition, Undefined()},
                   {n___steam_handle, Undefined()},
                   {n_set_mapping, Method(twl_Script___input_class_gamepad_set_mapping)}});
}

TEST_F(GamepadSetType, EachLayerOfRulesInOrder)
{
    struct Case {
        const char* name;
        double osType;
        Pad pad;
        // Being guessed can change along the way. The MFi and N64 adapter rows first trace a guess
        // and end as known, while the Wii Remote and its accessories keep the guessed mark.
        std::string result; // raw type, known or guessed, simple type | description
        Lines lines;
        // Both this and the list below default to empty, so rows without neighbours omit them. The
        // map is walked in slot order, which fixes the order of the expected texts.
        std::map<int, Slot> slots = {};
        Lines others = {}; // the other gamepads afterwards, "<slot>: <raw type> <blacklisted>"
    };
    // For pads with empty vendor and product: the warning then quotes no ids. The row adds the
    // description and the closing quote.
    const std::string guessNoIds = "Warning! VID+PID not found. Guessing controller type based on description = \"";
    // Fits only pads with the default ids, as "12345678" is written into it. Rows with other ids
    // spell the line out.
    const auto guess = [](const char* description) {
        return "Warning! VID+PID \"12345678\" not found in raw type database. Guessing controller type based on "
               "description = \"" +
               std::string(description) + "\"";
    };
    // Stands last in its rows, since the simple type is looked up after the guess and the
    // overrides. The raw type is kept; only the simple type falls back to "unknown".
    const auto rawTypeWarning = [](const char* rawType) {
        return "Warning! Raw type \"" + std::string(rawType) +
               "\" not found in lookup table, setting simple type to \"unknown\"";
    };
    // Slot 2 leaves slots 0 and 1 for the two sensors. The same counts in slot 1, with a single
    // sensor below, are not recognised.
    const Pad wiiRemote{.index = 2, .vendor = "", .product = "", .buttons = 11, .axes = 0, .hats = 0};
    // The sensors are told apart by counts alone: 3 axes and nothing else for the IMU, 4 hats and
    // nothing else for the IR sensor. On Windows the same slots must stay "Unknown".
    const std::map<int, Slot> wiiSensors = {{0, {.axes = 3}}, {1, {.hats = 4}}};
    // Several rows meet two rules, to show which one wins. "8BitDo Zero 2 gamepad" also contains
    // "8BitDo Zero", so the longer keyword must be tried first. The ids 6325 and 7505 are in the
    // type table as a PS4 pad, yet 17 buttons without a hat make a NeoGeo Mini and 13 with a hat
    // an N64 pad; 16 buttons leave the table's answer. Of three pads with 11 buttons and 2 axes,
    // the left Joy-Con is known by its ids, the right one by having none, and the one with default
    // ids stays unknown.
    const Case cases[] = {
        {"the Switch's handheld", kOsSwitch, {.description = "Handheld"}, "SwitchHandheld known switch | Handheld", {}},
        {"the Switch's other pads", kOsSwitch, {.description = ""}, "SwitchJoyConPair known switch | ", {}},
        {"PlayStation 4", kOsPs4, {}, "PS4Controller known ps4 | Some Pad", {}},
        {"PlayStation 5", kOsPs5, {}, "PS5Controller known ps5 | Some Pad", {}},
        {"an Xbox console", kOsXboxSeries, {}, "XBoxOneController known xbox one | Some Pad", {}},
        {"platform 24's exact text",
         kOsNoIdentifiers,
         {.description = "Wireless Control"},
         "CommunityPS4 guessed ps4 | Wireless Control",
         {}},
        {"platform 24's longer text",
         kOsNoIdentifiers,
         {.description = "Pro Controller (x)", .vendor = "", .product = ""},
         "Unknown guessed unknown | Pro Controller (x)",
         {guessNoIds + "Pro Controller (x)\""}},
        {"an XInput slot",
         kOsWindows,
         {.index = 1, .xinput = true},
         "CommunityLikeXBox guessed xbox one | Some Pad",
         {}},
        {"the type table", kOsLinux, {.vendor = "aaaa", .product = "bbbb"}, "PS4Controller known ps4 | Some Pad", {}},
        {"a type the lookup lacks",
         kOsLinux,
         {.vendor = "cccc", .product = "dddd"},
         "CommunityOuya known unknown | Some Pad",
         {rawTypeWarning("CommunityOuya")}},
        {"8bitdo zero 2",
         kOsLinux,
         {.description = "8BitDo Zero 2 gamepad"},
         "Community8BitDo guessed switch | 8BitDo Zero 2 gamepad",
         {guess("8BitDo Zero 2 gamepad")}},
        {"8bitdo zero",
         kOsLinux,
         {.description = "8BitDo Zero gamepad"},
         "CommunityLikeXBox guessed xbox one | 8BitDo Zero gamepad",
         {guess("8BitDo Zero gamepad")}},
        {"8bitdo m30",
         kOsLinux,
         {.description = "8BitDo M30"},
         "CommunitySaturn guessed saturn | 8BitDo M30",
         {guess("8BitDo M30")}},
        {"8bitdo p30",
         kOsLinux,
         {.description = "8BitDo P30"},
         "CommunityPSX guessed psx | 8BitDo P30",
         {guess("8BitDo P30")}},
        {"ps4 before switch",
         kOsLinux,
         {.description = "PS4 pad for Nintendo Switch"},
         "CommunityPS4 guessed ps4 | PS4 pad for Nintendo Switch",
         {guess("PS4 pad for Nintendo Switch")}},
        {"steam before xbox",
         kOsLinux,
         {.description = "Steam Xbox"},
         "SteamController guessed xbox 360 | Steam Xbox",
         {guess("Steam Xbox")}},
        {"no keyword on iOS", kOsIos, {}, "AppleController guessed xbox one | Some Pad", {guess("Some Pad")}},
        {"no keyword on Windows", kOsWindows, {}, "Unknown guessed unknown | Some Pad", {guess("Some Pad")}},
        {"an MFi keyword on Windows",
         kOsWindows,
         {.description = "MFi thing"},
         "AppleController guessed xbox one | MFi thing",
         {guess("MFi thing")}},
        {"ouya",
         kOsWindows,
         {.description = "OUYA Game Controller"},
         "CommunityOuya guessed unknown | OUYA Game Controller",
         {guess("OUYA Game Controller"), rawTypeWarning("CommunityOuya")}},
        {"an MFi pad",
         kOsWindows,
         {.vendor = "0d00", .product = "0000", .buttons = 15, .axes = 4, .hats = 0},
         "AppleController known xbox one | MFi Extended",
         {"Warning! VID+PID \"0d000000\" not found in raw type database. Guessing controller type based on "
          "description = \"Some Pad\"",
          "Overriding controller 4 type to MFi"}},
        {"a NeoGeo Mini",
         kOsWindows,
         {.vendor = "6325", .product = "7505", .buttons = 17, .hats = 0},
         "CommunityNeoGeoMini known unknown | NeoGeo Mini",
         {"Overriding controller 4 type to NeoGeo Mini", rawTypeWarning("CommunityNeoGeoMini")}},
        {"an N64 pad of those ids",
         kOsWindows,
         {.vendor = "6325", .product = "7505", .buttons = 13, .hats = 1},
         "CommunityN64 known n64 | N64",
         {"Overriding controller 4 type to N64"}},
        {"a pad of those ids and 16 buttons",
         kOsWindows,
         {.vendor = "6325", .product = "7505", .buttons = 16},
         "PS4Controller known ps4 | Some Pad",
         {}},
        {"the first N64 adapter on macOS",
         kOsMacOs,
         {.vendor = "8f0e", .product = "1330", .hats = 2},
         "CommunityN64 known n64 | N64 Adapter",
         {"Warning! VID+PID \"8f0e1330\" not found in raw type database. Guessing controller type based on "
          "description = \"Some Pad\"",
          "Overriding controller 4 type to N64"}},
        {"the first N64 adapter beside its twin",
         kOsLinux,
         {.index = 0, .buttons = 25, .axes = 6, .hats = 0},
         "CommunityN64 known n64 | N64 Adapter",
         {guess("Some Pad"), "Overriding controller 0 type to N64"},
         {{1, {.guid = "030000008f0e00001330000000000000", .gamepad = false}}}},
        {"the second N64 adapter below its twin",
         kOsWindows,
         {.index = 5, .vendor = "d620", .hats = 0},
         "CommunityN64 known n64 | N64 Adapter",
         {"Warning! VID+PID \"d6205678\" not found in raw type database. Guessing controller type based on "
          "description = \"Some Pad\"",
          "Overriding controller 5 type to N64"},
         {{4, {.guid = "03000000d6200000a710000010a70000", .gamepad = false}}}},
        {"a left Joy-Con",
         kOsLinux,
         {.vendor = "7e05",
          .product = "0620",
          .buttons = 11,
          .axes = 2,
          .hats = 0,
          .guid = "050000007e0500000620000001800000"},
         "HIDJoyConLeft known switch joycon left | Some Pad",
         {"Warning! VID+PID \"7e050620\" not found in raw type database. Guessing controller type based on "
          "description = \"Some Pad\""}},
        {"a right Joy-Con",
         kOsLinux,
         {.vendor = "", .product = "", .buttons = 11, .axes = 2, .hats = 0},
         "HIDJoyConRight guessed switch joycon right | Some Pad",
         {guessNoIds + "Some Pad\""}},
        {"a pad of a Joy-Con's counts",
         kOsLinux,
         {.buttons = 11, .axes = 2, .hats = 0},
         "Unknown guessed unknown | Some Pad",
         {guess("Some Pad")}},
        {"an Atari VCS Classic",
         kOsLinux,
         {.vendor = "", .product = "", .buttons = 5, .axes = 1, .hats = 1},
         "HIDAtariVCSClassic guessed unknown | Some Pad",
         {guessNoIds + "Some Pad\"", rawTypeWarning("HIDAtariVCSClassic")}},
        {"a Wii Remote above its sensors",
         kOsLinux,
         wiiRemote,
         "HIDWiiRemote guessed unknown | Nintendo Wii Remote",
         {guessNoIds + "Some Pad\"", "Overriding controller 0 type to \"HIDWiiRemoteIMU\"",
          "Warning! Controller 0 is blacklisted, type (\"HIDWiiRemoteIMU\")",
          // The blacklisted sensor is mapped again: it reads idle, off the runner's mapping.
          "Gamepad 0 has a custom mapping, clearing Tarnwick's native mapping string",
          "Overriding controller 1 type to \"HIDWiiRemoteIRSensor\"",
          "Warning! Controller 1 is blacklisted, type (\"HIDWiiRemoteIRSensor\")",
          "Gamepad 1 has a custom mapping, clearing Tarnwick's native mapping string",
          "Overriding controller 2 type to \"HIDWiiRemote\"", rawTypeWarning("HIDWiiRemote")},
         wiiSensors,
         {"0: HIDWiiRemoteIMU blacklisted", "1: HIDWiiRemoteIRSensor blacklisted"}},
        {"a Wii Remote in slot 1",
         kOsLinux,
         {.index = 1, .vendor = "", .product = "", .buttons = 11, .axes = 0, .hats = 0},
         "Unknown guessed unknown | Some Pad",
         {guessNoIds + "Some Pad\""},
         {{0, {.axes = 3}}},
         {"0: Unknown"}},
        {"a Wii Remote on Windows",
         kOsWindows,
         wiiRemote,
         "Unknown guessed unknown | Some Pad",
         {guessNoIds + "Some Pad\""},
         wiiSensors,
         {"0: Unknown", "1: Unknown"}},
        {"a nunchuk below a remote",
         kOsLinux,
         {.index = 3, .buttons = 2, .axes = 3, .hats = 1},
         "HIDWiiNunchuk guessed unknown | Some Pad",
         {guess("Some Pad"), "Overriding controller 3 type to \"HIDWiiNunchuk\"", rawTypeWarning("HIDWiiNunchuk")},
         {{2, {.buttons = 11, .rawType = "HIDWiiRemote"}}},
         {"2: HIDWiiRemote"}},
        {"a classic controller below a motion plus",
         kOsLinux,
         {.index = 4, .buttons = 15, .axes = 0, .hats = 3},
         "HIDWiiClassic guessed switch | Nintendo Wii Classic Controller",
         {guess("Some Pad"), "Overriding controller 4 type to \"HIDWiiClassic\""},
         {{2, {.rawType = "HIDWiiMotionPlus"}}},
         {"2: HIDWiiMotionPlus"}},
        // Nothing connected below: the search ends at slot 0, which holds no gamepad.
        {"a nunchuk with no pad below",
         kOsLinux,
         {.index = 3, .buttons = 2, .axes = 3, .hats = 1},
         "Unknown guessed unknown | Some Pad",
         {guess("Some Pad")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyGlobals();
        Start(c.osType);
        // The rows' keys are added to the dictionary that the start has made. "aaaabbbb" leads to
        // a type with a simple type, "ccccdddd" to one without, and "63257505" gives the overrides
        // a known type to replace.
        const Value rawTypes = GetGlobal(n___input_raw_type_dictionary);
        Call(f_variable_struct_set, nullptr, nullptr, rawTypes, "aaaabbbb"_s, "PS4Controller"_s);
        Call(f_variable_struct_set, nullptr, nullptr, rawTypes, "ccccdddd"_s, "CommunityOuya"_s);
        Call(f_variable_struct_set, nullptr, nullptr, rawTypes, "63257505"_s, "PS4Controller"_s);
        const Value gamepads = GetGlobal(n___input_gamepads);
        std::map<int, FakeSlot> fakes;
        for (const auto& [slot, other] : c.slots) {
            // The runner's side of a neighbour. A slot with a gamepad needs the library's struct
            // as well, made below; a slot without one stops here.
            fakes[slot] = {"", other.guid, other.gamepad};
            if (!other.gamepad) continue;
            const Value gamepad = MakePad(
                {.index = slot, .buttons = other.buttons, .axes = other.axes, .hats = other.hats});
            // Replaces the undefined type, as a neighbour stands for a pad that has already been
            // through the script.
            Set(gamepad, n_raw_type, String(other.rawType));
            Call(f_array_set, nullptr, nullptr, gamepads, Real(slot), gamepad);
        }
        // Handed over in one call once the map is complete. The tested pad's own slot is never
        // among them, so its counts and text can come only from its struct.
        FakeSlots(fakes);
        const Value pad = MakePad(c.pad);
        // The pad takes its place among the gamepads before the script runs. Accessory rules look
        // down from its index: the classic controller in slot 4 passes the empty slot 3 and finds
        // the motion plus in slot 2.
        Call(f_array_set, nullptr, nullptr, gamepads, Real(c.pad.index), pad);
        EXPECT_TRUE(RunOn(pad, twl_Script___input_gamepad_set_type).IsUndefined());
        EXPECT_EQ(PadText(pad), c.result);
        Lines expected;
        for (const std::string& line : c.lines) expected.push_back(InputTrace(line));
        // Compares order and number as well: in the Wii Remote row the sensors' lines must come
        // before the remote's own.
        EXPECT_EQ(InputLines(NewLines()), expected);
        Lines others;
        // Shows what the script did to the neighbours, and that it left alone those it had no
        // reason to touch. Slots without a gamepad are skipped, as they have no struct to read.
        for (const auto& [slot, other] : c.slots)
            if (other.gamepad)
                others.push_back(std::to_string(slot) + ": " + Get(gamepads.At(slot), n_raw_type).ToText() +
                                 (Get(gamepads.At(slot), n_blacklisted) ? " blacklisted" : ""));
        EXPECT_EQ(others, c.others);
    }
}

} // namespace
