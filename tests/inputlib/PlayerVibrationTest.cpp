// A player's vibration, trigger effects and colour: events queued (refused while paused, and while
// the player has no gamepad), mixed and scaled once a tick, finished ones removed, frozen while
// paused, untouched in source modes 3 and 4 and without a gamepad; trigger effects applied,
// remembered, paused and resumed; the colour handed to every gamepad source; the helpers that
// stop and re-apply trigger effects and reset a gamepad's colour.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(__time);
TWL_NAME(__duration);
TWL_NAME(__left);
TWL_NAME(__right);

} // namespace

// A test vibration event's tick: its own time advances by the step, its outputs are its
// strengths, and it runs while its time is below its duration.
TWL_SCRIPT(inputlib_test_event_tick)
{
    // The time moves before it is compared, so with steps of 1 an event of duration 2 returns true
    // at time 1 and false at time 2: it ends on its second tick. Its outputs are written on that
    // last tick too.
    Set(self, n___time, Get(self, n___time) + frame.Arg(0));
    Set(self, n___output_left, Get(self, n___left));
    Set(self, n___output_right, Get(self, n___right));
    return Bool(Get(self, n___time) < Get(self, n___duration));
}

namespace {

class PlayerVibration : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ConnectPads(1);
        // Put in after the pad is connected, so the logging struct is the one that ends up in slot
        // 0.
        m_gamepad = PutGamepad(0);
        m_player = Player(0);
        Do(m_player, n___source_add, GamepadSource(0));
        // Set by hand because these tests call the vibration tick directly and no player tick
        // works the connection out; without it the vibration tick would leave the queue alone.
        Set(m_player, n___connected, Bool(true));
        SetGlobal(n___input_frame, Real(100));
        // Last, so that outputs sent while the source was added don't show up in a test's first
        // reading.
        TakeGamepadLog();
    }
    // Durations count ticks here, as one vibration tick advances the time by 1. The outputs start
    // at 0 and get the strengths on the event's first tick.
    static Value Event(double left, double right, double duration, bool force = false)
    {
        return Struct({{n___force, Bool(force)},
                       {n___output_left, Real(0)},
                       {n___output_right, Real(0)},
                       {n___time, Real(0)},
                       {n___duration, Real(duration)},
                       {n___left, Real(left)},
                       {n___right, Real(right)},
                       {n___tick, Method(twl_Script_inputlib_test_event_tick)}});
    }
    Value Add(const Value& event) { return Do(m_player, n___vibration_add_event, event); }
    int32_t Queued() const
    {
        return Call(f_array_length, nullptr, nullptr, Get(m_player, n___vibration_event_array)).ToInt32();
    }
    // One vibration tick; what reached the gamepad.
    Lines Tick()
    {
        // Moves the frame counter first, so that each vibration tick falls in a frame of its own.
        SetGlobal(n___input_frame, GetGlobal(n___input_frame) + Real(1));
        Do(m_player, n___tick_vibration);
        return TakeGamepadLog();
    }

    Value m_gamepad;
    Value m_player;
};

TEST_F(PlayerVibration, TwoOverlappingEventsAreSummedAndScaled)
{
    Set(m_player, n___vibration_strength, Real(0.5));
    // The two run for 2 and 3 ticks. While both play, left is 0.5 * (0.6 + 0.6) = 0.60 and right
    // is 0.5 * 0.2 = 0.10.
    Add(Event(0.6, 0, 2));
    Add(Event(0.6, 0.2, 3));
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.60 0.10"}) << "0.5 times 1.2";
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.60 0.10"}) << "the first ends, yet counts this tick";
    EXPECT_EQ(Queued(), 1);
    // The second event alone: 0.5 * 0.6 = 0.30. This is its third and last tick, so the queue is
    // empty afterwards.
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.30 0.10"});
    EXPECT_EQ(Queued(), 0);
    // The zeros matter: without them the gamepad would keep the last strengths it was given after
    // the last event has ended.
    EXPECT_EQ(Tick(), Lines{"vibration 0 0 0"}) << "an empty queue sends 0 and 0";
    EXPECT_TRUE(Get(m_gamepad, n___vibration_left) == Real(0)) << "the gamepad keeps what it was sent";
    EXPECT_TRUE(Get(m_gamepad, n___vibration_received_this_frame) == Bool(true));
}

TEST_F(PlayerVibration, WhenTheFirstOfThreeFinishesTheOthersStillTick)
{
    // Ends on the first tick, since its time of 1 is not below 1, and so leaves the queue while
    // the pass over it is still to reach the others.
    const Value a = Event(0.1, 0, 1);
    const Value b = Event(0.2, 0, 5);
    const Value c = Event(0.3, 0, 5);
    Add(a);
    Add(b);
    Add(c);
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.60 0"});
    EXPECT_EQ(Queued(), 2);
    // A pass that lost its place on the removal would leave b at 0 or take c to 2. The summed 0.60
    // above shows as well that all three counted on that tick.
    EXPECT_TRUE(Get(b, n___time) == Real(1));
    EXPECT_TRUE(Get(c, n___time) == Real(1)) << "each event visited once";
}

TEST_F(PlayerVibration, PausingFreezesTheQueueAndRefusesAllButForcedEvents)
{
    const Value held = Event(0.4, 0, 5);
    Add(held);
    Set(m_player, n___vibration_paused, Bool(true));
    // Refused outright, not queued for later: the 0.9 is missing from the mix after the pause
    // ends.
    Add(Event(0.9, 0, 5));
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! New vibration event ignored, player 0 vibration is paused")});
    const Value forced = Event(0.2, 0, 5, true);
    Add(forced);
    EXPECT_EQ(Queued(), 2);
    // Only the forced 0.2 is heard while paused; the held 0.4 neither sounds nor ages.
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.20 0"}) << "the forced event plays";
    EXPECT_TRUE(Get(held, n___time) == Real(0)) << "the one queued before the pause is held";
    Set(m_player, n___vibration_paused, Bool(false));
    // Both play now: 0.4 + 0.2 = 0.60. The held event's time is 1 after two ticks, so the paused
    // one did not shorten it.
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.60 0"}) << "and goes on after";
    EXPECT_TRUE(Get(held, n___time) == Real(1));
}

TEST_F(PlayerVibration, WithoutAGamepadAnEventIsDroppedAndTheQueueWaits)
{
    const Value queued = Event(0.5, 0.5, 5);
    Add(queued);
    Do(m_player, n___source_remove, GamepadSource(0));
    // Drops what removing the source may have sent, so the empty log below belongs to the tick.
    TakeGamepadLog();
    // Not the same as an empty queue, which sends zeros: with no gamepad there is nowhere to send,
    // and the tick leaves the events as they are.
    EXPECT_EQ(Tick(), Lines{}) << "nothing sent";
    EXPECT_TRUE(Get(queued, n___time) == Real(0)) << "the queued event waits, unadvanced";
    Add(Event(0.1, 0.1, 5));
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! New vibration event ignored, player 0 has no gamepad")});
    EXPECT_EQ(Queued(), 1);

    // This player has a source, but a keyboard, so it takes a gamepad source and not just some
    // source for an event to be accepted.
    const Value keyboardPlayer = Player(1);
    Do(keyboardPlayer, n___source_add, KeyboardSource());
    Do(keyboardPlayer, n___vibration_add_event, Event(0.1, 0.1, 5));
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! New vibration event ignored, player 1 has no gamepad")});
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(keyboardPlayer, n___vibration_event_array)).ToInt32(), 0);

    Do(m_player, n___source_add, GamepadSource(0));
    TakeGamepadLog();
    // 0.50 on both sides, not 0.60, shows that the event added while the pad was away was never
    // queued.
    EXPECT_EQ(Tick(), Lines{"vibration 0 0.50 0.50"}) << "the pad back: only the one that waited";
}

TEST_F(PlayerVibration, SourceModesThreeAndFourAndADisconnectedPlayerLeaveTheQueue)
{
    const Value event = Event(0.5, 0, 5);
    Add(event);
    for (double mode : {3.0, 4.0}) {
        SCOPED_TRACE(mode);
        SetGlobal(n___input_source_mode, Real(mode));
        EXPECT_EQ(Tick(), Lines{});
    }
    // Moves the mode off 3 and 4, so that the cleared connected flag is what stops the next tick.
    // The pad is still a source of the player.
    SetGlobal(n___input_source_mode, Int64(2));
    Set(m_player, n___connected, Bool(false));
    EXPECT_EQ(Tick(), Lines{});
    // Three ticks have passed, one in each mode and one while disconnected, and none of them
    // advanced the event.
    EXPECT_TRUE(Get(event, n___time) == Real(0));
    EXPECT_EQ(Queued(), 1);
}

TEST_F(PlayerVibration, AnEffectIsAppliedAndRememberedPerTrigger)
{
    const Value feedback = TestEffect("feedback");
    // The last argument says whether to remember the effect. With false it is still sent to the
    // gamepad, but the player keeps neither the effect nor the outcome.
    Do(m_player, n___trigger_effect_set, Real(gp_shoulderlb), feedback, Bool(false));
    EXPECT_EQ(TakeGamepadLog(), Lines{"trigger 0 32775 feedback 1"});
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left).IsUndefined()) << "not remembered";
    EXPECT_TRUE(Get(m_player, n___trigger_intercepted_left) == Bool(false));

    Do(m_player, n___trigger_effect_set, Real(gp_shoulderlb), feedback, Bool(true));
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == feedback);
    // The intercepted flag is the opposite of the gamepad's answer: the library's own method
    // reports nothing applied here, so the flag is true. The planted answer of true below makes it
    // false for the right trigger.
    EXPECT_TRUE(Get(m_player, n___trigger_intercepted_left) == Bool(true)) << "this platform applies nothing";
    SetByName(m_gamepad, "apply_answer"_s, Bool(true));
    const Value weapon = TestEffect("weapon");
    Do(m_player, n___trigger_effect_set, Real(gp_shoulderrb), weapon, Bool(true));
    EXPECT_TRUE(Get(m_player, n___trigger_effect_right) == weapon);
    EXPECT_TRUE(Get(m_player, n___trigger_intercepted_right) == Bool(false)) << "applied";
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == feedback);
    TakeGamepadLog();

    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___trigger_effect_set, Real(5), weapon, Bool(true)); }),
              InputError("Value 5 not a gamepad trigger"));
    EXPECT_TRUE(Get(m_player, n___trigger_effect_right) == weapon) << "nothing remembered";
    // Clears whatever the earlier calls have logged, so the next reading covers just the call with
    // no effect.
    TakeGamepadLog();

    // Asked to remember, but undefined is no effect: the call sends nothing and leaves the
    // feedback effect in place, so this is no way to clear a trigger.
    Do(m_player, n___trigger_effect_set, Real(gp_shoulderlb), Undefined(), Bool(true));
    EXPECT_EQ(TakeGamepadLog(), Lines{}) << "an effect that is no struct is not sent";
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == feedback);
}

TEST_F(PlayerVibration, PausedEffectsAreRefusedStoppedAndResumed)
{
    const Value feedback = TestEffect("feedback");
    const Value weapon = TestEffect("weapon");
    Do(m_player, n___trigger_effect_set, Real(gp_shoulderlb), feedback, Bool(true));
    Do(m_player, n___trigger_effect_set, Real(gp_shoulderrb), weapon, Bool(true));
    TakeGamepadLog();
    Do(m_player, n___trigger_effect_pause, Bool(true));
    // Pausing sends an off effect to each trigger, left then right, without a strength, hence
    // "undefined". The extra parentheses keep the comma between the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(TakeGamepadLog(), (Lines{"trigger 0 32775 off undefined", "trigger 0 32776 off undefined"}));
    Do(m_player, n___trigger_effect_set, Real(gp_shoulderlb), TestEffect("vibration"), Bool(true));
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! New trigger effect ignored, player 0 trigger effect is paused")});
    EXPECT_EQ(TakeGamepadLog(), Lines{});
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == feedback) << "the remembered effects stay";
    Run(twl_Script___input_player_apply_trigger_effects, Real(0));
    EXPECT_EQ(TakeGamepadLog(), Lines{}) << "a paused player gets nothing re-sent";

    // Changed while paused, when nothing is sent. The resume reads it at that moment, so both
    // effects come back at 0.25 instead of the 1 they were first sent with.
    Set(m_player, n___trigger_effect_strength, Real(0.25));
    Do(m_player, n___trigger_effect_pause, Bool(false));
    EXPECT_EQ(TakeGamepadLog(), (Lines{"trigger 0 32775 feedback 0.25", "trigger 0 32776 weapon 0.25"}))
        << "resumed: re-applied with the current strength";
    EXPECT_TRUE(Get(m_player, n___trigger_intercepted_left) == Bool(true)) << "re-applying remembers nothing";
}

TEST_F(PlayerVibration, WithoutAGamepadNoEffectIsSentOrRemembered)
{
    const Value player = Player(2);
    Do(player, n___source_add, KeyboardSource());
    Do(player, n___trigger_effect_set, Real(gp_shoulderlb), TestEffect("feedback"), Bool(true));
    // The pause is recorded although there is no gamepad to send it to, while the effect before it
    // was dropped in spite of the request to remember it.
    Do(player, n___trigger_effect_pause, Bool(true));
    EXPECT_TRUE(Get(player, n___trigger_effect_left).IsUndefined());
    EXPECT_TRUE(Get(player, n___trigger_effect_paused) == Bool(true));
    EXPECT_EQ(TakeGamepadLog(), Lines{});
}

TEST_F(PlayerVibration, TheColourGoesToEveryGamepadSource)
{
    // The slot has a struct but no pad attached to the fake hardware; for the colour, a gamepad
    // source with a struct in its slot is enough.
    PutGamepad(4);
    Do(m_player, n___source_add, KeyboardSource());
    Do(m_player, n___source_add, GamepadSource(4));
    Do(m_player, n___source_add, GamepadSource(6)); // an empty slot
    TakeGamepadLog();
    Do(m_player, n___color_set, Real(0xFF00FF));
    // 0xFF00FF is 16711935 in decimal. The keyboard and the empty slot 6 between and after the two
    // gamepads are passed over without an error.
    EXPECT_EQ(TakeGamepadLog(), (Lines{"color 0 16711935", "color 4 16711935"}));
    EXPECT_TRUE(Get(m_player, n___color) == Real(0xFF00FF));
    // Undefined is handed on like a colour and overwrites the stored one, so the player is left
    // with no colour of its own.
    Do(m_player, n___color_set, Undefined());
    EXPECT_EQ(TakeGamepadLog(), (Lines{"color 0 undefined", "color 4 undefined"}));
    EXPECT_TRUE(Get(m_player, n___color).IsUndefined());
    const Value bare = Player(3);
    Do(bare, n___color_set, Real(12));
    EXPECT_TRUE(Get(bare, n___color) == Real(12)) << "kept for a gamepad added later";
}

TEST_F(PlayerVibration, TheHelpersStopAndReapplyTriggerEffectsAndResetColours)
{
    // Empties all twelve slots, the fixture's slot 0 included, so that the call for all gamepads
    // finds slot 2 alone.
    SetGlobal(n___input_gamepads, Call(f_array_create, nullptr, nullptr, Real(12), Undefined()));
    PutGamepad(2);
    Run(twl_Script___input_gamepad_stop_trigger_effects, Real(kAll));
    EXPECT_EQ(TakeGamepadLog(), (Lines{"trigger 2 32775 off undefined", "trigger 2 32776 off undefined"}));
    Run(twl_Script___input_gamepad_stop_trigger_effects, Real(-1));
    Run(twl_Script___input_gamepad_stop_trigger_effects, Real(3));
    Run(twl_Script___input_gamepad_reset_color, Real(-1));
    Run(twl_Script___input_gamepad_reset_color, Real(5));
    EXPECT_EQ(TakeGamepadLog(), Lines{}) << "a negative slot and an empty one";
    Run(twl_Script___input_gamepad_reset_color, Real(2));
    EXPECT_EQ(TakeGamepadLog(), Lines{"color 2 undefined"});

    // Slot 0 was emptied above, and player 0's source still points to it; without a struct there
    // the effect planted next would have no gamepad to go to.
    PutGamepad(0);
    // Planted for the right trigger only. The left has no remembered effect, so nothing is sent
    // for it and the log has one line.
    Set(m_player, n___trigger_effect_right, TestEffect("vibration"));
    Run(twl_Script___input_player_apply_trigger_effects, Real(kAll));
    EXPECT_EQ(TakeGamepadLog(), Lines{"trigger 0 32776 vibration 1"}) << "every player; only player 0 has a gamepad";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_player_apply_trigger_effects, Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
    const Value off = New(twl_Script___input_class_trigger_effect_off, Caller(), nullptr);
    // The name is what the logged lines of the stopped triggers show as their kind; the effect
    // carries no parameters, as there is nothing to set.
    EXPECT_EQ(Get(off, n___mode_name).ToText(), "off");
    EXPECT_TRUE(Get(off, n___mode) == Int64(0));
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Get(off, n___params)).ToInt32(), 0);
}

} // namespace
