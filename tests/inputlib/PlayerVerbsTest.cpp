// A player's verbs, verb groups, chords and combos: the verb state and binding slots a basic verb
// gets (kept when present), the forced value, groups switched off and on (exclusively, by the
// stored value), and the per-player states of chords and combos with their refusals.

#include "PlayerTestSupport.h"

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

class PlayerVerbs : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // Must come before the profile is ensured: that step makes the verb states and the
        // "custom" binding slots from the basic verbs listed at the time, and the tests below
        // count on both for these three.
        UseVerbs({"jump", "shoot", "pause"});
        // With player 1, an index in an expected message can't come from a default of 0.
        m_player = Player(1);
        Do(m_player, n___profile_ensure, "custom"_s);
        NewLines();
    }
    Value State(const char* verb) { return GetByName(Get(m_player, n___verb_state_dict), String(verb)); }
    // Walks from profile to verb to the array of alternate bindings. It gives the library's own
    // array, so tests can compare identity and not just content.
    Value Alternates(const char* profile, const char* verb)
    {
        return GetByName(GetByName(Get(m_player, n___profiles_dict), String(profile)), String(verb));
    }
    // The marks a verb state carries for its group, as "group_inactive previous_held inactive toggle".
    std::string Marks(const char* verb)
    {
        const Value state = State(verb);
        std::string marks;
        // The order of this list fixes how the expected strings read: "1 1 1 0" is a verb switched
        // off by its group, marked as held before, inactive, with its toggle released.
        for (const Name* member : {&n___group_inactive, &n_previous_held, &n___inactive, &n___toggle_state})
            marks += std::string(marks.empty() ? "" : " ") + Get(state, *member).ToText();
        return marks;
    }
    // Two groups: menu (jump, shoot), game (pause, a verb the player lacks).
    static void UseGroups()
    {
        const Value groups = Struct({});
        SetByName(groups, "menu"_s, Array("jump"_s, "shoot"_s));
        SetByName(groups, "game"_s, Array("pause"_s, "ghost_verb"_s));
        // These globals only define the groups. A player has no state for a group until
        // __verb_group_ensure is called on it, so a test has to do that itself.
        SetGlobal(n___input_group_to_verbs_dict, groups);
        SetGlobal(n___input_verb_group_array, Array("menu"_s, "game"_s));
    }

    Value m_player;
};

TEST_F(PlayerVerbs, EnsuringAVerbMakesItsStateAndTwoEmptyBindingSlots)
{
    const Value state = State("jump");
    EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, state).ToText(), "__input_class_verb_state");
    EXPECT_TRUE(Get(state, n___player) == m_player);
    EXPECT_TRUE(Get(state, n_name) == "jump"_s);
    EXPECT_TRUE(Get(state, n_type) == Int64(0));
    // A real 0 would pass the comparison above as well, since numbers of different types compare
    // equal; asking for the type pins down the int64.
    EXPECT_EQ(Call(f_typeof, nullptr, nullptr, Get(state, n_type)).ToText(), "int64");
    const Value alternates = Alternates("custom", "jump");
    ASSERT_EQ(Call(f_array_length, nullptr, nullptr, alternates).ToInt32(), 2);
    EXPECT_EQ(alternates.At(0).ToText(), "empty binding");
    // Structs compare by identity, so this shows two separate bindings; with one shared binding, a
    // change to the first slot would show in the second.
    EXPECT_FALSE(alternates.At(0) == alternates.At(1)) << "a new empty binding each";

    Do(m_player, n___verb_ensure, "custom"_s, "jump"_s);
    // Identity again: a state or array rebuilt with the same content would fail, and with it
    // anything already stored there would have been lost.
    EXPECT_TRUE(State("jump") == state) << "no second state";
    EXPECT_TRUE(Alternates("custom", "jump") == alternates) << "no second array";
}

TEST_F(PlayerVerbs, EnsuringKeepsAChordStateAndAShortBindingArray)
{
    // The definition has to be in the global dictionary before the chord is added, as the chord's
    // state is linked to it by name.
    SetByName(GetGlobal(n___input_chord_verb_dict), "dash"_s, Struct({}));
    Do(m_player, n___add_chord, "dash"_s);
    // Ensuring looks at the verb state and at the profile's slots separately. Here the state
    // exists, so it is kept with type 1, while the slots are missing and get made.
    Do(m_player, n___verb_ensure, "custom"_s, "dash"_s);
    EXPECT_TRUE(Get(State("dash"), n_type) == Int64(1)) << "the chord's state stays";
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Alternates("custom", "dash")).ToInt32(), 2)
        << "yet the profile gets its slots";

    // One binding where the library itself would make two: ensuring checks that an array is there,
    // not how long it is, so the array is neither replaced nor filled up.
    const Value single = Array(Run(twl_Script_input_binding_key, Real(65)));
    SetByName(GetByName(Get(m_player, n___profiles_dict), "custom"_s), "dash"_s, single);
    Do(m_player, n___verb_ensure, "custom"_s, "dash"_s);
    EXPECT_TRUE(Alternates("custom", "dash") == single);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, single).ToInt32(), 1);
}

TEST_F(PlayerVerbs, EnsuringRefusesAnEmptyNameAndAMissingProfile)
{
    const Value states = Get(m_player, n___verb_state_dict);
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___verb_ensure, "custom"_s, ""_s); }),
              InputError("Verb name cannot be an empty string"));
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___verb_ensure, "missing"_s, "run"_s); }),
              InputError("Profile \"missing\" does not exist for player 1"));
    // The refusals come before anything is written, so a failed call leaves no half-made verb in
    // the dictionary.
    EXPECT_FALSE(ExistsByName(states, "run"_s)) << "nothing made";
    EXPECT_FALSE(ExistsByName(states, ""_s));
}

TEST_F(PlayerVerbs, AForcedValueWaitsInTheStateAsGiven)
{
    Do(m_player, n___verb_set, "jump"_s, Real(0.5), Bool(true));
    // The value is stored as given and not applied: nothing has ticked yet, so it waits in the
    // state beside its analogue flag.
    EXPECT_TRUE(Get(State("jump"), n_force_value) == Real(0.5));
    EXPECT_TRUE(Get(State("jump"), n_force_analogue) == Bool(true));
    Do(m_player, n___verb_set, "shoot"_s, Real(1));
    EXPECT_TRUE(Get(State("shoot"), n_force_value) == Real(1));
    EXPECT_TRUE(Get(State("shoot"), n_force_analogue).IsUndefined()) << "a value alone leaves the pair waiting";
    // A verb the player lacks is passed over in silence, unlike the missing profile above, which
    // raises an error.
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___verb_set, "missing"_s, Real(1), Bool(false)); }), "(no error)");
}

TEST_F(PlayerVerbs, AGroupIsEnsuredOnceAndSwitchedByTheValueStored)
{
    UseGroups();
    // Undefined and false are different answers: undefined means the player has no entry for the
    // group, false that the group is switched off.
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "menu"_s).IsUndefined()) << "never ensured";
    Do(m_player, n___verb_group_ensure, "menu"_s);
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "menu"_s) == Bool(true));
    Do(m_player, n___verb_group_active, "menu"_s, Bool(false), Bool(false));
    Do(m_player, n___verb_group_ensure, "menu"_s);
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "menu"_s) == Bool(false)) << "an ensure never switches on";

    // The group is off, so 1 counts as a change and is stored as it came. The later true equals
    // the stored 1, so that call is no change and the number stays; had it been stored, the type
    // would read "bool".
    Do(m_player, n___verb_group_active, "menu"_s, Real(1), Bool(false));
    const Value stored = Do(m_player, n___verb_group_is_active, "menu"_s);
    EXPECT_EQ(Call(f_typeof, nullptr, nullptr, stored).ToText(), "number") << "1 is stored, not true";
    Do(m_player, n___verb_group_active, "menu"_s, Bool(true), Bool(false));
    EXPECT_EQ(Call(f_typeof, nullptr, nullptr, Do(m_player, n___verb_group_is_active, "menu"_s)).ToText(), "number")
        << "true equals 1: nothing changes";
}

TEST_F(PlayerVerbs, SwitchingAGroupOffMarksItsVerbsOnceAndOnReleasesThem)
{
    UseGroups();
    Do(m_player, n___verb_group_ensure, "menu"_s);
    // Set beforehand so that the 0 at the end of the marks shows the toggle being released, not
    // one that was never on.
    Set(State("jump"), n___toggle_state, Bool(true));
    Do(m_player, n___verb_group_active, "menu"_s, Bool(false), Bool(false));
    EXPECT_EQ(Marks("jump"), "1 1 1 0");
    EXPECT_EQ(Marks("shoot"), "1 1 1 0");
    EXPECT_EQ(Marks("pause"), "0 0 0 0") << "another group's verb";

    // Two marks are cleared by hand while the group stays off. If the repeated switch-off marked
    // the verbs again, jump would read "1 1 1 0" instead of "1 0 0 0".
    Set(State("jump"), n___inactive, Bool(false));
    Set(State("jump"), n_previous_held, Bool(false));
    Do(m_player, n___verb_group_active, "menu"_s, Bool(false), Bool(false));
    EXPECT_EQ(Marks("jump"), "1 0 0 0") << "already off: not marked again";

    // Switching on clears the group mark and nothing else. Jump ends at "0 0 0 0" because its
    // other marks were cleared by hand above; shoot was left alone and keeps them, giving "0 1 1
    // 0".
    Do(m_player, n___verb_group_active, "menu"_s, Bool(true), Bool(false));
    EXPECT_EQ(Marks("jump"), "0 0 0 0");
    EXPECT_EQ(Marks("shoot"), "0 1 1 0") << "on only releases the group mark";
}

TEST_F(PlayerVerbs, AnExclusiveSwitchTurnsEveryOtherGroupOff)
{
    UseGroups();
    Do(m_player, n___verb_group_ensure, "menu"_s);
    Do(m_player, n___verb_group_ensure, "game"_s);
    // Both groups are on once ensured, so for menu itself this call changes nothing. It shows that
    // the pass over the other groups doesn't depend on the named group changing.
    Do(m_player, n___verb_group_active, "menu"_s, Bool(true), Bool(true));
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "menu"_s) == Bool(true));
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "game"_s) == Bool(false))
        << "the group already on still switches the others off";
    EXPECT_EQ(Marks("pause"), "1 1 1 0") << "the verb the player lacks is skipped";

    // Without the exclusive flag game comes back while menu stays on, so both are on before the
    // next call. That call switches game off with the flag set, and menu has to survive it.
    Do(m_player, n___verb_group_active, "game"_s, Bool(true), Bool(false));
    Do(m_player, n___verb_group_active, "game"_s, Bool(false), Bool(true));
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "game"_s) == Bool(false));
    EXPECT_TRUE(Do(m_player, n___verb_group_is_active, "menu"_s) == Bool(true)) << "off with the flag touches no other";
}

TEST_F(PlayerVerbs, AChordOrAComboGetsItsVerbStateAndItsStateOnce)
{
    const Value chord = Struct({});
    const Value combo = Struct({{n___phase_array, Array()}}); // the combo state reads its phases
    SetByName(GetGlobal(n___input_chord_verb_dict), "dash"_s, chord);
    SetByName(GetGlobal(n___input_combo_verb_dict), "spin"_s, combo);
    Do(m_player, n___add_chord, "dash"_s);
    Do(m_player, n___add_combo, "spin"_s);
    // Holds the dictionary that should have the entry and the one that should not, so that a chord
    // filed among the combos, or the reverse, is caught.
    struct Case {
        const char* name;
        int64_t type;
        const Name& states;
        const Name& other;
        const char* constructor;
        Value definition;
    };
    const Case cases[] = {
        {"dash", 1, n___chord_state_dict, n___combo_state_dict, "__input_class_chord_state", chord},
        {"spin", 2, n___combo_state_dict, n___chord_state_dict, "__input_class_combo_state", combo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value state = State(c.name);
        EXPECT_TRUE(Get(state, n_type) == Int64(c.type));
        EXPECT_TRUE(Get(state, n_analogue) == Bool(false));
        EXPECT_TRUE(Get(state, n___player) == m_player);
        EXPECT_TRUE(Get(state, n_name) == String(c.name));
        const Value evaluator = GetByName(Get(m_player, c.states), String(c.name));
        EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, evaluator).ToText(), c.constructor);
        EXPECT_TRUE(Get(evaluator, n___name) == String(c.name));
        // The per-player state refers to the definition in the global dictionary instead of
        // holding a copy, so a change to a definition reaches the states built on it.
        EXPECT_TRUE(Get(evaluator, n___definition_struct) == c.definition) << "the shared definition itself";
        EXPECT_FALSE(ExistsByName(Get(m_player, c.other), String(c.name)));
    }
    EXPECT_TRUE(Get(GetByName(Get(m_player, n___combo_state_dict), "spin"_s), n___phase) == Real(0));
    EXPECT_FALSE(ExistsByName(Get(Player(0), n___verb_state_dict), "dash"_s)) << "added to this player only";
}

TEST_F(PlayerVerbs, AChordOrAComboOfANameInUseIsRefused)
{
    SetByName(GetGlobal(n___input_chord_verb_dict), "dash"_s, Struct({}));
    Do(m_player, n___add_chord, "dash"_s);
    // Kept from before the refused call, so the identity checks after it show that neither the
    // verb state nor the chord state was replaced.
    const Value first = State("dash");
    const Value firstChord = GetByName(Get(m_player, n___chord_state_dict), "dash"_s);
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___add_chord, "dash"_s); }),
              InputError("Chord \"dash\" has already been added to player 1"));
    EXPECT_TRUE(State("dash") == first);
    EXPECT_TRUE(GetByName(Get(m_player, n___chord_state_dict), "dash"_s) == firstChord);
    // No combo is called "jump", yet the name is refused: a basic verb's state already holds it,
    // and one player can't have two verbs of the same name.
    EXPECT_EQ(ErrorOf([&] { Do(m_player, n___add_combo, "jump"_s); }),
              InputError("Combo \"jump\" has already been added to this player"))
        << "a basic verb's name; no index";
    EXPECT_TRUE(Get(State("jump"), n_type) == Int64(0));
    EXPECT_FALSE(ExistsByName(Get(m_player, n___combo_state_dict), "jump"_s));
}

} // namespace
