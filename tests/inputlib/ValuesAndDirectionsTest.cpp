// The verb values: input_is_analogue over names and (nested) arrays, and the quick push of a
// stick from the verb states' raw readings, thresholds and raw histories: from rest, a slow push,
// a full flip with the opposite push in entry 1, 2 or 3, a diagonal's mean thresholds, a digital
// reading or an inactive verb vetoing, a player struct in place of the index, the verbs reported
// missing in order.

#include "VerbsTestSupport.h"

#include <array>
#include <functional>

using namespace twl;
using namespace inputlib;

namespace {

// Writes verb states by hand instead of moving a fake stick, so each case can set the raw history
// to values that real ticks would need several frames to produce.
class ValuesAndDirections : public VerbsTest {
protected:
    // A verb state as an analogue stick's tick leaves it: its raw reading and whether it was
    // analogue, its thresholds, entries 1 to 3 of its raw history (entry 0 is this tick's).
    static void Reading(const Value& states, const char* verb, double raw, std::array<double, 3> history = {0, 0, 0},
                        bool analogue = true, double min = 0.3, double max = 0.95)
    {
        // The state is changed in place inside the player's own struct, so the library sees the
        // values without a further tick.
        const Value state = GetByName(states, String(verb));
        Set(state, n_raw, Real(raw));
        Set(state, n_raw_analogue, Bool(analogue));
        Set(state, n_min_threshold, Real(min));
        Set(state, n_max_threshold, Real(max));
        // Four entries, this tick's first. Entry 0 repeats the raw reading because a real tick
        // leaves the two equal.
        Set(state, n___raw_history_array, Array(Real(raw), Real(history[0]), Real(history[1]), Real(history[2])));
    }
    static Value States(int player) { return Get(Player(player), n___verb_state_dict); }
};

TEST_F(ValuesAndDirections, IsAnalogueReadsTheStateAndWalksArraysToTheFirstTrue)
{
    Frame();
    // Set after the frame, and no other frame runs in this test, so the flag stays as written for
    // all the cases.
    Set(State(0, "jump"), n_analogue, Bool(true));
    struct Case {
        const char* name;
        Value verb;
        std::string answer; // or the error
    };
    // The order inside an array decides the outcome. With jump first the walk ends at its true and
    // duck is never looked up; with duck before jump the unknown name raises its error before jump
    // can answer.
    const Case cases[] = {
        {"a key's verb", "left"_s, "0"},
        {"an analogue verb", "jump"_s, "1"},
        {"an empty array", Array(), "0"},
        {"the first true ends the walk before an unknown name", Array("jump"_s, "duck"_s), "1"},
        {"nested", Array(Array("left"_s), Array(Array("jump"_s))), "1"},
        {"an unknown name before an analogue verb", Array("left"_s, "duck"_s, "jump"_s),
         InputError("Verb not recognised (duck)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        const std::string error = ErrorOf([&] { answer = Run(twl_Script_input_is_analogue, c.verb).ToText(); });
        // The answer is filled in only if the call returns, so the error text takes its place when
        // one was raised.
        EXPECT_EQ(error == "(no error)" ? answer : error, c.answer);
    }
    // Both the verb and the player are bad here, and the player's error has to win.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_is_analogue, Array("duck"_s), Real(-1)); }),
              InputError("Invalid player index provided (-1)"))
        << "the player before the array";
}

TEST_F(ValuesAndDirections, AQuickPushOfAStick)
{
    Frame();
    struct Case {
        const char* name;
        std::function<void(const Value&)> readings;
        bool answer;
    };
    // A push is quick when it is past the upper threshold now and the recent entries show rest or
    // the opposite side, but not when entry 1 is already a full push. In the slow push 0.8, 0.6
    // and 0.5 all lie above the lower 0.3, so no rest is found.
    const Case cases[] = {
        {"from rest past the upper threshold", [](const Value& s) { Reading(s, "right", 1); }, true},
        {"the push moved into entry 1: held out",
         [](const Value& s) {
             Reading(s, "right", 1, {1, 0, 0});
         },
         false},
        {"a slow push between the thresholds on one side",
         [](const Value& s) {
             Reading(s, "right", 1, {0.8, 0.6, 0.5});
         },
         false},
        {"below the upper threshold now", [](const Value& s) { Reading(s, "right", 0.9); }, false},
        {"a full flip, the left push in entry 1",
         [](const Value& s) {
             Reading(s, "right", 1);
             Reading(s, "left", 0, {1, 1, 1});
         },
         false},
        {"a full flip, the left push in entry 2",
         [](const Value& s) {
             Reading(s, "right", 1, {0.5, 0, 0});
             Reading(s, "left", 0, {0, 1, 0});
         },
         true},
        {"a full flip, the left push in entry 3",
         [](const Value& s) {
             // Right less left runs 1, 0.5, 0.4, -1 from now backwards. No entry is below 0.3 in
             // size, so the opposite push in entry 3 is what makes this quick.
             Reading(s, "right", 1, {0.5, 0.4, 0});
             Reading(s, "left", 0, {0, 0, 1});
         },
         true},
        {"a diagonal: the means of the two pushed verbs' thresholds (0.3, 0.95)",
         [](const Value& s) {
             // Neither verb passes its own maximum, but together they have a length of about 0.99,
             // above the mean maximum (0.9 + 1.0) / 2 = 0.95.
             Reading(s, "right", 0.7, {0, 0, 0}, true, 0.2, 0.9);
             Reading(s, "down", 0.7, {0, 0, 0}, true, 0.4, 1.0);
             // Counted in, its 5 would lift the mean maximum to 6.9 / 3 = 2.3 and the push would
             // fail.
             Reading(s, "left", 0, {0, 0, 0}, true, 0.9, 5); // not pushed: not in the means
         },
         true},
        {"a digital reading vetoes",
         [](const Value& s) {
             // The push to the right would be quick by itself, so the answer false comes from the
             // digital verb.
             Reading(s, "right", 1);
             Reading(s, "up", 1, {0, 0, 0}, false);
         },
         false},
        {"an inactive verb vetoes",
         [](const Value& s) {
             // The verb up is at rest here; being inactive is enough to veto, pushed or not.
             Reading(s, "right", 1);
             Set(GetByName(s, "up"_s), n___inactive, Bool(true));
         },
         false},
        {"nothing pushed", [](const Value&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four verbs go back to rest before each case, since the cases share one player's
        // states. The inactive flag is cleared separately because Reading does not touch it.
        for (const char* verb : {"left", "right", "up", "down"}) {
            Reading(States(0), verb, 0);
            Set(State(0, verb), n___inactive, Bool(false));
        }
        c.readings(States(0));
        EXPECT_EQ(bool(Run(twl_Script_input_xy_quick_pressed, "left"_s, "right"_s, "up"_s, "down"_s)), c.answer);
    }
}

TEST_F(ValuesAndDirections, AQuickPushOfAPlayerStructAndTheVerbsReportedInOrder)
{
    Frame();
    for (const char* verb : {"left", "right", "up", "down"}) Reading(States(2), verb, 0);
    // Player 2 alone has a push, so a true answer proves whose states were read.
    Reading(States(2), "up", 1);
    EXPECT_TRUE(Run(twl_Script_input_xy_quick_pressed, "left"_s, "right"_s, "up"_s, "down"_s, Player(2)) == Bool(true))
        << "the struct's own verb states";
    EXPECT_TRUE(Run(twl_Script_input_xy_quick_pressed, "left"_s, "right"_s, "up"_s, "down"_s, Real(2)) == Bool(true));
    // Without a player argument the default player is read, whose stick was not pushed.
    EXPECT_TRUE(Run(twl_Script_input_xy_quick_pressed, "left"_s, "right"_s, "up"_s, "down"_s) == Bool(false));
    struct Case {
        Value l, r, u, d, player;
        std::string error;
    };
    // Each row after the second puts right one more name, so the next bad one is reported: left,
    // right, up, down. The first row has four bad names as well and still gives the player's
    // error. The last one passes a struct, and the names are checked there too.
    const Case cases[] = {
        {"a"_s, "b"_s, "c"_s, "d"_s, Real(4),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {"a"_s, "b"_s, "c"_s, "d"_s, Undefined(), "Left verb not recognised (a)"},
        {"left"_s, "b"_s, "c"_s, "d"_s, Undefined(), "Right verb not recognised (b)"},
        {"left"_s, "right"_s, "c"_s, "d"_s, Undefined(), "Up verb not recognised (c)"},
        {"left"_s, "right"_s, "up"_s, "d"_s, Player(1), "Down verb not recognised (d)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_xy_quick_pressed, c.l, c.r, c.u, c.d, c.player); }),
                  InputError(c.error));
    }
}

} // namespace
