// A player's bindings: reading and setting by reference, the automatic profiles' kind check (an
// error while the default profiles are built, a warning after), removing and resetting, the
// undefined profile with and without an active one, and the profiles a player lacks.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// Works on player 0 with the game's profiles and one more, "custom", which the default player
// lacks. Bindings are structs held by reference, and comparing two of them asks whether they are
// the same struct, not whether their contents match. The tests rely on this to tell a shared
// binding from a copy.
class PlayerBindings : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        m_player = Player(0);
        Do(m_player, n___profile_create, "custom"_s);
        // Drops the traces of the setup, so that a test can compare the whole list of lines with
        // its own.
        NewLines();
    }
    Value Get3(const Value& profile, const char* verb, double alternate)
    {
        // The profile is a Value and not a string so that undefined, meaning the active profile,
        // can be passed too.
        return Do(m_player, n___binding_get, profile, String(verb), Real(alternate));
    }
    Value m_player;
};

TEST_F(PlayerBindings, WithNoActiveProfileTheNullBindingIsReadAndNothingWritten)
{
    const Value null = GetGlobal(n___input_null_binding);
    // Read before the three writing calls, to be compared by identity after them.
    const Value stored = Get3("keyboard_and_mouse"_s, "select", 0);
    EXPECT_TRUE(Get3(Undefined(), "select", 0) == null);
    EXPECT_TRUE(Get3(Undefined(), "refund", 1) == null) << "the same struct on every call";
    const Value binding = Run(twl_Script_input_binding_key, Real(65));
    Do(m_player, n___binding_set, Undefined(), "select"_s, Real(0), binding);
    Do(m_player, n___binding_remove, Undefined(), "select"_s, Real(0));
    Do(m_player, n___binding_reset, Undefined(), "select"_s, Real(0));
    // The list is exact and in the order of the calls, so it also shows that the two reads above
    // left no trace.
    EXPECT_EQ(NewLines(), (Lines{InputTrace("Warning! Cannot set binding, profile was <undefined>"),
                                 InputTrace("Warning! Cannot remove binding, profile was <undefined>"),
                                 InputTrace("Warning! Cannot reset binding, profile was <undefined>")}));
    EXPECT_TRUE(Get3("keyboard_and_mouse"_s, "select", 0) == stored) << "nothing stored";
}

TEST_F(PlayerBindings, TheStoredStructIsTheOneGiven)
{
    const Value binding = Run(twl_Script_input_binding_key, Real(65));
    Do(m_player, n___binding_set, "custom"_s, "select"_s, Real(1), binding);
    EXPECT_TRUE(Get3("custom"_s, "select", 1) == binding);
    // Changes the label through the test's own reference; that it shows in the profile proves that
    // set keeps the struct and makes no copy.
    Set(binding, n___label, "changed"_s);
    EXPECT_EQ(Get3("custom"_s, "select", 1).ToText(), "changed") << "the stored binding changes too";
    EXPECT_EQ(Get3("custom"_s, "select", 0).ToText(), "empty binding") << "the other alternate untouched";
    // Makes "custom" the active profile, which is what undefined then refers to.
    Do(m_player, n___profile_set, "custom"_s);
    EXPECT_TRUE(Get3(Undefined(), "select", 1) == binding) << "undefined: the active profile";
    // A missing verb gives undefined, unlike a missing active profile, which gives the null
    // binding.
    EXPECT_TRUE(Get3("custom"_s, "jump", 0).IsUndefined()) << "a verb the profile lacks";
}

TEST_F(PlayerBindings, ASetTracesTheProfileVerbAlternateAndLabel)
{
    const Value button = Run(twl_Script_input_binding_gamepad_button, Real(32769));
    Do(m_player, n___binding_set, "gamepad"_s, "select"_s, Real(1), button);
    // The trace names the binding by its label, which the library derived from the button number.
    EXPECT_EQ(
        NewLines(),
        Lines{InputTrace("Binding for profile \"gamepad\" verb \"select\" alternate 1 set to \"gamepad face south\"")});
    EXPECT_TRUE(Get3("gamepad"_s, "select", 1) == button);
}

TEST_F(PlayerBindings, TheAutomaticProfilesTakeTheirOwnKindsOnly)
{
    struct Case {
        const char* name;
        const char* profile;
        Value binding;
        const char* refusal; // the first piece without "Warning! ", or null when stored
    };
    // The bindings are made once, before the loop, and the rows write to the same verb and
    // alternate of one player, so a row starts from what earlier rows stored.
    const Case cases[] = {
        {"key into gamepad", "gamepad", Run(twl_Script_input_binding_key, Real(65)), "Keyboard binding \""},
        {"mouse into gamepad", "gamepad", Run(twl_Script_input_binding_mouse_button, Real(1)), "Mouse binding \""},
        {"wheel into gamepad", "gamepad", Run(twl_Script_input_binding_mouse_wheel_up), "Mouse binding \""},
        {"gamepad into keyboard_and_mouse", "keyboard_and_mouse",
         Run(twl_Script_input_binding_gamepad_button, Real(32769)), "Gamepad binding \""},
        {"axis into keyboard_and_mouse", "keyboard_and_mouse",
         Run(twl_Script_input_binding_gamepad_axis, Real(32785), Bool(true)), "Gamepad binding \""},
        {"mouse into keyboard_and_mouse", "keyboard_and_mouse", Run(twl_Script_input_binding_mouse_button, Real(2)),
         nullptr},
        {"key into keyboard_and_mouse", "keyboard_and_mouse", Run(twl_Script_input_binding_key, Real(66)), nullptr},
        {"gamepad into gamepad", "gamepad", Run(twl_Script_input_binding_gamepad_button, Real(32770)), nullptr},
        {"empty into gamepad", "gamepad", Run(twl_Script_input_binding_empty), nullptr},
        {"key into custom", "custom", Run(twl_Script_input_binding_key, Real(67)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row because an accepted binding changes the slot for the rows after
        // it.
        const Value before = Get3(String(c.profile), "refund", 0);
        const std::string label = Get(c.binding, n___label).ToText();
        // For key 65, labelled "A", the refusal and this ending join up as: Keyboard binding "A"
        // not supported for profile "gamepad".
        const std::string ending = label + "\" not supported for profile \"" + c.profile + "\"";
        // The flag puts the library in the state it has while building the default profiles, where
        // a wrong kind is an error. ErrorOf hands the error back as text, so the flag is reached
        // and cleared below even after a refusal.
        SetGlobal(n___input_strict_binding_check, Bool(true));
        const std::string error = ErrorOf(
            [&] { Do(m_player, n___binding_set, String(c.profile), "refund"_s, Real(0), c.binding); });
        SetGlobal(n___input_strict_binding_check, Bool(false));
        if (c.refusal) {
            EXPECT_EQ(error, InputError(c.refusal + ending)) << "while the default profiles are built";
            EXPECT_TRUE(Get3(String(c.profile), "refund", 0) == before);
            EXPECT_EQ(NewLines(), Lines{});
            // The same call with the flag off: the refusal stays, but as a traced warning instead
            // of an error.
            Do(m_player, n___binding_set, String(c.profile), "refund"_s, Real(0), c.binding);
            EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! " + std::string(c.refusal) + ending)}) << "after";
            EXPECT_TRUE(Get3(String(c.profile), "refund", 0) == before) << "nothing stored";
        } else {
            EXPECT_EQ(error, "(no error)");
            EXPECT_TRUE(Get3(String(c.profile), "refund", 0) == c.binding);
            // An accepted binding was stored by the call made under the flag, which is the one
            // that left this single line.
            EXPECT_EQ(NewLines(), Lines{InputTrace("Binding for profile \"" + std::string(c.profile) +
                                                   "\" verb \"refund\" alternate 0 set to \"" + label + "\"")});
        }
    }
}

TEST_F(PlayerBindings, MixedAndMultideviceProfilesTakeAnyBinding)
{
    // Neither profile is among those set up, so they are created first. A key and a button then
    // share one verb, on alternates 0 and 1, where "gamepad" or "keyboard_and_mouse" would refuse
    // one of them.
    for (const Value& profile : {"mixed"_s, "multidevice"_s}) {
        SCOPED_TRACE(profile.ToText());
        Do(m_player, n___profile_create, profile);
        const Value key = Run(twl_Script_input_binding_key, Real(65));
        const Value button = Run(twl_Script_input_binding_gamepad_button, Real(32769));
        Do(m_player, n___binding_set, profile, "select"_s, Real(0), key);
        Do(m_player, n___binding_set, profile, "select"_s, Real(1), button);
        EXPECT_TRUE(Get3(profile, "select", 0) == key);
        EXPECT_TRUE(Get3(profile, "select", 1) == button);
    }
}

TEST_F(PlayerBindings, RemovingLeavesANewEmptyBinding)
{
    const Value binding = Run(twl_Script_input_binding_key, Real(65));
    const Value other = Run(twl_Script_input_binding_key, Real(66));
    Do(m_player, n___binding_set, "custom"_s, "cancel"_s, Real(0), binding);
    Do(m_player, n___binding_set, "custom"_s, "cancel"_s, Real(1), other);
    // The two sets above leave traces; dropping them makes the empty list at the end speak for the
    // removals alone.
    NewLines();
    Do(m_player, n___binding_remove, "custom"_s, "cancel"_s, Real(0));
    const Value empty = Get3("custom"_s, "cancel", 0);
    EXPECT_EQ(empty.ToText(), "empty binding");
    // The slot must not hold the shared null binding, or a later change to this slot's struct
    // would show wherever the null binding is read.
    EXPECT_FALSE(empty == GetGlobal(n___input_null_binding));
    EXPECT_TRUE(Get3("custom"_s, "cancel", 1) == other);
    EXPECT_EQ(binding.ToText(), "A") << "the removed struct itself is unchanged";
    // Removing from an automatic profile goes through without the kind check that a set makes.
    Do(m_player, n___binding_remove, "gamepad"_s, "cancel"_s, Real(0));
    EXPECT_EQ(NewLines(), Lines{}) << "no check, no trace";
}

TEST_F(PlayerBindings, ResettingCopiesTheDefault)
{
    Do(m_player, n___binding_reset, "keyboard_and_mouse"_s, "refund"_s, Real(0));
    const Value reset = Get3("keyboard_and_mouse"_s, "refund", 0);
    const Value original = Do(DefaultPlayer(), n___binding_get, "keyboard_and_mouse"_s, "refund"_s, Real(0));
    // Different structs with the same label and value: the reset made a copy.
    EXPECT_FALSE(reset == original);
    EXPECT_EQ(reset.ToText(), original.ToText());
    EXPECT_TRUE(Get(reset, n_value) == Get(original, n_value));
    // Writing 3 into the player's copy must leave the default at 2, or a player's change would
    // alter what later resets restore.
    Set(reset, n_value, Real(3));
    EXPECT_TRUE(Get(original, n_value) == Real(2)) << "the default is its own";
    EXPECT_EQ(NewLines(), Lines{});
    // The player does have "custom", so the refusal concerns the default player, from whom the
    // binding would be copied.
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___binding_reset, "custom"_s, "refund"_s, Real(0)); }),
              InputError("Profile \"custom\" doesn't exist as a default profile"));
}

TEST_F(PlayerBindings, AProfileThePlayerLacksIsRaisedByAllFour)
{
    // One message serves the four calls, and it names the player by number.
    const std::string refusal = InputError("Profile \"never\" doesn't exist for player 0");
    const Value binding = Run(twl_Script_input_binding_key, Real(65));
    EXPECT_EQ(ErrorOf([&] { Get3("never"_s, "select", 0); }), refusal);
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___binding_set, "never"_s, "select"_s, Real(0), binding); }), refusal);
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___binding_remove, "never"_s, "select"_s, Real(0)); }), refusal);
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___binding_reset, "never"_s, "select"_s, Real(0)); }), refusal);
    // The refused calls must not have created the profile on the way.
    EXPECT_FALSE(Do(m_player, n___profile_exists, "never"_s) == Bool(true));
}

} // namespace
