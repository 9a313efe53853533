// The verb checks: their defaults, the player index (-1, 4, 3.5, NaN and a text refused or
// passed), arrays (empty, the first true ending the walk, nested, one that holds itself), an
// inactive verb, the buffer from a press at library time 10, and a frame cleared by
// input_clear_momentary.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// One row of the table: a script check, the flag it answers from when no buffer is given, and the
// time member it compares with __input_frame when there is one. The names are held by reference,
// so a row must refer to names that live as long as the table.
struct Check {
    const char* name;
    CompiledFunction check;
    const Name& flag;
    const Name& time;
    // True where an unbuffered call answers false while __input_cleared is set, even though the
    // flag itself is still true.
    bool honoursCleared;
};

const Check kChecks[] = {
    {"input_check", twl_Script_input_check, n_held, n_held_time, false},
    {"input_check_pressed", twl_Script_input_check_pressed, n_press, n_press_time, true},
    {"input_check_released", twl_Script_input_check_released, n_release, n_release_time, true},
    {"input_check_long_pressed", twl_Script_input_check_long_pressed, n_long_press, n_long_press_time, true},
    {"input_check_long_released", twl_Script_input_check_long_released, n_long_release, n_long_release_time, false},
    {"input_check_double", twl_Script_input_check_double, n_double_held, n_double_held_time, false},
    {"input_check_double_pressed", twl_Script_input_check_double_pressed, n_double_press, n_double_press_time, true},
};

class VerbChecks : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
    }
    // Changes made through the returned state are what the checks then read, so a test can put a
    // flag or a time in place without playing any ticks.
    static Value State(int player, const char* verb)
    {
        return GetByName(Get(Player(player), n___verb_state_dict), String(verb));
    }
};

TEST_F(VerbChecks, EveryCheckAnswersFromItsFlagOrItsTime)
{
    for (const Check& c : kChecks) {
        SCOPED_TRACE(c.name);
        // Each row starts from player 0's "select" and leaves it at the end with the flag false,
        // the time -1, the verb active and the frame not cleared, so the rows don't disturb one
        // another.
        const Value select = State(0, "select");
        Set(select, c.flag, Bool(true));
        EXPECT_TRUE(Run(c.check, "select"_s) == Bool(true)) << "player 0 and no buffer by default";
        EXPECT_TRUE(Run(c.check, "select"_s, Undefined(), Undefined()) == Bool(true)) << "undefined is left out";
        EXPECT_TRUE(Run(c.check, "refund"_s) == Bool(false));
        EXPECT_TRUE(Run(c.check, Array()) == Bool(false)) << "an empty array";
        // "nothing" is no verb and raises when it is reached, as the next assertion shows. An
        // answer of true therefore proves that the walk stopped at "select".
        EXPECT_TRUE(Run(c.check, Array("select"_s, "nothing"_s)) == Bool(true)) << "the first true ends the walk";
        EXPECT_EQ(ErrorOf([&] { Run(c.check, Array("refund"_s, "nothing"_s)); }),
                  InputError("Verb not recognised (nothing)"));
        EXPECT_TRUE(Run(c.check, Array(Array("refund"_s, "select"_s), "nothing"_s)) == Bool(true)) << "nested";

        SetGlobal(n___input_cleared, Bool(true));
        EXPECT_EQ(bool(Run(c.check, "select"_s)), !c.honoursCleared) << "a cleared frame";
        SetGlobal(n___input_cleared, Bool(false));

        // The flag is still true here, so only __inactive can turn the answer to false.
        Set(select, n___inactive, Bool(true));
        EXPECT_TRUE(Run(c.check, "select"_s) == Bool(false)) << "an inactive verb";
        // With the time equal to the frame, a buffer of 3 would answer true for an active verb;
        // __inactive has to win over the buffer as well.
        Set(select, c.time, Real(10));
        SetGlobal(n___input_frame, Real(10));
        EXPECT_TRUE(Run(c.check, "select"_s, Real(0), Real(3)) == Bool(false)) << "inactive, buffered";
        Set(select, n___inactive, Bool(false));
        // With the flag off, a true answer in the loop below can only come from the time member.
        Set(select, c.flag, Bool(false));

        // The buffer's far end is included: 13 - 10 = 3 still passes and 14 - 10 = 4 does not.
        for (double time : {10, 11, 12, 13, 14}) {
            SCOPED_TRACE(time);
            SetGlobal(n___input_frame, Real(time));
            EXPECT_EQ(bool(Run(c.check, "select"_s, Real(0), Real(3))), time <= 13) << "a buffer of 3";
            EXPECT_FALSE(bool(Run(c.check, "select"_s, Real(0), Real(0)))) << "a buffer of 0 is no buffer";
            EXPECT_FALSE(bool(Run(c.check, "select"_s, Real(0), Real(-2)))) << "nor is a negative one";
        }
        SetGlobal(n___input_cleared, Bool(true));
        SetGlobal(n___input_frame, Real(11));
        EXPECT_TRUE(Run(c.check, "select"_s, Real(0), Real(3)) == Bool(true)) << "a buffer reads through a clear";
        SetGlobal(n___input_cleared, Bool(false));
        // By arithmetic alone -1 would pass, since 11 - (-1) = 12 lies well within 1000, so the
        // checks must treat -1 as no event at all.
        Set(select, c.time, Real(-1));
        EXPECT_TRUE(Run(c.check, "select"_s, Real(0), Real(1000)) == Bool(false)) << "never happened";
    }
}

TEST_F(VerbChecks, ThePlayerIndexIsCheckedFirst)
{
    const std::string invalid = "Invalid player index provided (";
    const std::string tooLarge = "Player index too large (";
    const std::string tail = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";
    // Only player 3 is given a press, so the true answer at the end of the test shows that index
    // 3.5 reached player 3.
    Set(State(3, "select"), n_press, Bool(true));
    struct Case {
        const char* name;
        Value index;
        std::string error; // empty: it passes
    };
    // The range is tried just outside both ends, -1 and 4. NaN needs its own row because comparing
    // it with either limit is false, yet it must be refused; a text is refused even when its
    // digits name an existing player.
    const Case cases[] = {
        {"-1", Real(-1), invalid + "-1)"},     {"4", Real(4), tooLarge + "4" + tail},
        {"3.5 reads player 3", Real(3.5), ""}, {"NaN", Real(__builtin_nan("")), invalid + "NaN)"},
        {"a text", "1"_s, invalid + "1)"},     {"-infinity", Real(-__builtin_huge_val()), invalid + "-inf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty array names no verb and would simply answer false. That it raises the same
        // error shows the index is checked before the walk starts.
        for (const Value& verb : {"select"_s, Array()}) {
            const std::string error = ErrorOf([&] { Run(twl_Script_input_check_pressed, verb, c.index); });
            if (c.error.empty())
                EXPECT_EQ(error, "(no error)");
            else
                EXPECT_EQ(error, InputError(c.error)) << "before the array is looked at";
        }
    }
    EXPECT_TRUE(Run(twl_Script_input_check_pressed, "select"_s, Real(3.5)) == Bool(true));
}

TEST_F(VerbChecks, AnArrayThatHoldsItselfRaisesAtTheKitsDepthInsteadOfOverflowing)
{
    // The array becomes ["refund", itself]. "refund" is not held, so the walk doesn't end there
    // but goes into the second entry, which is the same array again, and so on without end.
    const Value array = Array("refund"_s);
    Call(f_array_push, nullptr, nullptr, array, array);
    SetGlobal(n___input_frame, Real(1)); // held where the collector sees it
    const std::string error = ErrorOf([&] { Run(twl_Script_input_check, array); });
    EXPECT_NE(error.find("script call stack overflow: more than 2000 nested calls"), std::string::npos) << error;
}

} // namespace
