// Axis thresholds: the defaults stored on the first read (d-pad and sticks, every other axis), the
// player's own entry handed out and updated in place, values stored unchecked, and the public
// pair's player index.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

using AxisThreshold = PlayerTest;

// Joins both members as "mini maxi", so one comparison covers the two values and the way they
// print: 0.3 shows as 0.30, a whole 1 as 1, and an undefined member as the word undefined.
std::string Pair(const Value& thresholds)
{
    return Get(thresholds, n_mini).ToText() + " " + Get(thresholds, n_maxi).ToText();
}

TEST_F(AxisThreshold, AMissingPairIsStoredWithTheDefaultsOfItsAxis)
{
    // The first three rows are stick and d-pad controls and expect 0.30 and 0.95. The other four
    // fall through to 0.02 and 1, the last two given as bare numbers to show that the fallback
    // needs no named axis.
    struct Case {
        const char* name;
        Value axis;
        const char* pair;
    };
    const Case cases[] = {
        {"gp_axislh", Real(gp_axislh), "0.30 0.95"},
        {"gp_padu", Real(gp_padu), "0.30 0.95"},
        {"gp_axisrv", Real(gp_axisrv), "0.30 0.95"},
        {"gp_shoulderlb", Real(gp_shoulderlb), "0.02 1"},
        {"gp_shoulderrb", Real(gp_shoulderrb), "0.02 1"},
        {"gp_face1", Real(32769), "0.02 1"},
        {"32789", Real(32789), "0.02 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No player is passed, so this reads for player 0. The read also creates the entry, which
        // is why the lookup in the player's table has to come after it.
        const Value thresholds = Run(twl_Script_input_axis_threshold_get, c.axis);
        EXPECT_EQ(Pair(thresholds), c.pair);
        const Value stored = GetByName(Get(Player(0), n___axis_thresholds_dict),
                                       Call(f_string, nullptr, nullptr, c.axis));
        EXPECT_TRUE(stored == thresholds) << "the player's table holds that entry, under the axis as text";
        EXPECT_TRUE(Run(twl_Script_input_axis_threshold_get, c.axis) == thresholds) << "read again, the same struct";
    }
    // The loop built its keys with the same string call for lookup and check. This literal key
    // fixes the format on its own: a whole number without decimals.
    EXPECT_TRUE(GetByName(Get(Player(0), n___axis_thresholds_dict), "32785"_s) ==
                Run(twl_Script_input_axis_threshold_get, Real(gp_axislh)));
    // Guards against a table shared between players: the seven reads above must leave player 1's
    // table empty.
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Get(Player(1), n___axis_thresholds_dict)).ToInt32(),
              0)
        << "player 1 read nothing";
}

TEST_F(AxisThreshold, SettingUpdatesTheStructACallerHolds)
{
    // This first read stores the default entry for player 2. The set that follows writes into that
    // same struct, so the earlier reference shows the new pair without another read.
    const Value held = Run(twl_Script_input_axis_threshold_get, Real(gp_axislv), Real(2));
    const Value set = Run(twl_Script_input_axis_threshold_set, Real(gp_axislv), Real(0.9), Real(0.1), Real(2));
    EXPECT_TRUE(set == held) << "the entry keeps its identity";
    EXPECT_EQ(Pair(held), "0.90 0.10") << "min above max, stored unchanged";
    // Two members before and after: a set overwrites mini and maxi and adds nothing else to the
    // struct.
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, held);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, names).ToInt32(), 2);
    // Writes straight into the struct, past the library. The next get returns 0.50 0.10, which
    // proves that callers receive the stored entry and not a copy.
    Set(held, n_mini, Real(0.5));
    EXPECT_EQ(Pair(Run(twl_Script_input_axis_threshold_get, Real(gp_axislv), Real(2))), "0.50 0.10")
        << "the caller's change is the player's";
    // No entry exists yet for this axis, so the set creates it. The undefined maximum is kept as
    // undefined and is not replaced by the default 1.
    const Value odd = Run(twl_Script_input_axis_threshold_set, Real(gp_shoulderrb), "low"_s, Undefined());
    EXPECT_EQ(Pair(odd), "low undefined") << "any values, unchecked";
}

TEST_F(AxisThreshold, TheMethodsThemselvesCheckNoIndexAndRaiseNothing)
{
    // Calls the method on the default player directly, without the public function and its index
    // check. An arbitrary axis number is accepted as a key, and in the next read a text axis
    // simply gets the fallback pair.
    const Value entry = Do(DefaultPlayer(), n___axis_threshold_set, Real(12345), Real(0), Real(1));
    EXPECT_EQ(Pair(entry), "0 1");
    EXPECT_EQ(Pair(Do(DefaultPlayer(), n___axis_threshold_get, "text"_s)), "0.02 1");
}

TEST_F(AxisThreshold, ThePublicPairChecksThePlayerIndex)
{
    const std::string below = InputError("Invalid player index provided (-1)");
    const std::string above = InputError(
        "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players");
    // Both functions are tried just outside each end of the range, -1 and 4, with four players
    // numbered 0 to 3.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_axis_threshold_get, Real(gp_axislh), Real(-1)); }), below);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_axis_threshold_set, Real(gp_axislh), Real(0), Real(1), Real(-1)); }),
              below);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_axis_threshold_get, Real(gp_axislh), Real(4)); }), above);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_axis_threshold_set, Real(gp_axislh), Real(0), Real(1), Real(4)); }),
              above);
    // Has to run before the successful sets below, which put an entry into player 0's table. Empty
    // tables here show that the index is refused before anything is stored.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(
            Call(f_variable_struct_names_count, nullptr, nullptr, Get(Player(p), n___axis_thresholds_dict)).ToInt32(),
            0)
            << "no player touched";
    Run(twl_Script_input_axis_threshold_set, Real(gp_axislh), Real(0.1), Real(0.2));
    EXPECT_EQ(Pair(Do(Player(0), n___axis_threshold_get, Real(gp_axislh))), "0.10 0.20") << "left out: player 0";
    // An explicit undefined is treated like a missing argument. The new pair 0.40 0.60 replaces
    // 0.10 0.20 so that a call that did nothing would be noticed.
    Run(twl_Script_input_axis_threshold_set, Real(gp_axislh), Real(0.4), Real(0.6), Undefined());
    EXPECT_EQ(Pair(Do(Player(0), n___axis_threshold_get, Real(gp_axislh))), "0.40 0.60") << "undefined: player 0";
}

} // namespace
