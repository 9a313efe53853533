// The platform's rules for the library, each a fixed function of os_type, the environment and the
// Steam platform's answers. The Steam functions and constants are no part of the program: each is
// looked up by name on the caller's self and called as a method value, so on this runner the first
// lookup raises and the library runs without Steam Input.

#include "inputlib/system/InputPlatform.h"

#include "inputlib/InputInternal.h"

using namespace twl;

namespace inputlib {

namespace {

// The data-structure kind of a map, as ds_exists takes it.
constexpr double kDsMap = 1;

// A row of the Steam type table: the Steam constant, the raw type (the second for the three
// Switch rows while the button labels are on) and the description.
struct SteamType {
    const Name* constant;
    const char* raw;
    const char* rawWithLabels;
    const char* description;
};
const SteamType kSteamTypes[] = {
    {&n_steam_input_type_xbox_360_controller, "XBox360Controller", nullptr, "Xbox 360 Controller"},
    {&n_steam_input_type_xbox_one_controller, "XBoxOneController", nullptr, "Xbox One Controller"},
    {&n_steam_input_type_ps3_controller, "PS3Controller", nullptr, "PS3 Controller"},
    {&n_steam_input_type_ps4_controller, "PS4Controller", nullptr, "PS4 Controller"},
    {&n_steam_input_type_ps5_controller, "PS5Controller", nullptr, "PS5 Controller"},
    {&n_steam_input_type_steam_controller, "SteamController", nullptr, "Steam Controller"},
    {&n_steam_input_type_steam_deck_controller, "CommunityDeck", nullptr, "Steam Deck Controller"},
    {&n_steam_input_type_mobile_touch, "MobileTouch", nullptr, "Steam Link"},
    {&n_steam_input_type_switch_pro_controller, "SwitchProController", "XBox360Controller", "Switch Pro Controller"},
    {&n_steam_input_type_switch_joycon_single, "SwitchJoyConSingle", "XBox360Controller", "Joy-Con"},
    {&n_steam_input_type_switch_joycon_pair, "SwitchJoyConPair", "XBox360Controller", "Joy-Con Pair"},
};

// The library's trigger-effect modes 0 to 3 and the Steam constants they map to.
const Name* const kSteamTriggerModes[] = {
    &n_steam_input_sce_pad_trigger_effect_mode_off,
    &n_steam_input_sce_pad_trigger_effect_mode_feedback,
    &n_steam_input_sce_pad_trigger_effect_mode_weapon,
    &n_steam_input_sce_pad_trigger_effect_mode_vibration,
};

// The keyboard layouts by "language-region", matched in this order; anything else is QWERTY.
struct Layout {
    const char* layout;
    std::initializer_list<const char*> locales;
};
const Layout kLayouts[] = {
    {"QWERTY", {"en-US", "en-", "en-GB", "-"}},
    {"AZERTY",
     {"ar-DZ", "ar-MA", "ar-TN", "fr-BE", "fr-FR", "fr-MC", "co-FR", "oc-FR", "ff-SN", "wo-SN", "gsw-FR", "nl-BE",
      "tzm-DZ"}},
    {"QWERTZ",
     {"cs-CZ", "de-AT", "de-CH", "de-DE", "de-LI", "de-LU", "fr-CH", "fr-LU", "sq-AL", "hr-BA", "hr-HR", "hu-HU",
      "lb-LU", "rm-CH", "sk-SK", "sl-SI", "dsb-DE", "sr-BA", "hsb-DE"}},
};
static_assert(std::size(kLayouts) == 3);

// The simple types Steam Input handles itself, by the configurator bit that hands them over.
struct IgnoredTypes {
    int64_t bit;
    std::initializer_list<const char*> types;
};
const IgnoredTypes kConfiguratorTypes[] = {
    {1, {"ps4", "ps5"}},
    {2, {"xbox 360", "xbox one"}},
    {4, {"snes", "saturn", "n64", "gamecube", "psx", "xbox", "unknown"}},
    {8, {"switch", "switch joycon left", "switch joycon right"}},
};

// The member of a platform's blacklist that lists GUIDs.
inline const Value& kGuid = "guid"_s;

// The Steam virtual controller's GUID and the blacklist's key for the two platforms it is on.
constexpr const char* kMacOsGuid = "030000005e0400008e02000001000000";
constexpr const char* kLinuxGuid = "03000000de280000ff11000001000000";

Value Env(PTObjectBase* self, PTObjectBase* other, const char* name)
{
    return Call(f_environment_get_variable, self, other, String(name));
}

// The map os_get_info makes, handed to use when it is one, destroyed after.
template <class Use>
void WithOsInfo(PTObjectBase* self, PTObjectBase* other, Use&& use)
{
    const Value info = Call(f_os_get_info, self, other);
    if (!Call(f_ds_exists, self, other, info, Real(kDsMap))) return;
    use(info);
    Call(f_ds_map_destroy, self, other, info);
}

Value KeyboardAllowed()
{
    if (OsTypeIs(kOsWindows, kOsMacOs, kOsLinux, 24)) return Real(1);
    if (OsTypeIs(kOsAndroid)) return Real(INPUT_ANDROID_KEYBOARD_ALLOWED() ? 1 : 0);
    if (OsTypeIs(kOsSwitch)) return Real(INPUT_SWITCH_KEYBOARD_ALLOWED() ? 1 : 0);
    return Real(0);
}

// Step 2: Steam Input and the Steam Deck, asked of the Steam platform.
void DetectSteam(PTObjectBase* self, PTObjectBase* other)
{
    if (!OsTypeIs(kOsWindows, kOsLinux)) return;
    Try(
        [&] {
            SetGlobal(n___input_using_steamworks, CallSteam(self, other, n_steam_input_init, Bool(true)));
            SetGlobal(n___input_on_steam_deck, CallSteam(self, other, n_steam_utils_is_steam_running_on_steam_deck));
        },
        [&](const Value&) { ReportTrace(self, other, kSteamworksUnavailable); });
    if (GetGlobal(n___input_using_steamworks) &&
        Call(f_string, self, other, CallSteam(self, other, n_steam_get_app_id)) == "480"_s)
        Call(twl_Script___input_trace_loud, self, other, kSteamTestApplication, kVersion, kCredit, kVersionDate);
}

// Step 3: a Valve "neptune" renderer on Linux is a Steam Deck.
void DetectSteamDeck(PTObjectBase* self, PTObjectBase* other)
{
    if (GetGlobal(n___input_on_steam_deck) || !OsTypeIs(kOsLinux)) return;
    WithOsInfo(self, other, [&](const Value& info) {
        const Value renderer = Call(f_ds_map_find_value, self, other, info, "gl_renderer_string"_s);
        if (!renderer.IsUndefined() && Call(twl_Script___input_string_contains, self, other, renderer, "valve"_s) &&
            Call(twl_Script___input_string_contains, self, other, renderer, "neptune"_s))
            SetGlobal(n___input_on_steam_deck, Bool(true));
    });
}

// Step 4: the button-label setting from the environment, else the Steam Deck's.
void DetectButtonLabels(PTObjectBase* self, PTObjectBase* other)
{
    const Value labels = Env(self, other, "SDL_GAMECONTROLLER_USE_BUTTON_LABELS");
    if (labels != ""_s)
        SetGlobal(n___input_steam_switch_labels, Real(labels == "1"_s ? 1 : 0));
    else
        SetGlobal(n___input_steam_switch_labels, GetGlobal(n___input_on_steam_deck));
}

// Step 5: what Steam Input's controller types and trigger modes stand for.
void SetSteamTypes(PTObjectBase* self, PTObjectBase* other)
{
    if (!GetGlobal(n___input_using_steamworks)) return;
    const bool labels = bool(GetGlobal(n___input_steam_switch_labels));
    for (const SteamType& type : kSteamTypes)
        Call(twl_Script___input_steam_type_set, self, other, Get(self, *type.constant),
             String(labels && type.rawWithLabels ? type.rawWithLabels : type.raw), String(type.description));
    Call(twl_Script___input_steam_type_set, self, other, "unknown"_s, "UnknownNonSteamController"_s, "Controller"_s);
    const Value modes = GetGlobal(n___input_steam_trigger_mode);
    for (size_t mode = 0; mode < std::size(kSteamTriggerModes); ++mode)
        SetByName(modes, Call(f_string, self, other, Real(double(mode))), Get(self, *kSteamTriggerModes[mode]));
}

// Step 6.6: Steam's configurator hands some controller families to Steam Input.
void ApplyConfigurator(PTObjectBase* self, PTObjectBase* other, const Value& guidBlacklist, const Value& guid,
                       const Value& configurator)
{
    if (Call(f_is_struct, self, other, guidBlacklist)) Call(f_variable_struct_remove, self, other, guidBlacklist, guid);
    const Value bits = Call(f_real, self, other, configurator);
    const auto has = [&](int64_t bit) { return (bits & Int64(bit)) != Int64(0); };
    if (GetGlobal(n___input_using_steamworks) || Env(self, other, "SDL_GAMECONTROLLER_IGNORE_DEVICES") == ""_s) {
        const Value ignored = GetGlobal(n___input_ignore_gamepad_types);
        for (const IgnoredTypes& row : kConfiguratorTypes)
            if (has(row.bit))
                for (const char* type : row.types) SetByName(ignored, String(type), Bool(true));
    }
    if (!has(4) && !has(1) && (!has(8) || bool(GetGlobal(n___input_steam_switch_labels)))) {
        SetByName(GetGlobal(n___input_simple_type_lookup), "CommunitySteam"_s, "xbox one"_s);
        ReportTrace(self, other, kSteamXboxIdentity);
    }
}

// Step 6: the Steam virtual controller on Linux and macOS, blacklisted unless Steam's
// configurator takes the families over.
void AdjustSteamVirtualControllers(PTObjectBase* self, PTObjectBase* other)
{
    if (!OsTypeIs(kOsLinux, kOsMacOs)) return;
    const bool macOs = OsTypeIs(kOsMacOs);
    const Value osKey = macOs ? "macos"_s : "linux"_s;
    const Value guid = String(macOs ? kMacOsGuid : kLinuxGuid);
    const Value blacklist = GetGlobal(n___input_blacklist_dictionary);
    const Value osBlacklist = Call(f_is_struct, self, other, blacklist) ? GetByName(blacklist, osKey) : Undefined();
    const bool osListed = bool(Call(f_is_struct, self, other, osBlacklist));
    Value guidBlacklist = osListed ? GetByName(osBlacklist, kGuid) : Undefined();
    if (osListed && guidBlacklist.IsUndefined()) {
        SetByName(osBlacklist, kGuid, Struct({}));
        guidBlacklist = GetByName(osBlacklist, kGuid);
    }
    if (Call(f_is_struct, self, other, guidBlacklist)) SetByName(guidBlacklist, guid, Bool(true));
    const Value steamEnv = Env(self, other, "SteamEnv");
    const Value configurator = Env(self, other, "EnableConfiguratorSupport");
    if (OsTypeIs(kOsLinux) && (steamEnv == "1"_s || bool(GetGlobal(n___input_using_steamworks))) &&
        configurator != ""_s && configurator == Call(f_string_digits, self, other, configurator))
        ApplyConfigurator(self, other, guidBlacklist, guid, configurator);
}

// Step 7: the layout of the user's language and region.
Value KeyboardLayout(PTObjectBase* self, PTObjectBase* other)
{
    const Value locale = Call(f_os_get_language, self, other) + "-"_s + Call(f_os_get_region, self, other);
    for (const Layout& layout : kLayouts)
        for (const char* text : layout.locales)
            if (locale == String(text)) return String(layout.layout);
    return "QWERTY"_s;
}

// Step 8: the kind of keyboard.
Value KeyboardType(PTObjectBase* self, PTObjectBase* other)
{
    if (OsTypeIs(14, 15, kOsSwitch, 22, 23, 24)) return "async"_s;
    if (!OsTypeIs(3, kOsAndroid, 20)) return "keyboard"_s;
    Value type = "virtual"_s;
    if (OsTypeIs(kOsAndroid))
        WithOsInfo(self, other, [&](const Value& info) {
            if (Call(f_ds_map_find_value, self, other, info, "PHYSICAL_KEYBOARD"_s)) type = "keyboard"_s;
        });
    return type;
}

} // namespace

void InputSetPlatformPermissions(PTObjectBase*, PTObjectBase*)
{
    SetGlobal(n___input_keyboard_allowed, KeyboardAllowed());
    SetGlobal(n___input_mouse_allowed_on_platform,
              Real(OsTypeIs(3, kOsAndroid, 14, 15, 20, kOsSwitch, 22, 23) ? 0 : 1));
    SetGlobal(n___input_vibration_allowed_on_platform,
              Real(OsTypeIs(kOsWindows, 14, 15, kOsSwitch, 22, 23) && bool(INPUT_VIBRATION_ALLOWED()) ? 1 : 0));
}

void InputDetectPlatform(PTObjectBase* self, PTObjectBase* other)
{
    SetGlobal(n___input_steam_switch_labels, Bool(false));
    SetGlobal(n___input_using_steamworks, Bool(false));
    SetGlobal(n___input_on_steam_deck, Bool(false));
    SetGlobal(n___input_steam_handles, Array());
    SetGlobal(n___input_steam_type_to_raw, Struct({}));
    SetGlobal(n___input_steam_type_to_name, Struct({}));
    SetGlobal(n___input_steam_trigger_mode, Struct({}));
    DetectSteam(self, other);
    DetectSteamDeck(self, other);
    DetectButtonLabels(self, other);
    SetSteamTypes(self, other);
    AdjustSteamVirtualControllers(self, other);
    SetGlobal(n___input_keyboard_locale, KeyboardLayout(self, other));
    SetGlobal(n___input_keyboard_type, KeyboardType(self, other));
    SetGlobal(n___input_gamepad_motion_support,
              Real(OsTypeIs(14, kOsSwitch, 22) || bool(GetGlobal(n___input_using_steamworks)) ? 1 : 0));
}

} // namespace inputlib
