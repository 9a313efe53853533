// The player (__input_class_player): everything the library keeps for one person at the controls.
// The constructor sets the 39 data members, each player its own arrays and dictionaries; the 50
// methods are shared by every player through the constructor's statics struct, attached on the
// first construction in the order below, and run with the player they are called through as
// self. Their bodies live with their families (players/Player*.cpp).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Builds one player in stages: on the first construction the method table is attached to the
// statics struct, then each data member gets its idle start value, then a cursor is made and tied
// back to the player, and last the gyro members are settled through one of the attached methods.
// The methods and the input_* scripts share no state except through these members, so a start
// value here is what a script reads if it runs before the player's first tick. The player does not
// know its slot at this point; it is reachable by index only once stored in
// global.__input_players.
constexpr int32_t kMemberCount = 39;

// The 50 methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n___profile_create, twl_Script___input_class_player___profile_create},
    {n___profile_destroy, twl_Script___input_class_player___profile_destroy},
    {n___profile_exists, twl_Script___input_class_player___profile_exists},
    {n___profile_get_array, twl_Script___input_class_player___profile_get_array},
    {n___profile_set, twl_Script___input_class_player___profile_set},
    {n___profile_get, twl_Script___input_class_player___profile_get},
    {n___profile_get_auto, twl_Script___input_class_player___profile_get_auto},
    {n___profile_set_auto, twl_Script___input_class_player___profile_set_auto},
    {n___profile_ensure, twl_Script___input_class_player___profile_ensure},
    {n___profile_reset_bindings, twl_Script___input_class_player___profile_reset_bindings},
    {n___profile_export, twl_Script___input_class_player___profile_export},
    {n___profile_import, twl_Script___input_class_player___profile_import},
    {n___sources_clear, twl_Script___input_class_player___sources_clear},
    {n___source_add, twl_Script___input_class_player___source_add},
    {n___source_remove, twl_Script___input_class_player___source_remove},
    {n___source_contains, twl_Script___input_class_player___source_contains},
    {n___source_get_gamepad, twl_Script___input_class_player___source_get_gamepad},
    {n___sources_any_input, twl_Script___input_class_player___sources_any_input},
    {n___sources_validate_binding, twl_Script___input_class_player___sources_validate_binding},
    {n___binding_get, twl_Script___input_class_player___binding_get},
    {n___binding_set, twl_Script___input_class_player___binding_set},
    {n___binding_remove, twl_Script___input_class_player___binding_remove},
    {n___binding_reset, twl_Script___input_class_player___binding_reset},
    {n___verb_group_ensure, twl_Script___input_class_player___verb_group_ensure},
    {n___verb_group_active, twl_Script___input_class_player___verb_group_active},
    {n___verb_group_is_active, twl_Script___input_class_player___verb_group_is_active},
    {n___verb_ensure, twl_Script___input_class_player___verb_ensure},
    {n___add_chord, twl_Script___input_class_player___add_chord},
    {n___add_combo, twl_Script___input_class_player___add_combo},
    {n___axis_threshold_set, twl_Script___input_class_player___axis_threshold_set},
    {n___axis_threshold_get, twl_Script___input_class_player___axis_threshold_get},
    {n___verb_set, twl_Script___input_class_player___verb_set},
    {n___get_invalid_gamepad_bindings, twl_Script___input_class_player___get_invalid_gamepad_bindings},
    {n___export, twl_Script___input_class_player___export},
    {n___import, twl_Script___input_class_player___import},
    {n___reset, twl_Script___input_class_player___reset},
    {n___vibration_add_event, twl_Script___input_class_player___vibration_add_event},
    {n___trigger_effect_set, twl_Script___input_class_player___trigger_effect_set},
    {n___trigger_effect_pause, twl_Script___input_class_player___trigger_effect_pause},
    {n___motion_data_get, twl_Script___input_class_player___motion_data_get},
    {n___gyro_enabled_set, twl_Script___input_class_player___gyro_enabled_set},
    {n_tick, twl_Script___input_class_player_tick},
    {n_tick_basic_verbs, twl_Script___input_class_player_tick_basic_verbs},
    {n_tick_chord_verbs, twl_Script___input_class_player_tick_chord_verbs},
    {n_tick_combo_verbs, twl_Script___input_class_player_tick_combo_verbs},
    {n___tick_vibration, twl_Script___input_class_player___tick_vibration},
    {n___color_set, twl_Script___input_class_player___color_set},
    {n___tick_binding_scan, twl_Script___input_class_player___tick_binding_scan},
    {n___binding_scan_success, twl_Script___input_class_player___binding_scan_success},
    {n___binding_scan_failure, twl_Script___input_class_player___binding_scan_failure},
};
// A row added or dropped stops the build until this number is changed with it. The check covers
// the count alone: a name paired with the wrong function still compiles.
static_assert(std::size(kMethods) == 50);

} // namespace

//  1 function __input_class_player() constructor {
//  2     static __profile_create = function(_profile_name) { ... };   (and the 49 other methods, lines 2 to 51)
// 52     __index = undefined;
// 53     __source_array = [];
// 54     __verb_state_dict = {};
// 55     __chord_state_dict = {};
// 56     __combo_state_dict = {};
// 57     __last_input_time = -infinity;
// 58     __verb_group_state_dict = {};
// 59     __vibration_paused = false;
// 60     __vibration_strength = 1.0;
// 61     __vibration_event_array = [];
// 62     __trigger_effect_paused = false;
// 63     __trigger_effect_strength = 1.0;
// 64     __trigger_intercepted_left = false;
// 65     __trigger_intercepted_right = false;
// 66     __trigger_effect_left = undefined;
// 67     __trigger_effect_right = undefined;
// 68     __color = undefined;
// 69     __rebind_state = 0;
// 70     __rebind_start_time = global.__input_current_time;
// 71     __rebind_success_callback = undefined;
// 72     __rebind_failure_callback = undefined;
// 73     __rebind_source_filter = [];
// 74     __rebind_ignore_struct = undefined;
// 75     __rebind_allow_struct = undefined;
// 76     __axis_thresholds_dict = {};
// 77     __profiles_dict = {};
// 78     __profile_name = undefined;
// 79     __ghost = false;
// 80     __connected = false;
// 81     __post_disconnection_tick = false;
// 82     __cursor = new __input_class_cursor();
// 83     __cursor.__player = self;
// 84     __gyro_gamepad = undefined;
// 85     __gyro_axis_x = 1;   (an int64)
// 86     __gyro_axis_y = 0;   (an int64)
// 87     __gyro_sensitivity_x = 2.0;
// 88     __gyro_sensitivity_y = -2.0;
// 89     __gyro_enabled_set(true);
// 90     __gyro_enabled = false;
// 91 }
TWL_CONSTRUCTOR(__input_class_player)
{
    // Done once, not per player: later constructions find the methods already on the statics
    // struct and go straight to the data members. It has to come before the rest of the body,
    // because the constructor itself calls __gyro_enabled_set near its end.
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    // Comes ahead of the first Set, since room reserved after the members exist would spare
    // nothing.
    ReserveMembers(self, kMemberCount);
    const Value no = Bool(false);
    frame.Line(52);
    // The constructor takes no index, so the member stays undefined until the player is given a
    // slot. Index and slot must agree from then on: input_player_swap with 0 and 2 writes 2 into
    // the player from slot 0 and then stores that player in slot 2.
    Set(self, n___index, Undefined());
    frame.Line(53);
    Set(self, n___source_array, Array());
    frame.Line(54);
    // Each dictionary gets a Struct({}) of its own. Structs are held by reference, so one shared
    // between two members or two players would show the entries of one in the other.
    Set(self, n___verb_state_dict, Struct({}));
    frame.Line(55);
    Set(self, n___chord_state_dict, Struct({}));
    frame.Line(56);
    Set(self, n___combo_state_dict, Struct({}));
    frame.Line(57);
    // Minus infinity orders a player without any input before every player that has some, even one
    // whose input came at time 0, and makes the time elapsed since then infinite. A start of 0
    // would look like real input at time 0.
    Set(self, n___last_input_time, Real(-kInfinity));
    frame.Line(58);
    Set(self, n___verb_group_state_dict, Struct({}));
    frame.Line(59);
    Set(self, n___vibration_paused, no);
    frame.Line(60);
    // A factor of 1 leaves the mixed motor levels as they are; input_vibrate_set_strength can only
    // lower it from here, as it limits its value to 0..1.
    Set(self, n___vibration_strength, Real(1.0));
    frame.Line(61);
    // Must be an array from the start, not undefined: input_vibrate_stop resizes whatever is held
    // here to 0 without checking it, also for a player that has never vibrated.
    Set(self, n___vibration_event_array, Array());
    frame.Line(62);
    Set(self, n___trigger_effect_paused, no);
    frame.Line(63);
    Set(self, n___trigger_effect_strength, Real(1.0));
    frame.Line(64);
    Set(self, n___trigger_intercepted_left, no);
    frame.Line(65);
    Set(self, n___trigger_intercepted_right, no);
    frame.Line(66);
    Set(self, n___trigger_effect_left, Undefined());
    frame.Line(67);
    Set(self, n___trigger_effect_right, Undefined());
    frame.Line(68);
    Set(self, n___color, Undefined());
    frame.Line(69);
    Set(self, n___rebind_state, Real(0));
    frame.Line(70);
    // Taken from the library clock at construction, so that global has to be set before the first
    // player is made.
    Set(self, n___rebind_start_time, GetGlobal(n___input_current_time));
    frame.Line(71);
    Set(self, n___rebind_success_callback, Undefined());
    frame.Line(72);
    Set(self, n___rebind_failure_callback, Undefined());
    frame.Line(73);
    // An empty array stands for no filter entries, while the ignore and allow structs below start
    // undefined. Code that asks whether one of them is set has to test each in its own form.
    Set(self, n___rebind_source_filter, Array());
    frame.Line(74);
    Set(self, n___rebind_ignore_struct, Undefined());
    frame.Line(75);
    Set(self, n___rebind_allow_struct, Undefined());
    frame.Line(76);
    // Starts empty even though every axis has defaults: input_axis_threshold_get stores them when
    // an axis is first read, so a get can add entries here.
    Set(self, n___axis_thresholds_dict, Struct({}));
    frame.Line(77);
    Set(self, n___profiles_dict, Struct({}));
    frame.Line(78);
    Set(self, n___profile_name, Undefined());
    frame.Line(79);
    // With false stored, input_player_ghost_set(false) on a new player returns early, while true
    // is stored and clears the player's sources.
    Set(self, n___ghost, no);
    frame.Line(80);
    // input_player_connected and input_player_connected_count read just this flag, so a player
    // that has not ticked yet counts as not connected, whatever its sources.
    Set(self, n___connected, no);
    frame.Line(81);
    Set(self, n___post_disconnection_tick, no);
    frame.Line(82);
    const Value cursor = New(twl_Script___input_class_cursor, self, other);
    Set(self, n___cursor, cursor);
    frame.Line(83);
    // Set only after the cursor's constructor has returned, so that constructor cannot use its
    // player. The link is to the player and not to an index, so it still holds after
    // input_player_swap moves the player to another slot.
    Set(cursor, n___player, Object(self));
    frame.Line(84);
    Set(self, n___gyro_gamepad, Undefined());
    frame.Line(85);
    // The two axis members are int64 values, unlike the real sensitivities below; keep the type
    // when changing them.
    Set(self, n___gyro_axis_x, Int64(1));
    frame.Line(86);
    Set(self, n___gyro_axis_y, Int64(0));
    frame.Line(87);
    Set(self, n___gyro_sensitivity_x, Real(2.0));
    frame.Line(88);
    // Same size as the x sensitivity with the opposite sign.
    Set(self, n___gyro_sensitivity_y, Real(-2.0));
    frame.Line(89);
    // Runs after the other gyro members have their values, so the method finds them set. The flag
    // is written after the call, so construction ends with __gyro_enabled false whatever the
    // method stored; with the two steps exchanged, the method would have the last word.
    CallOwn(self, n___gyro_enabled_set, Bool(true));
    frame.Line(90);
    Set(self, n___gyro_enabled, no);
    // The caller does not get this value: New yields the struct that was built, as the cursor
    // above shows.
    return Undefined();
}
