// The player: a new player's members, the five players of the set-up, what two players share
// (their methods, through the constructor's statics) and what they do not (every array and
// dictionary), the cursor's way back, and the player-index check of the public functions.

#include "PlayerTestSupport.h"

#include <algorithm>
#include <vector>

using namespace twl;
using namespace inputlib;

namespace {

using PlayerObject = PlayerTest;

// The 50 methods, in the order the constructor attaches them.
const char* const kMethodNames[] = {
    "__profile_create",
    "__profile_destroy",
    "__profile_exists",
    "__profile_get_array",
    "__profile_set",
    "__profile_get",
    "__profile_get_auto",
    "__profile_set_auto",
    "__profile_ensure",
    "__profile_reset_bindings",
    "__profile_export",
    "__profile_import",
    "__sources_clear",
    "__source_add",
    "__source_remove",
    "__source_contains",
    "__source_get_gamepad",
    "__sources_any_input",
    "__sources_validate_binding",
    "__binding_get",
    "__binding_set",
    "__binding_remove",
    "__binding_reset",
    "__verb_group_ensure",
    "__verb_group_active",
    "__verb_group_is_active",
    "__verb_ensure",
    "__add_chord",
    "__add_combo",
    "__axis_threshold_set",
    "__axis_threshold_get",
    "__verb_set",
    "__get_invalid_gamepad_bindings",
    "__export",
    "__import",
    "__reset",
    "__vibration_add_event",
    "__trigger_effect_set",
    "__trigger_effect_pause",
    "__motion_data_get",
    "__gyro_enabled_set",
    "tick",
    "tick_basic_verbs",
    "tick_chord_verbs",
    "tick_combo_verbs",
    "__tick_vibration",
    "__color_set",
    "__tick_binding_scan",
    "__binding_scan_success",
    "__binding_scan_failure",
};
// The array takes its size from the list, so a method added or dropped stops the build until this
// number is changed too.
static_assert(std::size(kMethodNames) == 50);

// Returns the names in whatever order the runtime gives them. Callers that compare whole lists
// sort both sides first.
Lines NamesOf(const Value& value)
{
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, value);
    Lines lines;
    for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, names).ToInt32(); ++i)
        lines.push_back(names.At(i).ToText());
    return lines;
}

// The elements of an array, the members of a struct.
int32_t SizeOf(const Value& value)
{
    // Arrays are asked about first, and everything else is treated as a struct and measured by its
    // number of member names.
    if (bool(Call(f_is_array, nullptr, nullptr, value))) return Call(f_array_length, nullptr, nullptr, value).ToInt32();
    return int32_t(NamesOf(value).size());
}

TEST_F(PlayerObject, ANewPlayerHasItsMembers)
{
    // Set before the player is built, because the constructor copies the clock into
    // __rebind_start_time, expected below as "1234".
    SetGlobal(n___input_current_time, Real(1234));
    // Built directly and not taken from the set-up, so it has no index and none of the content the
    // start-up gives its own players.
    const Value player = New(twl_Script___input_class_player, Caller(), nullptr);
    // The gyro's extent is measured in the library's pointer space, room space here (no room).
    const std::string width = GetGlobal(n_room_width).ToText();
    // Both sizes are read from the room globals, so the expected texts follow whatever room size
    // the test environment has.
    const std::string height = GetGlobal(n_room_height).ToText();
    // Values are compared as text, where false reads "0" and an empty array "[  ]". A member
    // missing from this table fails the name comparison after the loop, and so does an entry the
    // player lacks.
    const std::pair<const char*, std::string> expected[] = {
        {"__index", "undefined"},
        {"__source_array", "[  ]"},
        {"__verb_state_dict", "{}"},
        {"__chord_state_dict", "{}"},
        {"__combo_state_dict", "{}"},
        {"__last_input_time", "-inf"},
        {"__verb_group_state_dict", "{}"},
        {"__vibration_paused", "0"},
        {"__vibration_strength", "1"},
        {"__vibration_event_array", "[  ]"},
        {"__trigger_effect_paused", "0"},
        {"__trigger_effect_strength", "1"},
        {"__trigger_intercepted_left", "0"},
        {"__trigger_intercepted_right", "0"},
        {"__trigger_effect_left", "undefined"},
        {"__trigger_effect_right", "undefined"},
        {"__color", "undefined"},
        {"__rebind_state", "0"},
        {"__rebind_start_time", "1234"},
        {"__rebind_success_callback", "undefined"},
        {"__rebind_failure_callback", "undefined"},
        {"__rebind_source_filter", "[  ]"},
        {"__rebind_ignore_struct", "undefined"},
        {"__rebind_allow_struct", "undefined"},
        {"__axis_thresholds_dict", "{}"},
        {"__profiles_dict", "{}"},
        {"__profile_name", "undefined"},
        {"__ghost", "0"},
        {"__connected", "0"},
        {"__post_disconnection_tick", "0"},
        {"__cursor", "cursor"},
        {"__gyro_gamepad", "undefined"},
        {"__gyro_axis_x", "1"},
        {"__gyro_axis_y", "0"},
        {"__gyro_sensitivity_x", "2"},
        {"__gyro_sensitivity_y", "-2"},
        {"__gyro_screen_width", width},
        {"__gyro_screen_height", height},
        {"__gyro_enabled", "0"},
    };
    // Sorted, as is the list built from the table, so the comparison does not depend on the order
    // of the members.
    Lines names = NamesOf(player);
    std::sort(names.begin(), names.end());
    Lines listed;
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        listed.push_back(name);
        const Value member = GetByName(player, String(name));
        const bool object = bool(Call(f_is_struct, nullptr, nullptr, member));
        // A struct is reduced to "{}" whatever it holds, so for the dictionaries this proves the
        // type and not that they are empty. The cursor gets its own word and is examined
        // separately below.
        EXPECT_EQ(std::string(name) == "__cursor" ? "cursor" : object ? "{}" : member.ToText(), text);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(names, listed) << "data members only: the methods are the statics'";
    // The text "1" would be the same for a real number, so the type is asked for separately.
    EXPECT_EQ(Call(f_typeof, nullptr, nullptr, Get(player, n___gyro_axis_x)).ToText(), "int64");
    EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, player).ToText(), "__input_class_player");
    const Value cursor = Get(player, n___cursor);
    EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, cursor).ToText(), "__input_class_cursor");
    EXPECT_TRUE(Get(cursor, n___player) == player) << "the cursor refers back to its player";
    // The cursor can tick even though its player has no index and no sources.
    EXPECT_TRUE(CallMember(cursor, n___tick, Caller()).IsUndefined());
}

TEST_F(PlayerObject, EveryPlayerAnswersTheFiftyMethodsOfTheStatics)
{
    const Value a = Player(0);
    const Value b = DefaultPlayer();
    for (const char* name : kMethodNames) {
        SCOPED_TRACE(name);
        // The lookup by name finds the method through the constructor's statics, since the names
        // stored in the player itself do not include it, as checked further down.
        const Value method = GetByName(a, String(name));
        EXPECT_TRUE(bool(Call(f_is_method, nullptr, nullptr, method)));
        // Equality here means the same method value, so the methods are not created again or bound
        // for each player.
        EXPECT_TRUE(method == GetByName(b, String(name))) << "one method value for every player";
    }
    const Lines names = NamesOf(a);
    // This equals the number of entries in the table of the previous test: the set-up gives an
    // indexed player no further members. A new data member has to be added in both places.
    EXPECT_EQ(names.size(), 39u);
    for (const char* name : kMethodNames)
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name)), 0) << name;
}

TEST_F(PlayerObject, TheSetUpMakesTheTemplatePlayerAndFourIndexedPlayers)
{
    EXPECT_TRUE(Get(DefaultPlayer(), n___index).IsUndefined());
    // Stops the test if the count is wrong, before the loop indexes the players.
    ASSERT_EQ(Call(f_array_length, nullptr, nullptr, GetGlobal(n___input_players)).ToInt32(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Get(Player(p), n___index) == Real(p));
        EXPECT_TRUE(Get(Get(Player(p), n___cursor), n___player) == Player(p));
        // The template player is a separate object, not one of the four.
        EXPECT_FALSE(Player(p) == DefaultPlayer());
    }
    EXPECT_TRUE(GetGlobal(n___input_source_mode) == Int64(2)) << "the set-up ends in hot-swap";
    EXPECT_TRUE(GetGlobal(n___input_previous_source_mode).IsUndefined());
    EXPECT_EQ(GetGlobal(n___input_null_binding).ToText(), "empty binding");
}

TEST_F(PlayerObject, TwoPlayersShareNoArrayOrDictionary)
{
    const Value a = Player(0);
    const Value b = Player(1);
    for (const Name* member : {&n___source_array, &n___verb_state_dict, &n___chord_state_dict, &n___combo_state_dict,
                               &n___verb_group_state_dict, &n___vibration_event_array, &n___rebind_source_filter,
                               &n___axis_thresholds_dict, &n___profiles_dict, &n___cursor}) {
        SCOPED_TRACE(member->Text());
        // Arrays and structs compare by reference, so two empty ones still count as different, and
        // equality would mean that both players write to the same object.
        EXPECT_FALSE(Get(a, *member) == Get(b, *member));
    }
    // These five of the ten members above are also tested by changing player 0 and measuring
    // player 1. The others are checked by identity alone.
    const Name* const changed[] = {&n___source_array, &n___verb_state_dict, &n___verb_group_state_dict,
                                   &n___axis_thresholds_dict, &n___profiles_dict};
    std::vector<int> before; // what the start-up gave the other player
    // Measured before any change, because the start-up may already have filled these members and a
    // fixed count would depend on it.
    for (const Name* member : changed) before.push_back(SizeOf(Get(b, *member)));
    // Player 0's verbs are also noted before the change, so that the end of the test can ask for
    // exactly one more.
    Lines verbs = NamesOf(Get(a, n___verb_state_dict));
    UseVerbs({"jump"});
    Do(a, n___profile_ensure, "custom"_s);
    Do(a, n___source_add, KeyboardSource());
    Do(a, n___verb_group_ensure, "menu"_s);
    Do(a, n___axis_threshold_get, Real(gp_axislh));
    for (size_t i = 0; i < std::size(changed); ++i) {
        SCOPED_TRACE(changed[i]->Text());
        // For the verb states this also means that "jump" reached player 0 without appearing in
        // player 1.
        EXPECT_EQ(SizeOf(Get(b, *changed[i])), before[i]) << "the other player is unchanged";
    }
    verbs.push_back("jump");
    std::sort(verbs.begin(), verbs.end());
    Lines after = NamesOf(Get(a, n___verb_state_dict));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, verbs) << "one verb state more, for the new verb";
}

TEST_F(PlayerObject, ThePublicFunctionsCheckThePlayerIndex)
{
    // One index with the error it should raise and the player it should select. A player of -1
    // marks a case that fails, so there is no result to compare.
    struct Case {
        const char* name;
        Value index;
        std::string error;
        int player;
    };
    // The index 4 prints without decimals here, while 3.999995 prints as "4.00", so that case
    // spells out its own message.
    const std::string tooLarge4 = InputError(
        "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players");
    // Comparisons allow a small tolerance: -0.000005 is not below 0 and selects player 0, while
    // 3.999995 counts as having reached 4 and is refused. In between, 3.5 passes the check and
    // loses its fraction when it picks a player, giving 3.
    const Case cases[] = {
        {"left out", Undefined(), "(no error)", 0},
        {"-1", Real(-1), InputError("Invalid player index provided (-1)"), -1},
        {"-0.5", Real(-0.5), InputError("Invalid player index provided (-0.50)"), -1},
        {"-0.000005, within the epsilon of 0", Real(-0.000005), "(no error)", 0},
        {"3.5", Real(3.5), "(no error)", 3},
        {"4", Real(4), tooLarge4, -1},
        {"3.999995, within the epsilon of 4", Real(3.999995),
         InputError("Player index too large (4.00 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                    "players"),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value result;
        const std::string error = ErrorOf([&] {
            // An undefined index stands for leaving the argument out altogether, which is a
            // different call from passing undefined. The function then works on player 0.
            result = c.index.IsUndefined() ? Run(twl_Script_input_axis_threshold_get, Real(gp_axislh))
                                           : Run(twl_Script_input_axis_threshold_get, Real(gp_axislh), c.index);
        });
        EXPECT_EQ(error, c.error);
        // The check is also called by itself and must give the same message. It gets 0 for the
        // left-out case, the index the public function falls back to.
        EXPECT_EQ(
            ErrorOf([&] { Run(twl_Script___input_verify_player_index, c.index.IsUndefined() ? Real(0) : c.index); }),
            c.error);
        if (c.player >= 0) {
            // The public function must return what the chosen player's own method returns, which
            // also confirms which player was picked.
            EXPECT_TRUE(result == Do(Player(c.player), n___axis_threshold_get, Real(gp_axislh)));
        }
    }
}

TEST_F(PlayerObject, ThePublicFunctionsSetTheLibraryUpFirst)
{
    // Drops the state the fixture prepared, so the public call below has to do the whole set-up
    // before it can reach a player.
    EmptyGlobals();
    const Value thresholds = Run(twl_Script_input_axis_threshold_set, Real(gp_shoulderlb), Real(0.1), Real(0.9));
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
    // Player 0 is fetched after the call because the set-up inside it makes the players anew. The
    // setter was given no index, so its result must match what player 0 now holds.
    EXPECT_TRUE(thresholds == Do(Player(0), n___axis_threshold_get, Real(gp_shoulderlb)));
}

} // namespace
