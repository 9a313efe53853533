// The accessibility aids' switches and cooldown sets: the cooldown set filled and emptied (an
// array, no state, a chord in an array), the getters and their refusals, the switches stored as
// given; a switch value the truth test cannot read refused at the setter's call, the ticks after
// it running; a verb never released not held off under the cooldown, and the aids passing chords by.

#include "VerbsTestSupport.h"

#include <functional>

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Calls the library's script functions for the cooldown and toggle aids and compares what they
// return, or the error they raise, with expected text. The aid settings live in library globals,
// so within a test each call sees what earlier calls stored. Key messages are passed to Frame,
// which runs one tick and returns its number; the verb's state is then read with input_check. The
// tests go from the settings alone, through refused switch values, to the cooldown acting on keys.
TWL_FUNCTION(game_set_speed);

class AccessibilityAids : public VerbsTest {
protected:
    // Folds a result and an error into one string, so a table row needs a single expected text.
    // answer is set after Run has returned, and is ignored when the call fails. A bool is spelled
    // out by kind, which keeps a stored 1 apart from true.
    template <class... A>
    std::string Ask(CompiledFunction function, const A&... args)
    {
        std::string answer;
        const std::string error = ErrorOf([&] {
            const Value value = Run(function, args...);
            answer = std::string(value.KindName()) == "bool" ? (bool(value) ? "true" : "false") : value.ToText();
        });
        return error == "(no error)" ? answer : error;
    }
    bool Held(const char* verb) { return bool(Run(twl_Script_input_check, String(verb))); }
};

TEST_F(AccessibilityAids, TheCooldownSetAndTheGetters)
{
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    Run(twl_Script_input_combo_create, "spin"_s);
    // Builds the call without making it; the loop below makes it when its row comes up. Copy
    // capture matters, as the values passed in are temporaries that are gone by then.
    const auto set = [this](const Value& verb, const Value& state) {
        return [=, this] { return Ask(twl_Script_input_accessibility_verb_cooldown_set, verb, state); };
    };
    const auto get = [this](CompiledFunction getter, const char* verb) {
        return [=, this] { return Ask(getter, String(verb)); };
    };
    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string answer;
    };
    // Rows depend on the ones above them. An array is applied element by element with no undoing:
    // in up, dash, down the chord stops it, so up is in the set and down is not.
    const Case cases[] = {
        {"never set", get(twl_Script_input_accessibility_verb_cooldown_get, "jump"), "false"},
        {"an array set", set(Array("jump"_s, Array("fire"_s)), Bool(true)), "undefined"},
        {"jump in", get(twl_Script_input_accessibility_verb_cooldown_get, "jump"), "true"},
        {"fire in", get(twl_Script_input_accessibility_verb_cooldown_get, "fire"), "true"},
        {"no state takes it out", set("jump"_s, Undefined()), "undefined"},
        {"jump out", get(twl_Script_input_accessibility_verb_cooldown_get, "jump"), "false"},
        {"a chord after a verb", set(Array("up"_s, "dash"_s, "down"_s), Real(1)),
         InputError("\"dash\" is a chord verb. Verbs passed to this function must be basic verb")},
        {"the verb before it set", get(twl_Script_input_accessibility_verb_cooldown_get, "up"), "true"},
        {"the verb after it not", get(twl_Script_input_accessibility_verb_cooldown_get, "down"), "false"},
        {"a combo", set("spin"_s, Bool(true)),
         InputError("\"spin\" is a combo verb. Verbs passed to this function must be basic verb")},
        {"no verb", set("duck"_s, Bool(true)), InputError("Verb \"duck\" not recognised")},
        {"cooldown get of a chord", get(twl_Script_input_accessibility_verb_cooldown_get, "dash"),
         InputError("\"dash\" is a chord verb. Verbs passed to this function must be basic verb")},
        {"toggle get never set", get(twl_Script_input_accessibility_verb_toggle_get, "jump"), "false"},
        {"toggle get of no verb", get(twl_Script_input_accessibility_verb_toggle_get, "duck"),
         InputError("Verb \"duck\" not recognised")},
        {"the global cooldown set to 1",
         [&] { return Ask(twl_Script_input_accessibility_global_cooldown_set, Real(1)); }, "undefined"},
        {"read back as stored", [&] { return Ask(twl_Script_input_accessibility_global_cooldown_get); }, "1"},
        {"the global toggle set to 0.7",
         [&] { return Ask(twl_Script_input_accessibility_global_toggle_set, Real(0.7)); }, "undefined"},
        {"read back as stored", [&] { return Ask(twl_Script_input_accessibility_global_toggle_get); }, "0.70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.answer);
    }
    Run(twl_Script_input_accessibility_verb_toggle_set, "jump"_s, Bool(true));
    EXPECT_EQ(Ask(twl_Script_input_accessibility_verb_toggle_get, "jump"_s), "true");
}

// A switch the truth test cannot read was stored and then failed at every verb state's tick, out
// of the library's tick; the setter now reads it once, so the call fails and nothing is stored.
TEST_F(AccessibilityAids, ASwitchTheTruthTestCannotReadIsRefusedAtTheCall)
{
    for (CompiledFunction setter :
         {twl_Script_input_accessibility_global_cooldown_set, twl_Script_input_accessibility_global_toggle_set}) {
        for (const Value& state : {Array(Real(1)), "yes"_s}) {
            SCOPED_TRACE(state.ToText());
            EXPECT_NE(ErrorOf([&] { Run(setter, state); }), "(no error)");
            // The press checks that nothing was stored: a bad switch would fail this tick. The key
            // is let up afterwards so the next value starts from the same state.
            EXPECT_EQ(ErrorOf([&] { Frame({KeyDown(kKeyJump)}); }), "(no error)") << "the ticks after it run";
            EXPECT_TRUE(Held("jump"));
            Frame({KeyUp(kKeyJump)});
        }
    }
    EXPECT_EQ(Ask(twl_Script_input_accessibility_global_cooldown_set, "1"_s), "undefined") << "a number's text";
    EXPECT_EQ(Ask(twl_Script_input_accessibility_global_cooldown_get), "1");
}

TEST_F(AccessibilityAids, TheCooldownOfAVerbNeverReleasedAndOfAChord)
{
    // At 60 frames a second the half-second cooldown is 30 frames, the length the checks below
    // rely on.
    Call(f_game_set_speed, nullptr, nullptr, Real(60), Real(0));
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    Run(twl_Script_input_accessibility_global_cooldown_set, Bool(true));
    Run(twl_Script_input_accessibility_verb_cooldown_set, "up"_s, Bool(true));
    // The setter refuses chords, so dash is written straight into the set to see what the tick
    // does with it.
    SetByName(GetGlobal(n___input_cooldown_dict), "dash"_s, Bool(true));
    const double now = Frame({KeyDown(kKeyUp), KeyDown(kKeyJump), KeyDown(kKeyFire)});
    // The check below means something early on: if a verb never released were taken as released at
    // frame 0, a press before frame 30 would be held off.
    ASSERT_LT(now, 29);
    EXPECT_TRUE(Held("up")) << "a verb never released is not held off";
    EXPECT_TRUE(Held("dash")) << "the aids pass chords by";
    Frame({KeyUp(kKeyUp)});
    Frame({KeyDown(kKeyUp)});
    EXPECT_FALSE(Held("up")) << "pressed the frame after its release";
    // The next press is still within 30 frames of a release and the verb still in the set, so it
    // is the switch that lets it through.
    Run(twl_Script_input_accessibility_global_cooldown_set, Bool(false));
    Frame({KeyUp(kKeyUp)});
    Frame({KeyDown(kKeyUp)});
    EXPECT_TRUE(Held("up")) << "the switch off: the verb in the set behaves normally";
}

} // namespace
