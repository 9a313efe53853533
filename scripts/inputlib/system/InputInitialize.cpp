// The library's one-time start-up (__input_initialize) and its file's global script, which runs it
// when the game's global scripts run: every global of the library, in order, from the clock and
// the per-frame time source to the default profiles, the verb groups, the hot-swap source mode and
// the check of the configuration. The first call runs the sequence; every later call, and every
// call made while it runs, answers false at once.
//
// The time source calls the tick in the step's time-source stage, after Begin Step and before the
// keyboard, mouse and Step events. A creation that fails (-1) or a start that raises counts as a
// failed attempt, and a source made by an attempt that failed is destroyed: the library never
// keeps a source that does not tick, and says so when it has none.
//
// A sequence that an error leaves (a loader, a configuration script, the validation) leaves no
// half-built library running: its time source goes, the strict binding check is off, the phase is
// "Failed" with the error's message kept, and the error goes on to the caller; every later call
// raises "Input library initialisation failed:" and that message.

#include "inputlib/InputInternal.h"
#include "inputlib/system/InputInitialTables.h"
#include "inputlib/system/InputPlatform.h"

using namespace twl;
using namespace inputlib;

namespace {

// The runner's time source parent and unit.
constexpr double time_source_global = 0;
constexpr double time_source_units_frames = 1;
// The runner's gamepad slots, the pointer's coordinate spaces.
constexpr double kGamepadSlots = 12;
constexpr int64_t kCoordinateSpaces = 3;

// One attempt at the per-frame source, with its own callback and the form's last arguments: the
// started source's index, or undefined.
template <class... A>
Value StartTimeSource(PTObjectBase* self, PTObjectBase* other, const A&... last)
{
    Value source = Undefined();
    Value started = Undefined();
    Try(
        [&] {
            source = Call(f_time_source_create, self, other, Real(time_source_global), Real(1),
                          Real(time_source_units_frames), Method(twl_Script___input_time_source_callback, self),
                          last...);
            if (source == Real(-1)) return;
            Call(f_time_source_start, self, other, source);
            started = source;
        },
        [&](const Value&) {
            if (bool(Call(f_is_numeric, self, other, source)) && source != Real(-1))
                Call(f_time_source_destroy, self, other, source);
        });
    return started;
}

// The missing included file's warning, or its loader; nothing for a path the game left undefined.
void LoadIncludedFile(PTObjectBase* self, PTObjectBase* other, const Value& path, CompiledFunction loader)
{
    if (path.IsUndefined()) return;
    if (Call(f_file_exists, self, other, path))
        Call(loader, self, other, path);
    else
        ReportTrace(self, other, kWarningQuote, path, kNotInIncludedFiles);
}

// An array of count entries, each the real 0, the count given as an int64.
Value Zeros(PTObjectBase* self, PTObjectBase* other, int64_t count)
{
    return Call(f_array_create, self, other, Int64(count), Real(0));
}

Value Int64Zeros(PTObjectBase* self, PTObjectBase* other, const Value& count)
{
    return Call(f_array_create, self, other, count, Int64(0));
}

// The text of what a caught error was: its message, or the thrown value as text.
Value MessageOf(PTObjectBase* self, PTObjectBase* other, const Value& error)
{
    if (Call(f_is_struct, self, other, error) && ExistsByName(error, "message"_s))
        return Call(f_string, self, other, GetByName(error, "message"_s));
    return Call(f_string, self, other, error);
}

} // namespace

// The per-frame callback, a method bound to the self of the call that started the library.
//
// 1 function() {
// 2     __input_system_tick();
// 3 }
TWL_SCRIPT(__input_time_source_callback)
{
    frame.Line(2);
    Call(twl_Script___input_system_tick, self, other);
    return Undefined();
}

//   1 function __input_initialize() {
//   2     if (variable_global_exists("__input_initialization_phase")) {
//   3         if (global.__input_initialization_phase == "Failed") show_error("Input library initialisation failed:\n" + global.__input_initialization_error, false);
//   4         return false;
//   5     }
//   6     global.__input_initialization_phase = "Pending";
//   7     try {
//   8         var _date = string_replace_all(date_datetime_string(date_current_datetime()), ":", "-");
//   9         global.__input_debug_log = "input___" + string_replace_all(_date, " ", "___") + ".txt";
//  10         __input_trace("Welcome to the input library, version ", __INPUT_VERSION, ", ", __INPUT_DATE);
//  11         global.__input_time_source = <the started source of time_source_create(time_source_global, 1, time_source_units_frames, function() { __input_system_tick(); }, [], -1)>;
//  12         if (global.__input_time_source == undefined) global.__input_time_source = <the same with the older form's last argument, -1>;
//  13         if (global.__input_time_source == undefined) __input_trace("Warning! Running on a TW runtime earlier than 2022.5");
//  14         global.__input_frame = 0;
//  15         global.__input_current_time = current_time;
//  16         global.__input_previous_current_time = current_time;
//  17         global.__input_cleared = false;
//  18         global.__input_window_focus = true;
//  19         global.__input_toggle_momentary_dict = {}; global.__input_toggle_momentary_state = false;
//  20         global.__input_cooldown_dict = {}; global.__input_cooldown_state = false;
//  21         global.__input_tap_presses = 0; global.__input_tap_releases = 0; global.__input_tap_click = false;
//  22         global.__input_pointer_index = 0; global.__input_pointer_pressed = false; global.__input_pointer_released = false;
//  23         global.__input_pointer_pressed_index = undefined;
//  24         global.__input_pointer_durations = array_create(INPUT_MAX_TOUCHPOINTS, 0);
//  25         global.__input_pointer_coord_space = 0;   (an int64)
//  26         global.__input_pointer_x = array_create(3, 0); <and _y, _dx, _dy, each an array of its own; the size an int64>
//  27         global.__input_pointer_moved = false;
//  28         global.__input_mouse_capture = false; global.__input_mouse_capture_sensitivity = false; global.__input_mouse_capture_frame = 0;
//  29         global.__input_strict_binding_check = false;
//  30         global.__input_any_keyboard_binding_defined = false; <and the mouse's and the gamepad's>
//  31         <__input_keyboard_allowed, __input_mouse_allowed_on_platform, __input_vibration_allowed_on_platform by platform>
//  32         global.__input_window_focus_block_mouse = false; global.__input_cursor_verbs_valid = false; global.__input_swap_ab = false;
//  33         global.__input_all_verb_dict = {}; global.__input_all_verb_array = [];
//  34         global.__input_basic_verb_dict = {}; global.__input_basic_verb_array = [];
//  35         global.__input_chord_verb_dict = {}; global.__input_chord_verb_array = [];
//  36         global.__input_combo_verb_dict = {}; global.__input_combo_verb_array = [];
//  37         global.__input_key_name_dict = {}; global.__input_ignore_key_dict = {}; global.__input_ignore_gamepad_types = {};
//  38         global.__input_players_status = <the players' status record, its players INPUT_MAX_PLAYERS int64 zeros>;
//  39         global.__input_gamepads_status = <the gamepads' status record, its gamepads 12 int64 zeros>;
//  40         global.__input_default_player = new __input_class_player();
//  41         global.__input_players = array_create(INPUT_MAX_PLAYERS, undefined);
//  42         var _p = 0; repeat(INPUT_MAX_PLAYERS) { with (new __input_class_player()) { global.__input_players[_p] = self; __index = _p; } ++_p; }
//  43         global.__input_source_mode = undefined; global.__input_previous_source_mode = INPUT_SOURCE_MODE.HOTSWAP;
//  44         global.__input_multiplayer_min = 1; global.__input_multiplayer_max = INPUT_MAX_PLAYERS;
//  45         global.__input_multiplayer_drop_down = true; global.__input_multiplayer_allow_abort = true;
//  46         global.__input_gamepads = array_create(12, undefined);
//  47         global.__input_sdl2_database = <the SDL2 database record>;
//  48         global.__input_sdl2_look_up_table = <the SDL2 control names>; <then guide, misc1, touchpad and paddle1 to paddle4 added>
//  49         if ((os_type == os_windows) || (os_type == os_macosx) || (os_type == os_android) || (os_type == os_linux)) {
//  50             if (file_exists(INPUT_SDL2_DATABASE_PATH)) __input_load_sdl2_from_file(INPUT_SDL2_DATABASE_PATH);
//  51             else __input_trace("Warning! \"", INPUT_SDL2_DATABASE_PATH, "\" not found in Included Files");
//  52             var _external = environment_get_variable("SDL_GAMECONTROLLERCONFIG");
//  53             if (_external != "") {
//  54                 __input_trace("External SDL2 string found");
//  55                 try { __input_load_sdl2_from_string(_external); }
//  56                 catch (_error) { __input_trace_loud("Error!\n\n%SDL_GAMECONTROLLERCONFIG% could not be parsed.\nYou may see unexpected behaviour when using gamepads.\n\nTo remove this error, clear %SDL_GAMECONTROLLERCONFIG%\n\nInput ", __INPUT_VERSION, __INPUT_CREDIT, __INPUT_DATE); }
//  57             }
//  58         } else __input_trace("Skipping loading SDL database");
//  59         var _community_like_xbox = "xbox one";
//  60         global.__input_simple_type_lookup = <the raw-to-simple type table, CommunityLikeXBox: _community_like_xbox>;
//  61         global.__input_raw_type_dictionary = { none: _community_like_xbox };
//  62         if (<os_type is 3, 14, 15, 20, 21, 22, 23 or 24>) __input_trace("Skipping loading controller type database");
//  63         else if (file_exists(INPUT_CONTROLLER_TYPE_PATH)) __input_load_type_csv(INPUT_CONTROLLER_TYPE_PATH);
//  64         else __input_trace("Warning! \"", INPUT_CONTROLLER_TYPE_PATH, "\" not found in Included Files");
//  65         global.__input_blacklist_dictionary = {};
//  66         if (<os_type is 0, 1, 4 or 6>) {
//  67             if (file_exists(INPUT_BLACKLIST_PATH)) __input_load_blacklist_csv(INPUT_BLACKLIST_PATH);
//  68             else __input_trace("Warning! \"", INPUT_BLACKLIST_PATH, "\" not found in Included Files");
//  69         } else __input_trace("Skipping loading controller blacklist database");
//  70         <the key names through __input_key_name_set and the ignored keys through input_ignore_key_add, by platform>
//  71         <the Steam globals reset; Steam Input, the Steam Deck, the button labels, the Steam types, the virtual controllers, the keyboard's layout and kind, motion>
//  72         device_mouse_dbclick_enable(false);
//  73         global.__input_profile_array = undefined; global.__input_profile_dict = undefined; global.__input_default_profile_dict = undefined;
//  74         global.__input_verb_to_group_dict = {}; global.__input_group_to_verbs_dict = {}; global.__input_verb_group_array = [];
//  75         global.__input_null_binding = input_binding_empty();
//  76         global.__input_icons = {};
//  77         global.__input_source_keyboard = new __input_class_source(0);   (kinds are int64)
//  78         global.__input_source_mouse = global.__input_source_keyboard;
//  79         global.__input_source_gamepad = array_create(12, undefined);
//  80         var _g = 0; repeat(12) { global.__input_source_gamepad[_g] = new __input_class_source(2, _g); ++_g; }
//  81         global.__input_initialization_phase = "__input_finalize_default_profiles";
//  82         __input_config_profiles_and_default_bindings();
//  83         global.__input_initialization_phase = "__input_finalize_verb_groups";
//  84         __input_config_verbs();
//  85         input_source_mode_set(INPUT_SOURCE_MODE.HOTSWAP);
//  86         __input_validate_macros();
//  87     } catch (_error) {
//  88         if (global.__input_time_source != undefined) { time_source_destroy(global.__input_time_source); global.__input_time_source = undefined; }
//  89         global.__input_strict_binding_check = false;
//  90         global.__input_initialization_error = is_struct(_error) ? _error.message : string(_error);
//  91         global.__input_initialization_phase = "Failed";
//  92         throw _error;
//  93     }
//  94     global.__input_initialization_phase = "Complete";
//  95     return true;
//  96 }
// Where a path constant is undefined (the configuration allows it) the file is not looked for.
TWL_SCRIPT(__input_initialize)
{
    frame.Line(2);
    if (Call(f_variable_global_exists, self, other, kPhaseName)) {
        frame.Line(3);
        if (QuietEqual(GetGlobal(n___input_initialization_phase), kPhaseFailed))
            Call(f_show_error, self, other, kInitialisationFailed + GetGlobal(n___input_initialization_error),
                 Bool(false));
        frame.Line(4);
        return Bool(false);
    }
    frame.Line(6);
    SetGlobal(n___input_initialization_phase, kPhasePending);
    Value timeSource = Undefined();
    frame.Line(7);
    Try(
        [&] {
            frame.Line(8);
            const Value date = Call(
                f_string_replace_all, self, other,
                Call(f_date_datetime_string, self, other, Call(f_date_current_datetime, self, other)), ":"_s, "-"_s);
            frame.Line(9);
            SetGlobal(n___input_debug_log,
                      "input___"_s + Call(f_string_replace_all, self, other, date, " "_s, "___"_s) + ".txt"_s);
            frame.Line(10);
            ReportTrace(self, other, kBanner, kVersion, kComma, kVersionDate);
            frame.Line(11);
            timeSource = StartTimeSource(self, other, Array(), Real(-1));
            frame.Line(12);
            if (timeSource.IsUndefined()) timeSource = StartTimeSource(self, other, Real(-1));
            SetGlobal(n___input_time_source, timeSource);
            frame.Line(13);
            if (timeSource.IsUndefined()) ReportTrace(self, other, kRuntimeTooOld);
            frame.Line(14);
            SetGlobal(n___input_frame, Real(0));
            frame.Line(15);
            SetGlobal(n___input_current_time, GetGlobal(n_current_time));
            frame.Line(16);
            SetGlobal(n___input_previous_current_time, GetGlobal(n_current_time));
            frame.Line(17);
            SetGlobal(n___input_cleared, Bool(false));
            frame.Line(18);
            SetGlobal(n___input_window_focus, Bool(true));
            frame.Line(19);
            SetGlobal(n___input_toggle_momentary_dict, Struct({}));
            SetGlobal(n___input_toggle_momentary_state, Bool(false));
            frame.Line(20);
            SetGlobal(n___input_cooldown_dict, Struct({}));
            SetGlobal(n___input_cooldown_state, Bool(false));
            frame.Line(21);
            SetGlobal(n___input_tap_presses, Real(0));
            SetGlobal(n___input_tap_releases, Real(0));
            SetGlobal(n___input_tap_click, Bool(false));
            frame.Line(22);
            SetGlobal(n___input_pointer_index, Real(0));
            SetGlobal(n___input_pointer_pressed, Bool(false));
            SetGlobal(n___input_pointer_released, Bool(false));
            frame.Line(23);
            SetGlobal(n___input_pointer_pressed_index, Undefined());
            frame.Line(24);
            SetGlobal(n___input_pointer_durations, Call(f_array_create, self, other, INPUT_MAX_TOUCHPOINTS(), Real(0)));
            frame.Line(25);
            SetGlobal(n___input_pointer_coord_space, Int64(0));
            frame.Line(26);
            for (const Name* coordinates :
                 {&n___input_pointer_x, &n___input_pointer_y, &n___input_pointer_dx, &n___input_pointer_dy})
                SetGlobal(*coordinates, Zeros(self, other, kCoordinateSpaces));
            frame.Line(27);
            SetGlobal(n___input_pointer_moved, Bool(false));
            frame.Line(28);
            SetGlobal(n___input_mouse_capture, Bool(false));
            SetGlobal(n___input_mouse_capture_sensitivity, Bool(false));
            SetGlobal(n___input_mouse_capture_frame, Real(0));
            frame.Line(29);
            SetGlobal(n___input_strict_binding_check, Bool(false));
            frame.Line(30);
            SetGlobal(n___input_any_keyboard_binding_defined, Bool(false));
            SetGlobal(n___input_any_mouse_binding_defined, Bool(false));
            SetGlobal(n___input_any_gamepad_binding_defined, Bool(false));
            frame.Line(31);
            InputSetPlatformPermissions(self, other);
            frame.Line(32);
            SetGlobal(n___input_window_focus_block_mouse, Bool(false));
            SetGlobal(n___input_cursor_verbs_valid, Bool(false));
            SetGlobal(n___input_swap_ab, Bool(false));
            frame.Line(33);
            SetGlobal(n___input_all_verb_dict, Struct({}));
            SetGlobal(n___input_all_verb_array, Array());
            frame.Line(34);
            SetGlobal(n___input_basic_verb_dict, Struct({}));
            SetGlobal(n___input_basic_verb_array, Array());
            frame.Line(35);
            SetGlobal(n___input_chord_verb_dict, Struct({}));
            SetGlobal(n___input_chord_verb_array, Array());
            frame.Line(36);
            SetGlobal(n___input_combo_verb_dict, Struct({}));
            SetGlobal(n___input_combo_verb_array, Array());
            frame.Line(37);
            SetGlobal(n___input_key_name_dict, Struct({}));
            SetGlobal(n___input_ignore_key_dict, Struct({}));
            SetGlobal(n___input_ignore_gamepad_types, Struct({}));
            frame.Line(38);
            SetGlobal(n___input_players_status, InputPlayersStatus(Int64Zeros(self, other, INPUT_MAX_PLAYERS())));
            frame.Line(39);
            SetGlobal(n___input_gamepads_status, InputGamepadsStatus(Int64Zeros(self, other, Real(kGamepadSlots))));
            frame.Line(40);
            SetGlobal(n___input_default_player, New(twl_Script___input_class_player, self, other));
            frame.Line(41);
            // The arrays are filled before they are stored: an element written to an array the
            // global holds too would go to a copy.
            Value players = Call(f_array_create, self, other, INPUT_MAX_PLAYERS(), Undefined());
            frame.Line(42);
            const int32_t playerCount = INPUT_MAX_PLAYERS().ToInt32();
            for (int32_t p = 0; p < playerCount; ++p) {
                const Value player = New(twl_Script___input_class_player, self, other);
                players.SetAt(p, player);
                Set(player, n___index, Real(p));
            }
            SetGlobal(n___input_players, players);
            frame.Line(43);
            SetGlobal(n___input_source_mode, Undefined());
            SetGlobal(n___input_previous_source_mode, Int64(kSourceModeHotswap));
            frame.Line(44);
            SetGlobal(n___input_multiplayer_min, Real(1));
            SetGlobal(n___input_multiplayer_max, INPUT_MAX_PLAYERS());
            frame.Line(45);
            SetGlobal(n___input_multiplayer_drop_down, Bool(true));
            SetGlobal(n___input_multiplayer_allow_abort, Bool(true));
            frame.Line(46);
            SetGlobal(n___input_gamepads, Call(f_array_create, self, other, Real(kGamepadSlots), Undefined()));
            frame.Line(47);
            SetGlobal(n___input_sdl2_database, InputSdl2Database());
            frame.Line(48);
            const Value lookUp = InputSdl2LookUpTable();
            SetGlobal(n___input_sdl2_look_up_table, lookUp);
            InputSdl2AddExtended(lookUp);
            frame.Line(49);
            if (OsTypeIs(kOsWindows, kOsMacOs, kOsAndroid, kOsLinux)) {
                frame.Line(50);
                LoadIncludedFile(self, other, INPUT_SDL2_DATABASE_PATH(), twl_Script___input_load_sdl2_from_file);
                frame.Line(52);
                const Value external = Call(f_environment_get_variable, self, other, "SDL_GAMECONTROLLERCONFIG"_s);
                frame.Line(53);
                if (external != ""_s) {
                    frame.Line(54);
                    ReportTrace(self, other, kExternalSdl2Found);
                    frame.Line(55);
                    Try([&] { Call(twl_Script___input_load_sdl2_from_string, self, other, external); },
                        [&](const Value&) {
                            frame.Line(56);
                            Call(twl_Script___input_trace_loud, self, other, kExternalSdl2Unparsed, kVersion, kCredit,
                                 kVersionDate);
                        });
                }
            } else {
                frame.Line(58);
                ReportTrace(self, other, kSkippingSdlDatabase);
            }
            frame.Line(59);
            const Value communityLikeXbox = "xbox one"_s;
            frame.Line(60);
            SetGlobal(n___input_simple_type_lookup, InputSimpleTypeLookup(communityLikeXbox));
            frame.Line(61);
            SetGlobal(n___input_raw_type_dictionary, Struct({{n_none, communityLikeXbox}}));
            frame.Line(62);
            if (OsTypeIs(3, 14, 15, 20, kOsSwitch, 22, 23, 24)) {
                ReportTrace(self, other, kSkippingTypeDatabase);
            } else {
                frame.Line(63);
                LoadIncludedFile(self, other, INPUT_CONTROLLER_TYPE_PATH(), twl_Script___input_load_type_csv);
            }
            frame.Line(65);
            SetGlobal(n___input_blacklist_dictionary, Struct({}));
            frame.Line(66);
            if (OsTypeIs(kOsWindows, kOsMacOs, kOsAndroid, kOsLinux)) {
                frame.Line(67);
                LoadIncludedFile(self, other, INPUT_BLACKLIST_PATH(), twl_Script___input_load_blacklist_csv);
            } else {
                frame.Line(69);
                ReportTrace(self, other, kSkippingBlacklistDatabase);
            }
            frame.Line(70);
            InputSetKeyNames(self, other);
            InputIgnoreKeys(self, other);
            frame.Line(71);
            InputDetectPlatform(self, other);
            frame.Line(72);
            Call(f_device_mouse_dbclick_enable, self, other, Bool(false));
            frame.Line(73);
            SetGlobal(n___input_profile_array, Undefined());
            SetGlobal(n___input_profile_dict, Undefined());
            SetGlobal(n___input_default_profile_dict, Undefined());
            frame.Line(74);
            SetGlobal(n___input_verb_to_group_dict, Struct({}));
            SetGlobal(n___input_group_to_verbs_dict, Struct({}));
            SetGlobal(n___input_verb_group_array, Array());
            frame.Line(75);
            SetGlobal(n___input_null_binding, Call(twl_Script_input_binding_empty, self, other));
            frame.Line(76);
            SetGlobal(n___input_icons, Struct({}));
            frame.Line(77);
            const Value keyboard = New(twl_Script___input_class_source, self, other, Int64(kSourceKeyboard));
            SetGlobal(n___input_source_keyboard, keyboard);
            frame.Line(78);
            SetGlobal(n___input_source_mouse, keyboard);
            frame.Line(79);
            Value gamepadSources = Call(f_array_create, self, other, Real(kGamepadSlots), Undefined());
            frame.Line(80);
            for (int32_t g = 0; g < int32_t(kGamepadSlots); ++g)
                gamepadSources.SetAt(g,
                                     New(twl_Script___input_class_source, self, other, Int64(kSourceGamepad), Real(g)));
            SetGlobal(n___input_source_gamepad, gamepadSources);
            frame.Line(81);
            SetGlobal(n___input_initialization_phase, kPhaseFinalizeDefaultProfiles);
            frame.Line(82);
            Call(twl_Script___input_config_profiles_and_default_bindings, self, other);
            frame.Line(83);
            SetGlobal(n___input_initialization_phase, kPhaseFinalizeVerbGroups);
            frame.Line(84);
            Call(twl_Script___input_config_verbs, self, other);
            frame.Line(85);
            Call(twl_Script_input_source_mode_set, self, other, Int64(kSourceModeHotswap));
            frame.Line(86);
            Call(twl_Script___input_validate_macros, self, other);
        },
        [&](const Value& error) {
            frame.Line(88);
            if (!timeSource.IsUndefined()) {
                Call(f_time_source_destroy, self, other, timeSource);
                SetGlobal(n___input_time_source, Undefined());
            }
            frame.Line(89);
            SetGlobal(n___input_strict_binding_check, Bool(false));
            frame.Line(90);
            SetGlobal(n___input_initialization_error, MessageOf(self, other, error));
            frame.Line(91);
            SetGlobal(n___input_initialization_phase, kPhaseFailed);
            frame.Line(92);
            Throw(error);
        });
    frame.Line(94);
    SetGlobal(n___input_initialization_phase, kPhaseComplete);
    frame.Line(95);
    return Bool(true);
}

// The file's global script: the library started, then the function handed out as the global of
// its name, a method bound to the global object.
//
// 1 __input_initialize();
// 2 (the function bound to the global of its name)
TWL_GLOBAL_SCRIPT(__input_initialize)
{
    frame.Line(1);
    Call(twl_Script___input_initialize, self, other);
    frame.Line(2);
    SetGlobal(n___input_initialize, Method(twl_Script___input_initialize, self));
    return Undefined();
}
