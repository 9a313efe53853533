// Chords, frame by frame through the player tick: a chord of no verbs, of one verb (the reset
// tick after a release), of two verbs pressed 4 and 5 frames apart, a verb let go and pressed again
// while the chord is on; each player's own state; the name clashes, the limit left out, and a verb
// that is neither a basic verb nor a chord refused before anything is registered.

#include "VerbsTestSupport.h"

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Plays short key scripts against chords made by input_chord_create and checks, frame by frame,
// whether input_check reports the chord as on. Most of the checking goes through Play, which feeds
// one step's window messages into one frame and then asks for the answer, so a step's place in the
// list is its time in frames. The remaining checks read the chord's definition from the global
// dictionary and each player's own state from that player. The definition is shared by the
// players, the progress is not. A chord must be created before the frames that are to drive it.
class Chords : public VerbsTest {
protected:
    struct Step {
        const char* name;
        // An initializer_list does not own its elements, so steps have to be written inside the
        // Play call itself. Kept in a variable first, their messages would be gone by the time
        // Play reads them.
        std::initializer_list<WindowMessage> messages;
        bool on;
    };
    // Frames run on from one step to the next with no reset between them, so keys stay down until
    // a step sends their KeyUp and an inserted step shifts the timing of the later ones.
    void Play(const char* chord, std::initializer_list<Step> steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            Frame(step.messages);
            EXPECT_EQ(bool(Run(twl_Script_input_check, String(chord))), step.on);
        }
    }
    // Reads the state by player, since two players can stand at different points of the same
    // chord.
    static Value ChordState(int player, const char* chord)
    {
        return GetByName(Get(Player(player), n___chord_state_dict), String(chord));
    }
};

TEST_F(Chords, AChordOfNoVerbsNeverComesOn)
{
    Run(twl_Script_input_chord_create, "none"_s);
    // A plain "are all verbs held" test would be true for an empty list, so the chord has to stay
    // off even while other verbs are pressed and held.
    Play("none", {{"jump and fire", {KeyDown(kKeyJump), KeyDown(kKeyFire)}, false}, {"held", {}, false}});
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr,
                   Get(GetByName(GetGlobal(n___input_chord_verb_dict), "none"_s), n___verb_array))
                  .ToInt32(),
              0);
}

TEST_F(Chords, AChordOfOneVerbAndItsResetTick)
{
    Run(twl_Script_input_chord_create, "solo"_s, Undefined(), "jump"_s);
    // With R as the release frame, a press on R + 1 is swallowed and holding it on does not help:
    // the key must go up and come down again. A press on R + 2 turns the chord on in that same
    // frame.
    Play("solo", {
                     {"pressed: on at once", {KeyDown(kKeyJump)}, true},
                     {"held", {}, true},
                     {"let go on R", {KeyUp(kKeyJump)}, false},
                     {"pressed again on R + 1, the reset tick: off", {KeyDown(kKeyJump)}, false},
                     {"held: still off", {}, false},
                     {"let go", {KeyUp(kKeyJump)}, false},
                     {"released on R + 1 as well", {}, false},
                     {"pressed on R + 2: on", {KeyDown(kKeyJump)}, true},
                 });
}

TEST_F(Chords, TwoVerbsWithinTheLimitAndPastIt)
{
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    EXPECT_TRUE(Get(GetByName(GetGlobal(n___input_chord_verb_dict), "dash"_s), n___max_time_between_presses) == Real(4))
        << "the default limit";
    // The limit of 4 is inclusive: jump on frame 0 and fire on frame 4 turn the chord on, jump and
    // then fire 5 frames later do not. After that failure, pressing fire again is not enough while
    // jump is held; both verbs must be up first. The last step shows that a chord which failed
    // this way can come on in the frame right after the last release.
    Play("dash", {
                     {"jump", {KeyDown(kKeyJump)}, false},
                     {"+1", {}, false},
                     {"+2, jump let go: no failure", {KeyUp(kKeyJump)}, false},
                     {"+3, jump again", {KeyDown(kKeyJump)}, false},
                     {"+4, fire: on", {KeyDown(kKeyFire)}, true},
                     {"fire let go: off", {KeyUp(kKeyFire)}, false},
                     {"fire again while jump is held: off", {KeyDown(kKeyFire)}, false},
                     {"both let go", {KeyUp(kKeyJump), KeyUp(kKeyFire)}, false},
                     {"reset", {}, false},
                     {"jump", {KeyDown(kKeyJump)}, false},
                     {"+1", {}, false},
                     {"+2", {}, false},
                     {"+3", {}, false},
                     {"+4", {}, false},
                     {"+5, fire: too late", {KeyDown(kKeyFire)}, false},
                     {"fire let go and pressed: still off", {KeyUp(kKeyFire)}, false},
                     {"", {KeyDown(kKeyFire)}, false},
                     {"fire let go, jump held: off", {KeyUp(kKeyFire)}, false},
                     {"both let go", {KeyUp(kKeyJump)}, false},
                     {"both at once: on", {KeyDown(kKeyJump), KeyDown(kKeyFire)}, true},
                 });
    EXPECT_TRUE(Get(ChordState(0, "dash"), n___state) == Real(2));
    EXPECT_TRUE(Get(ChordState(1, "dash"), n___state) == Real(0)) << "player 1's own state, its verbs never held";
    EXPECT_TRUE(Get(ChordState(1, "dash"), n___definition_struct) == Get(ChordState(0, "dash"), n___definition_struct))
        << "one definition";
}

TEST_F(Chords, NamesAndVerbsAreCheckedBeforeAnythingIsRegistered)
{
    // This explicit limit of 6 keeps "dash" distinct from "super", whose limit must fall back to
    // the default.
    Run(twl_Script_input_chord_create, "dash"_s, Real(6), "jump"_s, "fire"_s);
    // A bare struct under the name is enough for the name and verb checks, so no real combo has to
    // be made here.
    SetByName(GetGlobal(n___input_combo_verb_dict), "spin"_s, Struct({}));
    Run(twl_Script_input_chord_create, "super"_s, GetGlobal(n_pointer_null), "dash"_s, "up"_s);
    EXPECT_TRUE(Get(GetByName(GetGlobal(n___input_chord_verb_dict), "super"_s), n___max_time_between_presses) ==
                Real(4))
        << "pointer_null is left out; a chord of a chord";
    struct Case {
        Value name;
        Value verb;
        std::string error;
    };
    const Case cases[] = {
        {"jump"_s, "up"_s, "A basic verb named \"jump\" already exists"},
        {"dash"_s, "up"_s, "A chord named \"dash\" already exists"},
        {"spin"_s, "up"_s, "A combo named \"spin\" already exists"},
        {"duck"_s, "crouch"_s, "Verb \"crouch\" not found either as a basic verb or a chord"},
        {"twirl"_s, "spin"_s, "Verb \"spin\" not found either as a basic verb or a chord"},
    };
    const Value allVerbs = GetGlobal(n___input_all_verb_array);
    const int32_t verbCount = Call(f_array_length, nullptr, nullptr, allVerbs).ToInt32();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The bad verb comes second, after the valid "jump", so a check that registered the chord
        // while still walking its verbs would be caught by the count below.
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_chord_create, c.name, Undefined(), "jump"_s, c.verb); }),
                  InputError(c.error));
        // The array is read from the global again for each case, so a replaced array would be
        // noticed as well as a grown one.
        EXPECT_EQ(Call(f_array_length, nullptr, nullptr, GetGlobal(n___input_all_verb_array)).ToInt32(), verbCount);
    }
    EXPECT_FALSE(bool(Call(f_is_struct, nullptr, nullptr, State(0, "duck")))) << "no player got the chord";
    // A half-registered chord could fail later, when a player's tick reaches it, so a few frames
    // are run after the refusals.
    Frames(3);
    EXPECT_TRUE(Run(twl_Script_input_check, "dash"_s) == Bool(false)) << "and the ticks run";
    // Adding goes straight to the player here, past the maker's name check, to reach the player's
    // own refusal of a duplicate.
    EXPECT_EQ(ErrorOf([&] { Do(Player(2), n___add_chord, "dash"_s); }),
              InputError("Chord \"dash\" has already been added to player 2"));
}

} // namespace
