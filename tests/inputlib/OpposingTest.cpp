// The opposing checks frame by frame through the player tick: left as the negative verb, right as
// the positive one; both held with and without most_recent, a consumed side, the repeat's frames
// with the defaults, a roll from one side to the other, the momentary clear, a side given as an
// array (its latest press among its held verbs), and the reports of the checks they call.

#include "VerbsTestSupport.h"

#include <functional>

using namespace twl;
using namespace inputlib;

namespace {

// Keys go in as window messages, Frame runs the player tick, and the two script functions are then
// read. Held keys and press times carry over from one call to the next within a test, so the order
// and number of frames decide the answers.
class Opposing : public VerbsTest {
protected:
    // An empty message list is a frame in which nothing changes. The lists refer to arrays made by
    // the braces at the call, so a Step must not outlive the Play call it is written in.
    struct Step {
        const char* name;
        std::initializer_list<WindowMessage> messages;
        const char* answers;
    };
    // input_check_opposing and input_check_opposing_repeat of left and right, with most_recent.
    std::string Answers(bool mostRecent)
    {
        // The text is the held check, a space, then the repeat: "-1 0" means the negative side is
        // held and no repeat falls in this frame. The undefined third argument is the player
        // index, left to its default.
        return Run(twl_Script_input_check_opposing, "left"_s, "right"_s, Undefined(), Bool(mostRecent)).ToText() + " " +
               Run(twl_Script_input_check_opposing_repeat, "left"_s, "right"_s, Undefined(), Bool(mostRecent)).ToText();
    }
    void Play(bool mostRecent, std::initializer_list<Step> steps)
    {
        int frame = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::to_string(frame++) + ": " + step.name);
            // The messages come before the reading, so an answer belongs to the frame in which its
            // keys changed.
            Frame(step.messages);
            EXPECT_EQ(Answers(mostRecent), step.answers);
        }
    }
    // The frames after a press at which the repeat answered other than 0, over count frames.
    std::string RepeatFrames(int count, bool mostRecent = false)
    {
        std::string frames;
        // Counting starts at 1 because Frame runs before the reading: with the press in the frame
        // before the call, i is the number of frames since that press.
        for (int i = 1; i <= count; ++i) {
            Frame();
            const Value answer = Run(twl_Script_input_check_opposing_repeat, "left"_s, "right"_s, Undefined(),
                                     Bool(mostRecent));
            // An entry is frame, colon, answer and a space, so expected strings end in a space. A
            // repeat that stayed silent throughout gives an empty string.
            if (!(answer == Real(0))) frames += std::to_string(i) + ":" + answer.ToText() + " ";
        }
        return frames;
    }
};

TEST_F(Opposing, HeldSidesWithAndWithoutMostRecent)
{
    // Without most_recent two held sides cancel out to 0, and letting one go brings the other back
    // at once.
    Play(false, {
                    {"neither", {}, "0 0"},
                    {"left", {KeyDown(kKeyLeft)}, "-1 0"},
                    {"both", {KeyDown(kKeyRight)}, "0 0"},
                    {"left let go", {KeyUp(kKeyLeft)}, "1 0"},
                });
    // Right is still held from the last step; letting it go starts the next table with neither
    // side held.
    Frame({KeyUp(kKeyRight)});
    // The later press wins. Right's second press comes in step 2 against left's in step 0, giving
    // 1; left's second press in step 4 then beats it, giving -1. Presses in the same frame are a
    // tie, which goes to the positive side.
    Play(true, {
                   {"both in one frame: the positive side", {KeyDown(kKeyLeft), KeyDown(kKeyRight)}, "1 0"},
                   {"right let go", {KeyUp(kKeyRight)}, "-1 0"},
                   {"right again: pressed later", {KeyDown(kKeyRight)}, "1 0"},
                   {"left let go", {KeyUp(kKeyLeft)}, "1 0"},
                   {"left again: pressed later", {KeyDown(kKeyLeft)}, "-1 0"},
               });
    // Both keys are down and left was pressed last, so the change from -1 to 1 can come only from
    // the consume.
    Run(twl_Script_input_consume, "left"_s);
    EXPECT_EQ(Answers(true), "1 0") << "a consumed side is not held";
    Run(twl_Script_input_clear_momentary, Bool(true));
    EXPECT_EQ(Answers(true), "1 0") << "the held check ignores the clear";
}

TEST_F(Opposing, TheRepeatFiresAfterThePredelayAndEveryDelay)
{
    Frame({KeyDown(kKeyRight)});
    EXPECT_EQ(Answers(false), "1 0") << "not in the frame of the press";
    // The first repeat comes 30 frames after the press and the next ones 10 apart; 60 would be the
    // fourth, beyond the 55 frames run.
    EXPECT_EQ(RepeatFrames(55), "30:1 40:1 50:1 ");
    Frame({KeyUp(kKeyRight)});
    Frame({KeyDown(kKeyLeft)});
    // At frame 30 right was last held 32 frames back, within the 40-frame window, so that repeat
    // is dropped. At frame 40 the distance is 42 and the repeat fires.
    EXPECT_EQ(RepeatFrames(55), "40:-1 50:-1 ") << "right was held 2 frames before the press, inside the window";
}

TEST_F(Opposing, ARollFromOneSideToTheOther)
{
    Frame({KeyDown(kKeyRight)});
    Frames(30);
    // Release and press share a frame, so right was last held one frame before left's press: 31
    // frames back at frame 30, which is silenced, and 41 back at frame 40, which is not.
    Frame({KeyUp(kKeyRight), KeyDown(kKeyLeft)});
    EXPECT_EQ(RepeatFrames(60), "40:-1 50:-1 60:-1 ")
        << "the first repeat falls inside the 40-frame window after right's last frame";
}

TEST_F(Opposing, BothHeldTheRepeatOfTheSidePressedLast)
{
    Frame({KeyDown(kKeyLeft)});
    Frame({KeyDown(kKeyRight)});
    // With both sides held it is the other side's press that silences, not its being held. Left's
    // press is 31 frames back at frame 30 and 41 back at frame 40.
    EXPECT_EQ(RepeatFrames(45, true), "40:1 ") << "left's press 31 frames back silences right's first repeat";
    Frame({KeyUp(kKeyLeft)});
    Frames(40);
    Frame({KeyDown(kKeyLeft)});
    EXPECT_EQ(RepeatFrames(31, true), "30:-1 ") << "right's press is more than 40 frames back";
    Run(twl_Script_input_clear_momentary, Bool(true));
    Frames(9);
    Run(twl_Script_input_clear_momentary, Bool(true));
    // This is frame 40 after left's press (31 + 9), where a repeat would fall due, so the 0 comes
    // from the clear and not from the timing.
    EXPECT_EQ(Answers(true), "-1 0") << "cleared: the repeat is silent";
}

TEST_F(Opposing, ASideGivenAsAnArray)
{
    const Value negative = Array("left"_s, "up"_s);
    const auto opposing = [&] {
        return Run(twl_Script_input_check_opposing, negative, "right"_s, Undefined(), Bool(true)).ToText();
    };
    Frame({KeyDown(kKeyUp)});
    Frame({KeyDown(kKeyRight)});
    EXPECT_EQ(opposing(), "1");
    Frame({KeyDown(kKeyLeft)});
    EXPECT_EQ(opposing(), "-1") << "left is the side's latest press";
    // The array's press time has to fall back to up's, since left no longer counts once released.
    // The presses were up, right, left in successive frames, so right is now the later one.
    Frame({KeyUp(kKeyLeft)});
    EXPECT_EQ(opposing(), "1") << "up, still held, was pressed before right";
    Frame({KeyUp(kKeyUp)});
    EXPECT_EQ(opposing(), "1");
}

TEST_F(Opposing, TheReportsOfTheChecksTheyCall)
{
    // The tail begins after the number, so a case adds it to "(4" and gets "(4 must be less than
    // 4)".
    const std::string tail = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string error;
    };
    // No key is down here, so these reports do not depend on a side being held, unlike the delay's
    // report below.
    const Case cases[] = {
        {"negative unknown", [&] { Run(twl_Script_input_check_opposing, "duck"_s, "right"_s); },
         InputError("Verb not recognised (duck)")},
        {"positive unknown", [&] { Run(twl_Script_input_check_opposing_repeat, "left"_s, "duck"_s); },
         InputError("Verb not recognised (duck)")},
        {"player 4", [&] { Run(twl_Script_input_check_opposing, "left"_s, "right"_s, Real(4)); },
         InputError("Player index too large (4" + tail)},
        {"repeat, player -1", [&] { Run(twl_Script_input_check_opposing_repeat, "left"_s, "right"_s, Real(-1)); },
         InputError("Invalid player index provided (-1)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.call), c.error);
    }
    // Left has to be held first: the delay, the fifth argument, is looked at by the repeat check
    // that runs for a held side.
    Frame({KeyDown(kKeyLeft)});
    EXPECT_EQ(ErrorOf([&] {
                  Run(twl_Script_input_check_opposing_repeat, "left"_s, "right"_s, Real(0), Bool(false), Real(0));
              }),
              InputError("Repeat delay must be a number greater than 0 (0)"))
        << "the repeat check's own report, once a side is held";
}

} // namespace
