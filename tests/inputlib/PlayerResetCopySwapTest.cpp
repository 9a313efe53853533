// Whole players: the reset (a self-made profile gone, defaults back, the trigger-effect strength
// kept, thresholds forgotten), the copy through the settings record and its index checks in order,
// the swap of two slots (0 and 2, 1 and 1, 0 and 4) and its index checks.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// The operations on whole players are checked from two sides: by the pretty export, which shows
// that two players hold the same settings, and by comparing the player structs, which shows which
// one sits in which slot. Copying carries the exported record over and leaves the destination its
// own struct, while swapping moves the structs themselves and renumbers them.
class PlayerResetCopySwap : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
    }
    std::string Export(int player)
    {
        // The two flags ask for text and for the pretty form. One comparison of strings then
        // covers the bindings, thresholds, strengths and gyro values of a player at once.
        return Run(twl_Script_input_player_export, Real(player), Bool(true), Bool(true)).ToText();
    }
};

// Follows the index in the message: "(4" joined with this reads "(4 must be less than 4)".
const std::string kTooLargeTail = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

TEST_F(PlayerResetCopySwap, ResetGoesBackToTheDefaults)
{
    const Value player = Player(0);
    // From here on each setting is moved away from its default, so that one the reset passes over
    // would show in the comparison of exports.
    Do(player, n___profile_create, "mine"_s);
    Do(player, n___profile_set, "mine"_s);
    Do(player, n___binding_set, "gamepad"_s, "select"_s, Real(0),
       Run(twl_Script_input_binding_gamepad_button, Real(32769)));
    Run(twl_Script_input_axis_threshold_set, Real(32785), Real(0.2), Real(0.9), Real(0));
    Set(player, n___trigger_effect_strength, Real(0.5));
    Set(player, n___vibration_strength, Real(0.25));
    Set(player, n___gyro_axis_x, Real(2));
    Set(player, n___gyro_sensitivity_y, Real(7));
    // Player 1 is reset too and serves as the pattern, so the test needs no list of default
    // values.
    Run(twl_Script_input_player_reset, Real(1));
    const std::string fresh = Export(1);
    Run(twl_Script_input_player_reset);
    EXPECT_FALSE(ExistsByName(Get(player, n___profiles_dict), "mine"_s)) << "the self-made profile is gone";
    EXPECT_TRUE(Get(player, n___profile_name).IsUndefined()) << "the automatic choice without sources";
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Get(player, n___axis_thresholds_dict)).ToInt32(),
              0);
    EXPECT_TRUE(Get(player, n___trigger_effect_strength) == Real(0.5)) << "kept";
    // The strength kept by the reset is part of the export. It has to be set to 1, the value in
    // player 1's export, or the two texts would differ by it alone.
    Set(player, n___trigger_effect_strength, Real(1));
    EXPECT_EQ(Export(0), fresh) << "defaults: bindings, thresholds, vibration strength, gyro";
}

TEST_F(PlayerResetCopySwap, CopyChecksItsIndicesInOrderAndCarriesTheRecord)
{
    struct Case {
        double source;
        double destination;
        std::string error;
    };
    // With -1 and 9 both indices are bad, and the message names the source, so the source is
    // checked in full before the destination. The row with 4 and -1 shows the same for a source
    // that is too large.
    const Case cases[] = {
        {-1, 2, "Invalid source player index provided (-1)"},
        {-1, 9, "Invalid source player index provided (-1)"},
        {4, -1, "Source player index too large (4" + kTooLargeTail},
        {0, -2, "Invalid destination player index provided (-2)"},
        {0, 4, "Destination player index too large (4" + kTooLargeTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_copy, Real(c.source), Real(c.destination)); }),
                  InputError(c.error));
    }
    Run(twl_Script_input_axis_threshold_set, Real(32785), Real(0.2), Real(0.9), Real(0));
    Set(Player(0), n___vibration_strength, Real(0.25));
    Do(Player(0), n___profile_create, "mine"_s);
    // Copying a player onto itself must be accepted. The text taken next is the one slot 2 has to
    // match.
    Run(twl_Script_input_player_copy, Real(0), Real(0));
    const std::string source = Export(0);
    Run(twl_Script_input_player_copy, Real(0), Real(2));
    EXPECT_EQ(Export(2), source);
    // The index is not carried over with the settings, so the copy still knows its own slot.
    EXPECT_TRUE(Get(Player(2), n___index) == Real(2));
}

TEST_F(PlayerResetCopySwap, SwapMovesWholePlayers)
{
    // Both structs are held from before the swap, which makes it possible to tell moved players
    // from copied values.
    const Value zero = Player(0);
    const Value two = Player(2);
    Do(zero, n___source_add, KeyboardSource());
    Run(twl_Script_input_player_swap, Real(0), Real(2));
    EXPECT_TRUE(Player(2) == zero);
    EXPECT_TRUE(Player(0) == two);
    // A player's stored index has to follow its new slot, since its messages and lookups go by it.
    EXPECT_TRUE(Get(zero, n___index) == Real(2));
    EXPECT_TRUE(Get(two, n___index) == Real(0));
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(Player(2), n___source_array)).ToInt32(), 1)
        << "the sources travel";

    const Value one = Player(1);
    // With equal indices the same struct is written to the slot it came from and must keep index
    // 1.
    Run(twl_Script_input_player_swap, Real(1), Real(1));
    EXPECT_TRUE(Player(1) == one);
    EXPECT_TRUE(Get(one, n___index) == Real(1));

    struct Case {
        double a;
        double b;
        std::string error;
    };
    // The row with -1 and 9 has two bad indices and names A, so A is checked first.
    const Case cases[] = {
        {0, 4, "Player index B too large (4" + kTooLargeTail},
        {0, -1, "Invalid player index B provided (-1)"},
        {-1, 9, "Invalid player index A provided (-1)"},
        {4, 0, "Player index A too large (4" + kTooLargeTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_swap, Real(c.a), Real(c.b)); }), InputError(c.error));
        // Slot 0 has held this struct since the first swap. Each refused row includes a slot that
        // is valid or none at all, and in no case may half a swap be left behind.
        EXPECT_TRUE(Player(0) == two) << "slot 0 untouched";
        EXPECT_TRUE(Get(two, n___index) == Real(0));
    }
}

} // namespace
