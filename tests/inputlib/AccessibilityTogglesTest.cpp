// The accessibility toggles: verbs put under momentary-to-toggle as an array and taken out one by
// one, chords, combos and unknown names refused; through the player tick, a verb whose key is down
// when the switch turns on, the 0.1 edge of a rising value, and the cooldown after a release at 60
// frames a second (a press on r + 29 unseen, on r + 30 seen).

#include "VerbsTestSupport.h"

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Follows the momentary-to-toggle aid and the release cooldown from their settings to the state a
// verb shows after each tick. The set of toggled verbs and the switch are separate globals: a verb
// in the set behaves as usual until the switch is on. The tests write some of these globals
// directly, then drive the verb with key messages or set values and read it through input_check.
// The latch carries over from tick to tick, so the step tables depend on their order.
TWL_FUNCTION(game_set_speed);

class AccessibilityToggles : public VerbsTest {
protected:
    // Goes by whether a name exists in the set, not by its value, so taking a verb out has to
    // remove its entry. The fixed list sets the order: "jump fire" however they were added.
    static std::string Toggled()
    {
        std::string text;
        for (const char* verb : {"up", "down", "left", "right", "jump", "fire"})
            if (ExistsByName(GetGlobal(n___input_toggle_momentary_dict), String(verb)))
                text += std::string(text.empty() ? "" : " ") + verb;
        return text;
    }
    bool Held(const char* verb) { return bool(Run(twl_Script_input_check, String(verb))); }
};

TEST_F(AccessibilityToggles, VerbsPutUnderTheToggleAndTakenOut)
{
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    SetByName(GetGlobal(n___input_combo_verb_dict), "spin"_s, Struct({}));
    struct Case {
        const char* name;
        Value verb, state;
        std::string error;
        const char* toggled;
    };
    // Each row starts from the set the last one left. In the final row left goes in before duck is
    // refused and right is never reached, while fire remains from the first row.
    const Case cases[] = {
        {"an array", Array("jump"_s, "fire"_s), Bool(true), "", "jump fire"},
        {"one taken out", "jump"_s, Bool(false), "", "fire"},
        {"one never put in", "up"_s, Bool(false), "", "fire"},
        {"a chord", "dash"_s, Bool(true), "\"dash\" is a chord verb. Verbs passed to this function must be basic verb",
         "fire"},
        {"a combo", "spin"_s, Bool(true), "\"spin\" is a combo verb. Verbs passed to this function must be basic verb",
         "fire"},
        {"the elements before a refused one", Array("left"_s, "duck"_s, "right"_s), Bool(true),
         "Verb \"duck\" not recognised", "left fire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_accessibility_verb_toggle_set, c.verb, c.state); }),
                  c.error.empty() ? "(no error)" : InputError(c.error));
        EXPECT_EQ(Toggled(), c.toggled);
    }
    EXPECT_EQ(InputLines(NewLines()), Lines{});
    EXPECT_TRUE(Run(twl_Script_input_accessibility_global_toggle_get) == Bool(false));
    SetGlobal(n___input_toggle_momentary_state, Bool(true));
    EXPECT_TRUE(Run(twl_Script_input_accessibility_global_toggle_get) == Bool(true));
}

TEST_F(AccessibilityToggles, AToggledVerbLatchesFromItsNextPress)
{
    Run(twl_Script_input_accessibility_verb_toggle_set, "jump"_s, Bool(true));
    struct Step {
        const char* name;
        std::function<void()> act;
        std::initializer_list<WindowMessage> messages;
        bool held;
    };
    // When the switch turns on, the latch starts off and the key already down gives no new press,
    // so the verb drops out. From then on each press flips it and each release leaves it alone.
    const Step steps[] = {
        {"the switch off: the verb as usual", [] {}, {KeyDown(kKeyJump)}, true},
        {"switched on while the key is down: off",
         [] { SetGlobal(n___input_toggle_momentary_state, Bool(true)); },
         {},
         false},
        {"let go", [] {}, {KeyUp(kKeyJump)}, false},
        {"pressed: on", [] {}, {KeyDown(kKeyJump)}, true},
        {"let go: stays on", [] {}, {KeyUp(kKeyJump)}, true},
        {"pressed: off", [] {}, {KeyDown(kKeyJump)}, false},
        {"let go", [] {}, {KeyUp(kKeyJump)}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        Frame(step.messages);
        EXPECT_EQ(Held("jump"), step.held);
        EXPECT_EQ(Held("fire"), false) << "a verb not under the toggle";
    }
}

TEST_F(AccessibilityToggles, TheToggleSwitchesOnlyWhenTheValueRisesPastOneTenth)
{
    Run(twl_Script_input_accessibility_verb_toggle_set, "fire"_s, Bool(true));
    SetGlobal(n___input_toggle_momentary_state, Bool(true));
    struct Step {
        double value;
        bool held;
    };
    // A flip needs a value above 0.1 after one below it; 0.1 itself is neither. Hence 0.05 to 0.2
    // turns on, 0.2, 0.1, 0.3 changes nothing, and going down to 0 and up to 0.11 turns off.
    const Step steps[] = {{0, false},  {0.1, false}, {0, false}, {0.05, false}, {0.2, true},
                          {0.1, true}, {0.3, true},  {0, true},  {0.11, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        Do(Player(0), n___verb_set, "fire"_s, Real(step.value), Bool(false));
        Frame();
        EXPECT_EQ(Held("fire"), step.held);
    }
}

TEST_F(AccessibilityToggles, ACooldownOfHalfASecondAfterARelease)
{
    Call(f_game_set_speed, nullptr, nullptr, Real(60), Real(0));
    SetGlobal(n___input_cooldown_state, Bool(true));
    SetByName(GetGlobal(n___input_cooldown_dict), "jump"_s, Bool(true));
    Frame({KeyDown(kKeyJump), KeyDown(kKeyFire)});
    Frame();
    const double r = Frame({KeyUp(kKeyJump), KeyUp(kKeyFire)});
    // 28 empty ticks reach r + 28, so the press lands on r + 29, the last frame still held off:
    // half a second at 60 is 30 frames.
    Frames(28);
    EXPECT_EQ(Frame({KeyDown(kKeyJump), KeyDown(kKeyFire)}), r + 29);
    EXPECT_FALSE(Held("jump")) << "r + 29";
    EXPECT_TRUE(Held("fire")) << "a verb without the cooldown";
    // No new key message here: the key down since r + 29 comes through as the cooldown ends, and
    // its press counts from r + 30.
    EXPECT_EQ(Frame(), r + 30);
    EXPECT_TRUE(Held("jump")) << "r + 30";
    EXPECT_TRUE(Run(twl_Script_input_check_pressed, "jump"_s) == Bool(true)) << "a press from here";
}

} // namespace
