// Writing one binding into a player's profile through input_binding_set (its checks in their
// order, the current profile, a second set of the same slot) and the questions about a binding:
// whether a player's sources produce it, which source does, and which gamepad it was set for.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// Fixture with one chord verb, one combo verb and a current keyboard profile for player 0. That
// covers the kinds of verb the set refuses and gives calls without a profile argument something to
// fall back on.
class BindingProfileOps : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        // Both verbs are recognised by their name in these tables, so empty structs suffice for
        // the checks.
        SetByName(GetGlobal(n___input_chord_verb_dict), "both"_s, Struct({}));
        SetByName(GetGlobal(n___input_combo_verb_dict), "dash"_s, Struct({}));
        Do(Player(0), n___profile_set, "keyboard_and_mouse"_s);
        NewLines();
    }
    // Returns the struct in the slot and not a copy or a text, so comparing two results tells
    // whether the slot still holds the very same binding.
    static Value Slot(const char* profile, const char* verb, double alternate)
    {
        return GetByName(GetByName(Get(Player(0), n___profiles_dict), String(profile)), String(verb))
            .At(Real(alternate));
    }
};

TEST_F(BindingProfileOps, TheChecksRunInOrderAndARefusedCallStoresNothing)
{
    const Value key = Run(twl_Script_input_binding_key, Real(65));
    // Taken before the refused calls, as the reference that the loop compares with after each of
    // them.
    const Value before = Slot("keyboard_and_mouse", "select", 0);
    struct Case {
        const char* name;
        Value verb, binding, player, alternate, profile;
        const char* error;
    };
    // Most rows break two rules at once so that the message reveals the order. Player 4 with
    // alternate 2 reports the player; alternate -1 with a chord verb reports the alternate; a
    // chord verb with a missing profile reports the verb; a missing profile with the number 5
    // reports the profile. The binding is therefore checked last.
    const Case cases[] = {
        {"player before alternate", "select"_s, key, Real(4), Real(2), Undefined(),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {"alternate 2", "select"_s, key, Real(0), Real(2), Undefined(),
         "\"alternate\" argument too large (2 must be less than 2)\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more "
         "alternate binding slots"},
        {"alternate -1 before the verb", "both"_s, key, Real(0), Real(-1), Undefined(),
         "Invalid \"alternate\" argument (-1)"},
        {"chord before missing profile", "both"_s, key, Real(0), Real(0), "custom"_s,
         "\"both\" is a chord verb. Verbs passed to this function must be basic verb"},
        {"combo", "dash"_s, key, Real(0), Real(0), Undefined(),
         "\"dash\" is a combo verb. Verbs passed to this function must be basic verb"},
        {"no verb", "jump"_s, key, Real(0), Real(0), Undefined(), "Verb \"jump\" not recognised"},
        {"missing profile before a non-binding", "select"_s, Real(5), Real(0), Real(0), "custom"_s,
         "Profile name \"custom\" doesn't exist"},
        {"non-binding", "select"_s, Real(5), Real(0), Real(0), Undefined(), "Value provided is not a binding"},
        {"a string is no binding", "select"_s, "key"_s, Real(0), Real(1), "gamepad"_s,
         "Value provided is not a binding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            ErrorOf([&] { Run(twl_Script_input_binding_set, c.verb, c.binding, c.player, c.alternate, c.profile); }),
            InputError(c.error));
        EXPECT_TRUE(Slot("keyboard_and_mouse", "select", 0) == before);
        // An error leaves no trace behind. Reading the lines here also empties them, so each row
        // is judged by its own output.
        EXPECT_EQ(NewLines(), Lines{});
    }
}

TEST_F(BindingProfileOps, ASetStoresIntoTheCurrentProfileAndTheSecondSetWins)
{
    const Value first = Run(twl_Script_input_binding_key, Real(65));
    const Value second = Run(twl_Script_input_binding_key, Real(66));
    // Player, alternate and profile are left out, which means player 0, slot 0 and the current
    // profile. The next call names the profile and passes undefined for the other two; both traces
    // show that they reach the same slot.
    Run(twl_Script_input_binding_set, "cancel"_s, first);
    Run(twl_Script_input_binding_set, "cancel"_s, second, Undefined(), Undefined(), "keyboard_and_mouse"_s);
    // Equality of structs is identity here, so this checks that the slot took the second binding
    // itself.
    EXPECT_TRUE(Slot("keyboard_and_mouse", "cancel", 0) == second) << "the struct itself";
    EXPECT_EQ(NewLines(), (Lines{InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"cancel\" alternate 0 "
                                            "set to \"A\""),
                                 InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"cancel\" alternate 0 "
                                            "set to \"B\"")}));
    // The binding is a proper one and passes the public checks. It is the player's own method that
    // turns a mouse binding away from the gamepad profile, and it does so with a warning where the
    // public checks raise errors.
    Run(twl_Script_input_binding_set, "cancel"_s, Run(twl_Script_input_binding_mouse_button, Real(2)), Real(0), Real(1),
        "gamepad"_s);
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Mouse binding \"mouse button right\" not supported for profile "
                                           "\"gamepad\"")})
        << "the player's refusal is a warning after the start-up, and the call returns";
}

TEST_F(BindingProfileOps, ValidityAsksThePlayersSources)
{
    const Value key = Run(twl_Script_input_binding_key, Real(65));
    // Asked before a source is added. The same key turns from false to true after the next line,
    // so the answer depends on the player's sources and not on the profile.
    EXPECT_TRUE(Run(twl_Script_input_binding_is_valid, key) == Bool(false)) << "no sources";
    Do(Player(0), n___source_add, KeyboardSource());
    EXPECT_TRUE(Run(twl_Script_input_binding_is_valid, key) == Bool(true));
    // The player has a keyboard source by now, but no gamepad that could produce this button.
    EXPECT_TRUE(Run(twl_Script_input_binding_is_valid, Run(twl_Script_input_binding_gamepad_button, Real(32769))) ==
                Bool(false));
    EXPECT_TRUE(Run(twl_Script_input_binding_is_valid, key, Real(1)) == Bool(false)) << "player 1 has none";
    // Undefined is answered with false, whereas another value that is not a binding, such as the
    // number 5 below, raises an error.
    EXPECT_TRUE(Run(twl_Script_input_binding_is_valid, Undefined()) == Bool(false));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_is_valid, Real(5)); }),
              InputError("Value provided is not a binding"));
}

TEST_F(BindingProfileOps, TheSourceTypeAndTheGamepadOfABinding)
{
    const Value keyboard = GetGlobal(n___input_source_keyboard);
    struct Case {
        const char* name;
        Value binding;
        Value source;
    };
    // The wheel belongs to the keyboard source because mouse and keyboard are one source here, as
    // checked after the loop. Values that are not bindings give undefined without an error, even
    // the text "key".
    const Case cases[] = {
        {"key", Run(twl_Script_input_binding_key, Real(65)), keyboard},
        {"wheel", Run(twl_Script_input_binding_mouse_wheel_down), keyboard},
        {"axis", Run(twl_Script_input_binding_gamepad_axis, Real(gp_axislh), Bool(true)),
         GetGlobal(n___input_source_gamepad)},
        {"the text \"key\"", "key"_s, Undefined()},
        {"a number", Real(5), Undefined()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_binding_get_source_type, c.binding) == c.source);
    }
    EXPECT_TRUE(GetGlobal(n___input_source_mouse) == keyboard);
    // The same call has three outcomes: undefined for a binding set for no gamepad, the index once
    // one was set, and an error for a value that is not a binding.
    EXPECT_TRUE(Run(twl_Script_input_binding_gamepad_get, Run(twl_Script_input_binding_key, Real(65))).IsUndefined());
    const Value button = Run(twl_Script_input_binding_gamepad_button, Real(32769));
    ConnectPads(1);
    PutGamepad(0);
    // Stores index 0, a value that must be told apart from "no gamepad": the check after it
    // expects the number 0 and not undefined.
    Do(button, n___gamepad_set, Real(0));
    EXPECT_TRUE(Run(twl_Script_input_binding_gamepad_get, button) == Real(0));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_gamepad_get, Real(5)); }),
              InputError("Parameter is not a binding (typeof=number)"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_gamepad_get, "key"_s); }),
              InputError("Parameter is not a binding (typeof=string)"));
}

} // namespace
