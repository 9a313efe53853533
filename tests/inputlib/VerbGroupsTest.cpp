// Verb groups: none in this game (every name reported missing); a test configuration's groups
// entered at start-up for every player and mapped verb by verb; switching a group off and on for
// one player, exclusively, and to the state it has; the configurations the start-up refuses.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(menu);
TWL_NAME(play);

// Each member of the struct is a group, and its array lists the group's verbs by name. The two
// arguments go unused, as in the other makers below.
Value MenuAndPlay(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_menu, Array("select"_s, "refund"_s)}, {n_play, Array("cancel"_s)}});
}

// "select" exists, so the refusal can only be about "jump".
Value AGroupOfNoVerb(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_menu, Array("select"_s, "jump"_s)}});
}

Value AVerbInTwoGroups(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_menu, Array("select"_s)}, {n_play, Array("select"_s)}});
}

// A number, so that the error has a kind to report: "was number".
Value NoStruct(PTObjectBase*, PTObjectBase*)
{
    return Real(3);
}

class VerbGroups : public InputLibTest {
protected:
    // Takes the game's own table and replaces nothing but the groups, so the profiles the verbs
    // are checked against stay the game's. Call it before the start-up runs, because the groups
    // are entered and mapped there.
    void StartWith(InputConstantMaker groups)
    {
        InputConfigTable table = InputConfig_GameTable();
        table.INPUT_VERB_GROUPS = InputConstant::Made(groups);
        UseConfig(table);
    }
    static Value Player(int index) { return GetGlobal(n___input_players).At(index); }
    static Value State(int player, const char* verb)
    {
        return GetByName(Get(Player(player), n___verb_state_dict), String(verb));
    }
    // A verb state's group flags: "__group_inactive previous_held __inactive __toggle_state".
    static std::string Flags(int player, const char* verb)
    {
        // The digits follow the order of the list below, so "1 1 1 0" reads as group inactive,
        // previously held, inactive, toggle off.
        const Value state = State(player, verb);
        std::string flags;
        for (const Name* flag : {&n___group_inactive, &n_previous_held, &n___inactive, &n___toggle_state})
            flags += std::string(flags.empty() ? "" : " ") + (bool(Get(state, *flag)) ? "1" : "0");
        return flags;
    }
    // The group's entry for that player as text: "1" while it is on, "0" once it is switched off.
    static std::string GroupOn(int player, const char* group)
    {
        return GetByName(Get(Player(player), n___verb_group_state_dict), String(group)).ToText();
    }
};

TEST_F(VerbGroups, ThisGameHasNoneAndEveryNameIsReportedMissing)
{
    Initialize();
    EXPECT_EQ(GetGlobal(n___input_verb_group_array).ToText(), "[  ]");
    EXPECT_TRUE(Call(f_variable_struct_names_count, nullptr, nullptr, GetGlobal(n___input_verb_to_group_dict)) ==
                Real(0));
    // Switching a group and asking about it raise the same message, so one expected text serves
    // both calls.
    const std::string missing = InputError(
        "Verb group \"menu\" doesn't exist\nPlease make sure it has been defined in __input_config_verbs()");
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_verb_group_active, "menu"_s, Bool(false)); }), missing);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_verb_group_is_active, "menu"_s); }), missing);
    EXPECT_EQ(Flags(0, "select"), "0 0 0 0") << "every verb stays in no group";
}

TEST_F(VerbGroups, TheConfiguredGroupsAreEnteredForEveryPlayerAndTheirVerbsMapped)
{
    StartWith(MenuAndPlay);
    Initialize();
    const Value groups = GetGlobal(n___input_verb_group_array);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, groups).ToInt32(), 2);
    const Value toGroup = GetGlobal(n___input_verb_to_group_dict);
    EXPECT_EQ(GetByName(toGroup, "select"_s).ToText(), "menu");
    EXPECT_EQ(GetByName(toGroup, "refund"_s).ToText(), "menu");
    EXPECT_EQ(GetByName(toGroup, "cancel"_s).ToText(), "play");
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(GroupOn(p, "menu"), "1");
        EXPECT_EQ(GroupOn(p, "play"), "1");
    }
    // The default player, kept apart from the four in __input_players, must get the group entries
    // too.
    EXPECT_EQ(GetByName(Get(GetGlobal(n___input_default_player), n___verb_group_state_dict), "menu"_s).ToText(), "1");
    EXPECT_TRUE(Run(twl_Script_input_verb_group_is_active, "menu"_s, Real(3)) == Bool(true));
}

TEST_F(VerbGroups, SwitchingAGroupActsOnThatPlayersVerbsOnly)
{
    StartWith(MenuAndPlay);
    Initialize();
    // Set beforehand so that the last digit of "1 1 1 0" proves something: for a toggle that was
    // never on, 0 would show nothing.
    Set(State(0, "select"), n___toggle_state, Bool(true));
    // No index is given, so this acts on player 0, as the flags of players 0 and 1 below show.
    Run(twl_Script_input_verb_group_active, "menu"_s, Bool(false));
    EXPECT_EQ(Flags(0, "select"), "1 1 1 0") << "inactive at once, held, its toggle off";
    EXPECT_EQ(Flags(0, "refund"), "1 1 1 0");
    EXPECT_EQ(Flags(0, "cancel"), "0 0 0 0") << "another group's verb";
    EXPECT_EQ(Flags(1, "select"), "0 0 0 0") << "another player";
    EXPECT_TRUE(Run(twl_Script_input_verb_group_is_active, "menu"_s) == Bool(false));
    Run(twl_Script_input_verb_group_active, "menu"_s, Bool(false));
    EXPECT_EQ(Flags(0, "select"), "1 1 1 0") << "the same state again changes nothing";
    Run(twl_Script_input_verb_group_active, "menu"_s, Bool(true));
    EXPECT_EQ(Flags(0, "select"), "0 1 1 0") << "on: only the group flag; the tick clears the rest";
}

TEST_F(VerbGroups, OnExclusivelySwitchesEveryOtherGroupOff)
{
    StartWith(MenuAndPlay);
    Initialize();
    // The start-up has already switched "play" on, so this call changes nothing for that group
    // itself. "menu" must go off all the same, which means the exclusive part can't be skipped
    // when the state is unchanged.
    Run(twl_Script_input_verb_group_active, "play"_s, Bool(true), Real(2), Bool(true));
    EXPECT_EQ(GroupOn(2, "menu"), "0") << "also when the group was already on";
    EXPECT_EQ(GroupOn(2, "play"), "1");
    EXPECT_EQ(GroupOn(0, "menu"), "1");
    // Player 1 is untouched so far, with both groups on. The exclusive argument counts only when
    // switching on, so "menu" stays at 1 here.
    Run(twl_Script_input_verb_group_active, "play"_s, Bool(false), Real(1), Bool(true));
    EXPECT_EQ(GroupOn(1, "menu"), "1") << "off and exclusive switches nothing else";
    EXPECT_EQ(GroupOn(1, "play"), "0");
}

TEST_F(VerbGroups, ThePlayerIndexIsCheckedBySwitchingNotByAsking)
{
    StartWith(MenuAndPlay);
    Initialize();
    // Switching raises the library's own error for index 4. Asking lets the index through to the
    // array of players, so there the message is the array's and is compared without InputError.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_verb_group_active, "menu"_s, Bool(false), Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_verb_group_is_active, "menu"_s, Real(4)); }),
              "index out of bounds request 4 maximum size is 4");
}

TEST_F(VerbGroups, TheStartUpRefusesAGroupOfNoVerbAVerbInTwoGroupsAndNoStruct)
{
    struct Case {
        const char* name;
        InputConstantMaker groups;
        std::string error;
    };
    const Case cases[] = {
        {"a group of no verb", AGroupOfNoVerb,
         InputError("Verb \"jump\" doesn't exist\nPlease check INPUT_VERB_GROUPS matches INPUT_DEFAULT_PROFILES")},
        {"no struct", NoStruct,
         InputError("INPUT_VERB_GROUPS must contain a struct (was number)\nDocumentation on INPUT_VERB_GROUPS can be "
                    "found offline in __input_config_verbs()\nOnline documentation can be found at "
                    "docs/architecture.md#scriptsinputlib-the-input-library")},
    };
    // The globals are emptied first, so nothing from the start-up refused in the previous round is
    // left, and only then are the groups put in place for the new start-up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyGlobals();
        StartWith(c.groups);
        EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script___input_initialize); }), c.error);
    }
    // The second group met names the verb again.
    EmptyGlobals();
    StartWith(AVerbInTwoGroups);
    const std::string error = ThrownMessageOf([&] { Run(twl_Script___input_initialize); });
    const Value groups = GetGlobal(n___input_verb_group_array);
    // The test doesn't assume in which order the struct's members are met. If the array is menu,
    // play, the error names play and "select" stays mapped to menu; if it is the other way round,
    // both swap. The length is asserted first because entries 0 and 1 are read below.
    ASSERT_EQ(Call(f_array_length, nullptr, nullptr, groups).ToInt32(), 2);
    EXPECT_EQ(error, InputError("Verb \"select\" already has a group (" + groups.At(1).ToText() + ")"));
    EXPECT_EQ(GetByName(GetGlobal(n___input_verb_to_group_dict), "select"_s).ToText(), groups.At(0).ToText())
        << "the entry of the first group kept";
}

} // namespace
