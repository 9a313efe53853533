// Combo definitions: the phase records a chain of builders appends (types 0, 1, 0 with the limit
// 20), timeout before any phase and after one, phases on combos refused and on a chord accepted, a
// verb defined only later refused; the phase count and a player's phase, and their refusals.

#include "VerbsTestSupport.h"

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Builds combo definitions and checks the phase records that the builder methods append, along
// with the getters for a combo's phase count and a player's phase. Define makes a definition and
// hands it to the four players, and Phases turns its records into one line of text that a test can
// compare whole. No frame is played, so a player's phase stays at 0 unless a test writes it.
// Definitions are shared by reference: a phase added after the players have their states is still
// seen by them.
class ComboDefinitions : public VerbsTest {
protected:
    // A definition registered as the combo maker registers one, each player given its state.
    Value Define(const char* name, const Value& timeout = Real(20))
    {
        const Value definition = New(twl_Script___input_class_combo_definition, Caller(), nullptr, String(name),
                                     timeout);
        // The players are given just the name, yet their states end up holding this very
        // definition, so it has to be in the dictionary before __add_combo runs.
        SetByName(GetGlobal(n___input_combo_verb_dict), String(name), definition);
        for (int p = 0; p < 4; ++p) Do(Player(p), n___add_combo, String(name));
        return definition;
    }
    // The phase records: "<type>/<timeout>/<verb>" each.
    static std::string Phases(const Value& definition)
    {
        // In the text the types read 0 for press, 1 for release, 2 for press_or_release and 3 for
        // hold. A hold on "up" with the default limit becomes "3/20/up", and records are parted by
        // one space.
        const Value phases = Get(definition, n___phase_array);
        std::string text;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, phases).ToInt32(); ++i) {
            const Value phase = phases.At(i);
            text += (i ? " " : "") + Get(phase, n___type).ToText() + "/" + Get(phase, n___timeout).ToText() + "/" +
                    Get(phase, n___verb).ToText();
        }
        return text;
    }
};

TEST_F(ComboDefinitions, BuildersAppendRecordsAndTimeoutChangesTheLast)
{
    const Value spin = Define("spin");
    // The time-out belongs to the phase added last, so with an empty phase array there is nothing
    // to change and the call is refused.
    EXPECT_EQ(ErrorOf([&] { Do(spin, n_timeout, Real(5)); }),
              InputError("Cannot change the timeout for previous phase, no phases have been added"));
    // The innermost call runs first, so the records come out as press jump, release jump, press
    // fire.
    const Value chained = Do(Do(Do(spin, n_press, "jump"_s), n_release, "jump"_s), n_press, "fire"_s);
    EXPECT_TRUE(chained == spin) << "each builder returns the definition";
    EXPECT_EQ(Phases(spin), "0/20/jump 1/20/jump 0/20/fire");
    EXPECT_TRUE(Get(Get(spin, n___phase_array).At(0), n___type) == Int64(0));
    // The kind is checked apart from the value, because an equal number of another kind could pass
    // the comparison above.
    EXPECT_STREQ(Get(Get(spin, n___phase_array).At(0), n___type).KindName(), "int64");
    // A builder returns the definition but timeout returns undefined, so it must be the last call
    // of a chain; further phases need a new statement on the definition.
    EXPECT_TRUE(Do(spin, n_timeout, Real(7)).IsUndefined()) << "the chain ends";
    EXPECT_EQ(Phases(spin), "0/20/jump 1/20/jump 0/7/fire");
    // The 7 set above stays with the fire phase: phases added later take the definition's default
    // of 20 again.
    Do(Do(spin, n_hold, "up"_s), n_press_or_release, "down"_s);
    EXPECT_EQ(Phases(spin), "0/20/jump 1/20/jump 0/7/fire 3/20/up 2/20/down");
    EXPECT_TRUE(Run(twl_Script_input_combo_get_phase_count, "spin"_s) == Real(5));
    EXPECT_TRUE(Get(GetByName(Get(Player(3), n___combo_state_dict), "spin"_s), n___definition_struct) == spin)
        << "every player reads the same definition, so the later phases too";
}

TEST_F(ComboDefinitions, PhaseVerbsAreBasicVerbsOrChordsThatExistAlready)
{
    const Value spin = Define("spin");
    Define("flip");
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    Do(spin, n_press, "dash"_s);
    EXPECT_EQ(Phases(spin), "0/20/dash") << "a chord is accepted";
    struct Case {
        const char* verb;
        std::string error;
    };
    // "spin" is the combo being built, so it cannot contain itself; "flip" is another combo, and
    // "roll" does not exist yet.
    const Case cases[] = {
        {"spin", "Combos only accept basic verbs and chords when defining phases. Combo \"spin\" cannot be used"},
        {"flip", "Combos only accept basic verbs and chords when defining phases. Combo \"flip\" cannot be used"},
        {"roll", "Verb \"roll\" not found either as a basic verb or a chord. Please define verbs and chords before "
                 "combos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        // All four builders must make the same check, so each bad verb is tried with each of them:
        // twelve refusals in all.
        for (const Name* builder : {&n_press, &n_release, &n_press_or_release, &n_hold})
            EXPECT_EQ(ErrorOf([&] { Do(spin, *builder, String(c.verb)); }), InputError(c.error));
    }
    // The same name that was refused above is now accepted, since verbs are looked up when the
    // phase is added. The text below has two records, so the twelve refusals left nothing behind.
    Run(twl_Script_input_chord_create, "roll"_s, Undefined(), "up"_s);
    Do(spin, n_hold, "roll"_s);
    EXPECT_EQ(Phases(spin), "0/20/dash 3/20/roll") << "once it exists, and nothing appended by the refusals";
}

TEST_F(ComboDefinitions, ThePhaseCountAndAPlayersPhase)
{
    Define("spin", Real(12));
    // The phase is written by hand, as no frame is played to advance it. The combo has no phases
    // at all, so getting 2 back shows that the getter reports the stored number without holding it
    // against the phase count.
    SetByName(GetByName(Get(Player(2), n___combo_state_dict), "spin"_s), "__phase"_s, Real(2));
    struct Case {
        const char* name;
        // Each call is kept unevaluated, so that a refusal is raised inside ErrorOf and not while
        // the table is being built.
        std::function<Value()> call;
        std::string answer; // or the error
    };
    const std::string tail = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";
    // Player indexes run from 0 to 3: 4 is the first one too large, and a negative index gets a
    // message of its own.
    const Case cases[] = {
        {"count of no phases", [&] { return Run(twl_Script_input_combo_get_phase_count, "spin"_s); }, "0"},
        {"phase of player 0 by default", [&] { return Run(twl_Script_input_combo_get_phase, "spin"_s); }, "0"},
        {"phase of player 2", [&] { return Run(twl_Script_input_combo_get_phase, "spin"_s, Real(2)); }, "2"},
        {"player 4", [&] { return Run(twl_Script_input_combo_get_phase, "spin"_s, Real(4)); },
         InputError("Player index too large (4" + tail)},
        {"player -1", [&] { return Run(twl_Script_input_combo_get_phase, "spin"_s, Real(-1)); },
         InputError("Invalid player index provided (-1)")},
        {"a basic verb's count", [&] { return Run(twl_Script_input_combo_get_phase_count, "jump"_s); },
         InputError("Combo not recognised (jump)")},
        {"a basic verb's phase", [&] { return Run(twl_Script_input_combo_get_phase, "jump"_s); },
         InputError("Combo not recognised (jump)")},
    };
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        const std::string error = ErrorOf([&] { answer = c.call().ToText(); });
        // ErrorOf gives "(no error)" when the call succeeds, and then the answer is compared;
        // otherwise the error text is. One expected string thus serves both kinds of case.
        EXPECT_EQ(error == "(no error)" ? answer : error, c.answer);
    }
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_combo_get_phase, "dash"_s); }),
              InputError("Combo not recognised (dash)"))
        << "nor a chord";
    EXPECT_TRUE(Get(GetByName(GetGlobal(n___input_combo_verb_dict), "spin"_s), n___default_timeout) == Real(12));
}

} // namespace
