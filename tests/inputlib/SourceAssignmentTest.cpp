// Which player listens to which source: a source set as a player's only one, all sources to one
// player, a source added, shared by a list of players, taken from every player, cleared; the two
// questions; the checks of the player index, the source and the list (a list checked whole before
// anything moves); the claims the default profiles' bindings refuse.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// The helpers fetch the players and the sources from the library's globals at the time of the
// call, so a check made after a step sees what that step left. Source objects are compared by name
// and in list order, which lets one expected list prove both who holds a source and where it
// stands.
class SourceAssignment : public InputLibTest {
protected:
    void SetUp() override
    {
        InputLibTest::SetUp();
        Initialize();
        // Drops what the start-up printed. NewLines gives the lines since it was last called, so
        // without this the first comparison in a test would also hold the start-up's own lines.
        NewLines();
    }
    static Value Player(int index) { return GetGlobal(n___input_players).At(index); }
    static Value Keyboard() { return GetGlobal(n___input_source_keyboard); }
    static Value Gamepad(int slot) { return GetGlobal(n___input_source_gamepad).At(slot); }
    // The names of a player's sources, in order.
    static Lines SourcesOf(int index)
    {
        const Value sources = Get(Player(index), n___source_array);
        Lines names;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, sources).ToInt32(); ++i)
            names.push_back(Get(sources.At(i), n___name).ToText());
        return names;
    }
    // A player who has been given no profile has an undefined name, which reads here as the text
    // "undefined"; the tests compare with that text.
    static std::string ProfileOf(int index) { return Get(Player(index), n___profile_name).ToText(); }
    // A game whose default profiles bind gamepad controls too.
    static void GamepadBindingsDefined() { SetGlobal(n___input_any_gamepad_binding_defined, Bool(true)); }
    // Expected names for the given slots, in the order given: {0, 3} yields "gamepad 0", "gamepad
    // 3".
    static Lines Gamepads(std::initializer_list<int> slots)
    {
        Lines names;
        for (int slot : slots) names.push_back("gamepad " + std::to_string(slot));
        return names;
    }
};

TEST_F(SourceAssignment, AllSourcesGoToOnePlayerInOrderWithoutAProfileWhenAsked)
{
    // The keyboard starts with another player, so handing over all sources has to take it away
    // from player 1 as well as give it to player 0.
    Run(twl_Script_input_source_set, Keyboard(), Real(1));
    // The last argument turns the automatic profile off. It also matters for the profile check
    // below: with the choice left on, the library would look for a profile for the new sources.
    Run(twl_Script_input_source_set, Real(kAll), Real(0), Bool(false));
    Lines all = {"keyboard and mouse"};
    // One keyboard and mouse source followed by slots 0 to 11 makes the 13 sources, the keyboard
    // first.
    for (const std::string& name : Gamepads({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) all.push_back(name);
    EXPECT_EQ(SourcesOf(0), all) << "13 sources, though no default profile binds a gamepad control";
    for (int p = 1; p < 4; ++p) EXPECT_EQ(SourcesOf(p), Lines{}) << p;
    EXPECT_EQ(ProfileOf(0), "undefined") << "the profile is left as it was";
}

TEST_F(SourceAssignment, AllSourcesWithTheAutomaticProfileAskForMixedWhichThePlayerLacks)
{
    // Has to come before the sources are set, because the name of the automatic profile is looked
    // up while they are being given.
    UseConfig(GameConfigWithAutomaticNames()); // the lane game names no profile for mixed
    Run(twl_Script_input_source_set, Real(kAll), Real(2));
    EXPECT_EQ(SourcesOf(2).size(), 13u);
    // The missing profile costs a warning and nothing more: the 13 sources have been given and the
    // call does not raise.
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Automatic profile \"mixed\" doesn't exist for player 2")});
    EXPECT_EQ(ProfileOf(2), "undefined") << "the active profile kept";
}

TEST_F(SourceAssignment, AllSourcesWithTheAutomaticProfileChooseNoneWhereTheGameNamesNoneForMixed)
{
    // The same call as in the test before, but under the fixture's own configuration. With no name
    // set for mixed there is nothing to look up, so even the warning is absent.
    Run(twl_Script_input_source_set, Real(kAll), Real(2));
    EXPECT_EQ(SourcesOf(2).size(), 13u);
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_EQ(ProfileOf(2), "undefined") << "the active profile kept";
}

TEST_F(SourceAssignment, ASourceSetToAPlayerLeavesEveryOtherPlayer)
{
    Run(twl_Script_input_source_set, Keyboard(), Real(0));
    EXPECT_EQ(SourcesOf(0), Lines{"keyboard and mouse"});
    // The first set may print lines of its own for player 0. They are dropped so that the
    // comparison at the end holds what the move to player 1 printed.
    NewLines();
    Run(twl_Script_input_source_set, Keyboard(), Real(1));
    EXPECT_EQ(SourcesOf(0), Lines{});
    EXPECT_EQ(SourcesOf(1), Lines{"keyboard and mouse"});
    // With the third argument left out the automatic profile is on, so the new holder of the
    // keyboard gets the profile that fits it.
    EXPECT_EQ(ProfileOf(1), "keyboard_and_mouse");
    EXPECT_EQ(NewLines(), Lines{InputTrace("Setting player 1 profile to \"keyboard_and_mouse\"")});
}

TEST_F(SourceAssignment, AnAddedSourceMovesToTheEndOfTheList)
{
    // A gamepad can be claimed once some default profile binds a gamepad control. Without this
    // flag the first call below would raise an error.
    GamepadBindingsDefined();
    Run(twl_Script_input_source_set, Gamepad(0), Real(0), Bool(false));
    // No player index is given, so the source goes to player 0, behind gamepad 0.
    Run(twl_Script_input_source_add, Keyboard());
    Run(twl_Script_input_source_add, Gamepad(1));
    EXPECT_EQ(SourcesOf(0), (Lines{"gamepad 0", "keyboard and mouse", "gamepad 1"}));
    // The keyboard is already second in player 0's list. It is taken out and put at the end, so
    // the list keeps three entries and gains no duplicate.
    Run(twl_Script_input_source_add, Keyboard(), Real(0));
    EXPECT_EQ(SourcesOf(0), (Lines{"gamepad 0", "gamepad 1", "keyboard and mouse"}));
    // Adding takes the source from its holder too: gamepad 1 leaves player 0 and the remaining two
    // keep their order.
    Run(twl_Script_input_source_add, Gamepad(1), Real(2));
    EXPECT_EQ(SourcesOf(0), (Lines{"gamepad 0", "keyboard and mouse"})) << "taken from the other player";
    EXPECT_EQ(SourcesOf(2), Lines{"gamepad 1"});
    EXPECT_EQ(ProfileOf(2), "undefined") << "an added source changes no profile";
}

TEST_F(SourceAssignment, ASharedSourceIsTheOnlySourceOfEachListedPlayer)
{
    GamepadBindingsDefined();
    // Two things are set up for the share to undo: the keyboard is with player 2, who is not in
    // the list, and player 0 holds a gamepad that has to give way to the shared source.
    Run(twl_Script_input_source_set, Keyboard(), Real(2));
    Run(twl_Script_input_source_add, Gamepad(3), Real(0));
    Run(twl_Script_input_source_share, Keyboard(), Array(Real(0), Real(1)));
    EXPECT_EQ(SourcesOf(0), Lines{"keyboard and mouse"});
    EXPECT_EQ(SourcesOf(1), Lines{"keyboard and mouse"});
    EXPECT_EQ(SourcesOf(2), Lines{});
    EXPECT_EQ(ProfileOf(0), "keyboard_and_mouse");
    EXPECT_EQ(ProfileOf(1), "keyboard_and_mouse");
    // An empty list is a valid list. The source is still taken from its holders, here players 0
    // and 1, and then there is nobody to give it to.
    Run(twl_Script_input_source_share, Keyboard(), Array());
    for (int p = 0; p < 4; ++p) EXPECT_EQ(SourcesOf(p), Lines{}) << "given to nobody: " << p;
}

TEST_F(SourceAssignment, AListWithABadEntryOrNoListChangesNothing)
{
    // Player 2 holds the source before each bad call, so a call that took it away before checking
    // the list would show.
    Run(twl_Script_input_source_set, Keyboard(), Real(2));
    struct Case {
        const char* name;
        Value list;
        std::string error;
    };
    // In the first list entry 0 is valid and entry 7 is not. Checking and giving entry by entry
    // would hand the keyboard to player 0 before failing on 7, which is what the checks in the
    // loop rule out. The last two cases are not lists at all, and the error names the type
    // received.
    const Case cases[] = {
        {"[0, 7]", Array(Real(0), Real(7)),
         InputError(
             "Player index too large (7 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players")},
        {"[-1]", Array(Real(-1)), InputError("Invalid player index provided (-1)")},
        {"a number", Real(0), InputError("Invalid player list provided (typeof=number)")},
        {"undefined", Undefined(), InputError("Invalid player list provided (typeof=undefined)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ErrorOf runs the call and returns the text of the error it raised, so the loop goes on
        // to look at the players afterwards.
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_source_share, Keyboard(), c.list); }), c.error);
        EXPECT_EQ(SourcesOf(0), Lines{}) << "the first entry was given nothing";
        EXPECT_EQ(SourcesOf(2), Lines{"keyboard and mouse"}) << "the source was taken from nobody";
    }
}

TEST_F(SourceAssignment, ClearingEmptiesOnePlayerOrAll)
{
    // Adding moves the source from player to player, so after this loop player 3 alone holds the
    // keyboard. It takes the share on the next line to have four holders at once.
    for (int p = 0; p < 4; ++p) Run(twl_Script_input_source_add, Keyboard(), Real(p));
    Run(twl_Script_input_source_share, Keyboard(), Array(Real(0), Real(1), Real(2), Real(3)));
    Run(twl_Script_input_source_clear);
    EXPECT_EQ(SourcesOf(0), Lines{}) << "no argument: player 0";
    EXPECT_EQ(SourcesOf(1), Lines{"keyboard and mouse"});
    Run(twl_Script_input_source_clear, Real(kAll));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(SourcesOf(p), Lines{}) << p;
}

TEST_F(SourceAssignment, AGhostTakesASourceAndKeepsItsProfile)
{
    // The flag is set on the player directly before the source is given. For a player without it
    // the same call chooses "keyboard_and_mouse"; here the source arrives and the profile stays
    // undefined.
    Set(Player(1), n___ghost, Bool(true));
    Run(twl_Script_input_source_set, Keyboard(), Real(1));
    EXPECT_EQ(SourcesOf(1), Lines{"keyboard and mouse"});
    EXPECT_EQ(ProfileOf(1), "undefined");
}

TEST_F(SourceAssignment, ThePlayerIndexIsCheckedAndAFractionCutTowardZero)
{
    struct Case {
        const char* name;
        Value index;
        std::string error;
    };
    // With four players the valid indices are 0 to 3, so these are the nearest values outside on
    // either side. The two ends have different messages.
    const Case cases[] = {
        {"-1", Real(-1), InputError("Invalid player index provided (-1)")},
        {"4", Real(4),
         InputError(
             "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players")},
    };
    // These three take the source first and the player index second; the two in the next loop take
    // the index as their first argument. That is why the functions are split over two loops.
    for (CompiledFunction function :
         {twl_Script_input_source_set, twl_Script_input_source_add, twl_Script_input_source_using}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(ErrorOf([&] { Run(function, Keyboard(), c.index); }), c.error);
        }
    }
    for (CompiledFunction function : {twl_Script_input_source_clear, twl_Script_input_source_get_array})
        for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Run(function, c.index); }), c.error) << c.name;
    // 3.5 is cut to 3, the last valid index, so the source lands with player 3 and no error is
    // raised.
    Run(twl_Script_input_source_set, Keyboard(), Real(3.5));
    EXPECT_EQ(SourcesOf(3), Lines{"keyboard and mouse"});
    EXPECT_TRUE(Run(twl_Script_input_source_get_array, Real(3)) == Get(Player(3), n___source_array))
        << "the player's own array";
}

TEST_F(SourceAssignment, WhatIsNoClaimableSourceIsRefusedAndNothingMoves)
{
    struct Case {
        const char* name;
        Value source;
        bool keys;
        bool mouse;
        std::string error;
    };
    // The two flags say whether the game has key bindings and mouse bindings when the claim is
    // made. Either one is enough for the keyboard source, since it stands for the mouse too; with
    // both off it is refused.
    const Case cases[] = {
        {"a number", Real(5), true, true, InputError("Invalid source provided (5)")},
        {"a struct", Struct({}), true, true, InputError("Invalid source provided ({  })")},
        {"a gamepad without gamepad bindings", Gamepad(0), true, true,
         InputError("Cannot claim gamepad 0, no gamepad bindings have been created in a default profile")},
        {"the keyboard without key or mouse bindings", Keyboard(), false, false,
         InputError("Cannot claim keyboard and mouse, no keyboard or mouse bindings have been created in a default "
                    "profile")},
        {"the keyboard with mouse bindings alone", Keyboard(), false, true, "(no error)"},
        {"the keyboard with key bindings alone", Keyboard(), true, false, "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Player 2 holds the keyboard, then the game's bindings are those of the case.
        const auto start = [&] {
            // Key bindings are switched on first because the case may have left them off, and then
            // giving the keyboard to player 2 would itself be refused. The flags of the case
            // follow once player 2 holds it.
            SetGlobal(n___input_any_keyboard_binding_defined, Bool(true));
            Run(twl_Script_input_source_set, Keyboard(), Real(2), Bool(false));
            SetGlobal(n___input_any_keyboard_binding_defined, Bool(c.keys));
            SetGlobal(n___input_any_mouse_binding_defined, Bool(c.mouse));
        };
        const bool refused = c.error != "(no error)";
        for (CompiledFunction function : {twl_Script_input_source_set, twl_Script_input_source_add}) {
            start();
            EXPECT_EQ(ErrorOf([&] { Run(function, c.source, Real(0)); }), c.error);
            // A refused claim leaves the keyboard with player 2. The accepted cases are both
            // claims of the keyboard, so there player 2 loses it to player 0.
            EXPECT_EQ(SourcesOf(2), refused ? Lines{"keyboard and mouse"} : Lines{});
        }
        // Starts over because an accepted claim in the loop above has already moved the keyboard
        // to player 0.
        start();
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_source_share, c.source, Array(Real(0))); }), c.error);
        EXPECT_EQ(SourcesOf(2), refused ? Lines{"keyboard and mouse"} : Lines{});
    }
}

TEST_F(SourceAssignment, UsingAsksForASourceOfTheSameKindAndSlotOrAnyGamepad)
{
    GamepadBindingsDefined();
    // The whole array of gamepad sources, not one of its entries: passed to the question it asks
    // whether the player has some gamepad, whichever the slot.
    const Value gamepads = GetGlobal(n___input_source_gamepad);
    EXPECT_TRUE(Run(twl_Script_input_source_using, gamepads) == Bool(false)) << "an empty list";
    // No index here or in most of the questions below, so they concern player 0.
    Run(twl_Script_input_source_set, Keyboard());
    EXPECT_TRUE(Run(twl_Script_input_source_using, gamepads) == Bool(false));
    EXPECT_TRUE(Run(twl_Script_input_source_using, Keyboard()) == Bool(true));
    Run(twl_Script_input_source_add, Gamepad(4));
    EXPECT_TRUE(Run(twl_Script_input_source_using, gamepads) == Bool(true));
    // A separate source object of the gamepad kind (2) for slot 4. Player 0 holds the library's
    // own object for that slot, so a yes shows that kind and slot are compared, not the objects
    // themselves.
    const Value another = New(twl_Script___input_class_source, Caller(), nullptr, Int64(2), Real(4));
    EXPECT_TRUE(Run(twl_Script_input_source_using, another) == Bool(true)) << "the same kind and slot";
    EXPECT_TRUE(Run(twl_Script_input_source_using, Gamepad(5)) == Bool(false));
    EXPECT_TRUE(Run(twl_Script_input_source_using, Keyboard(), Real(1)) == Bool(false));
}

} // namespace
