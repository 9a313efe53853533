// The profile API as the game calls it: every one-player function on player 0 when no index is
// given and refusing indices 4 and -1 before touching a player; the "default" index of
// input_profile_exists (exactly that string); the current profile, switching, the automatic
// choice, creating, destroying and resetting through the public functions; and the profile copy
// with its own index checks in order (a left-out index is player 0).

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// Callers put the message's opening and the refused number in front, so index 4 gives "Player
// index too large (4 must be less than 4)" and then the advice on the next line. The one-player
// functions and both copy indices share this ending.
const std::string kTooLargeTail = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

class ProfileApi : public PlayerTest {
protected:
    // The base fixture has to be up before the profiles are loaded. The closing NewLines() throws
    // away what the set-up logged, so a test's first read of the log holds only lines it caused
    // itself.
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        NewLines();
    }
    // Two profiles are compared through this text. It holds neither the profile's name nor the
    // player's index, which is why a copy under another name on another player can equal its
    // source.
    std::string Pretty(int player, const char* profile)
    {
        return Run(twl_Script_input_profile_export, String(profile), Real(player), Bool(true), Bool(true)).ToText();
    }
    // Reads slot 0 of the verb straight from the player's profile dictionary, going round the
    // public functions, so a test can look at the stored binding and write to it.
    static Value Binding(int player, const char* profile, const char* verb)
    {
        return GetByName(GetByName(Get(Player(player), n___profiles_dict), String(profile)), String(verb)).At(0);
    }
};

// The refusals run first, while every player is still as the set-up left it; only then do the
// calls without an index change player 0.
TEST_F(ProfileApi, OnePlayerFunctionsDefaultToPlayer0AndCheckTheIndexFirst)
{
    struct Case {
        const char* name;
        CompiledFunction script;
        bool named; // takes a profile name before the index
    };
    // The flag decides where the index goes: second, after a profile name, for the named
    // functions, and first for the other three.
    const Case cases[] = {
        {"exists", twl_Script_input_profile_exists, true},
        {"get_array", twl_Script_input_profile_get_array, false},
        {"get", twl_Script_input_profile_get, false},
        {"set", twl_Script_input_profile_set, true},
        {"auto", twl_Script_input_profile_auto, false},
        {"create", twl_Script_input_profile_create, true},
        {"destroy", twl_Script_input_profile_destroy, true},
        {"reset_bindings", twl_Script_input_profile_reset_bindings, true},
    };
    // Taken once before the loop and not per case, so a change made by any refused call would also
    // fail the cases after it.
    const std::string before = Run(twl_Script_input_system_export).ToText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No player has a profile "made" yet. Functions such as set and reset_bindings have errors
        // of their own for an unknown name, so getting the index message shows that the index is
        // checked before the name is looked up.
        const auto call = [&](const Value& index) {
            return c.named ? Run(c.script, "made"_s, index) : Run(c.script, index);
        };
        // The players are 0 to 3, so 4 and -1 are the nearest wrong values on either side, and
        // each side has its own message.
        EXPECT_EQ(ErrorOf([&] { call(Real(4)); }), InputError("Player index too large (4" + kTooLargeTail));
        EXPECT_EQ(ErrorOf([&] { call(Real(-1)); }), InputError("Invalid player index provided (-1)"));
        EXPECT_EQ(Run(twl_Script_input_system_export).ToText(), before) << "no player touched";
    }
    Run(twl_Script_input_profile_create, "made"_s);
    EXPECT_TRUE(Run(twl_Script_input_profile_exists, "made"_s) == Bool(true));
    // Player 1 must lack the profile; otherwise a create that ignored the missing index and served
    // all players would pass.
    EXPECT_TRUE(Run(twl_Script_input_profile_exists, "made"_s, Real(1)) == Bool(false));
    Run(twl_Script_input_profile_set, "made"_s);
    EXPECT_TRUE(Run(twl_Script_input_profile_get) == "made"_s);
    // The two profiles of the game, keyboard_and_mouse and gamepad, plus "made" give 3.
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Run(twl_Script_input_profile_get_array)).ToReal(), 3);
    // This has to name a default profile: a created one like "made" has no default bindings to go
    // back to and is refused.
    Run(twl_Script_input_profile_reset_bindings, "gamepad"_s);
    Run(twl_Script_input_profile_destroy, "made"_s);
    EXPECT_TRUE(Run(twl_Script_input_profile_exists, "made"_s) == Bool(false));
}

TEST_F(ProfileApi, ExistsForAPlayerOrTheDefaultPlayer)
{
    // Created on player 1 alone, so the rows for "custom" tell a player's own profiles from those
    // of the default player: true for index 1, false for index 0 and for "default".
    Run(twl_Script_input_profile_create, "custom"_s, Real(1));
    struct Case {
        Value name;
        Value index;
        bool exists;
    };
    // An undefined name counts as existing for a real player and for the default one alike, while
    // an unknown name is simply false and not an error.
    const Case cases[] = {
        {"keyboard_and_mouse"_s, Real(0), true},
        {"gamepad"_s, Real(3), true},
        {"gamepad"_s, "default"_s, true},
        {"keyboard_and_mouse"_s, "default"_s, true},
        {"custom"_s, Real(1), true},
        {"custom"_s, Real(0), false},
        {"custom"_s, "default"_s, false},
        {Undefined(), Real(2), true},
        {Undefined(), "default"_s, true},
        {"never"_s, Real(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.ToText() + " on " + c.index.ToText());
        EXPECT_TRUE(Run(twl_Script_input_profile_exists, c.name, c.index) == Bool(c.exists));
    }
    // The capital D is the point: the comparison with "default" is case-sensitive.
    EXPECT_NE(ErrorOf([&] { Run(twl_Script_input_profile_exists, "gamepad"_s, "Default"_s); }), "")
        << "any other string is an ordinary index";
}

TEST_F(ProfileApi, CurrentProfileSwitchingAndTheAutomaticChoice)
{
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(2)).IsUndefined()) << "never made current";
    // Setting a profile logs a line only when the current one really changes, so the second,
    // identical call below must stay silent.
    Run(twl_Script_input_profile_set, "gamepad"_s, Real(2));
    EXPECT_EQ(InputLines(NewLines()), (Lines{InputTrace("Setting player 2 profile to \"gamepad\"")}));
    Run(twl_Script_input_profile_set, "gamepad"_s, Real(2));
    EXPECT_EQ(InputLines(NewLines()), Lines{}) << "already current";
    // An undefined name only warns, while an unknown name raises an error. Neither may disturb the
    // current profile, which is read back as "gamepad" after both.
    Run(twl_Script_input_profile_set, Undefined(), Real(2));
    EXPECT_EQ(InputLines(NewLines()),
              (Lines{InputTrace("Warning! Failed to set profile for player 2 (was undefined)")}));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_set, "never"_s, Real(2)); }),
              InputError("Profile \"never\" doesn't exist for player 2"));
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(2)) == "gamepad"_s);

    Run(twl_Script_input_profile_auto, Real(3));
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(3)).IsUndefined()) << "no sources: nothing chosen";
    EXPECT_EQ(InputLines(NewLines()), Lines{});

    // The keyboard and a gamepad name "mixed", where a game names it; the lane game defines no such
    // profile.
    UseConfig(GameConfigWithAutomaticNames());
    // The pad is put in place before player 1 gets it as a source. With the keyboard added as
    // well, the player holds two kinds of source, and that is what makes the automatic choice look
    // for "mixed".
    PutGamepad(1);
    Do(Player(1), n___source_add, KeyboardSource());
    Do(Player(1), n___source_add, GamepadSource(1));
    // Gives the player a known current profile, so the failed automatic choice below can be seen
    // to keep it. Setting it may log a line of its own, hence the discarded NewLines() that
    // follows.
    Run(twl_Script_input_profile_set, "keyboard_and_mouse"_s, Real(1));
    NewLines();
    Run(twl_Script_input_profile_auto, Real(1));
    EXPECT_EQ(InputLines(NewLines()),
              (Lines{InputTrace("Warning! Automatic profile \"mixed\" doesn't exist for player 1")}));
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(1)) == "keyboard_and_mouse"_s);
}

TEST_F(ProfileApi, CreateDestroyAndResetBindings)
{
    // Made current before the create, so that a create which also switched to the new profile
    // would be noticed.
    Run(twl_Script_input_profile_set, "gamepad"_s, Real(1));
    Run(twl_Script_input_profile_create, "custom"_s, Real(1));
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(1)) == "gamepad"_s) << "the current profile stays";
    // A new profile already has every verb of the game, each with two slots, so code that indexes
    // a slot needs no check for a missing verb.
    for (const char* verb : {"select", "refund", "cancel"}) {
        SCOPED_TRACE(verb);
        const Value slots = GetByName(GetByName(Get(Player(1), n___profiles_dict), "custom"_s), String(verb));
        EXPECT_EQ(Call(f_array_length, nullptr, nullptr, slots).ToReal(), 2);
        // An empty binding exports as a struct without members.
        EXPECT_EQ(MemberNames(Do(slots.At(1), n___export)), std::set<std::string>{}) << "empty";
    }
    // Creating for player 1 must not add the name to the default player, since that would make
    // "custom" a default profile that could no longer be destroyed.
    EXPECT_TRUE(Run(twl_Script_input_profile_exists, "custom"_s, "default"_s) == Bool(false));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_create, "custom"_s, Real(1)); }),
              InputError("Profile \"custom\" already exists for player 1"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_destroy, "gamepad"_s, Real(1)); }),
              InputError("Cannot remove profile \"gamepad\" as it is a default profile"));
    // Resetting copies from the default profile of the same name, and a created profile has none.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_reset_bindings, "custom"_s, Real(1)); }),
              InputError("Profile \"custom\" doesn't exist as a default profile"));

    // The current, created profile of a keyboard player destroyed: keyboard_and_mouse is chosen.
    Do(Player(1), n___source_add, KeyboardSource());
    Run(twl_Script_input_profile_set, "custom"_s, Real(1));
    // Clears the line logged by switching to "custom", so the next read shows only what the
    // destroy causes.
    NewLines();
    Run(twl_Script_input_profile_destroy, "custom"_s, Real(1));
    EXPECT_EQ(InputLines(NewLines()), (Lines{InputTrace("Setting player 1 profile to \"keyboard_and_mouse\"")}));
    // Destroying an unknown name does nothing and logs nothing, unlike setting one, which is an
    // error.
    Run(twl_Script_input_profile_destroy, "never"_s, Real(1));
    EXPECT_EQ(InputLines(NewLines()), Lines{}) << "a profile the player lacks";

    // Reset bindings: the player's own copies of the defaults.
    Do(Player(0), n___binding_set, "keyboard_and_mouse"_s, "select"_s, Real(0),
       Run(twl_Script_input_binding_key, Real(65)));
    // Slot 0 of "select" was just bound to key 65, so finding a mouse button there afterwards
    // proves that the default came back.
    Run(twl_Script_input_profile_reset_bindings, "keyboard_and_mouse"_s);
    const Value own = Binding(0, "keyboard_and_mouse", "select");
    EXPECT_TRUE(Get(own, n_type) == "mouse button"_s);
    // Writes 3 into the player's binding and then reads the default player's, which must still be
    // 1. If the reset handed out the default struct itself, this edit would show up there and
    // later resets would restore the edited value.
    Set(own, n_value, Real(3));
    const Value template_ =
        GetByName(GetByName(Get(DefaultPlayer(), n___profiles_dict), "keyboard_and_mouse"_s), "select"_s).At(0);
    EXPECT_TRUE(Get(template_, n_value) == Real(1)) << "the default player's binding is not shared";
}

TEST_F(ProfileApi, CopyChecksItsIndicesInOrderAndKeepsCurrentProfiles)
{
    Do(Player(0), n___binding_set, "gamepad"_s, "select"_s, Real(0),
       Run(twl_Script_input_binding_gamepad_button, Real(32769)));
    // Players 0 and 1 get different current profiles, so a copy that switched either side, or
    // carried the source's choice across, would fail the two reads after it. Both are set before
    // the snapshot so that they don't count as changes in the loop.
    Run(twl_Script_input_profile_set, "keyboard_and_mouse"_s, Real(0));
    Run(twl_Script_input_profile_set, "gamepad"_s, Real(1));
    const std::string before = Run(twl_Script_input_system_export).ToText();
    struct Case {
        Value source;
        Value destination;
        std::string error;
    };
    // The first two rows pass two bad indices at once to show the order. With -1 and 9 the source
    // is reported, and with 4 and -1 it is again the source, so both source checks come before
    // either destination check. The last two rows use a good source to reach the destination
    // checks.
    const Case cases[] = {
        {Real(-1), Real(9), "Invalid source player index provided (-1)"},
        {Real(4), Real(-1), "Source player index too large (4" + kTooLargeTail},
        {Real(0), Real(-2), "Invalid destination player index provided (-2)"},
        {Real(0), Real(4), "Destination player index too large (4" + kTooLargeTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_copy, c.source, "gamepad"_s, c.destination, "c"_s); }),
                  InputError(c.error));
        EXPECT_EQ(Run(twl_Script_input_system_export).ToText(), before);
    }
    // Player 1 has no profile "copied" before this, so the copy also has to create its
    // destination.
    Run(twl_Script_input_profile_copy, Real(0), "gamepad"_s, Real(1), "copied"_s);
    EXPECT_EQ(Pretty(1, "copied"), Pretty(0, "gamepad"));
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(0)) == "keyboard_and_mouse"_s);
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(1)) == "gamepad"_s);
    Run(twl_Script_input_profile_copy, Undefined(), "gamepad"_s, Real(2), "copied"_s);
    EXPECT_EQ(Pretty(2, "copied"), Pretty(0, "gamepad")) << "a left-out source is player 0";
    // The source is itself a copy, so the text has gone from player 0 to player 2 and back and
    // must still equal the original "gamepad" profile.
    Run(twl_Script_input_profile_copy, Real(2), "copied"_s, Undefined(), "again"_s);
    EXPECT_EQ(Pretty(0, "again"), Pretty(0, "gamepad")) << "a left-out destination is player 0";
}

} // namespace
