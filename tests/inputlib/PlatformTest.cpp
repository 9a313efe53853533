// What the platform permits, through the library's override of os_type; the keyboard layout from
// the locale environment; the button-label setting; Steam Input, absent on this runner and present
// through functions the caller holds as the Steam platform's names; the Steam virtual controllers'
// blacklist entry and Steam's configurator bits on Linux and macOS.

#include "InputLibTestSupport.h"

#include <algorithm>
#include <set>

#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

// The Steam platform's functions a test's caller holds.
TWL_SCRIPT(inputlib_test_steam_true)
{
    // Answers for steam_input_init, which makes the library take Steam as present.
    return Bool(true);
}

TWL_SCRIPT(inputlib_test_steam_false)
{
    return Bool(false);
}

TWL_SCRIPT(inputlib_test_steam_test_application)
{
    // The number turns up again in the expected dialog text as "Application ID 480".
    return Real(480);
}

namespace {

using Platform = InputLibTest;

// The two GUIDs are the keys looked up in the platform's "guid" blacklist, one for Linux and one
// for macOS, and have to match the library's text exactly.
constexpr const char* kLinuxGuid = "03000000de280000ff11000001000000";
constexpr const char* kMacOsGuid = "030000005e0400008e02000001000000";

TEST_F(Platform, EachPlatformsPermissionsKeyboardAndMotion)
{
    struct Case {
        double osType;
        double keyboard;
        double mouse;
        double vibration;
        double motion;
        const char* keyboardType;
    };
    // The columns follow the struct: keyboard, mouse, vibration, motion. The keyboard type is not
    // derived from the permission: 7 has type "keyboard" with the keyboard refused, and 24 has
    // "async" with it allowed.
    const Case cases[] = {
        {kOsWindows, 1, 1, 1, 0, "keyboard"},
        {kOsMacOs, 1, 1, 0, 0, "keyboard"},
        {kOsAndroid, 0, 0, 0, 0, "virtual"},
        {kOsLinux, 1, 1, 0, 0, "keyboard"},
        {kOsSwitch, 0, 0, 1, 1, "async"},
        {14, 0, 0, 1, 1, "async"},
        {15, 0, 0, 1, 0, "async"},
        {22, 0, 0, 1, 1, "async"},
        {23, 0, 0, 1, 0, "async"},
        {24, 1, 1, 0, 0, "async"},
        {3, 0, 0, 0, 0, "virtual"},
        {20, 0, 0, 0, 0, "virtual"},
        {7, 0, 1, 0, 0, "keyboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.osType);
        // The globals are emptied so that nothing from the previous row remains, and the platform
        // is chosen before Initialize, which works out the permissions from it.
        EmptyGlobals();
        UsePlatform(c.osType);
        Initialize();
        EXPECT_TRUE(GetGlobal(n___input_keyboard_allowed) == Real(c.keyboard));
        EXPECT_TRUE(GetGlobal(n___input_mouse_allowed_on_platform) == Real(c.mouse));
        EXPECT_TRUE(GetGlobal(n___input_vibration_allowed_on_platform) == Real(c.vibration));
        EXPECT_TRUE(GetGlobal(n___input_gamepad_motion_support) == Real(c.motion));
        EXPECT_EQ(GetGlobal(n___input_keyboard_type).ToText(), c.keyboardType);
        // The caller holds no Steam functions in this test, so the Steam tables exist but have no
        // members.
        EXPECT_EQ(MemberNames(GetGlobal(n___input_steam_type_to_raw)).size(), 0u) << "no Steam types";
        EXPECT_EQ(MemberNames(GetGlobal(n___input_blacklist_dictionary)).size(), 0u) << "no blacklist amendment";
    }
}

TEST_F(Platform, TheKeyboardOnAndroidAndTheSwitchIsTheConfigurations)
{
    // The table is a local copy of the game's configuration, changed and then handed over with
    // UseConfig before the library starts.
    InputConfigTable table = InputConfig_GameTable();
    table.INPUT_ANDROID_KEYBOARD_ALLOWED = InputConstant::Boolean(true);
    table.INPUT_SWITCH_KEYBOARD_ALLOWED = InputConstant::Boolean(true);
    // The Switch row is the telling one: it has vibration in the table of the test above, so the 0
    // below comes from this setting. Android has none in either case.
    table.INPUT_VIBRATION_ALLOWED = InputConstant::Boolean(false);
    UseConfig(table);
    for (double osType : {kOsAndroid, kOsSwitch}) {
        SCOPED_TRACE(osType);
        EmptyGlobals();
        UsePlatform(osType);
        Initialize();
        EXPECT_TRUE(GetGlobal(n___input_keyboard_allowed) == Real(1));
        EXPECT_TRUE(GetGlobal(n___input_vibration_allowed_on_platform) == Real(0)) << "vibration not allowed";
    }
}

TEST_F(Platform, TheKeyboardLayoutOfTheLocale)
{
    struct Case {
        const char* locale;
        const char* layout;
    };
    // The region outweighs the language: French is AZERTY in fr_FR, QWERTY in fr_CA and QWERTZ in
    // fr_CH. A locale without a region, or one that is unknown, ends as QWERTY.
    const Case cases[] = {
        {"de_DE.UTF-8", "QWERTZ"}, {"fr_FR.UTF-8", "AZERTY"}, {"fr_CA.UTF-8", "QWERTY"},
        {"en", "QWERTY"},          {"en_GB", "QWERTY"},       {"nl_BE", "AZERTY"},
        {"hsb_DE", "QWERTZ"},      {"fr_CH", "QWERTZ"},       {"xx_YY", "QWERTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // The variable has to be set before Initialize, which reads the layout, and the object
        // lasts for one pass of the loop.
        ScopedEnv locale("LC_ALL", c.locale);
        EmptyGlobals();
        Initialize();
        EXPECT_EQ(GetGlobal(n___input_keyboard_locale).ToText(), c.layout);
    }
}

TEST_F(Platform, TheButtonLabelSettingComesFromTheEnvironmentElseTheSteamDeck)
{
    struct Case {
        const char* value;
        const char* kind;
        double labels;
    };
    // A set variable yields a number, with text that is no number giving 0. The null row leaves
    // the variable unset and yields the bool false, there being no Steam Deck.
    const Case cases[] = {{"1", "number", 1}, {"0", "number", 0}, {"yes", "number", 0}, {nullptr, "bool", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        ScopedEnv labels("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", c.value);
        EmptyGlobals();
        Initialize();
        const Value value = GetGlobal(n___input_steam_switch_labels);
        // The kind is compared as well because a false bool also equals Real(0), so the value
        // alone would not tell "0" from unset.
        EXPECT_STREQ(value.KindName(), c.kind);
        EXPECT_TRUE(value == Real(c.labels));
    }
}

// The Steam platform's names, held by the caller that starts the library: its functions, its
// controller types 1 to 11 and its trigger modes 20 to 23.
void GiveTheCallerSteam(PTObjectBase* caller)
{
    // The library finds these by name on the caller, so they have to be in place before
    // Initialize.
    const Value self = Object(caller);
    SetByName(self, "steam_input_init"_s, Method(twl_Script_inputlib_test_steam_true));
    SetByName(self, "steam_utils_is_steam_running_on_steam_deck"_s, Method(twl_Script_inputlib_test_steam_false));
    SetByName(self, "steam_get_app_id"_s, Method(twl_Script_inputlib_test_steam_test_application));
    // The order is significant, as a name's number is its position plus one: steam_deck_controller
    // at index 6 becomes 7, the key "7" in the test below.
    const char* const types[] = {"xbox_360_controller",   "xbox_one_controller", "ps3_controller",
                                 "ps4_controller",        "ps5_controller",      "steam_controller",
                                 "steam_deck_controller", "mobile_touch",        "switch_pro_controller",
                                 "switch_joycon_single",  "switch_joycon_pair"};
    for (size_t i = 0; i < std::size(types); ++i)
        SetByName(self, String(("steam_input_type_" + std::string(types[i])).c_str()), Real(double(i + 1)));
    // The modes are numbered from 20 by position, so "weapon" at index 2 becomes 22.
    const char* const modes[] = {"off", "feedback", "weapon", "vibration"};
    for (size_t i = 0; i < std::size(modes); ++i)
        SetByName(self, String(("steam_input_sce_pad_trigger_effect_mode_" + std::string(modes[i])).c_str()),
                  Real(double(20 + i)));
}

TEST_F(Platform, WithSteamInputItsTypesAndTriggerModesAreTakenAndTheTestApplicationReported)
{
    // Declared before the labels variable, so that the setting is made on an environment already
    // emptied. Locals are destroyed in reverse order, so the labels variable is put back first.
    UnsetInputEnvironment environment;
    ScopedEnv labels("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "1");
    GiveTheCallerSteam(Caller());
    // The answer is queued ahead of Initialize because the dialog is opened during the start.
    DialogAnswer ok;
    ok.ok = true;
    m_dialogs.Queue(ok);
    Initialize();
    EXPECT_TRUE(GetGlobal(n___input_using_steamworks) == Bool(true));
    EXPECT_TRUE(GetGlobal(n___input_on_steam_deck) == Bool(false));
    EXPECT_TRUE(GetGlobal(n___input_gamepad_motion_support) == Real(1)) << "Steam Input reads motion";
    const std::string loud = "Error!\nSteamworks extension incorrectly configured (Application ID 480).\nYou may see "
                             "unexpected behaviour when using gamepads.\n\nTo remove this error, set Application "
                             "ID.\n\nInput 5.3.1, the runner's input library, 2022-12-26";
    // ASSERT rather than EXPECT: the next line reads the first request and must not run on an
    // empty list.
    ASSERT_EQ(m_dialogs.Requests().size(), 1u);
    EXPECT_EQ(m_dialogs.Requests()[0].prompt, loud);
    const Value raw = GetGlobal(n___input_steam_type_to_raw);
    const Value names = GetGlobal(n___input_steam_type_to_name);
    struct Case {
        const char* type;
        const char* raw;
        const char* name;
    };
    // With the labels setting on, the Switch types 9 and 11 get the Xbox 360 raw type, while their
    // display names remain those of the Switch controllers.
    const Case cases[] = {
        {"1", "XBox360Controller", "Xbox 360 Controller"},
        {"7", "CommunityDeck", "Steam Deck Controller"},
        {"8", "MobileTouch", "Steam Link"},
        {"9", "XBox360Controller", "Switch Pro Controller"},
        {"11", "XBox360Controller", "Joy-Con Pair"},
        {"unknown", "UnknownNonSteamController", "Controller"},
    };
    // Eleven types from the caller and the "unknown" entry.
    EXPECT_EQ(MemberNames(raw).size(), 12u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetByName(raw, String(c.type)).ToText(), c.raw) << "the labels are on";
        EXPECT_EQ(GetByName(names, String(c.type)).ToText(), c.name);
    }
    const Value modes = GetGlobal(n___input_steam_trigger_mode);
    // The library's own modes 0 to 3 are the keys and the caller's numbers the values, so key 2
    // holds 22.
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_TRUE(GetByName(modes, String(std::to_string(mode).c_str())) == Real(20 + mode));
    const Lines lines = NewLines();
    // This trace would mean that the library had taken the path without Steam.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), InputTrace("Steamworks extension unavailable")), 0);
}

// Linux and macOS: the library started there, the blacklist given an entry for the platform, then
// the platform's steps run again with the environment of the case.
class SteamVirtualControllers : public Platform {
protected:
    void StartOn(double osType, const char* blacklisted)
    {
        // The entry goes in after Initialize because the dictionary is empty after a plain start.
        // A null name leaves it empty. The last call drops the traces of this first start, so that
        // a test sees those of its second run alone.
        EmptyGlobals();
        UsePlatform(osType);
        Initialize();
        if (blacklisted) SetByName(GetGlobal(n___input_blacklist_dictionary), String(blacklisted), Struct({}));
        NewLines();
    }
    static Value GuidBlacklist(const char* os)
    {
        const Value entry = GetByName(GetGlobal(n___input_blacklist_dictionary), String(os));
        // A platform without an entry gives undefined straight away, without asking undefined for
        // a member. An entry with no GUIDs added gives undefined too.
        return entry.IsUndefined() ? entry : GetByName(entry, "guid"_s);
    }
    // As a member it is built before the test body and lasts through all its cases, whose own
    // variables are set on top of it.
    UnsetInputEnvironment m_environment;
};

TEST_F(SteamVirtualControllers, OnLinuxTheConfiguratorBitsHandFamiliesToSteam)
{
    struct Case {
        const char* name;
        const char* steamEnv;
        const char* configurator;
        const char* ignoreDevices;
        std::set<std::string> ignored;
        bool guidBlacklisted;
        const char* communitySteam;
    };
    // The value is a sum of bits: "3" is 1 + 2 and hands over the PlayStation and the Xbox
    // families. "12a" is not read as 12, which would be 4 + 8 and would hand over two groups.
    // Without a usable value, or outside Steam, nothing is ignored and the virtual controller is
    // blacklisted instead.
    const Case cases[] = {
        {"bits 1 and 2", "1", "3", nullptr, {"ps4", "ps5", "xbox 360", "xbox one"}, false, "unknown"},
        {"bit 2", "1", "2", nullptr, {"xbox 360", "xbox one"}, false, "xbox one"},
        {"bit 4", "1", "4", nullptr, {"snes", "saturn", "n64", "gamecube", "psx", "xbox", "unknown"}, false, "unknown"},
        {"bit 8", "1", "8", nullptr, {"switch", "switch joycon left", "switch joycon right"}, false, "unknown"},
        {"not all digits", "1", "12a", nullptr, {}, true, "unknown"},
        {"empty", "1", "", nullptr, {}, true, "unknown"},
        {"devices ignored by SDL", "1", "2", "0x045e/0x028e", {}, false, "xbox one"},
        {"outside Steam", nullptr, "3", nullptr, {}, true, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first start runs without the case's variables, which are set below it, so what is
        // found afterwards comes from the second run.
        StartOn(kOsLinux, "linux");
        ScopedEnv steam("SteamEnv", c.steamEnv);
        ScopedEnv configurator("EnableConfiguratorSupport", c.configurator);
        ScopedEnv ignore("SDL_GAMECONTROLLER_IGNORE_DEVICES", c.ignoreDevices);
        // Runs the platform's steps alone, keeping the blacklist entry that StartOn added.
        InputDetectPlatform(Caller(), nullptr);
        EXPECT_EQ(MemberNames(GetGlobal(n___input_ignore_gamepad_types)), c.ignored);
        EXPECT_EQ(bool(ExistsByName(GuidBlacklist("linux"), String(kLinuxGuid))), c.guidBlacklisted);
        // The virtual controller counts as "xbox one" where bit 2 is set without bit 1: "2" gives
        // it, "3" does not. The list of ignored devices empties the ignored types but leaves this
        // identity as it is.
        EXPECT_EQ(GetByName(GetGlobal(n___input_simple_type_lookup), "CommunitySteam"_s).ToText(), c.communitySteam);
        const Lines lines = NewLines();
        const std::string xbox = InputTrace("Steam Input configuration indicates Xbox-like identity for virtual "
                                            "controllers");
        // The trace has to appear once with the Xbox identity and not at all otherwise.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), xbox), std::string(c.communitySteam) == "xbox one" ? 1 : 0);
    }
}

TEST_F(SteamVirtualControllers, TheVirtualControllerIsBlacklistedWhereThePlatformHasAnEntry)
{
    struct Case {
        double osType;
        const char* entry;
        const char* guid;
    };
    const Case cases[] = {{kOsLinux, "linux", kLinuxGuid}, {kOsMacOs, "macos", kMacOsGuid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        StartOn(c.osType, c.entry);
        InputDetectPlatform(Caller(), nullptr);
        EXPECT_TRUE(GetByName(GuidBlacklist(c.entry), String(c.guid)) == Bool(true));
    }
    // The same platform without an entry: the GUID is added to an existing entry, and none is
    // created for it.
    StartOn(kOsLinux, nullptr);
    InputDetectPlatform(Caller(), nullptr);
    EXPECT_EQ(MemberNames(GetGlobal(n___input_blacklist_dictionary)).size(), 0u) << "no entry, nothing added";
    // Here the entry does exist, so the undefined result below shows that no GUIDs were put into
    // it.
    StartOn(kOsWindows, "windows");
    InputDetectPlatform(Caller(), nullptr);
    EXPECT_TRUE(GuidBlacklist("windows").IsUndefined()) << "Windows has no virtual controller";
}

} // namespace
