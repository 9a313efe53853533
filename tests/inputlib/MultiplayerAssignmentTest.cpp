// The join mode's step and its parameters: the parameters' checks in order (2 and 2 accepted, 3
// and 2 refused, 5 refused, counts that are no numbers refused), the kept parameter record, the
// finished test, drop-down (player 3 to slot 0 in one frame with three traces, 2 over 0, off),
// the surplus slots released, an undefined abort callback meaning none, refused callbacks and leave
// verbs, and a keyboard that joins, leaves and aborts.

#include "PlayerTestSupport.h"

#include <algorithm>
#include <cmath>

#include "InputTestSupport.h"
#include "input/InputUpdate.h"
#include "runner/shell/GameWindow.h"

using namespace twl;
using namespace inputlib;

namespace {

// Names the global that counts the abort calls. The callback is a script and has no access to the
// fixture, so the count has to live among the globals.
TWL_NAME(inputlib_test_aborts);

} // namespace

// The abort callback of the tests: counts its calls.
TWL_SCRIPT(inputlib_test_abort_callback)
{
    // Adds to what is already there, so the global must exist; SetUp writes the 0 it starts from.
    SetGlobal(n_inputlib_test_aborts, GetGlobal(n_inputlib_test_aborts) + Real(1));
    return Undefined();
}

namespace {

class MultiplayerAssignment : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        SetGlobal(n_inputlib_test_aborts, Real(0));
    }
    // Sets the connected flag of the players directly, without giving them sources. All four are
    // cleared first, so the result depends on the list alone and not on an earlier call. Players
    // are taken by slot, so after a move this reaches whoever is in the slot now.
    static void Connect(std::initializer_list<int> players)
    {
        for (int p = 0; p < 4; ++p) Set(Player(p), n___connected, Bool(false));
        for (int p : players) Set(Player(p), n___connected, Bool(true));
    }
    // Runs one step of the join mode and takes the lines written since the last reading, so two
    // calls in a row do not see each other's traces.
    Lines Tick()
    {
        Run(twl_Script___input_multiplayer_assignment_tick);
        return InputLines(NewLines());
    }
    // Gives minimum, maximum, drop-down and abort as one text. The first three come from the
    // record, but the abort setting is a global of its own and would be missed by reading the
    // record alone.
    std::string Params()
    {
        const Value params = Run(twl_Script_input_multiplayer_params_get);
        return Get(params, n_min_players).ToText() + " " + Get(params, n_max_players).ToText() + " " +
               Get(params, n_drop_down).ToText() + " " + GetGlobal(n___input_multiplayer_allow_abort).ToText();
    }
};

TEST_F(MultiplayerAssignment, ParametersAreCheckedInOrderAndNothingChangesOnARefusal)
{
    EXPECT_EQ(Params(), "1 4 1 1") << "the start-up's";
    // Held until the end of the test to show that later settings change this same struct and do
    // not replace it.
    const Value kept = Run(twl_Script_input_multiplayer_params_get);
    struct Case {
        Value minimum;
        Value maximum;
        std::string error;
    };
    const std::string tail = ")\nIncrease INPUT_MAX_PLAYERS to support more players";
    // The pairs with more than one possible complaint fix the order of the checks: 0 and 0 is
    // reported for the maximum, so the minimum is looked at later. The string "4" is refused and
    // not converted, and NaN is refused although its type is a number.
    const Case cases[] = {
        {Real(3), Real(2), "Minimum player count larger than maximum (3 must be less than 2)"},
        {Real(1), Real(5), "Maximum player count too large (5 must not be greater than 4" + tail},
        {Real(0), Real(0), "Invalid maximum player count provided (0)"},
        {Real(0), Real(2), "Invalid minimum player count provided (0)"},
        {Undefined(), Real(2), "Player counts must be numbers (was undefined, 2)"},
        {Real(1), "4"_s, "Player counts must be numbers (was 1, 4)"},
        {Real(1), Real(std::nan("")), "Player counts must be numbers (was 1, NaN)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_multiplayer_params_set, c.minimum, c.maximum); }),
                  InputError(c.error));
        // Checked after every refusal: the values must all be tested before the first one is
        // written, or a refused call would leave half of its settings behind.
        EXPECT_EQ(Params(), "1 4 1 1");
    }
    Run(twl_Script_input_multiplayer_params_set, Real(2), Real(2), Bool(false), Bool(false));
    EXPECT_EQ(Params(), "2 2 0 0");
    Run(twl_Script_input_multiplayer_params_set, Real(1), Real(3));
    EXPECT_EQ(Params(), "1 3 1 1") << "drop-down and abort default to true";
    EXPECT_TRUE(Run(twl_Script_input_multiplayer_params_get) == kept) << "one kept struct";
    EXPECT_EQ(Get(kept, n_max_players).ToText(), "3");
}

TEST_F(MultiplayerAssignment, FinishedBetweenTheMinimumAndTheMaximum)
{
    struct Case {
        double minimum;
        double maximum;
        std::initializer_list<int> connected;
        bool finished;
    };
    // Both bounds are inclusive and only the number of connected players counts, not their slots:
    // with 2 and 3, the players 0 and 3 are enough despite the gap, while four players are too
    // many.
    const Case cases[] = {
        {1, 4, {}, false}, {1, 4, {2}, true}, {2, 3, {0, 1, 2, 3}, false}, {2, 3, {0, 3}, true}, {2, 2, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + " " + std::to_string(c.maximum));
        Run(twl_Script_input_multiplayer_params_set, Real(c.minimum), Real(c.maximum));
        Connect(c.connected);
        EXPECT_TRUE(Run(twl_Script_input_multiplayer_is_finished) == Bool(c.finished));
    }
}

TEST_F(MultiplayerAssignment, DropDownReleaseAndCallbacks)
{
    // Keeps the player itself and not the slot number, so that the test can tell that the same
    // struct has moved.
    const Value three = Player(3);
    Connect({3});
    // A player drops one slot at a time, which is why a single step writes three traces, from 3 to
    // 2, to 1 and to 0.
    EXPECT_EQ(Tick(), (Lines{InputTrace("Assignment: Moving player 3 (connected) to 2 (disconnected)"),
                             InputTrace("Assignment: Moving player 2 (connected) to 1 (disconnected)"),
                             InputTrace("Assignment: Moving player 1 (connected) to 0 (disconnected)")}))
        << "one frame, an undefined abort callback is none";
    EXPECT_TRUE(Player(0) == three);
    // The move must also rewrite the player's own index; otherwise it would still name the slot
    // that it left.
    EXPECT_TRUE(Get(three, n___index) == Real(0));

    const Value two = Player(2);
    // Only the gap is closed: slot 0 is taken, so player 2 stops at 1.
    Connect({0, 2});
    EXPECT_EQ(Tick(), Lines{InputTrace("Assignment: Moving player 2 (connected) to 1 (disconnected)")});
    EXPECT_TRUE(Player(1) == two);

    // With a maximum of 2 the valid slots are 0 and 1. Slot 3 gets a source below, so that there
    // is something to release past the maximum; the empty list of lines shows that this happens
    // without a trace.
    Run(twl_Script_input_multiplayer_params_set, Real(1), Real(2), Bool(false));
    Connect({0, 2});
    Do(Player(3), n___source_add, KeyboardSource());
    EXPECT_EQ(Tick(), Lines{});
    EXPECT_TRUE(Player(1) != Player(2) && Get(Player(2), n___connected)) << "drop-down off: slot 2 stays";
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(Player(3), n___source_array)).ToInt32(), 0)
        << "past the maximum, the sources go";

    // Works on a copy of the settings, which takes effect only through UseConfig.
    InputConfigTable table = InputConfig_Table();
    table.INPUT_MULTIPLAYER_ABORT_CALLBACK = InputConstant::Number(99999);
    UseConfig(table);
    EXPECT_EQ(ErrorOf([&] { Tick(); }),
              InputError("INPUT_MULTIPLAYER_ABORT_CALLBACK has not been defined to a function or script"));
    // The callback is taken out again first, so that the error of the next step can only come from
    // the leave verb.
    table.INPUT_MULTIPLAYER_ABORT_CALLBACK = InputConstant::None();
    table.INPUT_MULTIPLAYER_LEAVE_VERB = InputConstant::Text("leave");
    UseConfig(table);
    EXPECT_EQ(ErrorOf([&] { Tick(); }), InputError("INPUT_MULTIPLAYER_LEAVE_VERB \"leave\" doesn't exist"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_source_assignment_tick); }),
              InputError("input_source_assignment_tick() has been removed\nPlease use "
                         "input_source_mode_set(INPUT_SOURCE_MODE.JOIN) instead\nYou can call "
                         "input_multiplayer_set() to define multiplayer behaviour"));
}

// The keyboard joins by Escape, the leave verb's key: with the minimum 2 the first joiner aborts
// (the mode goes back, the callback runs); with the minimum 1 it joins, and leaves by a later press.
TEST_F(MultiplayerAssignment, TheKeyboardJoinsLeavesAndAborts)
{
    UseOffscreenWindow();
    IO_UpdateFrame();
    for (int p = 0; p < 4; ++p) Run(twl_Script_input_player_reset, Real(p));
    // The callback is handed over as a function that makes the method, and no longer as a plain
    // constant as in the test above.
    InputConfigTable table = InputConfig_Table();
    table.INPUT_MULTIPLAYER_ABORT_CALLBACK = InputConstant::Made(
        [](PTObjectBase*, PTObjectBase*) { return Method(twl_Script_inputlib_test_abort_callback); });
    UseConfig(table);
    // One full key stroke: down and up are sent in separate frames with a tick after each, so the
    // next stroke counts as a new press. The lines of both ticks are returned in order.
    const auto press = [&] {
        Send(KeyDown(27));
        IO_UpdateFrame();
        Run(twl_Script___input_system_tick);
        const Lines lines = InputLines(NewLines());
        Send(KeyUp(27));
        IO_UpdateFrame();
        Run(twl_Script___input_system_tick);
        Lines all = lines;
        for (const std::string& line : InputLines(NewLines())) all.push_back(line);
        return all;
    };
    Run(twl_Script_input_source_mode_set, Int64(kSourceModeJoin));
    Run(twl_Script_input_multiplayer_params_set, Real(2), Real(4));
    // Drops the traces of the mode change, so the lines returned belong to the key stroke.
    NewLines();
    const Lines aborted = press();
    // Looks for the line anywhere in the result, because the stroke may write other traces as
    // well.
    EXPECT_NE(std::find(aborted.begin(), aborted.end(), InputTrace("Assignment: Player 0 aborted source assignment")),
              aborted.end());
    EXPECT_NE(std::find(aborted.begin(), aborted.end(), InputTrace("Assignment: Restoring source mode 2")),
              aborted.end());
    // The mode in force before the join mode is back, and the previous mode is the same, so no
    // trace of the join mode remains in either.
    EXPECT_TRUE(GetGlobal(n___input_source_mode) == Real(kSourceModeHotswap));
    EXPECT_TRUE(GetGlobal(n___input_previous_source_mode) == Real(kSourceModeHotswap));
    EXPECT_EQ(GetGlobal(n_inputlib_test_aborts).ToReal(), 1);

    // Takes the sources from player 0, so that the second half begins with a slot that the
    // keyboard has to join anew.
    Run(twl_Script_input_source_clear, Real(0));
    Run(twl_Script_input_source_mode_set, Int64(kSourceModeJoin));
    Run(twl_Script_input_multiplayer_params_set, Real(1), Real(4));
    NewLines();
    const Lines joined = press();
    EXPECT_NE(std::find(joined.begin(), joined.end(), InputTrace("Assignment: Player 0 joined")), joined.end());
    // One connected player reaches the minimum of 1, which is why this join stands where the first
    // one was aborted.
    EXPECT_TRUE(Run(twl_Script_input_multiplayer_is_finished) == Bool(true));
    EXPECT_FALSE(bool(Run(twl_Script_input_check_pressed, "cancel"_s, Real(0)))) << "the join press is consumed";
    // The same key now acts as the leave verb, since the player has joined and the press is a new
    // one.
    const Lines left = press();
    EXPECT_NE(std::find(left.begin(), left.end(), InputTrace("Assignment: Player 0 left")), left.end());
    // Still the one call from the first half: leaving with the minimum at 1 is no abort.
    EXPECT_EQ(GetGlobal(n_inputlib_test_aborts).ToReal(), 1);
}

} // namespace
