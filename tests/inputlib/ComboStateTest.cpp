// Combos, frame by frame through the player tick: each frame's __tick result, the phase and the
// combo verb's press, held and release. A press then a press (the time-out on the 21st frame), a
// hold then a press, a hold then its release, a combo that starts with a release, stray verbs, a
// chord pressed over two frames, phases added after the combo was made, a consume part-way;
// the combo maker's registrations and refusals, and the two tick errors.

#include "VerbsTestSupport.h"

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Drives combos one frame at a time and checks three things after each frame: what the combo
// state's tick answered, which phase it stands at, and the press, held and release flags of the
// combo's verb. Create makes a combo and swaps player 0's tick for a wrapper that stores the
// answer in a global, which Play reads after the frame. There is one such global, so one combo at
// a time can be watched, and Create must run before Play. Phases have to be added before the first
// frame, since the tick refuses a combo that has none.
TWL_NAME(inputlib_test_combo_tick);

} // namespace

// Player 0's combo state's tick in the tests: the shared tick, its answer kept in a global.
TWL_SCRIPT(inputlib_test_combo_tick)
{
    // Self and other are passed on unchanged so that the shared tick works on the state that owns
    // this method. The answer is returned as well as stored, so the caller sees no difference.
    const Value result = Call(twl_Script___input_class_combo_state___tick, self, other, frame.Arg(0));
    SetGlobal(n_inputlib_test_combo_tick, result);
    return result;
}

namespace {

// Expected answers are 0 while the combo waits or is under way, 1 while it is complete and -1 on a
// frame that resets it.
class ComboState : public VerbsTest {
public:
    // Public because Join, a free function outside the fixture, names this type.
    struct Step {
        const char* name;
        // The list does not own its messages, so steps must be written inside the Play call, where
        // they live until the call ends. Copying a step into a vector does not copy them.
        std::initializer_list<WindowMessage> messages;
        // The combo state's tick answer and phase after the frame; the combo verb's press, held
        // and release.
        int tick;
        // Counts the phases finished so far: a combo of two phases stands at 2 while complete and
        // at 0 after a reset.
        int phase;
        const char* verb; // "p", "h", "r" for each flag that is true, "-" for none
    };

protected:
    // input_combo_create(name), player 0's state watched: the one whose ticks the global keeps.
    Value Create(const char* name)
    {
        const Value definition = Run(twl_Script_input_combo_create, String(name));
        const Value state = ComboOf(0, name);
        // The wrapper is set on this one state, so the other three players keep ticking with the
        // shared method and never write the global.
        Set(state, n___tick, Method(twl_Script_inputlib_test_combo_tick, state));
        return definition;
    }
    // This is the combo's progress (phase, captured verbs, start time). The verb's press, held and
    // release flags are in another struct, the one State returns.
    static Value ComboOf(int player, const char* name)
    {
        return GetByName(Get(Player(player), n___combo_state_dict), String(name));
    }
    // Letters come in a fixed order, so a completed combo reads "ph" on its first frame, "h" while
    // it stays active and "r" on the frame it ends.
    static std::string Flags(const Value& state)
    {
        std::string flags;
        if (Get(state, n_press)) flags += "p";
        if (Get(state, n_held)) flags += "h";
        if (Get(state, n_release)) flags += "r";
        return flags.empty() ? "-" : flags;
    }
    // No messages are sent, so keys already down stay down through these frames and the time-out
    // runs on.
    static std::vector<Step> Idle(int count, int tick, int phase)
    {
        return std::vector<Step>(size_t(count), Step{"idle", {}, tick, phase, "-"});
    }
    void Play(const char* combo, const std::vector<Step>& steps)
    {
        int frame = 0;
        for (const Step& step : steps) {
            // Idle steps share one name, so the frame number, counted from 0, tells them apart in
            // a failure.
            SCOPED_TRACE(std::to_string(frame++) + ": " + step.name);
            Frame(step.messages);
            EXPECT_EQ(GetGlobal(n_inputlib_test_combo_tick).ToText(), std::to_string(step.tick));
            EXPECT_EQ(Get(ComboOf(0, combo), n___phase).ToText(), std::to_string(step.phase));
            EXPECT_EQ(Flags(State(0, combo)), step.verb);
        }
    }
};

// Lets runs of Idle frames stand between hand-written steps, since a vector cannot be spliced into
// a braced list.
std::vector<ComboState::Step> Join(std::initializer_list<std::vector<ComboState::Step>> parts)
{
    std::vector<ComboState::Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ComboState, PressThenPressWithinTheTimeOutAndPastIt)
{
    Do(Do(Create("sell"), n_press, "jump"_s), n_press, "fire"_s);
    // Jump on frame 0 and fire on frame 20 are 20 frames apart, which the default limit still
    // allows. In the second round jump comes on frame 23 and fire on frame 44, 21 apart, so the
    // combo resets. The third round sends nothing on its 21st frame and resets as well: the
    // time-out needs no key to trigger it. After the success, fire is still down on the next
    // frame, but a press phase does not keep a combo active.
    Play("sell", Join({
                     {{"jump", {KeyDown(kKeyJump)}, 0, 1, "-"},
                      {"jump still held: allowed", {}, 0, 1, "-"},
                      {"jump let go", {KeyUp(kKeyJump)}, 0, 1, "-"}},
                     Idle(17, 0, 1),
                     {{"fire on the 20th frame: active", {KeyDown(kKeyFire)}, 1, 2, "ph"},
                      {"no held set: reset", {}, -1, 0, "r"},
                      {"fire let go", {KeyUp(kKeyFire)}, 0, 0, "-"},
                      {"jump again", {KeyDown(kKeyJump)}, 0, 1, "-"},
                      {"jump let go", {KeyUp(kKeyJump)}, 0, 1, "-"}},
                     Idle(19, 0, 1),
                     {{"fire on the 21st frame: timed out", {KeyDown(kKeyFire)}, -1, 0, "-"},
                      {"fire held: a stray verb while waiting", {}, -1, 0, "-"},
                      {"fire let go", {KeyUp(kKeyFire)}, 0, 0, "-"},
                      {"jump", {KeyDown(kKeyJump)}, 0, 1, "-"}},
                     Idle(20, 0, 1),
                     {{"nothing on the 21st frame: timed out all the same", {}, -1, 0, "-"}},
                 }));
}

TEST_F(ComboState, TheFirstPhaseWaitsForEver)
{
    Do(Do(Create("sell"), n_press, "jump"_s), n_press, "fire"_s);
    // Forty idle frames are twice the default limit, yet the answer stays 0: the time-out starts
    // to count once the first phase is done. Jump may stay down while fire is pressed, because a
    // finished phase captured it.
    Play("sell", Join({Idle(40, 0, 0),
                       {{"jump", {KeyDown(kKeyJump)}, 0, 1, "-"},
                        {"fire with jump held", {KeyDown(kKeyFire)}, 1, 2, "ph"},
                        {"reset", {}, -1, 0, "r"}}}));
}

TEST_F(ComboState, HoldThenPressStaysActiveWhileTheHoldLasts)
{
    Do(Do(Create("charge"), n_hold, "jump"_s), n_press, "fire"_s);
    // The held jump keeps the combo active, not the fire that completed it, so letting go of fire
    // changes the flags from "ph" to "h" and no more. When jump goes up before fire, the combo
    // resets without an "r", since it was never active and has nothing to release.
    Play("charge", {
                       {"jump", {KeyDown(kKeyJump)}, 0, 1, "-"},
                       {"fire: active", {KeyDown(kKeyFire)}, 1, 2, "ph"},
                       {"fire let go: jump still held", {KeyUp(kKeyFire)}, 1, 2, "h"},
                       {"held", {}, 1, 2, "h"},
                       {"jump let go: reset", {KeyUp(kKeyJump)}, -1, 0, "r"},
                       {"jump again", {KeyDown(kKeyJump)}, 0, 1, "-"},
                       {"jump let go before fire: reset", {KeyUp(kKeyJump)}, -1, 0, "-"},
                       {"fire alone: nothing", {KeyDown(kKeyFire)}, -1, 0, "-"},
                   });
}

TEST_F(ComboState, HoldThenReleaseWithinItsTimeOut)
{
    const Value combo = Create("tap");
    Do(Do(combo, n_hold, "jump"_s), n_release, "jump"_s);
    // A statement of its own after the builders: it changes the last phase, the release, and
    // returns nothing to chain on.
    Do(combo, n_timeout, Real(3));
    // Jump goes down on frame 0 and up on frame 3, just within the limit of 3. In the second round
    // it goes down on frame 5 and is still down on frame 9, the 4th frame, so the combo resets.
    // Holding on does not start it again: the hold phase wants a fresh press, so the phase stays
    // at 0 until jump has been let go and pressed anew.
    Play("tap", Join({
                    {{"jump", {KeyDown(kKeyJump)}, 0, 1, "-"},
                     {"held 1", {}, 0, 1, "-"},
                     {"held 2", {}, 0, 1, "-"},
                     {"let go on the 3rd frame: active", {KeyUp(kKeyJump)}, 1, 2, "ph"},
                     {"reset", {}, -1, 0, "r"},
                     {"jump", {KeyDown(kKeyJump)}, 0, 1, "-"}},
                    Idle(3, 0, 1),
                    {{"the 4th frame held: timed out", {}, -1, 0, "-"},
                     {"jump held: the phase's own verb is no stray", {}, 0, 0, "-"},
                     {"let go: a release phase needs its hold first", {KeyUp(kKeyJump)}, 0, 0, "-"}},
                }));
}

TEST_F(ComboState, AComboThatStartsWithAReleaseIsActiveEveryOtherFrame)
{
    Do(Create("idle"), n_release, "jump"_s);
    // A release phase that comes first is met by the verb merely being up, with no release edge
    // needed, so the combo completes on frame 0, resets on frame 1 and completes again on frame 2.
    // Holding jump stops this cycle.
    Play("idle", {
                     {"jump up: done", {}, 1, 1, "ph"},
                     {"reset", {}, -1, 0, "r"},
                     {"done again", {}, 1, 1, "ph"},
                     {"jump pressed: reset", {KeyDown(kKeyJump)}, -1, 0, "r"},
                     {"jump held", {}, 0, 0, "-"},
                     {"let go: done", {KeyUp(kKeyJump)}, 1, 1, "ph"},
                 });
}

TEST_F(ComboState, StrayVerbsAndVerbsPressedTogether)
{
    Do(Do(Do(Create("sell"), n_press, "jump"_s), n_hold, "fire"_s), n_press, "up"_s);
    // Verbs pressed on the very frame that completes a phase are captured with it, so left is
    // tolerated beside jump, while right, pressed one frame after jump, is stray. In a hold phase
    // the captured extras must stay down too: letting go of down resets the combo although no
    // phase names it.
    Play("sell", {
                     {"jump and left together: both captured", {KeyDown(kKeyJump), KeyDown(kKeyLeft)}, 0, 1, "-"},
                     {"both held: allowed", {}, 0, 1, "-"},
                     {"fire and down together: both must stay held", {KeyDown(kKeyFire), KeyDown(kKeyDown)}, 0, 2, "-"},
                     {"jump and left let go", {KeyUp(kKeyJump), KeyUp(kKeyLeft)}, 0, 2, "-"},
                     {"down let go: reset", {KeyUp(kKeyDown)}, -1, 0, "-"},
                     {"fire let go", {KeyUp(kKeyFire)}, 0, 0, "-"},
                     {"jump", {KeyDown(kKeyJump)}, 0, 1, "-"},
                     {"right pressed after: stray", {KeyDown(kKeyRight)}, -1, 0, "-"},
                 });
}

TEST_F(ComboState, AChordPressedOverTwoFrames)
{
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    Do(Create("burst"), n_press, "dash"_s);
    // Made without Create, so its ticks do not overwrite the global that Play reads for "burst".
    // Its phase is read directly instead.
    Do(Do(Run(twl_Script_input_combo_create, "lunge"_s), n_press, "dash"_s), n_press, "up"_s);
    // Jump alone does not turn the chord on and is stray for a combo still waiting. Fire turns the
    // chord on one frame later, which completes "burst" because its single phase names the chord.
    Play("burst", {
                      {"jump: stray while waiting", {KeyDown(kKeyJump)}, -1, 0, "-"},
                      {"fire: the chord on, active one frame", {KeyDown(kKeyFire)}, 1, 1, "ph"},
                      {"reset", {}, -1, 0, "r"},
                  });
    EXPECT_EQ(Get(ComboOf(0, "lunge"), n___phase).ToText(), "0")
        << "fire alone was captured, so jump was stray on the next frame";
    Frame({KeyUp(kKeyJump), KeyUp(kKeyFire)});
    // Without this frame the press below would fall on the chord's reset tick and leave it off,
    // and "lunge" would not advance.
    Frame(); // the chord's reset frame
    // With both keys pressed on the frame the chord comes on, both are captured, so neither is
    // stray while "lunge" waits for up.
    Frame({KeyDown(kKeyJump), KeyDown(kKeyFire)});
    EXPECT_EQ(Get(ComboOf(0, "lunge"), n___phase).ToText(), "1") << "both pressed on the chord's frame";
    Frame({KeyDown(kKeyUp)});
    EXPECT_TRUE(Get(State(0, "lunge"), n_press));
}

TEST_F(ComboState, PhasesAddedAfterTheComboWasMade)
{
    const Value combo = Create("late");
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const Value state = ComboOf(p, "late");
        EXPECT_EQ(Get(state, n___phase).ToText(), "0");
        EXPECT_FALSE(GetByName(state, "__initialized"_s));
        // Each state holds the definition's own phase array and not a copy, which is why the hold
        // added below reaches states that already exist.
        EXPECT_TRUE(Get(state, n___phase_array) == Get(combo, n___phase_array));
    }
    // Must come before the first frame, as ticking the combo while it is empty is an error. A
    // single hold phase completes on the press and stays active until the key goes up.
    Do(combo, n_hold, "down"_s);
    Play("late", {
                     {"down: active", {KeyDown(kKeyDown)}, 1, 1, "ph"},
                     {"held", {}, 1, 1, "h"},
                     {"let go: reset", {KeyUp(kKeyDown)}, -1, 0, "r"},
                 });
    EXPECT_EQ(Get(ComboOf(1, "late"), n___phase).ToText(), "0") << "player 1 has no input";
}

TEST_F(ComboState, ConsumingTheComboPartWay)
{
    Do(Do(Do(Create("sell"), n_hold, "jump"_s), n_press, "fire"_s), n_press, "up"_s);
    Frame({KeyDown(kKeyJump)});
    Frame({KeyDown(kKeyFire)});
    EXPECT_EQ(Get(ComboOf(0, "sell"), n___phase).ToText(), "2");
    // Consuming the combo's verb also throws away its progress: phase 2 of 3 falls back to 0 and
    // the captured verbs are forgotten, although jump and fire are still down.
    Run(twl_Script_input_consume, "sell"_s);
    const Value state = ComboOf(0, "sell");
    EXPECT_EQ(Get(state, n___phase).ToText(), "0");
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, GetByName(state, "__held_verbs_array"_s)).ToText(), "0");
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, GetByName(state, "__pressed_verbs_array"_s)).ToText(), "0");
    // An infinite start time marks a combo with no time-out running, in keeping with a first phase
    // that may wait for ever.
    EXPECT_TRUE(GetByName(state, "__phase_start_time"_s) == Real(kInfinity));
    // Had the progress survived, up would have completed the combo here. The flag in the verb's
    // state does show a release, but input_check_released below hides it while the verb is
    // consumed.
    Play("sell", {{"up: the combo starts over; the consumed verb's release edge", {KeyDown(kKeyUp)}, -1, 0, "r"}});
    EXPECT_FALSE(Run(twl_Script_input_check_released, "sell"_s)) << "not reported while consumed";
}

TEST_F(ComboState, TheMakerRegistersTheComboForEveryPlayer)
{
    const Value first = Run(twl_Script_input_combo_create, "first"_s);
    // An explicit undefined must count as a limit left out, so both combos get the default of 20
    // and pass it on to their phases.
    const Value second = Run(twl_Script_input_combo_create, "second"_s, Undefined());
    for (const Value& definition : {first, second}) {
        EXPECT_TRUE(Get(definition, n___default_timeout) == Real(20));
        Do(definition, n_press, "jump"_s);
        EXPECT_TRUE(Get(Get(definition, n___phase_array).At(0), n___timeout) == Real(20));
    }
    EXPECT_TRUE(Get(Run(twl_Script_input_combo_create, "third"_s, Real(6)), n___default_timeout) == Real(6));
    EXPECT_TRUE(GetByName(GetGlobal(n___input_combo_verb_dict), "second"_s) == second);
    EXPECT_TRUE(bool(GetByName(GetGlobal(n___input_all_verb_dict), "third"_s)));
    const Value order = GetGlobal(n___input_combo_verb_array);
    // Joining the three names checks the order in a single comparison.
    EXPECT_EQ(order.At(0).ToText() + order.At(1).ToText() + order.At(2).ToText(), "firstsecondthird")
        << "the order they tick in";
    // A verb state of type 2 stands for a combo, and each of the four players must have one.
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(Get(State(p, "third"), n_type) == Real(2)) << p;
    struct Case {
        const char* name;
        const char* error;
    };
    const Case clashes[] = {
        {"jump", "A basic verb named \"jump\" already exists"},
        {"second", "A combo named \"second\" already exists"},
    };
    // Created after the three combos, so that the chord's name can serve as the third kind of
    // clash below.
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    for (const Case& c : clashes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_combo_create, String(c.name)); }), InputError(c.error));
    }
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_combo_create, "dash"_s); }),
              InputError("A chord named \"dash\" already exists"));
    // Three combos were made and three names refused, so a count of 3 shows that each refusal came
    // before the combo was added to this array.
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, order).ToText(), "3") << "nothing registered by a refusal";
}

TEST_F(ComboState, TheTickReportsAComboWithoutPhasesAndAPhaseOfNoType)
{
    Run(twl_Script_input_combo_create, "empty"_s);
    // Creating an empty combo is allowed, because phases are added afterwards; the complaint comes
    // from the first tick.
    EXPECT_EQ(ErrorOf([&] { Frame(); }),
              InputError("Combo \"empty\" has no phases\nPlease add phases with either the .press() or .hold_start() "
                         "method"));
    // A phase must exist before its type can be spoilt, and without one the tick would stop at the
    // previous error again. The builders write types 0 to 3, so 7 has to be put in by hand.
    Do(GetByName(GetGlobal(n___input_combo_verb_dict), "empty"_s), n_press, "jump"_s);
    Set(Get(GetByName(GetGlobal(n___input_combo_verb_dict), "empty"_s), n___phase_array).At(0), n___type, Real(7));
    EXPECT_EQ(ErrorOf([&] { Frame(); }), InputError("Combo phase type \"7\" not recognised"));
}

} // namespace
