// A player's profiles: existence, the active name, setting by name with its traces, the automatic
// choice by the player's sources (ghost, source mode 4, none, one keyboard, one gamepad, two) and
// a choice the player lacks (traced, the active profile kept), destroying (a default profile, the
// active one), creating, ensuring and resetting the bindings from the defaults.

#include "PlayerTestSupport.h"

#include <algorithm>

using namespace twl;
using namespace inputlib;

namespace {

// Each test takes one of the four players, changes its profiles through the player's own methods
// and checks three things: the active name, the profile structs and the lines traced meanwhile.
// The automatic choice is first tested as a name alone and then as a switch, where a name the
// player has no profile for leaves the active one in place. Traces pile up between checks, so a
// test reads them off with NewLines before the call it wants to judge.
class PlayerProfiles : public PlayerTest {
protected:
    // The automatic profiles of the mixed and multidevice modes named, which the lane game leaves
    // unavailable: the choice names them all the same, though the game has no such profile.
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseConfig(GameConfigWithAutomaticNames());
        UseGameProfiles();
    }
    static Lines Names(const Value& array)
    {
        // Sorted, so that a comparison does not depend on the order in which the profile names are
        // listed.
        Lines names;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, array).ToInt32(); ++i)
            names.push_back(array.At(i).ToText());
        std::sort(names.begin(), names.end());
        return names;
    }
    static Value Profile(const Value& player, const char* name)
    {
        // This is the struct the player holds, so removing a member from it changes the profile
        // itself, and comparing two results tells whether the profile was replaced.
        return GetByName(Get(player, n___profiles_dict), String(name));
    }
    // The labels of every binding of a profile, verb by verb, alternates joined.
    static Lines Labels(const Value& player, const char* name)
    {
        Lines labels;
        const Value profile = Profile(player, name);
        // The verbs come in this fixed order, so index 0 of the result is select and index 2 is
        // cancel.
        for (const char* verb : {"select", "refund", "cancel"}) {
            const Value alternates = GetByName(profile, String(verb));
            labels.push_back(std::string(verb) + ": " + alternates.At(0).ToText() + ", " + alternates.At(1).ToText());
        }
        return labels;
    }
};

TEST_F(PlayerProfiles, ExistenceAndTheActiveName)
{
    const Value player = Player(0);
    // An undefined name counts as existing, even for a player that has no active profile yet.
    EXPECT_TRUE(Do(player, n___profile_exists, Undefined()) == Bool(true));
    EXPECT_TRUE(Do(player, n___profile_exists, "gamepad"_s) == Bool(true));
    EXPECT_TRUE(Do(player, n___profile_exists, "never"_s) == Bool(false));
    EXPECT_TRUE(Do(player, n___profile_get).IsUndefined()) << "no profile active";
    Do(player, n___profile_set, "gamepad"_s);
    EXPECT_TRUE(Do(player, n___profile_get) == "gamepad"_s);
    // With a name given, the method returns that name once it is known to exist. The active
    // profile, "gamepad" at this point, plays no part.
    EXPECT_TRUE(Do(player, n___profile_get, "keyboard_and_mouse"_s) == "keyboard_and_mouse"_s) << "active or not";
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_get, "never"_s); }),
              InputError("Profile \"never\" doesn't exist for player 0"));
    const Value names = Do(player, n___profile_get_array);
    EXPECT_EQ(Names(names), (Lines{"gamepad", "keyboard_and_mouse"}));
    // If the player handed out an array it keeps, "extra" would come back in the next call.
    Call(f_array_push, nullptr, nullptr, names, "extra"_s);
    EXPECT_EQ(Names(Do(player, n___profile_get_array)), (Lines{"gamepad", "keyboard_and_mouse"}))
        << "a new array each time";
}

TEST_F(PlayerProfiles, SettingByNameTracesAChangeOnly)
{
    const Value player = Player(2);
    Do(player, n___profile_set, "keyboard_and_mouse"_s);
    EXPECT_EQ(NewLines(), Lines{InputTrace("Setting player 2 profile to \"keyboard_and_mouse\"")});
    Do(player, n___profile_set, "keyboard_and_mouse"_s);
    EXPECT_EQ(NewLines(), Lines{}) << "already active: no trace";
    // Undefined is what the automatic choice yields when it finds nothing, so setting it is a
    // traced warning that leaves the active profile alone and not an error.
    Do(player, n___profile_set, Undefined());
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Failed to set profile for player 2 (was undefined)")});
    EXPECT_TRUE(Get(player, n___profile_name) == "keyboard_and_mouse"_s);
    // The configuration names "mixed" as an automatic profile, but no profile of that name was
    // made, and setting by name goes by what the player has.
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_set, "mixed"_s); }),
              InputError("Profile \"mixed\" doesn't exist for player 2"))
        << "by name, a missing profile still raises";
    EXPECT_TRUE(Get(player, n___profile_name) == "keyboard_and_mouse"_s);
}

TEST_F(PlayerProfiles, TheAutomaticProfileFollowsTheSources)
{
    ConnectPads(1);
    PutGamepad(0);
    struct Case {
        const char* name;
        int player;
        double mode;
        bool ghost;
        std::vector<Value> sources;
        const char* profile;
    };
    // The rows show the order of the decisions. A ghost gets none, even as player 0 in mode 4.
    // Mode 4 then gives player 0 the multidevice name whatever the sources, while player 1 in the
    // same mode goes on to the count: no source gives none, one source gives the profile of its
    // kind, and two give "mixed".
    const Case cases[] = {
        {"ghost with a gamepad", 1, 2, true, {GamepadSource(0)}, "undefined"},
        {"mode 4, player 0 without sources", 0, 4, false, {}, "multidevice"},
        {"mode 4, player 0 with the keyboard", 0, 4, false, {KeyboardSource()}, "multidevice"},
        {"mode 4, player 0 a ghost", 0, 4, true, {}, "undefined"},
        {"mode 4, player 1 with the keyboard", 1, 4, false, {KeyboardSource()}, "keyboard_and_mouse"},
        {"no sources", 1, 2, false, {}, "undefined"},
        {"one keyboard", 1, 2, false, {KeyboardSource()}, "keyboard_and_mouse"},
        {"one mouse (kind 1)",
         1,
         2,
         false,
         {New(twl_Script___input_class_source, Caller(), nullptr, Int64(1))},
         "keyboard_and_mouse"},
        {"one gamepad", 1, 2, false, {GamepadSource(0)}, "gamepad"},
        {"two sources", 1, 2, false, {KeyboardSource(), GamepadSource(0)}, "mixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value player = Player(c.player);
        SetGlobal(n___input_source_mode, Real(c.mode));
        // The flag is written for every row, true or false, since the rows share players and a
        // ghost left over from the row before would turn the next answer into undefined.
        Set(player, n___ghost, Bool(c.ghost));
        // The same two players serve many rows, so the sources of the row before have to go first,
        // or a row with one source would count two.
        Do(player, n___sources_clear);
        for (const Value& source : c.sources) Do(player, n___source_add, source);
        // The text form of an undefined result is "undefined", which lets rows without a choice
        // share the table with the named ones.
        EXPECT_EQ(Do(player, n___profile_get_auto).ToText(), c.profile);
    }
    // The source is built as a known kind and changed to 5 afterwards, then put in the player's
    // array directly without source_add. A single source is needed, since the kind decides the
    // profile only when there is just one.
    const Value odd = New(twl_Script___input_class_source, Caller(), nullptr, Int64(0));
    Set(odd, n___source, Real(5));
    SetGlobal(n___input_source_mode, Real(2));
    Set(Player(3), n___source_array, Array(odd));
    EXPECT_EQ(ErrorOf([&] { Do(Player(3), n___profile_get_auto); }), InputError("Invalid source (5)"));

    // The lane game names neither: no choice, and so no switch to a profile it lacks.
    UseConfig(InputConfig_GameTable());
    // The two sources are put back, so the count alone would lead to the mixed profile. With no
    // name configured for it the answer is undefined.
    Do(Player(1), n___sources_clear);
    Do(Player(1), n___source_add, KeyboardSource());
    Do(Player(1), n___source_add, GamepadSource(0));
    EXPECT_EQ(Do(Player(1), n___profile_get_auto).ToText(), "undefined") << "two sources";
    SetGlobal(n___input_source_mode, Real(4));
    EXPECT_EQ(Do(Player(0), n___profile_get_auto).ToText(), "undefined") << "mode 4, player 0";
    // Drops the lines written so far, so the comparison below sees those of the automatic switch
    // alone.
    NewLines();
    Do(Player(1), n___profile_set_auto);
    EXPECT_EQ(NewLines(), Lines{}) << "nothing set, nothing written";
}

TEST_F(PlayerProfiles, SettingTheAutomaticProfile)
{
    const Value player = Player(1);
    // An undefined choice ends the call before any profile is set. Passing undefined to the setter
    // directly would have written a warning.
    Do(player, n___profile_set_auto);
    EXPECT_TRUE(Get(player, n___profile_name).IsUndefined());
    EXPECT_EQ(NewLines(), Lines{}) << "no sources: nothing changes, nothing written";

    Do(player, n___source_add, KeyboardSource());
    Do(player, n___profile_set_auto);
    EXPECT_TRUE(Get(player, n___profile_name) == "keyboard_and_mouse"_s);
    EXPECT_EQ(NewLines(), Lines{InputTrace("Setting player 1 profile to \"keyboard_and_mouse\"")});

    // No pad sits in slot 3, but the choice counts sources, not pads. The keyboard and this one
    // make two, and the result is "mixed".
    Do(player, n___source_add, GamepadSource(3));
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_set_auto); }), "(no error)");
    // The missing automatic profile is reported without raising, so a player who picks up a second
    // device can go on with the bindings already active.
    EXPECT_TRUE(Get(player, n___profile_name) == "keyboard_and_mouse"_s) << "the active profile stays";
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Automatic profile \"mixed\" doesn't exist for player 1")});

    SetGlobal(n___input_source_mode, Real(4));
    // A profile is made active first, so that keeping it can be told apart from never having had
    // one. Player 0 in mode 4 is given the multidevice name, which is configured but has no
    // profile.
    Do(Player(0), n___profile_set, "gamepad"_s);
    NewLines();
    Do(Player(0), n___profile_set_auto);
    EXPECT_TRUE(Get(Player(0), n___profile_name) == "gamepad"_s);
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Automatic profile \"multidevice\" doesn't exist for player 0")});
}

TEST_F(PlayerProfiles, ADefaultProfileCannotBeDestroyed)
{
    const Value player = Player(0);
    // Destroying a profile that came from the defaults raises, and the check after it shows that
    // the profile is still there.
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_destroy, "gamepad"_s); }),
              InputError("Cannot remove profile \"gamepad\" as it is a default profile"));
    EXPECT_TRUE(Do(player, n___profile_exists, "gamepad"_s) == Bool(true));
}

TEST_F(PlayerProfiles, DestroyingTheActiveProfileSetsTheAutomaticOne)
{
    ConnectPads(1);
    PutGamepad(0);
    const Value player = Player(1);
    // One gamepad source makes "gamepad" the automatic choice, the name expected once the active
    // profile is gone.
    Do(player, n___source_add, GamepadSource(0));
    Do(player, n___profile_create, "custom"_s);
    Do(player, n___profile_set, "custom"_s);
    NewLines();
    // The name is moved on as part of the destruction, so the player is not left with an active
    // name that has no profile behind it.
    Do(player, n___profile_destroy, "custom"_s);
    EXPECT_TRUE(Get(player, n___profile_name) == "gamepad"_s);
    EXPECT_TRUE(Do(player, n___profile_exists, "custom"_s) == Bool(false));
    EXPECT_EQ(NewLines(), Lines{InputTrace("Setting player 1 profile to \"gamepad\"")});

    // Without sources there is no automatic choice, so the active name becomes undefined. The
    // warning shows that the undefined choice does reach the setter here, unlike in the plain
    // automatic switch, which writes nothing.
    const Value bare = Player(2);
    Do(bare, n___profile_create, "custom"_s);
    Do(bare, n___profile_set, "custom"_s);
    NewLines();
    Do(bare, n___profile_destroy, "custom"_s);
    EXPECT_TRUE(Get(bare, n___profile_name).IsUndefined());
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Failed to set profile for player 2 (was undefined)")});

    Do(bare, n___profile_destroy, "never"_s);
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Failed to set profile for player 2 (was undefined)")})
        << "no such profile is no error; with none active the automatic one is set all the same";

    // Two sources lead to "mixed", which the player lacks. Here the active profile cannot be kept,
    // since it is the one destroyed, so the name ends undefined, with the warning about the
    // missing automatic profile.
    const Value two = Player(3);
    Do(two, n___source_add, KeyboardSource());
    Do(two, n___source_add, GamepadSource(0));
    Do(two, n___profile_create, "custom"_s);
    Do(two, n___profile_set, "custom"_s);
    NewLines();
    EXPECT_EQ(ErrorOf([&] { Do(two, n___profile_destroy, "custom"_s); }), "(no error)");
    EXPECT_TRUE(Get(two, n___profile_name).IsUndefined()) << "mixed is no profile of this game";
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Automatic profile \"mixed\" doesn't exist for player 3")});
}

TEST_F(PlayerProfiles, CreatingGivesEveryVerbTwoEmptyBindingsAndRefusesAnExistingName)
{
    const Value player = Player(0);
    Do(player, n___profile_create, "custom"_s);
    EXPECT_EQ(Labels(player, "custom"),
              (Lines{"select: empty binding, empty binding", "refund: empty binding, empty binding",
                     "cancel: empty binding, empty binding"}));
    const Value select = GetByName(Profile(player, "custom"), "select"_s);
    // The two alternates must be separate structs. If both were one empty binding, a change made
    // to the first would show in the second as well.
    EXPECT_FALSE(select.At(0) == select.At(1));
    // A binding that is not empty marks the profile. Key 65 is labelled A, so a second creation
    // that replaced the profile would bring back "empty binding" in the label below.
    Do(player, n___binding_set, "custom"_s, "select"_s, Real(0), Run(twl_Script_input_binding_key, Real(65)));
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_create, "custom"_s); }),
              InputError("Profile \"custom\" already exists for player 0"));
    EXPECT_EQ(Labels(player, "custom")[0], "select: A, empty binding") << "the existing profile keeps its bindings";
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Get(player, n___verb_state_dict)).ToInt32(), 3)
        << "creating touches no verb state";
}

TEST_F(PlayerProfiles, EnsuringMakesAMissingProfileOnly)
{
    const Value player = Player(0);
    const Value before = Get(player, n___profiles_dict);
    // The empty name is refused before anything is made, and the list of profiles after it is
    // unchanged.
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_ensure, ""_s); }),
              InputError("Profile name cannot be an empty string"));
    EXPECT_EQ(Names(Do(player, n___profile_get_array)), (Lines{"gamepad", "keyboard_and_mouse"}));

    const Value existing = Profile(player, "gamepad");
    // The missing verb is the mark: if ensuring rebuilt or completed the existing profile, select
    // would be back.
    Call(f_variable_struct_remove, nullptr, nullptr, existing, "select"_s);
    Do(player, n___profile_ensure, "gamepad"_s);
    EXPECT_TRUE(Profile(player, "gamepad") == existing);
    EXPECT_FALSE(ExistsByName(existing, "select"_s)) << "an existing profile is left as it is";

    // A fourth verb is added after the player was set up. The new profile must then have four
    // members, not three, and the player needs a verb state for jump, which it did not have.
    UseVerbs({"select", "refund", "cancel", "jump"});
    Do(player, n___profile_ensure, "new"_s);
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, Profile(player, "new")).ToInt32(), 4);
    EXPECT_TRUE(bool(Call(f_is_struct, nullptr, nullptr, GetByName(Get(player, n___verb_state_dict), "jump"_s))))
        << "with a verb state for the new verb";
    EXPECT_EQ(GetByName(Profile(player, "new"), "select"_s).At(0).ToText(), "empty binding")
        << "nothing copied from the defaults";
}

TEST_F(PlayerProfiles, ResettingPutsNewCopiesOfTheDefaultsBack)
{
    const Value player = Player(0);
    Do(player, n___profile_set, "keyboard_and_mouse"_s);
    // An undefined profile name stands for the active one, here and in the reset below. The struct
    // is kept to compare it by identity with what the profile holds afterwards.
    const Value taken = Do(player, n___binding_get, Undefined(), "select"_s, Real(0));
    Do(player, n___profile_reset_bindings, Undefined());
    EXPECT_EQ(Labels(player, "keyboard_and_mouse"),
              (Lines{"select: mouse button left, empty binding", "refund: mouse button right, empty binding",
                     "cancel: escape, empty binding"}))
        << "key 27 labelled by the name the start-up gives it";
    const Value reset = Do(player, n___binding_get, Undefined(), "select"_s, Real(0));
    EXPECT_FALSE(reset == taken) << "the struct taken before is no longer in it";
    // The profile must not share structs with the default player, or a later change to the
    // player's binding would alter the defaults that the next reset reads.
    EXPECT_FALSE(reset == Do(DefaultPlayer(), n___binding_get, "keyboard_and_mouse"_s, "select"_s, Real(0)))
        << "a copy of the default";
    // This time the profile is named and is not the active one. Its default for cancel is empty in
    // both alternates.
    Do(player, n___profile_reset_bindings, "gamepad"_s);
    EXPECT_EQ(Labels(player, "gamepad")[2], "cancel: empty binding, empty binding");
}

} // namespace
