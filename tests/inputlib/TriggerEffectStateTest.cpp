// A player's trigger effects from the game's side: the state of each trigger (no gamepad, paused,
// refused, none, off, or what the effect reads), the strength (limited, re-sent only when it
// changes, NaN as 0) and the pause (both triggers off, the effects kept and sent again), each for
// one player or for all.

#include "PlayerTestSupport.h"

#include <cmath>
#include <functional>

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

// An effect's state as the test effect reads it: "<gamepad> <trigger>".
TWL_SCRIPT(inputlib_test_effect_state)
{
    // Returns the arguments it was given, so a test can see which gamepad and trigger the library
    // passed: "0 32775" for slot 0 and the left trigger.
    return String((frame.Arg(0).ToText() + " " + frame.Arg(1).ToText()).c_str());
}

namespace {

// Gives player 0 one gamepad and leaves players 1 to 3 without any, so that each call can be tried
// both with a gamepad and without.
class TriggerEffectState : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ConnectPads(1);
        SetGlobal(n___input_gamepads, Call(f_array_create, nullptr, nullptr, Real(12), Undefined()));
        PutGamepad(0);
        m_player = Player(0);
        Do(m_player, n___source_add, GamepadSource(0));
        Set(m_player, n___connected, Bool(true));
        // Drops what the set-up logged, so that the tests can expect an empty log where nothing
        // should be sent.
        TakeGamepadLog();
    }
    // A trigger effect of a kind whose state is the test's reading.
    static Value ReadingEffect(const char* kind)
    {
        // Holds only a mode name and a state method, enough for the state call, which asks any
        // effect not named as off through this method.
        return Struct(
            {{n___mode_name, String(kind)}, {n___steam_get_state, Method(twl_Script_inputlib_test_effect_state)}});
    }
    // Goes through the runner's own text conversion, so booleans read "1" or "0" and fractions
    // have two decimals, as in "0.50".
    static std::string Text(const Value& value) { return Call(f_string, nullptr, nullptr, value).ToText(); }
    // A state's kind and text: the library's own states are 64-bit integers.
    static std::string State(const Value& value)
    {
        // The kind is written in front because a plain number 0 and the 64-bit 0 have the same
        // text.
        return Call(f_typeof, nullptr, nullptr, value).ToText() + " " + Text(value);
    }

    Value m_player;
};

// The whole message here, as every index refused for its size in these tests is exactly 4.
const std::string kTooLarge =
    "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

// Fixes which condition wins when several hold: a missing gamepad comes first, then the pause,
// then a missing effect or a refused one, and only then the effect's own reading.
TEST_F(TriggerEffectState, EachTriggerReportsItsEffectsState)
{
    struct Case {
        const char* name;
        bool paused;
        Value left, right;
        // Set for the left trigger only; the right one must go on reporting its effect, which
        // shows that the flags are separate.
        bool interceptedLeft;
        double player;
        const char* leftState;
        const char* rightState;
    };
    // Made from the library's own class, so that the off effect is recognised as the library
    // builds it. One object serves both triggers, as it is only read.
    const Value off = New(twl_Script___input_class_trigger_effect_off, Caller(), nullptr);
    // Read top to bottom, -1 stands for an effect that is not in force, whether paused or refused,
    // and 0 for none or off. While paused even an empty trigger reads -1, but player 3, who has no
    // gamepad, reads undefined in spite of the pause.
    const Case cases[] = {
        {"no effect", false, Undefined(), Undefined(), false, 0, "int64 0", "int64 0"},
        {"an off effect", false, off, off, false, 0, "int64 0", "int64 0"},
        {"what the effect reads, with the gamepad and the trigger", false, ReadingEffect("feedback"),
         ReadingEffect("weapon"), false, 0, "string 0 32775", "string 0 32776"},
        {"a refused effect, its own trigger only", false, ReadingEffect("feedback"), ReadingEffect("weapon"), true, 0,
         "int64 -1", "string 0 32776"},
        {"paused, with effects", true, ReadingEffect("feedback"), ReadingEffect("weapon"), false, 0, "int64 -1",
         "int64 -1"},
        {"paused, without", true, Undefined(), Undefined(), false, 0, "int64 -1", "int64 -1"},
        {"0.9 is player 0", false, off, Undefined(), false, 0.9, "int64 0", "int64 0"},
        {"no gamepad, before the pause", true, Undefined(), Undefined(), false, 3.9, "undefined undefined",
         "undefined undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cuts the index as the library does, so that 0.9 prepares player 0 and 3.9 prepares
        // player 3, the same one the call then reads.
        const Value player = Player(int(c.player));
        Set(player, n___trigger_effect_paused, Bool(c.paused));
        Set(player, n___trigger_effect_left, c.left);
        Set(player, n___trigger_effect_right, c.right);
        Set(player, n___trigger_intercepted_left, Bool(c.interceptedLeft));
        EXPECT_EQ(State(Run(twl_Script_input_trigger_effect_get_state, Real(gp_shoulderlb), Real(c.player))),
                  c.leftState);
        EXPECT_EQ(State(Run(twl_Script_input_trigger_effect_get_state, Real(gp_shoulderrb), Real(c.player))),
                  c.rightState);
        // Asking for a state sends nothing to the gamepad.
        EXPECT_EQ(TakeGamepadLog(), Lines{});
    }
    Set(m_player, n___trigger_effect_paused, Bool(false));
    Set(m_player, n___trigger_intercepted_left, Bool(false));
    // Without Steam Input the gamepad applies nothing: a stored effect reads -1, none 0.
    Run(twl_Script_input_trigger_effect_feedback, Real(gp_shoulderlb), Real(0.5), Real(1));
    TakeGamepadLog();
    // Leaves the right trigger without an effect beside the refused left one, so the two answers
    // below differ for that reason alone.
    Set(m_player, n___trigger_effect_right, Undefined());
    EXPECT_EQ(State(Run(twl_Script_input_trigger_effect_get_state, Real(gp_shoulderlb))), "int64 -1");
    EXPECT_EQ(State(Run(twl_Script_input_trigger_effect_get_state, Real(gp_shoulderrb), Undefined())), "int64 0");

    const std::pair<Value, std::string> refused[] = {
        {Real(-1), InputError("Invalid player index provided (-1)")},
        {Real(4), InputError(kTooLarge)},
    };
    for (const auto& [index, message] : refused) {
        SCOPED_TRACE(message);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_trigger_effect_get_state, Real(gp_shoulderlb), index); }),
                  message);
    }
    // The value just after the right trigger's 32776: another gamepad constant is refused by name
    // and gives no state.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_trigger_effect_get_state, Real(32777)); }),
              InputError("Value 32777 not a gamepad trigger"));
}

// A new strength is limited to 0 to 1, stored, and both effects are sent again only if it differs
// from the old one and the player is not paused.
TEST_F(TriggerEffectState, AChangedStrengthIsStoredAndSentAtOnce)
{
    EXPECT_EQ(Text(Run(twl_Script_input_trigger_effect_get_strength)), "1") << "a fresh player's";
    Set(m_player, n___trigger_effect_left, TestEffect("feedback"));
    Set(m_player, n___trigger_effect_right, TestEffect("vibration"));
    struct Case {
        const char* name;
        Value strength, index;
        bool paused;
        const char* stored;
        Lines sent;
    };
    // Each row is compared with the strength left by the row before, so their order matters. -0.2
    // brings it to 0 and sends twice; NaN then also becomes 0, which is no change, and sends
    // nothing. The paused row still stores 0.25 for later.
    const Case cases[] = {
        {"half, sent left then right",
         Real(0.5),
         Undefined(),
         false,
         "0.50",
         {"trigger 0 32775 feedback 0.50", "trigger 0 32776 vibration 0.50"}},
        {"the same, nothing sent", Real(0.5), Real(0), false, "0.50", {}},
        {"within the epsilon, nothing sent", Real(0.500001), Real(0), false, "0.50", {}},
        {"1.7 is 1", Real(1.7), Real(0), false, "1", {"trigger 0 32775 feedback 1", "trigger 0 32776 vibration 1"}},
        {"-0.2 is 0", Real(-0.2), Real(0), false, "0", {"trigger 0 32775 feedback 0", "trigger 0 32776 vibration 0"}},
        {"NaN is 0", Real(std::nan("")), Real(0), false, "0", {}},
        {"paused: stored, not sent", Real(0.25), Real(0), true, "0.25", {}},
        {"every player",
         Real(0.75),
         Real(kAll),
         false,
         "0.75",
         {"trigger 0 32775 feedback 0.75", "trigger 0 32776 vibration 0.75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the call, since the pause is read at that moment to decide whether to send.
        Set(m_player, n___trigger_effect_paused, Bool(c.paused));
        EXPECT_TRUE(Run(twl_Script_input_trigger_effect_set_strength, c.strength, c.index).IsUndefined());
        EXPECT_EQ(Text(Run(twl_Script_input_trigger_effect_get_strength)), c.stored);
        EXPECT_EQ(TakeGamepadLog(), c.sent);
        EXPECT_EQ(Get(Get(m_player, n___trigger_effect_left), n___mode_name).ToText(), "feedback") << "kept";
    }
    // Players without a gamepad store the strength too, though none of their effects could be
    // sent.
    for (int p = 1; p < 4; ++p)
        EXPECT_EQ(Text(Run(twl_Script_input_trigger_effect_get_strength, Real(p))), "0.75") << p;
    // The getter refuses the value for every player, as it has a single answer to give, while the
    // setter accepts it.
    const std::pair<std::function<Value()>, std::string> refused[] = {
        {[&] { return Run(twl_Script_input_trigger_effect_get_strength, Real(kAll)); },
         InputError("Invalid player index provided (-3)")},
        {[&] { return Run(twl_Script_input_trigger_effect_get_strength, Real(4)); }, InputError(kTooLarge)},
        {[&] { return Run(twl_Script_input_trigger_effect_set_strength, Real(0.1), Real(-1)); },
         InputError("Invalid player index provided (-1)")},
        {[&] { return Run(twl_Script_input_trigger_effect_set_strength, Real(0.1), Real(4)); }, InputError(kTooLarge)},
    };
    for (const auto& [call, message] : refused) {
        SCOPED_TRACE(message);
        EXPECT_EQ(ErrorOf(call), message);
        // The 0.75 from the last row still stands, so a refused index is caught before the
        // strength is stored.
        EXPECT_EQ(Text(Run(twl_Script_input_trigger_effect_get_strength)), "0.75");
        EXPECT_EQ(TakeGamepadLog(), Lines{});
    }
}

// Pausing sends off effects in place of the remembered ones and never overwrites them; that is why
// resuming can send them again.
TEST_F(TriggerEffectState, APauseTurnsTheTriggersOffAndKeepsTheEffects)
{
    const Value feedback = TestEffect("feedback");
    Set(m_player, n___trigger_effect_left, feedback);
    // Not the default 1, so that the resumed line shows the player's strength being used again.
    Set(m_player, n___trigger_effect_strength, Real(0.5));
    // The same two lines for every pause. Both triggers are turned off, even the right one, which
    // has no effect.
    const Lines offs = {"trigger 0 32775 off undefined", "trigger 0 32776 off undefined"};
    struct Case {
        const char* name;
        Value state, index;
        const char* stored;
        Lines sent;
    };
    // Unlike the strength, the pause is not compared with the old value: setting it again sends
    // again. Resuming sends only the left trigger, as the right has nothing remembered.
    const Case cases[] = {
        {"paused", Bool(true), Undefined(), "1", offs},
        {"paused again, sent again", Bool(true), Real(0), "1", offs},
        {"resumed at the strength", Bool(false), Real(0), "0", {"trigger 0 32775 feedback 0.50"}},
        {"resumed again, the same sent", Bool(false), Real(0), "0", {"trigger 0 32775 feedback 0.50"}},
        {"a state stored as given", Real(1), Real(0), "1", offs},
        {"every player", Bool(false), Real(kAll), "0", {"trigger 0 32775 feedback 0.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_trigger_effect_set_pause, c.state, c.index).IsUndefined());
        const Value stored = Run(twl_Script_input_trigger_effect_get_pause);
        EXPECT_EQ(Text(stored), c.stored);
        // The text of true and of the number 1 is the same "1", so only the kind shows that the
        // state was stored as it was given.
        EXPECT_EQ(Call(f_typeof, nullptr, nullptr, stored).ToText(),
                  Call(f_typeof, nullptr, nullptr, c.state).ToText());
        EXPECT_EQ(TakeGamepadLog(), c.sent);
        EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == feedback);
    }
    // Reaches players without a gamepad as well: all four store the pause, but the log has only
    // player 0's two lines.
    Run(twl_Script_input_trigger_effect_set_pause, Bool(true), Real(kAll));
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(Run(twl_Script_input_trigger_effect_get_pause, Real(p)) == Bool(true)) << p;
    EXPECT_EQ(TakeGamepadLog(), offs) << "only player 0 has a gamepad";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_trigger_effect_get_pause, Real(kAll)); }),
              InputError("Invalid player index provided (-3)"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_trigger_effect_set_pause, Bool(false), Real(4)); }),
              InputError(kTooLarge));
    // The refused call just before tried to lift a pause; 3.9 is cut to 3, and that last player is
    // still paused.
    EXPECT_TRUE(Run(twl_Script_input_trigger_effect_get_pause, Real(3.9)) == Bool(true));
}

} // namespace
