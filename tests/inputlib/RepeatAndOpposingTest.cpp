// The repeat, most-recent and opposing checks, frame by frame through the player tick: repeats
// with the defaults, a predelay of 0, a fractional delay, cleared and inactive frames, a release and
// a new press, an array of verbs, the delays refused; the most recent press among held verbs (a
// tie, nothing held, a single name, an unknown entry); opposing presses with and without
// most_recent.

#include "VerbsTestSupport.h"

#include <functional>

using namespace twl;
using namespace inputlib;

namespace {

// Sends key messages to the player tick through Frame and asks the library's check scripts what
// they answer on that same frame. RepeatFrames presses "down", counts frames from the press and
// lets go at the end, so a test can call it again and get a new press. The most-recent and
// opposing tests instead walk a table of steps in which the keys stay as the step before left
// them, so the order of the rows matters. Refused arguments are compared as whole error texts
// through ErrorOf and InputError.
class RepeatAndOpposing : public VerbsTest {
protected:
    // The frames, counted from the press frame, on which the check answered true while "down" was
    // held for that many frames after its press; "down" let go afterwards.
    std::vector<int> RepeatFrames(
        int held, const std::function<Value()>& check, const std::function<void(int)>& before = [](int) {})
    {
        std::vector<int> frames;
        // Both ends count: a held of 59 asks the check 60 times, on frames 0 to 59, so with the
        // defaults the answers end at 50 and the one due on frame 60 is not seen.
        for (int f = 0; f <= held; ++f) {
            // Only frame 0 sends a message. The empty frames after it keep the key down, because
            // no key-up has arrived.
            if (f == 0)
                Frame({KeyDown(kKeyDown)});
            else
                Frame();
            // Runs after the tick and before the check, so a flag it sets is seen by the check of
            // that very frame.
            before(f);
            if (bool(check())) frames.push_back(f);
        }
        // Without this key-up the next call's KeyDown would find the verb still held, and its
        // frames would be counted from the old press.
        Frame({KeyUp(kKeyDown)});
        return frames;
    }
};

TEST_F(RepeatAndOpposing, RepeatsAfterThePredelayOncePerDelayWhileHeld)
{
    using Frames = std::vector<int>;
    struct Case {
        const char* name;
        std::function<Value()> check;
        Frames frames;
    };
    const auto repeat = [this](Value delay, Value predelay) {
        // The inner lambda copies delay and predelay, since it is called long after the outer call
        // that took them has returned. The script takes delay before predelay, with the player
        // index ahead of both.
        return [this, delay, predelay] {
            return Run(twl_Script_input_check_repeat, "down"_s, Undefined(), delay, predelay);
        };
    };
    // With a delay of 2.5 the multiples are 0, 2.5, 5 and 7.5, which are answered on frames 0, 3,
    // 5 and 8: a fraction moves to the next whole frame and the rounding does not add up over
    // time.
    const Case cases[] = {
        {"the defaults: 30 frames, then every 10", repeat(Undefined(), Undefined()), {30, 40, 50}},
        {"predelay 0, delay 5: the press frame first",
         repeat(Real(5), Real(0)),
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}},
        {"delay 2.5: the first frame at or after each multiple",
         repeat(Real(2.5), Real(0)),
         {0, 3, 5, 8, 10, 13, 15, 18, 20, 23, 25, 28, 30, 33, 35, 38, 40, 43, 45, 48, 50, 53, 55, 58}},
        {"an array: any element repeating",
         [this] { return Run(twl_Script_input_check_repeat, Array("up"_s, "down"_s), Real(0), Real(20), Real(10)); },
         {10, 30, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RepeatFrames(59, c.check), c.frames);
    }
}

TEST_F(RepeatAndOpposing, ClearedAndInactiveFramesAndANewPressRestartTheSchedule)
{
    const auto check = [this] { return Run(twl_Script_input_check_repeat, "down"_s); };
    // Held to frame 45, the defaults would answer on 30 and 40 only. Each of the two is spoiled in
    // its own way, so an empty list shows that both ways silence the check.
    std::vector<int> frames = RepeatFrames(45, check, [](int f) {
        if (f == 30) SetGlobal(n___input_cleared, Bool(true)); // input_clear_momentary(true) this frame
        if (f == 40) Set(State(0, "down"), n___inactive, Bool(true));
    });
    EXPECT_EQ(frames, std::vector<int>{}) << "a cleared frame (30) and an inactive one (40) answer false";
    Frames(3);
    EXPECT_FALSE(bool(check())) << "released";
    // One frame past the first repeat is enough: a schedule still counted from the first press
    // would not give exactly 30 here.
    frames = RepeatFrames(31, check);
    EXPECT_EQ(frames, std::vector<int>{30}) << "the new press is the new start";
}

TEST_F(RepeatAndOpposing, TheArgumentsAreCheckedPlayerIndexVerbThenDelays)
{
    // No other frame runs in this test, so each call below happens on the press frame, with no
    // time passed since the press.
    Frame({KeyDown(kKeyDown)});
    struct Case {
        const char* name;
        Value verb, player, delay, predelay;
        std::string error;
    };
    // Completes the text begun in the first row, after "Player index too large (4".
    const std::string tail = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";
    // The rows for a bad player or verb also carry a delay of 0, which is refused by itself, so
    // their errors show that the delay is looked at last. The text "5" is refused although it
    // reads as a number.
    const Case cases[] = {
        {"player 4", "down"_s, Real(4), Real(0), Real(0), "Player index too large (4" + tail},
        {"player -1", "down"_s, Real(-1), Real(0), Real(0), "Invalid player index provided (-1)"},
        {"no such verb", "duck"_s, Real(0), Real(0), Real(0), "Verb not recognised (duck)"},
        {"delay 0", "down"_s, Real(0), Real(0), Real(0), "Repeat delay must be a number greater than 0 (0)"},
        {"delay -2", "down"_s, Real(0), Real(-2), Real(0), "Repeat delay must be a number greater than 0 (-2)"},
        {"delay NaN", "down"_s, Real(0), Real(__builtin_nan("")), Real(0),
         "Repeat delay must be a number greater than 0 (NaN)"},
        {"delay a text", "down"_s, Real(0), "5"_s, Real(0), "Repeat delay must be a number greater than 0 (5)"},
        {"predelay a text", "down"_s, Real(0), Real(5), "no"_s, "Repeat predelay must be a number (no)"},
        {"predelay NaN", "down"_s, Real(0), Real(5), Real(__builtin_nan("")), "Repeat predelay must be a number (NaN)"},
        {"an array's element", Array("down"_s), Real(0), Real(0), Real(0),
         "Repeat delay must be a number greater than 0 (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_check_repeat, c.verb, c.player, c.delay, c.predelay); }),
                  InputError(c.error));
    }
    // With a predelay of -3 the press frame is already 3 frames into the schedule, and a delay of
    // 0.5 has a multiple in every frame.
    EXPECT_TRUE(Run(twl_Script_input_check_repeat, "down"_s, Real(0), Real(0.5), Real(-3)) == Bool(true))
        << "a delay above 0 up to 1 repeats every frame, a negative predelay starts before the press";
}

TEST_F(RepeatAndOpposing, TheMostRecentPressAmongTheHeldVerbs)
{
    const auto mostRecent = [this](Value verbs) {
        // As text, an undefined answer becomes "undefined" and can stand in the same column as the
        // verb names.
        return Run(twl_Script_input_check_press_most_recent, verbs).ToText();
    };
    const Value leftRight = Array("left"_s, "right"_s);
    struct Step {
        const char* name;
        std::initializer_list<WindowMessage> messages;
        Value verbs;
        std::string answer;
    };
    // Left stays held from its press until "both let go", so it answers again once right is
    // released, and also when only "right" is named while right is up.
    const Step steps[] = {
        {"nothing held", {}, Undefined(), "undefined"},
        {"left pressed", {KeyDown(kKeyLeft)}, leftRight, "left"},
        {"right two frames after", {}, leftRight, "left"},
        {"", {KeyDown(kKeyRight)}, leftRight, "right"},
        {"right let go: left again", {KeyUp(kKeyRight)}, leftRight, "left"},
        {"a single name stands for every basic verb", {}, "right"_s, "left"},
        {"both let go", {KeyUp(kKeyLeft)}, leftRight, "undefined"},
        {"a tie: the first in the array", {KeyDown(kKeyLeft), KeyDown(kKeyRight)}, Array("right"_s, "left"_s), "right"},
        {"a tie in the basic verbs' order", {}, Undefined(), ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Frame(step.messages);
        std::string answer = step.answer;
        // An empty answer in the table means the winner depends on the basic verbs' order. The
        // search has no upper bound, so that list must contain left or right.
        if (answer.empty()) { // whichever of the two the basic verbs list first
            const Value basic = GetGlobal(n___input_basic_verb_array);
            for (int32_t i = 0; answer.empty(); ++i)
                if (basic.At(i).ToText() == "left" || basic.At(i).ToText() == "right") answer = basic.At(i).ToText();
        }
        EXPECT_EQ(mostRecent(step.verbs), answer);
    }
    // Left is still held from the tie, so there is a valid answer to give, and the unknown second
    // entry is reported all the same.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_check_press_most_recent, Array("left"_s, "duck"_s)); }),
              InputError("Verb not recognised (duck)"))
        << "an entry the player lacks is reported, not read";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_check_press_most_recent, Undefined(), Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support "
                         "more players"));
}

TEST_F(RepeatAndOpposing, OpposingPresses)
{
    struct Step {
        const char* name;
        std::initializer_list<WindowMessage> messages;
        double plain, mostRecent;
    };
    // The plain answer is 0 whenever the opposite verb is down, even if only one was pressed this
    // frame; most_recent lets the new press win. Right pressed while left is held gives 0 and 1.
    // Two presses in one frame have no later one, so both forms give 0.
    const Step steps[] = {
        {"neither", {}, 0, 0},
        {"left pressed", {KeyDown(kKeyLeft)}, -1, -1},
        {"left held, not pressed", {}, 0, 0},
        {"right pressed while left is held", {KeyDown(kKeyRight)}, 0, 1},
        {"both let go", {KeyUp(kKeyLeft), KeyUp(kKeyRight)}, 0, 0},
        {"right pressed alone", {KeyDown(kKeyRight)}, 1, 1},
        {"left pressed while right is held", {KeyDown(kKeyLeft)}, 0, -1},
        {"both let go again", {KeyUp(kKeyLeft), KeyUp(kKeyRight)}, 0, 0},
        {"both pressed in one frame", {KeyDown(kKeyLeft), KeyDown(kKeyRight)}, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Frame(step.messages);
        // Both forms are asked on the same frame, so a difference between them comes from the
        // fourth argument alone.
        EXPECT_TRUE(Run(twl_Script_input_check_opposing_pressed, "left"_s, "right"_s) == Real(step.plain));
        EXPECT_TRUE(Run(twl_Script_input_check_opposing_pressed, "left"_s, "right"_s, Real(0), Bool(true)) ==
                    Real(step.mostRecent));
    }
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_check_opposing_pressed, "left"_s, "duck"_s); }),
              InputError("Verb not recognised (duck)"))
        << "the called check's report";
}

} // namespace
