// The long, double-release and quick-press checks, the held times, consuming verbs and clearing
// momentary input, frame by frame through the player tick; the argument steps they share (player
// index defaulted and checked, arrays, unknown verbs, inactive verbs) with their messages whole.

#include "VerbsTestSupport.h"

#include <functional>

using namespace twl;
using namespace inputlib;

namespace {

// The tail of the too-large error, begun after the index because the index is not always written
// the same way: the tests put "(4" or "(4.00" in front of it.
const std::string kTooLarge = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

// Plays keyboard frames and compares each check's answer as text, so that one string such as
// "false true" holds several checks, and an error is compared in the same way as an answer.
class TimedChecks : public VerbsTest {
protected:
    // The messages all go into the step's one frame. An initializer_list does not own its
    // elements, so steps are written inside the Play call, where they last until it returns.
    struct Step {
        const char* name;
        std::initializer_list<WindowMessage> messages;
        const char* answers;
    };
    // Each step's frame played, then the answers asked of it joined by spaces.
    void Play(const std::function<std::string()>& answers, std::initializer_list<Step> steps)
    {
        // Counts from 0 in each Play call, so the number in a failure's trace is the step's place
        // in its list and not the frames since the press.
        int frame = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::to_string(frame++) + ": " + step.name);
            // The frame is played before the question: every expected answer describes the state
            // after the step's own tick.
            Frame(step.messages);
            EXPECT_EQ(answers(), step.answers);
        }
    }
    // The answer as text, a boolean as true or false; or the error it raised.
    template <class... A>
    std::string Ask(CompiledFunction check, const A&... args)
    {
        // Stays empty when the call raises an error, in which case the error's text is returned in
        // its place.
        std::string answer;
        const std::string error = ErrorOf([&] {
            const Value value = Run(check, args...);
            // A boolean is spelt out so that true and the number 1 cannot pass for each other;
            // other kinds keep their own text, such as "2" or "undefined".
            answer = std::string(value.KindName()) == "bool" ? (bool(value) ? "true" : "false") : value.ToText();
        });
        return error == "(no error)" ? answer : error;
    }
};

// Fixes both edges of a long hold: it starts 11 frames after the press and, with a buffer of 2, is
// still reported two frames after its last long frame.
TEST_F(TimedChecks, ALongHoldNowAndWithinABuffer)
{
    // Asks twice on the same frame, first without a buffer, then with one of 2 frames and the
    // player left undefined, which stands for player 0.
    const auto answers = [&] {
        return Ask(twl_Script_input_check_long, "jump"_s) + " " +
               Ask(twl_Script_input_check_long, "jump"_s, Undefined(), Real(2));
    };
    Frame({KeyDown(kKeyJump)});
    // Nine frames after the press; the first step below plays the tenth. The key is last long at
    // frame 12, so with the buffer frames 13 and 14 still answer true and frame 15 does not.
    Frames(9);
    Play(answers, {
                      {"10 frames after the press: not long yet", {}, "false false"},
                      {"11: long", {}, "true true"},
                      {"12", {}, "true true"},
                      {"let go", {KeyUp(kKeyJump)}, "false true"},
                      {"+1", {}, "false true"},
                      {"+2: past the buffer", {}, "false false"},
                  });
}

// Checks that the second release counts as double only in its own frame, and that clearing hides
// this answer without erasing the moment the buffer looks back to.
TEST_F(TimedChecks, ADoubleReleaseAndTheMomentaryClear)
{
    const auto answers = [&] {
        return Ask(twl_Script_input_check_double_released, "jump"_s) + " " +
               Ask(twl_Script_input_check_double_released, "jump"_s, Real(0), Real(3));
    };
    // With a buffer of 3 the double release is found one, two and three frames later. By the
    // fourth it lies outside, and neither question sees it.
    Play(answers, {
                      {"press", {KeyDown(kKeyJump)}, "false false"},
                      {"release", {KeyUp(kKeyJump)}, "false false"},
                      {"press again within the double delay", {KeyDown(kKeyJump)}, "false false"},
                      {"the double release", {KeyUp(kKeyJump)}, "true true"},
                      {"+1", {}, "false true"},
                      {"+2", {}, "false true"},
                      {"+3", {}, "false true"},
                      {"+4: past the buffer", {}, "false false"},
                  });
    // A second double release, so that its frame is the current one when the clear is called; both
    // questions would answer true here.
    Frame({KeyDown(kKeyJump)});
    Frame({KeyUp(kKeyJump)});
    Frame({KeyDown(kKeyJump)});
    Frame({KeyUp(kKeyJump)});
    Run(twl_Script_input_clear_momentary, Bool(true));
    EXPECT_EQ(answers(), "false true") << "cleared: the buffered answer stays";
    // The true answer returns without another frame, which shows that clearing sets a switch the
    // checks read and leaves the verb's own state alone.
    Run(twl_Script_input_clear_momentary, Bool(false));
    EXPECT_EQ(answers(), "true true") << "cleared and uncleared in one frame";
}

// The quick-press fields are written by hand, because key presses leave a verb digital and the
// check then answers false. What is tested is how the check reads the flag, the time and the
// clear.
TEST_F(TimedChecks, AQuickPressFromItsFields)
{
    // Refers to the verb's live state: values set through it below are the ones the checks read.
    const Value jump = State(0, "jump");
    Frame();
    EXPECT_EQ(Ask(twl_Script_input_check_quick_pressed, "jump"_s), "false") << "a digital verb";
    Set(jump, n___quick_press, Bool(true));
    // The buffered question measures from this time, so it must be the current frame for a buffer
    // of 1 to include it.
    Set(jump, n___quick_press_time, Real(Now()));
    EXPECT_EQ(Ask(twl_Script_input_check_quick_pressed, "jump"_s), "true");
    EXPECT_EQ(Ask(twl_Script_input_check_quick_pressed, "jump"_s, Real(0), Real(1)), "true");
    Run(twl_Script_input_clear_momentary, Bool(true));
    EXPECT_EQ(Ask(twl_Script_input_check_quick_pressed, "jump"_s), "false");
    // The flag's time is now two frames old, so a buffer of 1 misses it and a buffer of 2 just
    // reaches it.
    Frames(2);
    EXPECT_EQ(Ask(twl_Script_input_check_quick_pressed, "jump"_s, Real(0), Real(1)), "false") << "2 frames back";
    EXPECT_EQ(Ask(twl_Script_input_check_quick_pressed, "jump"_s, Real(0), Real(2)), "true");
}

// Runs the shared argument handling mostly through the long check, with player 0's jump held long
// and everything else up, so that "true" can come only from jump on player 0.
TEST_F(TimedChecks, TheArgumentStepsTheyShare)
{
    Frame({KeyDown(kKeyJump)});
    // Eleven frames after the press is the first long one. No case below plays a frame, so the
    // hold stays long through the whole table.
    Frames(11);
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string answer;
    };
    // The verb and player are references to the row's temporaries, which are gone before the
    // question is asked. The inner lambda therefore copies them; capturing by reference would
    // leave them dangling.
    const auto longOf = [&](const Value& verb, const Value& player) {
        return [=, this] { return Ask(twl_Script_input_check_long, verb, player); };
    };
    // Indexes are compared with a small tolerance and then cut to a whole number: 3.7 becomes 3,
    // 3.999999 counts as 4 and is refused, and -0.000001 does not count as negative. Arrays are
    // read in order up to the first true, so an unknown verb raises its error only when no true
    // verb stands before it.
    const Case cases[] = {
        {"index undefined is 0", longOf("jump"_s, Undefined()), "true"},
        {"index -1", longOf("jump"_s, Real(-1)), InputError("Invalid player index provided (-1)")},
        {"index 4", longOf("jump"_s, Real(4)), InputError("Player index too large (4" + kTooLarge)},
        {"index 3.7 is player 3", longOf("jump"_s, Real(3.7)), "false"},
        {"index 3.999999 is too large, written as the runner writes it", longOf("jump"_s, Real(3.999999)),
         InputError("Player index too large (4.00" + kTooLarge)},
        {"index -0.000001 is 0", longOf("jump"_s, Real(-0.000001)), "true"},
        {"an unknown verb", longOf("duck"_s, Real(0)), InputError("Verb not recognised (duck)")},
        {"an empty array", longOf(Array(), Real(0)), "false"},
        {"true first, an unknown after", longOf(Array("jump"_s, "duck"_s), Real(0)), "true"},
        {"false, unknown, true", longOf(Array("fire"_s, "duck"_s, "jump"_s), Real(0)),
         InputError("Verb not recognised (duck)")},
        {"nested", longOf(Array(Array("fire"_s), Array("jump"_s)), Real(0)), "true"},
        {"double released, index 4", [&] { return Ask(twl_Script_input_check_double_released, "jump"_s, Real(4)); },
         InputError("Player index too large (4" + kTooLarge)},
        {"quick pressed, unknown", [&] { return Ask(twl_Script_input_check_quick_pressed, "duck"_s); },
         InputError("Verb not recognised (duck)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ask(), c.answer);
    }
    // Comes after the table, since its true answers need an unconsumed jump.
    Run(twl_Script_input_consume, "jump"_s);
    EXPECT_EQ(Ask(twl_Script_input_check_long, "jump"_s), "false") << "a consumed verb, long_held still true";
    EXPECT_TRUE(Get(State(0, "jump"), n_long_held));
}

// Held time counts from 0 in the press's frame and is -1 while the verb is up; the released time
// is given only in the release's frame and is -1 otherwise.
TEST_F(TimedChecks, HeldTimes)
{
    const auto answers = [&] {
        return Ask(twl_Script_input_held_time, "jump"_s) + " " + Ask(twl_Script_input_held_time_released, "jump"_s);
    };
    // Pressed on f and let go on f + 3, the verb was last held on f + 2, so the release reports 2.
    // Let go in the very next frame, it reports 0.
    Play(answers, {
                      {"press f", {KeyDown(kKeyJump)}, "0 -1"},
                      {"f + 1", {}, "1 -1"},
                      {"f + 2", {}, "2 -1"},
                      {"let go on f + 3", {KeyUp(kKeyJump)}, "-1 2"},
                      {"after", {}, "-1 -1"},
                      {"press", {KeyDown(kKeyJump)}, "0 -1"},
                      {"let go the frame after", {KeyUp(kKeyJump)}, "-1 0"},
                      {"press", {KeyDown(kKeyJump)}, "0 -1"},
                      {"held", {}, "1 -1"},
                  });
    Run(twl_Script_input_clear_momentary, Bool(true));
    EXPECT_EQ(answers(), "1 -1") << "holding is no momentary report";
    // This tick lifts the earlier clear, so it is set again after the frame. Without it the
    // release would report 1, the press having been held one frame more.
    Frame({KeyUp(kKeyJump)});
    Run(twl_Script_input_clear_momentary, Bool(true));
    EXPECT_EQ(answers(), "-1 -1") << "a release while cleared";
    Frame({KeyDown(kKeyJump)});
    Frame();
    // Consuming ends both reports for this hold, its release included; only the next press starts
    // again from 0.
    Run(twl_Script_input_consume, "jump"_s);
    Play(answers, {
                      {"consumed while held", {}, "-1 -1"},
                      {"let go while consumed", {KeyUp(kKeyJump)}, "-1 -1"},
                      {"pressed anew", {KeyDown(kKeyJump)}, "0 -1"},
                  });
    EXPECT_EQ(Ask(twl_Script_input_held_time, "jump"_s, Real(-1)), InputError("Invalid player index provided (-1)"));
    EXPECT_EQ(Ask(twl_Script_input_held_time_released, "jump"_s, Real(4)),
              InputError("Player index too large (4" + kTooLarge));
    EXPECT_EQ(Ask(twl_Script_input_held_time_released, "duck"_s), InputError("Verb not recognised (duck)"));
}

// Follows a consumed verb until a new press frees it, then checks which verbs and players one
// consume call reaches, also when it stops at an error.
TEST_F(TimedChecks, ConsumingVerbs)
{
    const auto answers = [&] {
        return Ask(twl_Script_input_check, "jump"_s) + " " + Ask(twl_Script_input_check_pressed, "jump"_s) + " " +
               Ask(twl_Script_input_check_released, "jump"_s);
    };
    Frame({KeyDown(kKeyJump)});
    Run(twl_Script_input_consume, "jump"_s);
    EXPECT_EQ(answers(), "false false false") << "at once, in the same frame";
    // Consuming a verb already consumed changes nothing: the steps below still need just a release
    // and a new press.
    Run(twl_Script_input_consume, "jump"_s);
    Play(answers, {
                      {"held on", {}, "false false false"},
                      {"let go", {KeyUp(kKeyJump)}, "false false false"},
                      {"pressed anew: reported in its frame", {KeyDown(kKeyJump)}, "true true false"},
                      {"let go", {KeyUp(kKeyJump)}, "false false true"},
                  });
    // Fire was never pressed here. The step after it asks about jump and supplies the frame;
    // fire's own release is asked for on its own below.
    Run(twl_Script_input_consume, "fire"_s);
    Play(answers, {{"a verb consumed while up: its unreported release", {}, "false false false"}});
    EXPECT_FALSE(Run(twl_Script_input_check_released, "fire"_s));

    // Verbs are consumed one at a time with no check beforehand, so an error midway leaves the
    // earlier ones consumed.
    EXPECT_EQ(Ask(twl_Script_input_consume, Array("up"_s, "duck"_s, "down"_s)),
              InputError("Verb not recognised (duck)"));
    EXPECT_TRUE(Get(State(0, "up"), n___consumed)) << "before the unknown verb";
    EXPECT_FALSE(Get(State(0, "down"), n___consumed)) << "after it";
    EXPECT_EQ(Ask(twl_Script_input_consume, Array()), "undefined");
    // The player index is checked before any verb is touched, unlike the verb names above.
    EXPECT_EQ(Ask(twl_Script_input_consume, "left"_s, Real(4)), InputError("Player index too large (4" + kTooLarge));
    EXPECT_FALSE(Get(State(0, "left"), n___consumed));

    // All verbs, but for player 1 alone; each verb of the list is looked up by name to show that
    // none is skipped.
    Run(twl_Script_input_consume, Real(kAll), Real(1));
    for (const char* verb : {"up", "down", "left", "right", "jump", "fire"}) {
        SCOPED_TRACE(verb);
        EXPECT_TRUE(Get(State(1, verb), n___inactive));
        EXPECT_FALSE(Get(State(1, verb), n___toggle_state));
        EXPECT_FALSE(Get(State(2, verb), n___consumed)) << "the other players untouched";
    }
}

// A long hold that went on while the verb was consumed was hidden only while the verb stayed
// inactive: the buffered long checks reported it in the frame of the next press, a long press
// without one. The press that ends the consumption forgets it.
TEST_F(TimedChecks, ALongHoldWhileConsumedIsNotReportedAfterTheNextPress)
{
    // The buffer of 5 is wide enough to reach back over the release to the hidden hold, which is
    // the case to guard.
    const auto answers = [&] {
        return Ask(twl_Script_input_check_long, "jump"_s, Real(0), Real(5)) + " " +
               Ask(twl_Script_input_check_long_pressed, "jump"_s, Real(0), Real(5)) + " " +
               Ask(twl_Script_input_check_long_released, "jump"_s, Real(0), Real(5));
    };
    Frame({KeyDown(kKeyJump)});
    Run(twl_Script_input_consume, "jump"_s);
    // Far enough past the eleventh frame for the hidden hold to be long. Its last held frame is 13
    // and the new press comes on 15, only two frames later, so a buffer of 5 would find it if it
    // were still remembered.
    Frames(12);
    Play(answers, {
                      {"held long while consumed: hidden", {}, "false false false"},
                      {"let go", {KeyUp(kKeyJump)}, "false false false"},
                      {"pressed anew: active, nothing long", {KeyDown(kKeyJump)}, "false false false"},
                      {"+1", {}, "false false false"},
                  });
    // With the step after the press, eleven frames since the new press: long held and long pressed
    // start together.
    Frames(10);
    EXPECT_EQ(answers(), "true true false") << "the new press held long";
}

// Only the unbuffered press is hidden by a clear; holding and the buffered press still answer. The
// clear lasts until the next tick.
TEST_F(TimedChecks, ClearingMomentaryInput)
{
    Frame({KeyDown(kKeyJump)});
    Run(twl_Script_input_clear_momentary, Bool(true));
    EXPECT_EQ(Ask(twl_Script_input_check_pressed, "jump"_s) + " " + Ask(twl_Script_input_check, "jump"_s) + " " +
                  Ask(twl_Script_input_check_pressed, "jump"_s, Real(0), Real(1)),
              "false true true");
    Frame();
    EXPECT_EQ(Ask(twl_Script_input_check_pressed, "jump"_s), "false") << "the press has passed";
    EXPECT_TRUE(GetGlobal(n___input_cleared) == Bool(false)) << "the tick lifted it";
    // Called without an argument it stores undefined and does not turn that into false, so code
    // reading the global must accept a value that is not a boolean.
    Run(twl_Script_input_clear_momentary);
    EXPECT_TRUE(GetGlobal(n___input_cleared).IsUndefined()) << "stored as given";
}

} // namespace
