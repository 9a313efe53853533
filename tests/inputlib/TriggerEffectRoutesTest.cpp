// Trigger effects between the players and their gamepads: a player's remembered effects re-sent
// (each player for all, left first, nothing while paused, nothing remembered), both triggers of a
// gamepad turned off (each slot for all, nothing for a negative, empty or too large slot), and the
// four public makers handing a new effect to a player to apply and remember.

#include "PlayerTestSupport.h"

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Joins player 0 to gamepad slot 0 and reads what is sent to the triggers from the gamepad log,
// whose lines give the slot, trigger, effect and strength in that order.
class TriggerEffectRoutes : public PlayerTest {
protected:
    // The base set-up comes first, as the players and globals changed here are its work.
    void SetUp() override
    {
        PlayerTest::SetUp();
        ConnectPads(3);
        // Twelve slots, all undefined, so that slot 3 can stand for an empty one and 12 is the
        // first index past the end.
        SetGlobal(n___input_gamepads, Call(f_array_create, nullptr, nullptr, Real(12), Undefined()));
        m_gamepad = PutGamepad(0);
        m_player = Player(0);
        Do(m_player, n___source_add, GamepadSource(0));
        Set(m_player, n___connected, Bool(true));
        // Reading the log also empties it, so a test's first comparison sees only what the test
        // itself sent.
        TakeGamepadLog();
    }

    // Kept so that a test can change how this gamepad answers an effect handed to it.
    Value m_gamepad;
    Value m_player;
};

// Sends effects already remembered and checks that this reads the player without writing to it.
TEST_F(TriggerEffectRoutes, APlayersRememberedEffectsAreSentAgainAsTheyStand)
{
    const Value feedback = TestEffect("feedback");
    struct Case {
        const char* name;
        Value index;
        Value left;
        Value right;
        bool paused;
        double strength;
        Lines sent;
    };
    const Case cases[] = {
        {"both, left first",
         Real(0),
         feedback,
         TestEffect("weapon"),
         false,
         1,
         {"trigger 0 32775 feedback 1", "trigger 0 32776 weapon 1"}},
        {"only the right one set",
         Real(0),
         Undefined(),
         TestEffect("vibration"),
         false,
         1,
         {"trigger 0 32776 vibration 1"}},
        {"at the current strength", Real(0), feedback, Undefined(), false, 0.5, {"trigger 0 32775 feedback 0.50"}},
        {"paused: nothing", Real(0), feedback, feedback, true, 1, {}},
        {"every player (only player 0 has a gamepad)",
         Real(kAll),
         feedback,
         Undefined(),
         false,
         1,
         {"trigger 0 32775 feedback 1"}},
        {"all within the epsilon", Real(-3.000001), feedback, Undefined(), false, 1, {"trigger 0 32775 feedback 1"}},
    };
    // Every field a case depends on is set anew here, so the rows do not rely on their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(m_player, n___trigger_effect_left, c.left);
        Set(m_player, n___trigger_effect_right, c.right);
        Set(m_player, n___trigger_effect_paused, Bool(c.paused));
        Set(m_player, n___trigger_effect_strength, Real(c.strength));
        // A 7 is a value the library would not store here; finding it unchanged afterwards proves
        // that sending again does not touch the field.
        Set(m_player, n___trigger_intercepted_left, Real(7));
        EXPECT_TRUE(Run(twl_Script___input_player_apply_trigger_effects, c.index).IsUndefined());
        EXPECT_EQ(TakeGamepadLog(), c.sent);
        EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == c.left) << "nothing remembered";
        EXPECT_TRUE(Get(m_player, n___trigger_effect_right) == c.right);
        EXPECT_TRUE(Get(m_player, n___trigger_intercepted_left) == Real(7));
    }
    // Unpaused and with an effect to send, so that the empty logs below come from the refused
    // index and not from having nothing to do.
    Set(m_player, n___trigger_effect_paused, Bool(false));
    Set(m_player, n___trigger_effect_left, feedback);
    const std::pair<double, std::string> refused[] = {
        {-1, "Invalid player index provided (-1)"},
        {4, "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
    };
    for (const auto& [index, message] : refused) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_player_apply_trigger_effects, Real(index)); }),
                  InputError(message));
        EXPECT_EQ(TakeGamepadLog(), Lines{});
    }
}

// Stopping works on gamepad slots and not on players, so the players' remembered effects survive
// it and can be sent again.
TEST_F(TriggerEffectRoutes, StoppingSendsTwoFreshOffEffectsAndLeavesThePlayers)
{
    // This gamepad belongs to no player, and stopping must reach it all the same.
    PutGamepad(2);
    Set(m_player, n___trigger_effect_left, TestEffect("feedback"));
    TakeGamepadLog();
    struct Case {
        const char* name;
        double index;
        Lines sent;
    };
    // The strength reads undefined because no player's strength is passed along. Slots are visited
    // in rising order, left trigger first, and an index with no gamepad behind it sends nothing
    // and raises no error, unlike a bad player index.
    const Case cases[] = {
        {"a slot", 2, {"trigger 2 32775 off undefined", "trigger 2 32776 off undefined"}},
        {"every slot, the empty ones too",
         kAll,
         {"trigger 0 32775 off undefined", "trigger 0 32776 off undefined", "trigger 2 32775 off undefined",
          "trigger 2 32776 off undefined"}},
        {"a negative slot", -1, {}},
        {"an empty slot", 3, {}},
        {"the slot past the end", 12, {}},
        {"far past it", 40.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_gamepad_stop_trigger_effects, Real(c.index)); }), "(no error)");
        EXPECT_EQ(TakeGamepadLog(), c.sent);
    }
    EXPECT_EQ(Get(Get(m_player, n___trigger_effect_left), n___mode_name).ToText(), "feedback") << "still remembered";
    // Player 0's slot was among those turned off, yet the effect comes back from what the player
    // remembers.
    Run(twl_Script___input_player_apply_trigger_effects, Real(0));
    EXPECT_EQ(TakeGamepadLog(), Lines{"trigger 0 32775 feedback 1"}) << "and restored";
}

// Goes through the public calls, which build an effect, send it to the player's gamepad and store
// it on the player, together with a flag telling whether the gamepad failed to apply it.
TEST_F(TriggerEffectRoutes, TheMakersGiveAPlayersTriggerANewEffect)
{
    // A second player with a gamepad, to show that an index of 2.7 is cut to 2 and that player 0
    // is then left out.
    const Value two = Player(2);
    PutGamepad(2);
    Do(two, n___source_add, GamepadSource(2));
    Set(two, n___connected, Bool(true));
    TakeGamepadLog();
    struct Case {
        const char* name;
        CompiledFunction maker;
        std::vector<Value> args;
        Value player; // the one expected to change, or undefined
        Lines sent;
        const char* left;
        const char* right;
    };
    const Value trigger = Real(gp_shoulderlb), right = Real(gp_shoulderrb);
    // The rows build on each other: the weapon row expects "feedback" on the left because the row
    // before it put it there. Moving or removing a row changes what the next one should find.
    const Case cases[] = {
        {"off, player 0 by default",
         twl_Script_input_trigger_effect_off,
         {trigger},
         m_player,
         {"trigger 0 32775 off 1"},
         "off",
         ""},
        {"feedback, undefined player",
         twl_Script_input_trigger_effect_feedback,
         {trigger, Real(0.5), Real(1), Undefined()},
         m_player,
         {"trigger 0 32775 feedback 1"},
         "feedback",
         ""},
        {"weapon on the right keeps the left",
         twl_Script_input_trigger_effect_weapon,
         {right, Real(0.2), Real(0.6), Real(1), Real(0), Real(3)},
         m_player,
         {"trigger 0 32776 weapon 1"},
         "feedback",
         "weapon"},
        {"vibration for player 2.7",
         twl_Script_input_trigger_effect_vibration,
         {trigger, Real(0.5), Real(1), Real(1), Real(2.7)},
         two,
         {"trigger 2 32775 vibration 1"},
         "vibration",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a number, so the check for undefined below can pass only on what the maker
        // returned.
        Value result = Real(1);
        // Run takes its arguments one by one and a vector cannot be spread into them, hence one
        // call for each length. The default reads six, so a row with a length not listed here
        // needs a case of its own or it reads past the end.
        switch (c.args.size()) {
        case 1:
            result = Run(c.maker, c.args[0]);
            break;
        case 4:
            result = Run(c.maker, c.args[0], c.args[1], c.args[2], c.args[3]);
            break;
        case 5:
            result = Run(c.maker, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]);
            break;
        default:
            result = Run(c.maker, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]);
        }
        EXPECT_TRUE(result.IsUndefined());
        EXPECT_EQ(TakeGamepadLog(), c.sent);
        // Gives an empty string for a trigger without an effect, which the rows write as "".
        const auto kind = [&](const Name& side) {
            const Value effect = Get(c.player, side);
            return effect.IsUndefined() ? std::string() : Get(effect, n___mode_name).ToText();
        };
        EXPECT_EQ(kind(n___trigger_effect_left), c.left);
        EXPECT_EQ(kind(n___trigger_effect_right), c.right);
        EXPECT_TRUE(Get(c.player, n___trigger_intercepted_left) == Bool(true)) << "this platform applies nothing";
    }
    // From here the gamepad says it applied the effect, and the flag, true in every row above,
    // turns false for the right trigger.
    SetByName(m_gamepad, "apply_answer"_s, Bool(true));
    Run(twl_Script_input_trigger_effect_off, right);
    EXPECT_TRUE(Get(m_player, n___trigger_intercepted_right) == Bool(false)) << "applied";
    // Drops the line of the call above, which would otherwise show up in the first refused case.
    TakeGamepadLog();

    const std::pair<double, std::string> refused[] = {
        {-1, "Invalid player index provided (-1)"},
        {4, "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
    };
    // Compared after the loop to show that a refused index neither replaces nor clears the stored
    // effect.
    const Value before = Get(m_player, n___trigger_effect_left);
    for (const auto& [index, message] : refused) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_trigger_effect_off, trigger, Real(index)); }),
                  InputError(message));
        EXPECT_EQ(TakeGamepadLog(), Lines{});
    }
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == before);
    // Player 3 has no gamepad: nothing is applied or remembered.
    Run(twl_Script_input_trigger_effect_feedback, trigger, Real(0.5), Real(1), Real(3));
    // Without a gamepad the maker returns before storing, so an effect set now will not appear
    // when one is connected later.
    EXPECT_EQ(TakeGamepadLog(), Lines{});
    EXPECT_TRUE(Get(Player(3), n___trigger_effect_left).IsUndefined());
}

} // namespace
